#include "florvane-canvas/paint.hpp"

#include "gpu_paint.hpp"

#include <array>

namespace florvane {

namespace raster = vossmer::raster;

void emit_geometry_tris(const RenderPlan& plan, const vossmer::compositor::Rect& rect,
                        raster::GpuBatch& batch, float pan_x, float pan_y, raster::PixelPoint origin) {
    const CanvasOffset o = canvas_offset(plan.bounds, rect, pan_x, pan_y);
    const NodeEdges node = node_edges(rect);
    merge_by_depth(
        plan,
        [&](const Quad& q) {
            if (!quad_reaches(q, o, node)) return;
            const float l = q.x + o.x;
            const float t = q.y + o.y;
            const float r = l + q.w;
            const float b = t + q.h;
            const float l0 = l - origin.x;
            const float t0 = t - origin.y;
            const float r0 = r - origin.x;
            const float b0 = b - origin.y;
            const std::array<raster::PixelPoint, 6> tris{
                {{l0, t0}, {r0, t0}, {r0, b0}, {l0, t0}, {r0, b0}, {l0, b0}}};
            batch.add_tri_list(tris, plan_color(q.rgba));
        },
        [&](const Polygon& p) {
            if (!polygon_reaches(p, o, node)) return;
            std::array<raster::PixelPoint, 4> c;
            for (std::size_t i = 0; i < 4; ++i)
                c[i] = {p.points[i].x + o.x - origin.x, p.points[i].y + o.y - origin.y};
            const std::array<raster::PixelPoint, 6> tris{c[0], c[1], c[2], c[0], c[2], c[3]};
            batch.add_tri_list(tris, plan_color(p.rgba));
        });
}

}  // namespace florvane
