#pragma once
// Tweens for animations that are not attached to a view node: when the
// animation started, how long it lasts, its easing and the two values it moves
// between. Plain data, used on the UI thread.

#include <vossmer-theme/easing.hpp>

#include <chrono>
#include <concepts>

namespace vossmer::motion {

using Clock = std::chrono::steady_clock;

// The eased progress of an animation at `now`: 1.0 without calling `easing`
// when `duration` is zero (or negative); else easing(min(elapsed / duration,
// 1)) with both spans in seconds as single-precision floats and an elapsed
// time before `start` counted as zero.
float progress_at(Clock::time_point start, std::chrono::nanoseconds duration, Easing easing,
                  Clock::time_point now);

// What a tween can move between: a + (b - a) * t.
template <class T>
concept Interpolable = requires(const T& a, const T& b, float t) {
    { a + (b - a) * t } -> std::convertible_to<T>;
};

template <class T>
struct Tween {
    Clock::time_point start{};
    std::chrono::nanoseconds duration{0};
    Easing easing = linear;
    T from{};
    T to{};

    // The eased progress now.
    float progress() const { return progress_at(Clock::now()); }
    float progress_at(Clock::time_point now) const {
        return motion::progress_at(start, duration, easing, now);
    }

    // The value now: `to` when the duration is zero, else
    // from + (to - from) * progress.
    T value() const requires Interpolable<T> { return value_at(Clock::now()); }
    T value_at(Clock::time_point now) const requires Interpolable<T> {
        if (duration <= std::chrono::nanoseconds::zero()) return to;
        return from + (to - from) * progress_at(now);
    }

    bool operator==(const Tween&) const = default;
};

}  // namespace vossmer::motion
