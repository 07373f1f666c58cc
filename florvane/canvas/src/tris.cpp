#include "florvane-canvas/paint.hpp"

#include <array>

namespace florvane {

namespace raster = vossmer::raster;

void emit_geometry_tris(const RenderPlan& plan, const vossmer::compositor::Rect& rect,
                        raster::GpuBatch& batch, float pan_x, float pan_y, raster::PixelPoint origin) {
    const CanvasOffset o = canvas_offset(plan.bounds, rect, pan_x, pan_y);
    const float left = rect.x;
    const float top = rect.y;
    const float right = rect.x + rect.w;
    const float bottom = rect.y + rect.h;
    merge_by_depth(
        plan,
        [&](const Quad& q) {
            const float l = q.x + o.x;
            const float t = q.y + o.y;
            const float r = l + q.w;
            const float b = t + q.h;
            if (!(l <= right && r >= left && t <= bottom && b >= top)) return;
            const float l0 = l - origin.x;
            const float t0 = t - origin.y;
            const float r0 = r - origin.x;
            const float b0 = b - origin.y;
            const std::array<raster::PixelPoint, 6> tris{
                {{l0, t0}, {r0, t0}, {r0, b0}, {l0, t0}, {r0, b0}, {l0, b0}}};
            batch.add_tri_list(tris, plan_color(q.rgba));
        },
        [&](const Polygon& p) {
            std::array<raster::PixelPoint, 4> c;
            // For each side of the node: does some corner reach it (the extreme one does)?
            bool reaches_left = false, reaches_right = false, reaches_top = false, reaches_bottom = false;
            for (std::size_t i = 0; i < 4; ++i) {
                c[i] = {p.points[i].x + o.x, p.points[i].y + o.y};
                reaches_left |= c[i].x >= left;
                reaches_right |= c[i].x <= right;
                reaches_top |= c[i].y >= top;
                reaches_bottom |= c[i].y <= bottom;
            }
            if (!(reaches_left && reaches_right && reaches_top && reaches_bottom)) return;
            for (raster::PixelPoint& corner : c)
                corner = {corner.x - origin.x, corner.y - origin.y};
            const std::array<raster::PixelPoint, 6> tris{c[0], c[1], c[2], c[0], c[2], c[3]};
            batch.add_tri_list(tris, plan_color(p.rgba));
        });
}

}  // namespace florvane
