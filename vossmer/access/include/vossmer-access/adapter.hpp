#pragma once
// The accessibility bridge of one window. The adapter takes the window's three
// request handlers and serves in-process clients: a client attaches, asks for
// the initial tree or an action (from any thread; the handlers run on the
// asking thread and must only post the request on) and receives the updates
// the window hands out. Detaching the last client calls the deactivation
// handler. The window builds a tree only while someone listens
// (`update_if_active`) and delivers it once it no longer holds the adapter.

#include <vossmer-access/node.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace vossmer::access {

class ActivationHandler {
  public:
    virtual ~ActivationHandler() = default;
    virtual void request_initial_tree() = 0;
};
class ActionHandler {
  public:
    virtual ~ActionHandler() = default;
    virtual void do_action(ActionRequest request) = 0;
};
class DeactivationHandler {
  public:
    virtual ~DeactivationHandler() = default;
    virtual void deactivate_accessibility() = 0;
};

// What the adapter and its clients share; thread-safe.
class Endpoint;
// One client's received updates.
class Inbox;

// An update built while clients listened, not yet handed to them.
class QueuedUpdate {
  public:
    QueuedUpdate(std::shared_ptr<Endpoint> endpoint, TreeUpdate update)
        : endpoint_(std::move(endpoint)), update_(std::move(update)) {}
    // Hands the update to every client attached now, also when the adapter
    // that built it is gone.
    void deliver() &&;
    const TreeUpdate& update() const { return update_; }

  private:
    std::shared_ptr<Endpoint> endpoint_;
    TreeUpdate update_;
};

class Adapter {
  public:
    Adapter(std::unique_ptr<ActivationHandler> activation, std::unique_ptr<ActionHandler> action,
            std::unique_ptr<DeactivationHandler> deactivation);
    // Later requests of its clients are dropped; updates already queued can
    // still be delivered.
    ~Adapter();
    Adapter(Adapter&&) noexcept = default;
    Adapter& operator=(Adapter&&) noexcept = default;

    // Whether a client is attached.
    bool active() const;

    // Runs `build` (giving a `TreeUpdate`) only while a client is attached.
    template <class Build>
    requires std::is_invocable_r_v<TreeUpdate, Build&>
    [[nodiscard]] std::optional<QueuedUpdate> update_if_active(Build&& build) {
        if (!active()) return std::nullopt;
        return QueuedUpdate(endpoint_, build());
    }

    // Where clients attach.
    const std::shared_ptr<Endpoint>& endpoint() const { return endpoint_; }

  private:
    std::shared_ptr<Endpoint> endpoint_;
};

// An in-process client of one adapter; attached from construction until
// `detach` or destruction. Usable from any one thread at a time.
class Client {
  public:
    explicit Client(std::shared_ptr<Endpoint> endpoint);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Idempotent; the last client to leave deactivates the adapter's window.
    void detach();

    void request_initial_tree() const;
    void request_action(NodeId target, Action action, std::optional<std::string> data = std::nullopt) const;

    // The updates delivered since the last call, in order.
    [[nodiscard]] std::vector<TreeUpdate> take_updates();
    // The next update, waiting at most `timeout` for it.
    [[nodiscard]] std::optional<TreeUpdate> wait_update(std::chrono::milliseconds timeout);

  private:
    std::shared_ptr<Endpoint> endpoint_;
    std::shared_ptr<Inbox> inbox_;
};

}  // namespace vossmer::access
