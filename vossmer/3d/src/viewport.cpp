/*
 * Turns a floating-point viewport into an integer scissor rectangle clipped to the render target,
 * or nothing when no pixel remains.
 */
#include "vossmer-3d/viewport.hpp"

#include <vossmer-3d/math.hpp>

#include <suite-base/saturate.hpp>

namespace vossmer::v3d {

namespace {

struct Span {
    std::uint32_t start;
    std::uint32_t length;
};

// Clamps start to 0 and length to what fits. Start 40, length 30 and limit 50 give {40, 10}; start
// 60 gives length 0.
Span clip_span(float start, float length, std::uint32_t limit) {
    const float s = max_of(start, 0.0f);
    const float l = max_of(min_of(length, static_cast<float>(limit) - s), 0.0f);
    return {suite::saturate_cast<std::uint32_t>(s), suite::saturate_cast<std::uint32_t>(l)};
}

}  // namespace

std::optional<ScissorRect> scissor_for(Viewport viewport, std::uint32_t target_width,
                                       std::uint32_t target_height) {
    const Span x = clip_span(viewport.x, viewport.width, target_width);
    const Span y = clip_span(viewport.y, viewport.height, target_height);
    if (x.length == 0 || y.length == 0) return std::nullopt;
    return ScissorRect{x.start, y.start, x.length, y.length};
}

}  // namespace vossmer::v3d
