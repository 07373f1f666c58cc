#pragma once
// What the three compositor passes share: the rectangle they work on, its
// clipping to whole pixels of the texture and the scratch texture the blur and
// the colour filter draw through.

#include <cstdint>
#include <optional>

#include "vossmer-gpu/gpu.hpp"

namespace vossmer::hal {

// A rectangle in pixels of a texture: x to the right, y downwards, origin at
// the top-left corner.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool operator==(const Rect&) const = default;
};

// Whole pixels [x0, x1) × [y0, y1) of a texture.
struct PixelRect {
    std::uint32_t x0 = 0;
    std::uint32_t y0 = 0;
    std::uint32_t x1 = 0;
    std::uint32_t y1 = 0;
    std::uint32_t width() const { return x1 - x0; }
    std::uint32_t height() const { return y1 - y0; }
    bool operator==(const PixelRect&) const = default;
};

// The pixels of `rect` inside a texture of width × height: edges truncated
// towards zero (saturating, NaN as 0) and clipped to the texture. Empty when
// nothing of the rectangle lies inside.
std::optional<PixelRect> pixel_rect(const Rect& rect, std::uint32_t width, std::uint32_t height);

// `inner` grown by `margin` pixels on every side, clipped to width × height.
PixelRect widen(const PixelRect& inner, std::uint32_t margin, std::uint32_t width, std::uint32_t height);

// An RGBA8 texture of the full size of the texture a pass processes, kept
// between calls and made again when that size changes.
struct BlurScratch {
    gpu::Texture texture{};
    gpu::TextureView view{};
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

}  // namespace vossmer::hal
