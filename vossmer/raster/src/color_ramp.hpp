#pragma once
// Gradient colour ramps: stops given in any supported colour space, interpolated
// (premultiplied, as CSS does) in the gradient's interpolation space, sampled
// back to sRGB.

#include <array>
#include <span>
#include <vector>

#include "vossmer-raster/paint.hpp"

namespace vossmer::raster::detail {

// Straight-alpha sRGB, each component in 0..1.
using Rgba = std::array<float, 4>;

// The colour of a ramp at `t` (no extend applied: t outside the stops takes the
// nearest end stop). An empty stop list is transparent.
class ColorRamp {
  public:
    ColorRamp(std::span<const ColorStop> stops, ColorSpace interpolation, HueDirection hue);
    Rgba at(float t) const;
    // True when the stops are sRGB and interpolated in sRGB: a plain ramp that a
    // rasteriser's own gradients reproduce.
    bool is_plain_srgb() const { return plain_; }
    std::span<const ColorStop> stops() const { return stops_; }

  private:
    struct Stop {
        float offset;
        std::array<float, 4> c;  // interpolation space, straight alpha
    };
    std::vector<Stop> converted_;
    std::span<const ColorStop> stops_;
    ColorSpace space_;
    HueDirection hue_;
    bool plain_ = true;
};

// A stop colour converted to straight sRGB.
Rgba to_srgb(const ColorStop& stop);

}  // namespace vossmer::raster::detail
