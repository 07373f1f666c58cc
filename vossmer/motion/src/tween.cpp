/*
 * Computes an animation's eased progress from its start, its duration and the current time, with
 * the time spans converted to float seconds.
 */
#include <vossmer-motion/tween.hpp>

#include <algorithm>

namespace vossmer::motion {

namespace {

// Whole seconds and the nanoseconds beyond them, each converted on its own.
float seconds(std::chrono::nanoseconds span) {
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(span);
    const auto rest = span - whole;
    return static_cast<float>(whole.count()) + static_cast<float>(rest.count()) / 1e9f;
}

}  // namespace

float progress_at(Clock::time_point start, std::chrono::nanoseconds duration, Easing easing,
                  Clock::time_point now) {
    // A zero or negative duration counts as finished: the division below never gets a zero
    // divisor, and easing is skipped.
    if (duration <= std::chrono::nanoseconds::zero()) return 1.0f;
    const auto elapsed = std::max(std::chrono::nanoseconds::zero(),
                                  std::chrono::duration_cast<std::chrono::nanoseconds>(now - start));
    // For example, 40 ms of 80 ms gives 0.5, and 1 s of 200 ms is clamped to 1.
    const float p = std::min(seconds(elapsed) / seconds(duration), 1.0f);
    return easing(p);
}

}  // namespace vossmer::motion
