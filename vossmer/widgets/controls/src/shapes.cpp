/*
 * Shared helpers the controls' painters use: an area test, a rounded rect whose radius fits its
 * box, a linear gradient builder, and a plain fill call.
 */
#include "vossmer-controls/shapes.hpp"

#include <cmath>
#include <utility>

namespace vossmer::controls {

// Also false for NaN, since any comparison with NaN fails.
bool has_area(float w, float h) {
    return w > 0.0f && h > 0.0f;
}

raster::RoundedRect fitted_rounded_rect(double x, double y, double w, double h, double radius) {
    // The radius is taken as absolute and held to half the shorter side.
    const double r = std::fmin(std::fabs(radius), std::fmin(w, h) / 2.0);
    return raster::RoundedRect::uniform(raster::Rect::from_xywh(x, y, w, h), r);
}

raster::Gradient linear_gradient(raster::Point start, raster::Point end,
                                 std::vector<raster::ColorStop> stops) {
    raster::Gradient g;
    g.kind = raster::LinearGradient{start, end};
    g.stops = std::move(stops);
    return g;
}

void fill_shape(raster::Scene& scene, const raster::Brush& brush, const raster::Shape& shape) {
    // Fills with the non-zero rule and an identity transform.
    scene.fill(raster::FillRule::non_zero, raster::Affine{}, brush, std::nullopt, shape);
}

}  // namespace vossmer::controls
