#include "vossmer-compositor/render/geometria.hpp"

#include <algorithm>

namespace vossmer::compositor::geometria {

raster::RoundedRect node_rrect(double x0, double y0, double x1, double y1, double radius,
                               const std::optional<std::array<double, 4>>& corner_radii, double inset) {
    double ax = x0 + inset, ay = y0 + inset, bx = x1 - inset, by = y1 - inset;
    // `b < a` is false for NaN, so the first operand stays first.
    if (bx < ax) std::swap(ax, bx);
    if (by < ay) std::swap(ay, by);
    const raster::Rect r{ax, ay, bx, by};
    std::array<double, 4> radii{};
    for (std::size_t i = 0; i < 4; ++i)
        radii[i] = std::max((corner_radii ? (*corner_radii)[i] : radius) - inset, 0.0);
    const double limit = std::min(r.width(), r.height()) / 2.0;
    for (double& value : radii)
        value = std::min(value, limit);
    return {r, radii};
}

}  // namespace vossmer::compositor::geometria
