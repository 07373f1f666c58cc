#pragma once
// Per-pixel work on Cairo ARGB32 surfaces (premultiplied, one native-endian
// 32-bit word per pixel) for what no Cairo operator does: the mixed source of a
// blend-and-compose pair, luminance masks and Gaussian blurs of masks.

#include <cstdint>

#include "vossmer-raster/paint.hpp"

namespace vossmer::raster::detail {

// A view of pixels: `stride` in bytes.
struct PixelRect {
    std::uint8_t* data = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
};

// Replaces every source pixel by the W3C mixed source (1 − αb)·Cs + αb·B(Cb, Cs),
// premultiplied by αs, against the backdrop pixel at the same place. The
// backdrop rectangle must have the source's size.
void mix_source(PixelRect source, PixelRect backdrop, Mix mix);

// Turns ARGB32 content into a mask: every pixel's alpha becomes the luminance of
// its colour times its alpha (colour channels follow, so the pixel stays valid).
void luminance_to_alpha(PixelRect pixels);

// Blurs an A8 surface in place with a Gaussian of deviation `sigma` pixels.
void gaussian_blur_a8(PixelRect pixels, double sigma);

}  // namespace vossmer::raster::detail
