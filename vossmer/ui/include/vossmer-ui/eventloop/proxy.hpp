#pragma once
// The event loop's proxy: an unbounded queue of user events shared by every
// sender, any thread, and drained by the loop whole at each wake. The loop is
// woken by one payload-free wake of its back end, sent only when none is
// pending. The queue is closed when the loop ends and is never destroyed
// under a sender: detached threads may keep posting (and failing) after the
// loop is gone.

#include <vossmer-ui/eventloop/backend.hpp>
#include <vossmer-ui/eventloop/user_event.hpp>

#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <utility>

namespace vossmer::ui {

template <class Msg>
class ProxyQueue {
  public:
    explicit ProxyQueue(std::shared_ptr<Waker> waker) : waker_(std::move(waker)) {}

    // Appends the event and wakes the loop unless a wake is already pending.
    // After the close the event is handed back untouched.
    [[nodiscard]] std::expected<void, UserEvent<Msg>> send(UserEvent<Msg> event) {
        std::lock_guard lock(mutex_);
        if (closed_) return std::unexpected(std::move(event));
        events_.push_back(std::move(event));
        // The wake is sent under the lock, so none can follow the close (SDL
        // must not be pushed to once it has shut down).
        if (!wake_pending_) {
            wake_pending_ = true;
            waker_->wake();
        }
        return {};
    }

    // Everything queued, oldest first; the next send wakes the loop again.
    std::deque<UserEvent<Msg>> take_all() {
        std::lock_guard lock(mutex_);
        wake_pending_ = false;
        return std::exchange(events_, {});
    }

    // Refuses every later send and releases what is still queued.
    void close() {
        std::deque<UserEvent<Msg>> left;
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            left.swap(events_);
        }
    }

    bool closed() const {
        std::lock_guard lock(mutex_);
        return closed_;
    }

  private:
    mutable std::mutex mutex_;
    std::deque<UserEvent<Msg>> events_;
    bool closed_ = false;
    bool wake_pending_ = false;
    std::shared_ptr<Waker> waker_;
};

// A sending end of the loop's queue: cheap to copy, usable from any thread;
// every copy posts to the same loop.
template <class Msg>
class EventLoopProxy {
  public:
    explicit EventLoopProxy(std::shared_ptr<ProxyQueue<Msg>> queue) : queue_(std::move(queue)) {}

    // Posts the event at the end of the loop's queue and wakes the loop; once
    // the loop has ended the event is handed back.
    [[nodiscard]] std::expected<void, UserEvent<Msg>> send_event(UserEvent<Msg> event) const {
        return queue_->send(std::move(event));
    }

  private:
    std::shared_ptr<ProxyQueue<Msg>> queue_;
};

}  // namespace vossmer::ui
