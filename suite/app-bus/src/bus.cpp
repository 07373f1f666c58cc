/*
 * Delivers each published event to every live subscriber through one unbounded queue per
 * subscriber. subscribe makes a queue shared by a Sender kept in the bus's list and by the
 * returned Subscription. publish copies the event into each queue under the list's lock and drops
 * the senders whose subscription is gone. Releasing a Sender closes the sending side, but the
 * receiver still drains what was queued before it sees the close. Destroying a Subscription
 * discards its queued events, and the next publish drops its sender. Locks are taken list first,
 * then queue, never the other way.
 */
#include <app-bus/bus.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace appbus {

std::string_view to_string(RecvError error) {
    switch (error) {
        case RecvError::empty:
            return "la cola está vacía";
        case RecvError::timed_out:
            return "no llegó ningún evento a tiempo";
        case RecvError::closed:
            return "la cola está cerrada";
    }
    // Reached only for a value outside the three enumerators.
    return "error de recepción desconocido";
}

namespace detail {

// One subscriber's unbounded FIFO with one sending and one receiving end.
struct Queue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<BusEvent> events;
    // Both flags only ever change from true to false.
    bool sender_alive = true;
    // Read without the lock by the bus as a hint, to skip copying for a
    // subscriber that is already gone; `push` decides under the lock.
    std::atomic<bool> receiver_alive = true;

    // Appends unless the receiving end is gone; false then.
    bool push(BusEvent&& event) {
        {
            std::lock_guard lock(mutex);
            // A relaxed load is enough here, since close_receiver stores under this same mutex,
            // which orders the two.
            if (!receiver_alive.load(std::memory_order_relaxed)) return false;
            events.push_back(std::move(event));
        }
        // Notifying after the lock is released lets the woken receiver take the mutex at once.
        ready.notify_one();
        return true;
    }

    void close_sender() {
        {
            std::lock_guard lock(mutex);
            sender_alive = false;
        }
        // notify_all wakes every waiter in recv or recv_for, so each one sees the closed sender.
        ready.notify_all();
    }

    void close_receiver() {
        // Declared before the lock so it is destroyed after the lock is released: the dropped
        // events' destructors run outside the mutex.
        std::deque<BusEvent> dropped;
        std::lock_guard lock(mutex);
        receiver_alive.store(false, std::memory_order_relaxed);
        dropped.swap(events);
    }

    // Takes the front event; the lock must be held and the queue non-empty.
    BusEvent pop_locked() {
        BusEvent event = std::move(events.front());
        events.pop_front();
        return event;
    }
};

// The bus's sending end of one queue; closes the queue when released.
class Sender {
  public:
    explicit Sender(std::shared_ptr<Queue> queue) : queue_(std::move(queue)) {}
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&& other) noexcept {
        if (this != &other) {
            // Releasing first closes the queue this Sender held before it takes over the other's.
            release();
            queue_ = std::move(other.queue_);
        }
        return *this;
    }
    ~Sender() { release(); }

    Queue& queue() const { return *queue_; }

  private:
    void release() {
        // A moved-from Sender holds no queue and closes nothing.
        if (queue_) queue_->close_sender();
        queue_.reset();
    }
    std::shared_ptr<Queue> queue_;
};

struct Subscribers {
    std::mutex mutex;
    std::vector<Sender> senders;
};

}  // namespace detail

Subscription::Subscription(std::shared_ptr<detail::Queue> queue) : queue_(std::move(queue)) {}

Subscription::Subscription(Subscription&&) noexcept = default;

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // The queue held until now is closed on the receiving side before this Subscription takes
        // the other's.
        if (queue_) queue_->close_receiver();
        queue_ = std::move(other.queue_);
    }
    return *this;
}

Subscription::~Subscription() {
    if (queue_) queue_->close_receiver();
}

std::optional<BusEvent> Subscription::recv() {
    // A moved-from Subscription has no queue and reads as closed.
    if (!queue_) return std::nullopt;
    std::unique_lock lock(queue_->mutex);
    // Events queued before the sender closed are still returned. The result is nullopt only once
    // the queue is both empty and closed.
    queue_->ready.wait(lock, [&] { return !queue_->events.empty() || !queue_->sender_alive; });
    if (queue_->events.empty()) return std::nullopt;
    return queue_->pop_locked();
}

std::expected<BusEvent, RecvError> Subscription::try_recv() {
    if (!queue_) return std::unexpected(RecvError::closed);
    std::lock_guard lock(queue_->mutex);
    if (!queue_->events.empty()) return queue_->pop_locked();
    return std::unexpected(queue_->sender_alive ? RecvError::empty : RecvError::closed);
}

std::expected<BusEvent, RecvError> Subscription::recv_for(std::chrono::nanoseconds limit) {
    if (!queue_) return std::unexpected(RecvError::closed);
    std::unique_lock lock(queue_->mutex);
    const bool woke =
        queue_->ready.wait_for(lock, limit, [&] { return !queue_->events.empty() || !queue_->sender_alive; });
    if (!queue_->events.empty()) return queue_->pop_locked();
    return std::unexpected(woke ? RecvError::closed : RecvError::timed_out);
}

Bus::Bus() : subscribers_(std::make_shared<detail::Subscribers>()) {}

Bus::~Bus() = default;

Subscription Bus::subscribe() const {
    auto queue = std::make_shared<detail::Queue>();
    std::lock_guard lock(subscribers_->mutex);
    subscribers_->senders.emplace_back(queue);
    return Subscription(std::move(queue));
}

std::uint64_t Bus::publish(BusEvent event) const {
    // Each queue gets its copy while the list lock is held, so publishes are serialised and a
    // subscribe waits for any publish in progress.
    std::lock_guard lock(subscribers_->mutex);
    std::vector<detail::Sender>& senders = subscribers_->senders;
    // Compact in place so that the remaining senders keep their order.
    std::size_t kept = 0;
    // With A live, B gone and C live: A stays at slot 0 and B is skipped. C then moves into slot
    // 1, the move-assignment closing B's sender, and the erase leaves two.
    for (std::size_t i = 0; i < senders.size(); ++i) {
        detail::Queue& queue = senders[i].queue();
        bool delivered = false;
        // The lock-free load only saves a copy for a subscription already known gone. push checks
        // again under the queue lock.
        if (queue.receiver_alive.load(std::memory_order_relaxed)) delivered = queue.push(BusEvent(event));
        if (!delivered) continue;
        if (kept != i) senders[kept] = std::move(senders[i]);
        ++kept;
    }
    senders.erase(senders.begin() + static_cast<std::ptrdiff_t>(kept), senders.end());
    // What remains is exactly the number of subscriptions this event reached.
    return senders.size();
}

std::uint64_t Bus::subscriber_count() const {
    std::lock_guard lock(subscribers_->mutex);
    return subscribers_->senders.size();
}

}  // namespace appbus
