/*
 * Picks how the event loop waits: it polls at once while a key repeat is armed, sleeps until the
 * earliest of four optional deadlines, or waits with no deadline when none is set.
 */
#include "vossmer-ui/eventloop/wait.hpp"

#include <array>

namespace vossmer::ui {

ControlFlow elegir_espera(const LoopDeadlines& deadlines) {
    if (deadlines.repeat_armed_now) return ControlFlow::poll();
    const std::array candidates = {deadlines.long_press, deadlines.key_repeat, deadlines.pending_tap,
                                   deadlines.rebuild_retry};
    std::optional<motion::Clock::time_point> earliest;
    for (const auto& candidate : candidates)
        if (candidate && (!earliest || *candidate < *earliest)) earliest = candidate;
    return earliest ? ControlFlow::wait_until(*earliest) : ControlFlow::wait();
}

}  // namespace vossmer::ui
