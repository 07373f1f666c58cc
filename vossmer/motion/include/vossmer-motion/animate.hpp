#pragma once
// The animation-frame thread: the UI runtime only redraws when a message
// arrives, so while a tween runs a short-lived thread posts a message every
// 16 ms for its duration and a little longer.

#include <chrono>
#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace vossmer::motion {

// Something that hands a message of type `Msg` to the UI loop from any
// thread: one operation, `despachar`. Copies must be usable on another thread
// (the runtime's `Handle` is one).
template <class D, class Msg>
concept Despachador = std::copy_constructible<D> && requires(D& dispatcher, Msg message) {
    dispatcher.despachar(std::move(message));
};

// The clock and sleep of a frame thread; replaceable in tests.
class FrameClock {
  public:
    virtual ~FrameClock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleep_for(std::chrono::nanoseconds span) = 0;
};

// The monotonic clock and a real sleep.
std::shared_ptr<FrameClock> system_frame_clock();

inline constexpr std::chrono::milliseconds frame_period{16};
inline constexpr std::chrono::milliseconds frame_tail{32};

namespace detail {
// Starts the detached frame thread: `frame` runs at once, then after every
// 16 ms sleep, until more than `duration` + 32 ms have passed since the start.
// Stops the program when the sum overflows; a thread the system refuses ends
// the process as every job thread does (`suite::start_job_thread`).
void start_frame_thread(std::chrono::nanoseconds duration, std::move_only_function<void()> frame,
                        std::shared_ptr<FrameClock> clock);
}  // namespace detail

// Starts the frame thread and returns at once. The thread owns a copy of
// `dispatcher` and `make_msg`, posts make_msg() through the copy immediately and
// then about every 16 ms, and ends (releasing both) once more than
// duration + 32 ms have passed, whether or not the UI loop still takes messages.
// One of the messages is always made after `duration` has passed, however
// late the thread was woken.
template <class D, class MakeMsg>
requires std::invocable<MakeMsg&> && Despachador<D, std::invoke_result_t<MakeMsg&>>
void animate(const D& dispatcher, std::chrono::nanoseconds duration, MakeMsg make_msg,
             std::shared_ptr<FrameClock> clock = system_frame_clock()) {
    detail::start_frame_thread(
        duration,
        [copy = D(dispatcher), make_msg = std::move(make_msg)]() mutable { copy.despachar(make_msg()); },
        std::move(clock));
}

}  // namespace vossmer::motion
