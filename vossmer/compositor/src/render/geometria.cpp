/*
 * Geometry helpers for painting: the rounded box of a node, optionally inset, and the shift that
 * keeps a sticky node within its container.
 */
#include "vossmer-compositor/render/geometria.hpp"

#include <algorithm>
#include <limits>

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

StickyShift sticky_shift(const StickyOffsets& sticky, const Rect& r, const std::optional<Rect>& container) {
    constexpr double far = std::numeric_limits<float>::max();
    // With no container the bounds run from 0 to the largest float.
    double cx = 0.0, cy = 0.0, cx1 = far, cy1 = far;
    if (container) {
        cx = container->x;
        cy = container->y;
        cx1 = double(container->x) + container->w;
        cy1 = double(container->y) + container->h;
    }
    // Comparisons with NaN are false: a NaN anywhere leaves the shift at 0.
    const auto shift = [](std::optional<float> near_offset, std::optional<float> far_offset, double lo,
                          double hi, double pos, double size) {
        double d = 0.0;
        if (near_offset && lo + *near_offset - pos > 0.0) d = lo + *near_offset - pos;
        // The far offset is tried only when the near one moved nothing; top 10 with the container
        // at 0 and the node at -5 gives +15.
        if (d == 0.0 && far_offset && pos + size > hi - *far_offset) d = (hi - *far_offset) - (pos + size);
        return d;
    };
    return {shift(sticky.left, sticky.right, cx, cx1, r.x, r.w),
            shift(sticky.top, sticky.bottom, cy, cy1, r.y, r.h)};
}

}  // namespace vossmer::compositor::geometria
