#pragma once
// Gradient colour ramps: stops given in any supported colour space, interpolated
// (premultiplied, as CSS does) in the gradient's interpolation space, sampled
// back to sRGB.

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "vossmer-raster/paint.hpp"

namespace vossmer::raster::detail {

// Straight-alpha sRGB, each component in 0..1.
using Rgba = std::array<float, 4>;

// The colours of a ramp. Offsets are made finite and non-decreasing (a stop
// before the one above it moves up to it); an empty stop list is transparent.
class ColorRamp {
  public:
    ColorRamp(std::span<const ColorStop> stops, ColorSpace interpolation, HueDirection hue);
    // The colour at `t` (no extend applied: t outside the stops takes the
    // nearest end stop).
    Rgba at(float t) const;
    std::size_t size() const { return converted_.size(); }
    float offset(std::size_t i) const { return converted_[i].offset; }
    // The colour at fraction `u` of the way from stop i to stop i + 1.
    Rgba between(std::size_t i, float u) const;
    Rgba stop_color(std::size_t i) const;
    // True when the stops are sRGB, interpolated in sRGB and share one alpha:
    // then straight and premultiplied interpolation agree, and a rasteriser's
    // own sRGB gradients reproduce the ramp from the stops alone.
    bool is_plain_srgb() const { return plain_; }

  private:
    struct Stop {
        float offset;
        std::array<float, 4> c;  // interpolation space, straight alpha
    };
    Rgba out(const std::array<float, 4>& c) const;

    std::vector<Stop> converted_;
    ColorSpace space_;
    HueDirection hue_;
    bool plain_ = true;
};

// A stop colour converted to straight sRGB.
Rgba to_srgb(const ColorStop& stop);

}  // namespace vossmer::raster::detail
