#pragma once
// The one float-to-integer conversion: saturating, with NaN going to 0. A plain
// cast of NaN or of a value out of the target's range is undefined behaviour.

#include <cmath>
#include <concepts>
#include <limits>

namespace suite {

template <std::integral To, std::floating_point From>
constexpr To saturate_cast(From value) {
    if (std::isnan(value)) return 0;
    // The bounds as From may round up (2^63 - 1 becomes 2^63): compare with >=
    // against the rounded upper bound so that the cast below is always in range.
    constexpr From lo = static_cast<From>(std::numeric_limits<To>::min());
    constexpr From hi = static_cast<From>(std::numeric_limits<To>::max());
    if (value <= lo) return std::numeric_limits<To>::min();
    if (value >= hi) return std::numeric_limits<To>::max();
    return static_cast<To>(value);
}

}  // namespace suite
