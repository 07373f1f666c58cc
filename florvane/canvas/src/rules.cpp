#include "florvane-canvas/rules.hpp"

#include <suite-base/saturate.hpp>
#include <vossmer-theme/theme.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace florvane {

namespace {

std::uint8_t channel_byte(float c) {
    if (!(c > 0.0f)) return 0;  // zero, below it, or NaN
    if (c > 1.0f) return 255;
    // c × 255 lies in (0, 255]: a half added in double is exact, so dropping the
    // fraction rounds halves away from zero as std::round would, without its
    // call (this runs four times for each of a map's hundred thousand shapes).
    return suite::saturate_cast<std::uint8_t>(static_cast<double>(c * 255.0f) + 0.5);
}

// Whole pixels from `start` (rounded down) to `end` (rounded up), within [0, limit].
std::pair<std::uint32_t, std::uint32_t> pixel_span(float start, float end, std::uint32_t limit) {
    const std::uint32_t from = std::min(suite::saturate_cast<std::uint32_t>(std::floor(start)), limit);
    const std::uint32_t to = std::min(suite::saturate_cast<std::uint32_t>(std::ceil(end)), limit);
    return {from, to > from ? to - from : 0};
}

}  // namespace

CanvasOffset canvas_offset(const Viewport& bounds, const vossmer::compositor::Rect& rect, float pan_x,
                           float pan_y) {
    return {rect.x + rect.w * 0.5f - (bounds.min_x + bounds.max_x) * 0.5f + pan_x,
            rect.y + rect.h * 0.5f - (bounds.min_y + bounds.max_y) * 0.5f + pan_y};
}

std::array<std::uint8_t, 4> to_rgba8(const Rgba& rgba) {
    return {channel_byte(rgba[0]), channel_byte(rgba[1]), channel_byte(rgba[2]), channel_byte(rgba[3])};
}

vossmer::raster::Color plan_color(const Rgba& rgba) {
    const std::array<std::uint8_t, 4> b = to_rgba8(rgba);
    return vossmer::to_raster(vossmer::theme::rgba8(b[0], b[1], b[2], b[3]));
}

std::optional<vossmer::raster::ScissorRect> node_scissor(const vossmer::compositor::Rect& rect,
                                                         std::uint32_t target_width,
                                                         std::uint32_t target_height) {
    const auto [x, width] = pixel_span(rect.x, rect.x + rect.w, target_width);
    const auto [y, height] = pixel_span(rect.y, rect.y + rect.h, target_height);
    if (width == 0 || height == 0) return std::nullopt;
    return vossmer::raster::ScissorRect{x, y, width, height};
}

bool legacy_path() {
    return std::getenv("FLORVANE_RENDER_LEGACY") != nullptr;
}

}  // namespace florvane
