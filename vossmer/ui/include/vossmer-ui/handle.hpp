#pragma once
// The application's way to reach the UI thread from anywhere: post a message,
// run a job on its own thread and deliver its result, or post a new message at
// a fixed interval. A handle is a small value, cheap to copy (copying is
// `clone`), usable from any thread; every copy delivers to the same place.

#include <vossmer-ui/eventloop/proxy.hpp>
#include <vossmer-ui/eventloop/user_event.hpp>

#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

namespace vossmer::ui {

enum class HandleKind : std::uint8_t {
    // Messages become `UserEvent` messages of the loop through its proxy.
    Proxy,
    // No loop: messages are dropped, jobs still run.
    Detached,
    // Messages are handed to a shared callback on the posting thread.
    Lifted,
};

namespace detail {
// Starts `body` as a job thread of the UI (`suite::start_job_thread`): an
// exception escaping it is written on standard error and ends the thread
// only; a refused thread ends the process with "failed to spawn thread: "
// and the system's error, exit status 101.
void start_detached(std::move_only_function<void()> body);
}  // namespace detail

template <class Msg>
class Handle {
  public:
    using Callback = std::function<void(Msg)>;

    static Handle proxy(EventLoopProxy<Msg> proxy) { return Handle(Target(std::move(proxy))); }
    static Handle detached() { return Handle(Target(std::in_place_index<1>)); }
    // `callback` may be called from several threads at once.
    static Handle lifted(Callback callback) {
        return Handle(Target(std::make_shared<const Callback>(std::move(callback))));
    }

    HandleKind kind() const { return static_cast<HandleKind>(target_.index()); }

    // Posts the message; never blocks. A message the loop can no longer take
    // (it has ended) is released and the caller learns nothing.
    void dispatch(Msg message) const { deliver(target_, std::move(message)); }

    // Runs `job` on a new detached thread and delivers what it returns (a
    // `Detached` handle releases it).
    template <class Job>
    requires std::invocable<Job&> && std::convertible_to<std::invoke_result_t<Job&>, Msg>
    void spawn(Job job) const {
        detail::start_detached(
            [target = target_, job = std::move(job)]() mutable { deliver(target, job()); });
    }

    // Starts a detached thread that sleeps for `interval`, then posts
    // maker(), and again. A `Proxy` thread ends at its first post the loop
    // refuses (at most one interval after the loop has ended), a `Lifted` one
    // runs for the life of the process; a `Detached` handle starts nothing.
    template <class Maker>
    requires std::invocable<Maker&> && std::convertible_to<std::invoke_result_t<Maker&>, Msg>
    void spawn_periodic(std::chrono::nanoseconds interval, Maker maker) const {
        if (kind() == HandleKind::Detached) return;
        detail::start_detached([target = target_, interval, maker = std::move(maker)]() mutable {
            for (;;) {
                std::this_thread::sleep_for(interval);
                if (const auto* proxy = std::get_if<EventLoopProxy<Msg>>(&target)) {
                    if (!proxy->send_event(message_event<Msg>(maker()))) return;
                } else {
                    deliver(target, maker());
                }
            }
        });
    }

    // A new handle of the same kind delivering to the same place.
    Handle clone() const { return *this; }

    // As `dispatch`: lets code that must not know the runtime post through a
    // handle (`motion::Despachador`).
    void despachar(Msg message) const { dispatch(std::move(message)); }

  private:
    struct NoLoop {};
    using Target = std::variant<EventLoopProxy<Msg>, NoLoop, std::shared_ptr<const Callback>>;
    static_assert(std::variant_size_v<Target> == 3);

    explicit Handle(Target target) : target_(std::move(target)) {}

    static void deliver(const Target& target, Msg message) {
        if (const auto* proxy = std::get_if<EventLoopProxy<Msg>>(&target)) {
            // A refused event comes back and is released here.
            (void)proxy->send_event(message_event<Msg>(std::move(message)));
        } else if (const auto* callback = std::get_if<std::shared_ptr<const Callback>>(&target)) {
            (**callback)(std::move(message));
        }
    }

    Target target_;
};

}  // namespace vossmer::ui
