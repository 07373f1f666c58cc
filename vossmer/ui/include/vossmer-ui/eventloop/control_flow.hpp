#pragma once
// How the event loop sleeps once it has handled every pending event: until the
// next event, until an instant (or an earlier event), or not at all.

#include <vossmer-motion/tween.hpp>

#include <cstdint>

namespace vossmer::ui {

struct ControlFlow {
    enum class Kind : std::uint8_t { Wait, WaitUntil, Poll };

    Kind kind = Kind::Wait;
    // The instant a `WaitUntil` sleeps to; unused by the other kinds.
    motion::Clock::time_point until{};

    static ControlFlow wait() { return {}; }
    static ControlFlow wait_until(motion::Clock::time_point instant) { return {Kind::WaitUntil, instant}; }
    static ControlFlow poll() { return {Kind::Poll, {}}; }

    bool operator==(const ControlFlow&) const = default;
};

// The timeout of one blocking wait in whole milliseconds: -1 waits without
// limit, 0 does not sleep. A wait until an instant rounds the time left up to
// the next millisecond (rounded down, the loop would wake before the instant
// and spin), is 0 once the instant has passed, and is capped at the largest
// `int`.
int timeout_ms(const ControlFlow& flow, motion::Clock::time_point now);

}  // namespace vossmer::ui
