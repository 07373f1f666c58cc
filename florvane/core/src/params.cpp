/*
 * Computes a seasonal multiplier: 1 when seasons are off, otherwise 1 plus season_amplitude times
 * the sine of the tick's position within season_period, clamped to [0, 2].
 */
#include "florvane-core/params.hpp"

#include <algorithm>
#include <cmath>

namespace florvane {

float SimParams::season_factor(std::uint64_t tick) const {
    if (season_period == 0) return 1.0f;
    if (season_amplitude == 0.0f) return 1.0f;
    const double period = static_cast<double>(season_period);
    const double phase = std::fmod(static_cast<double>(tick), period) / period * 6.283185307179586;
    const float s = std::sin(static_cast<float>(phase));
    return std::min(2.0f, std::max(0.0f, 1.0f + season_amplitude * s));
}

}  // namespace florvane
