#pragma once
// Small drawing helpers the controls' painters share: a rounded box whose
// radius fits the box, and two-colour vertical gradients.

#include <vector>

#include <vossmer-compositor/rect.hpp>
#include <vossmer-raster/geometry.hpp>
#include <vossmer-raster/paint.hpp>
#include <vossmer-raster/scene.hpp>

namespace vossmer::controls {

// True when both sides are positive numbers (NaN is not).
bool has_area(float w, float h);

// The rounded rectangle (x, y, w, h) with radius min(|radius|, half the
// smaller side); a NaN radius counts as that half side.
raster::RoundedRect fitted_rounded_rect(double x, double y, double w, double h, double radius);

// A linear gradient from `start` to `end` through `stops` (sRGB, padded).
raster::Gradient linear_gradient(raster::Point start, raster::Point end,
                                 std::vector<raster::ColorStop> stops);

// Fills `shape` with the non-zero rule, no transform.
void fill_shape(raster::Scene& scene, const raster::Brush& brush, const raster::Shape& shape);

}  // namespace vossmer::controls
