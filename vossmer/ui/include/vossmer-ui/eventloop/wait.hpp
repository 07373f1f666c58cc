#pragma once
// How long the event loop may sleep after a pass of the loop timers: not at
// all while a key repeat has just come due (its repeat goes out on the next
// pass, after the events already queued), else until the earliest deadline
// still pending, else until the next event.

#include <vossmer-ui/eventloop/control_flow.hpp>
#include <vossmer-ui/input/pointer_state.hpp>

#include <vossmer-motion/tween.hpp>

#include <optional>

namespace vossmer::ui {

// A click held back by a press: delivered at the release (no deadline), or,
// on a node that defers single taps, at `deadline` once the button is up.
template <typename Msg>
struct PendingTap {
    std::optional<motion::Clock::time_point> deadline;
    Msg message;
    PointerPosition position;
    bool released = false;
};

// The deadlines the loop timers wait for; each absent when it does not count
// (a key repeat on a platform that repeats keys itself, a held-back tap still
// pressed or without a deadline).
struct LoopDeadlines {
    bool repeat_armed_now = false;
    std::optional<motion::Clock::time_point> long_press{};
    std::optional<motion::Clock::time_point> key_repeat{};
    std::optional<motion::Clock::time_point> pending_tap{};
    // When the redraw road retries a failed GPU rebuild.
    std::optional<motion::Clock::time_point> rebuild_retry{};
};

// Poll when a repeat was armed in this pass; otherwise wait until the earliest
// deadline (on equal instants the long press first, then the key repeat, the
// tap and the rebuild retry), or wait for the next event when there is none.
ControlFlow elegir_espera(const LoopDeadlines& deadlines);

}  // namespace vossmer::ui
