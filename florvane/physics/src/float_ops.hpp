#pragma once
// The float rules of the engine: min and max return the other operand when
// exactly one is not a number; clamp leaves a value that is not a number as it is.

#include <cmath>
#include <limits>

namespace florvane::ops {

inline constexpr float kLowest = std::numeric_limits<float>::lowest();

// Written out rather than calling fminf and fmaxf, which are not inlined without
// fast-math; the same results bit for bit, signed zeros included (like x86's
// minss and maxss, they return the second operand when the two compare equal).
inline float fmin(float a, float b) {
    return (a < b || std::isnan(b)) ? a : b;
}
inline float fmax(float a, float b) {
    return (a > b || std::isnan(b)) ? a : b;
}
inline float clamp(float v, float lo, float hi) {
    return std::isnan(v) ? v : fmin(fmax(v, lo), hi);
}
inline float sq(float v) {
    return v * v;
}

}  // namespace florvane::ops
