#pragma once
// The float rules of the engine: min and max return the other operand when
// exactly one is not a number; clamp leaves a value that is not a number as it is.

#include <cmath>
#include <limits>

namespace florvane::ops {

inline constexpr float kLowest = std::numeric_limits<float>::lowest();

inline float fmin(float a, float b) {
    return std::fmin(a, b);
}
inline float fmax(float a, float b) {
    return std::fmax(a, b);
}
inline float clamp(float v, float lo, float hi) {
    return std::isnan(v) ? v : std::fmin(std::fmax(v, lo), hi);
}
inline float sq(float v) {
    return v * v;
}

}  // namespace florvane::ops
