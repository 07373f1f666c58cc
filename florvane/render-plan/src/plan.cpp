/*
 * Computes the screen-space box around a render plan's quads and polygon corners. A quad counts
 * from its x, y to x + w, y + h, and with no quads and no polygons the result is the zero
 * viewport.
 */
#include "florvane-render-plan/plan.hpp"

#include <limits>

namespace florvane {

namespace {

// A NaN coordinate compares false and leaves the running value as it was.
void take_min(float& running, float v) {
    if (v < running) running = v;
}
void take_max(float& running, float v) {
    if (v > running) running = v;
}

}  // namespace

Viewport plan_bounds(const std::vector<Quad>& quads, const std::vector<Polygon>& polygons) {
    if (quads.empty() && polygons.empty()) return {};
    constexpr float kMax = std::numeric_limits<float>::max();
    // Starting inverted at the float extremes lets the first coordinate seen set each side.
    Viewport b{kMax, kMax, -kMax, -kMax};
    for (const Quad& q : quads) {
        take_min(b.min_x, q.x);
        take_min(b.min_y, q.y);
        take_max(b.max_x, q.x + q.w);
        take_max(b.max_y, q.y + q.h);
    }
    for (const Polygon& p : polygons) {
        for (const PlanPoint& pt : p.points) {
            take_min(b.min_x, pt.x);
            take_min(b.min_y, pt.y);
            take_max(b.max_x, pt.x);
            take_max(b.max_y, pt.y);
        }
    }
    return b;
}

}  // namespace florvane
