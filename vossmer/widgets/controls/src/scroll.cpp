/*
 * Pure scrolling maths: fling decay, offset clamping, scrollbar thumb size and position,
 * collapsing header height, pull progress, thumb fade-out and easing towards a target. No state is
 * kept, so callers pass the offset, content and viewport sizes on every call.
 */
#include "vossmer-controls/scroll.hpp"

#include <algorithm>
#include <cmath>

namespace vossmer::controls {

// Velocity is multiplied by decay raised to dt, so decay is the fraction of velocity left after
// one time unit. Distance is the integral v·(d^t − 1)/ln d; at d = 1, where ln d is 0, it becomes
// v·t.
FlingStep fling_step(float velocity, float dt, float decay) {
    const float d = std::clamp(decay, 1e-6f, 1.0f);
    const float t = std::fmax(dt, 0.0f);
    const float f = std::pow(d, t);
    if (std::fabs(d - 1.0f) < 1e-6f) return {velocity * f, velocity * t};
    return {velocity * f, velocity * (f - 1.0f) / std::log(d)};
}

// Keeps the offset within [0, content − viewport], so content that fits always gives 0.
float clamp_offset(float offset, float content, float viewport) {
    return std::fmin(std::fmax(content - viewport, 0.0f), std::fmax(offset, 0.0f));
}

ThumbGeometry thumb_geometry(float offset, float content, float viewport) {
    const float overflow = std::fmax(content - viewport, 0.0f);
    // With no overflow, the thumb spans the whole viewport and sits at 0.
    if (content <= 0.0f || overflow <= 0.0f) return {viewport, 0.0f, 0.0f};
    const float visible = std::fmin(viewport / content, 1.0f);
    const float scrolled = std::fmin(std::fmax(offset / overflow, 0.0f), 1.0f);
    // Thumb length is proportional to the visible share but at least 28, or the viewport if that
    // is smaller. Content 1000 in viewport 100 gives 10, raised to 28. That leaves a track of 72,
    // and the third value is 900/72 = 12.5 content units per thumb unit.
    const float length = std::fmin(std::fmax(visible * viewport, std::fmin(viewport, 28.0f)), viewport);
    const float track = std::fmax(viewport - length, 0.0f);
    return {length, scrolled * track, track > 0.0f ? overflow / track : 0.0f};
}

// Shrinks one for one with the offset, from expanded down to collapsed, and never leaves that
// range.
float collapsed_height(float offset, float expanded, float collapsed) {
    return std::fmin(std::fmax(expanded - std::fmax(offset, 0.0f), collapsed), expanded);
}

float collapse_fraction(float offset, float expanded, float collapsed) {
    const float range = expanded - collapsed;
    // An empty or inverted collapse range counts as fully collapsed.
    if (range <= 0.0f) return 1.0f;
    return std::fmin(std::fmax(offset, 0.0f) / range, 1.0f);
}

float pull_progress(float pull, float threshold) {
    // A non-positive threshold yields 0 rather than a division by it.
    if (threshold <= 0.0f) return 0.0f;
    return std::clamp(pull / threshold, 0.0f, 1.0f);
}

float thumb_autohide_alpha(float t) {
    // The ends are compared directly so that they come out exact.
    if (t <= 1.2f) return 1.0f;
    if (t >= 1.6f) return 0.0f;
    // Linear fade from 1 at t = 1.2 to 0 at t = 1.6.
    return std::clamp(1.0f - (t - 1.2f) / 0.4f, 0.0f, 1.0f);
}

float approach(float current, float target, float factor) {
    const float v = current + (target - current) * std::clamp(factor, 0.0f, 1.0f);
    // Snaps to the target once within half a unit, so repeated calls end exactly on it.
    if (std::fabs(target - v) < 0.5f) return target;
    return v;
}

}  // namespace vossmer::controls
