/*
 * Both easings clamp the progress to [0, 1] first, so every result lies in [0, 1].
 */
#include <vossmer-theme/easing.hpp>

#include <algorithm>

namespace vossmer::motion {

float ease_out_cubic(float t) {
    const float rest = 1.0f - std::clamp(t, 0.0f, 1.0f);
    return 1.0f - rest * rest * rest;
}

float linear(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}

}  // namespace vossmer::motion
