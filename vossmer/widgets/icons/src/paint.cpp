#include "vossmer-icons/paint.hpp"

#include <cmath>
#include <optional>

namespace vossmer::icons {

void paint_icon(raster::Scene& scene, float x, float y, float w, float h, Icon icon, raster::Color color,
                float stroke_width) {
    // fmin takes the other size when one is NaN; NaN only when both are.
    const double side = std::fmin(w, h);
    if (!std::isfinite(side) || side <= 0) return;
    const double scale = side / 24.0;
    const double tx = double{x} + (double{w} - side) * 0.5;
    const double ty = double{y} + (double{h} - side) * 0.5;
    // A NaN or infinite size along the longer side, or position, would put a
    // transform into the scene that no renderer can use.
    if (!std::isfinite(tx) || !std::isfinite(ty)) return;

    const raster::Stroke style{
        .width = stroke_width,
        .join = raster::Join::round,
        .miter_limit = 4.0,
        .start_cap = raster::Cap::round,
        .end_cap = raster::Cap::round,
        .dash_pattern = {},
        .dash_offset = 0.0,
    };
    const raster::Affine transform{scale, 0.0, 0.0, scale, tx, ty};
    scene.stroke(style, transform, color, std::nullopt, raster::Shape{path(icon)});
}

}  // namespace vossmer::icons
