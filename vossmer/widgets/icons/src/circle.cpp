#include <cmath>
#include <numbers>

#include "pen.hpp"
#include "vossmer-icons/icon.hpp"

namespace vossmer::icons {

void append_circle(raster::BezPath& out, double cx, double cy, double r, unsigned n) {
    // Angle 0 is exactly (cx + r, cy); starting there also keeps n = 0 a lone move.
    out.move_to({cx + r, cy});
    for (unsigned i = 1; i <= n; ++i) {
        const double a = 2.0 * std::numbers::pi * i / n;
        out.line_to({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
}

raster::BezPath path_circle(double cx, double cy, double r, unsigned segments) {
    raster::BezPath out;
    append_circle(out, cx, cy, r, segments);
    return out;
}

}  // namespace vossmer::icons
