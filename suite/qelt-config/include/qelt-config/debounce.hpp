#pragma once
// The debounce of the configuration watcher, apart from threads and clocks: the
// debounce thread runs `run_debounce` with its channel, the steady clock and
// the reload; tests run it with a script of arrivals and a clock of their own.

#include <chrono>
#include <optional>

namespace qelt {

// What one wait on the watcher's channel gave.
enum class Received { event, timeout, closed };

// Where a burst of changes stands: events push its end back, and once `quiet`
// has passed since the last one the burst is over.
class Debounce {
  public:
    using Clock = std::chrono::steady_clock;

    explicit Debounce(std::chrono::milliseconds quiet) : quiet_(quiet) {}

    // An event arrived at `now`: the quiet time starts again.
    void event(Clock::time_point now) { quiet_until_ = now + quiet_; }

    // Until when the next wait may last; none while no burst is open, when the
    // wait has no time limit.
    std::optional<Clock::time_point> deadline() const { return quiet_until_; }

    // True when a burst is open and was quiet long enough by `now`; the burst
    // is then closed, and the caller reloads.
    bool burst_over(Clock::time_point now) {
        if (!quiet_until_ || now < *quiet_until_) return false;
        quiet_until_.reset();
        return true;
    }

  private:
    std::chrono::milliseconds quiet_;
    std::optional<Clock::time_point> quiet_until_;
};

// The body of the debounce thread. `receive(deadline)` waits for the next event
// until the deadline (none: without a time limit), `now()` reads the clock and
// `reload()` loads the configuration and calls back; events that arrive during
// a reload start the next burst. Returns when the channel closes, dropping a
// burst still open.
template <class Receive, class Now, class Reload>
void run_debounce(std::chrono::milliseconds quiet, Receive&& receive, Now&& now, Reload&& reload) {
    Debounce debounce(quiet);
    for (;;) {
        const Received got = receive(debounce.deadline());
        if (got == Received::closed) return;
        const Debounce::Clock::time_point at = now();
        if (got == Received::event) debounce.event(at);
        if (debounce.burst_over(at)) reload();
    }
}

}  // namespace qelt
