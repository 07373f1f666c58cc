/*
 * Converts between slider positions, values and text: formatting, stepping clamped to the bounds,
 * mapping an x position or a drag to a value, and the fill fraction.
 */
#include "vossmer-controls/slider_values.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vossmer::controls {

std::string format_value(float v) {
    if (std::isnan(v)) return "NaN";
    const float magnitude = std::fabs(v);
    // Fewer decimals as the magnitude grows: 1500.25 gives "1500", 12.34 gives "12.3", and 0.5
    // gives "+0.50".
    const int decimals = magnitude >= 1000.0f ? 0 : magnitude >= 10.0f ? 1 : 2;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    // Only two-decimal values gain a '+', and only when the sign bit is clear, so −0.0 keeps its
    // minus sign.
    if (decimals == 2 && !std::signbit(v)) text.insert(text.begin(), '+');
    return text;
}

float step_value(float value, float a, float b, float step, int count) {
    const float sum = value + step * static_cast<float>(count);
    const float lo = std::fmin(a, b);
    const float hi = std::fmax(a, b);
    // lo is NaN only when both bounds are, because fmin ignores a single NaN. In that case the sum
    // comes back unclamped.
    if (std::isnan(lo)) return sum;
    return std::clamp(sum, lo, hi);
}

float value_at_x(float x, float width, float min, float max) {
    // The width floor avoids dividing by zero, and an x outside the track clamps to min or max.
    return min + (max - min) * std::clamp(x / std::fmax(width, kSliderEpsilon), 0.0f, 1.0f);
}

float valor_de_gesto(float press_x, float dx, float width, float min, float max) {
    return value_at_x(press_x + dx, width, min, max);
}

float fill_fraction(float value, float min, float max) {
    // The inverse of value_at_x, expressed as a 0–1 fraction.
    return std::clamp((value - min) / std::fmax(max - min, kSliderEpsilon), 0.0f, 1.0f);
}

float drag_change(float dx, float min, float max, float track_width) {
    // A drag of 10 on a 0–100 slider that is 200 wide changes the value by 5. The width is floored
    // at 1.
    return dx * (max - min) / std::fmax(track_width, 1.0f);
}

}  // namespace vossmer::controls
