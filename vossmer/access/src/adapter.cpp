/*
 * Implements the endpoint that an adapter shares with its clients, and each client's inbox. An
 * Adapter creates one Endpoint that holds the three handlers. Each Client creates an Inbox and
 * registers it there. A QueuedUpdate keeps its own pointer to the Endpoint, so it can still push
 * into the registered inboxes after the Adapter is gone. Requests pass through the Endpoint to the
 * handlers until the Adapter's destructor closes it.
 */
#include "vossmer-access/adapter.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace vossmer::access {

// A per-client FIFO: push copies the update, so each attached client gets an independent copy of
// every delivered update.
class Inbox {
  public:
    void push(const TreeUpdate& update) {
        {
            std::lock_guard lock(mutex_);
            updates_.push_back(update);
        }
        ready_.notify_all();
    }
    std::vector<TreeUpdate> take_all() {
        std::lock_guard lock(mutex_);
        // Moves the updates out in arrival order; clear then drops the moved-from entries so the
        // next call starts empty.
        std::vector<TreeUpdate> out(std::make_move_iterator(updates_.begin()),
                                    std::make_move_iterator(updates_.end()));
        updates_.clear();
        return out;
    }
    std::optional<TreeUpdate> wait(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        // The predicate covers spurious wakeups. If it is still false when the timeout ends, the
        // result is none; a zero timeout amounts to a single check.
        if (!ready_.wait_for(lock, timeout, [&] { return !updates_.empty(); })) return std::nullopt;
        TreeUpdate update = std::move(updates_.front());
        updates_.pop_front();
        return update;
    }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<TreeUpdate> updates_;
};

// The handlers are called outside the lock, but never after `close`: a
// request racing the adapter's release either runs before `close` returns
// or is dropped.
class Endpoint {
  public:
    Endpoint(std::unique_ptr<ActivationHandler> activation, std::unique_ptr<ActionHandler> action,
             std::unique_ptr<DeactivationHandler> deactivation)
        : activation_(std::move(activation)),
          action_(std::move(action)),
          deactivation_(std::move(deactivation)) {}

    void attach(const std::shared_ptr<Inbox>& inbox) {
        std::lock_guard lock(mutex_);
        clients_.push_back(inbox);
    }
    void detach(const std::shared_ptr<Inbox>& inbox) {
        std::lock_guard lock(mutex_);
        // An inbox that is not found returns here, so a second detach of the same client calls no
        // handler.
        const auto found = std::ranges::find(clients_, inbox);
        if (found == clients_.end()) return;
        clients_.erase(found);
        // Deactivation fires only when the last client leaves and only before close.
        if (clients_.empty() && !closed_) deactivation_->deactivate_accessibility();
    }
    bool active() {
        std::lock_guard lock(mutex_);
        return !clients_.empty();
    }
    // Also after `close`: the update was built while these clients listened.
    void deliver(const TreeUpdate& update) {
        std::lock_guard lock(mutex_);
        for (const auto& client : clients_)
            client->push(update);
    }
    void request_initial_tree() {
        std::lock_guard lock(mutex_);
        if (!closed_) activation_->request_initial_tree();
    }
    void request_action(ActionRequest request) {
        std::lock_guard lock(mutex_);
        if (!closed_) action_->do_action(std::move(request));
    }
    // Destroys the handlers now rather than when the last QueuedUpdate or Client releases the
    // Endpoint; closed_ keeps later requests away from the reset pointers.
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        activation_.reset();
        action_.reset();
        deactivation_.reset();
    }

  private:
    std::mutex mutex_;
    std::unique_ptr<ActivationHandler> activation_;
    std::unique_ptr<ActionHandler> action_;
    std::unique_ptr<DeactivationHandler> deactivation_;
    // Attachment order is also the order in which deliver pushes to clients.
    std::vector<std::shared_ptr<Inbox>> clients_;
    bool closed_ = false;
};

void QueuedUpdate::deliver() && {
    endpoint_->deliver(update_);
}

Adapter::Adapter(std::unique_ptr<ActivationHandler> activation, std::unique_ptr<ActionHandler> action,
                 std::unique_ptr<DeactivationHandler> deactivation)
    : endpoint_(
          std::make_shared<Endpoint>(std::move(activation), std::move(action), std::move(deactivation))) {}

Adapter::~Adapter() {
    // A moved-from Adapter holds a null endpoint_, so there is nothing to close.
    if (endpoint_) endpoint_->close();
}

bool Adapter::active() const {
    return endpoint_->active();
}

Client::Client(std::shared_ptr<Endpoint> endpoint)
    : endpoint_(std::move(endpoint)), inbox_(std::make_shared<Inbox>()) {
    // Attaching here makes the client count toward active() from construction.
    endpoint_->attach(inbox_);
}

Client::~Client() {
    detach();
}

void Client::detach() {
    endpoint_->detach(inbox_);
}

void Client::request_initial_tree() const {
    endpoint_->request_initial_tree();
}

void Client::request_action(NodeId target, Action action, std::optional<std::string> data) const {
    endpoint_->request_action({target, action, std::move(data)});
}

std::vector<TreeUpdate> Client::take_updates() {
    return inbox_->take_all();
}

std::optional<TreeUpdate> Client::wait_update(std::chrono::milliseconds timeout) {
    return inbox_->wait(timeout);
}

}  // namespace vossmer::access
