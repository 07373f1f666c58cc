/*
 * Turns the plan's quads and polygons that reach the node, in depth-merge order, into six-vertex
 * triangle lists in a GPU batch, each coloured through plan_color.
 */
#include "florvane-canvas/paint.hpp"

#include "gpu_paint.hpp"

namespace florvane {

namespace raster = vossmer::raster;

void emit_geometry_tris(const RenderPlan& plan, const vossmer::compositor::Rect& rect,
                        raster::GpuBatch& batch, float pan_x, float pan_y, raster::PixelPoint origin) {
    for_each_primitive_tris(plan, rect, pan_x, pan_y, origin,
                            [&](const std::array<raster::PixelPoint, 6>& tris, const Rgba& rgba) {
                                batch.add_tri_list(tris, plan_color(rgba));
                            });
}

}  // namespace florvane
