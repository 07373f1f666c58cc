#pragma once
// The GPU painter's work, behind `canvas_gpu_painter`.

#include <florvane-canvas/rules.hpp>
#include <florvane-render-plan/plan.hpp>

#include <vossmer-compositor/rect.hpp>
#include <vossmer-gpu/gpu.hpp>
#include <vossmer-raster/gpu_batch.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace florvane {

// The node's edges in target pixels, as the map's culling compares them.
struct NodeEdges {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

inline NodeEdges node_edges(const vossmer::compositor::Rect& rect) {
    return {rect.x, rect.y, rect.x + rect.w, rect.y + rect.h};
}

// Whether a quad at the offset reaches the node: one touching its edge does,
// one with a NaN edge does not.
inline bool quad_reaches(const Quad& q, const CanvasOffset& o, const NodeEdges& node) {
    const float l = q.x + o.x;
    const float t = q.y + o.y;
    const float r = l + q.w;
    const float b = t + q.h;
    return l <= node.right && r >= node.left && t <= node.bottom && b >= node.top;
}

// Whether, for each side of the node, some corner of the polygon at the
// offset reaches it (the extreme one does).
inline bool polygon_reaches(const Polygon& p, const CanvasOffset& o, const NodeEdges& node) {
    bool left = false, right = false, top = false, bottom = false;
    for (const PlanPoint& corner : p.points) {
        const float x = corner.x + o.x;
        const float y = corner.y + o.y;
        left |= x >= node.left;
        right |= x <= node.right;
        top |= y >= node.top;
        bottom |= y <= node.bottom;
    }
    return left && right && top && bottom;
}

// Calls `on(corners, rgba)` for a quad or polygon that reaches the node, with
// its four corners offset into the node and moved by −origin: a quad (L, T),
// (R, T), (R, B), (L, B); a polygon c0, c1, c2, c3. Its two triangles are
// corners 0, 1, 2 and 0, 2, 3.
template <typename OnCorners>
struct CornerEmitter {
    CanvasOffset o;
    NodeEdges node;
    vossmer::raster::PixelPoint origin;
    OnCorners& on;

    using Corners = std::array<vossmer::raster::PixelPoint, 4>;
    void operator()(const Quad& q) const {
        if (!quad_reaches(q, o, node)) return;
        const float l = q.x + o.x;
        const float t = q.y + o.y;
        const float r = l + q.w;
        const float b = t + q.h;
        const float l0 = l - origin.x;
        const float t0 = t - origin.y;
        const float r0 = r - origin.x;
        const float b0 = b - origin.y;
        on(Corners{{{l0, t0}, {r0, t0}, {r0, b0}, {l0, b0}}}, q.rgba);
    }
    void operator()(const Polygon& p) const {
        if (!polygon_reaches(p, o, node)) return;
        Corners c;
        for (std::size_t i = 0; i < 4; ++i)
            c[i] = {p.points[i].x + o.x - origin.x, p.points[i].y + o.y - origin.y};
        on(c, p.rgba);
    }
};

// `CornerEmitter`'s calls for the `steps` primitives of the depth merge from
// `at`.
template <typename OnCorners>
void for_each_primitive_corners_from(const RenderPlan& plan, const vossmer::compositor::Rect& rect,
                                     float pan_x, float pan_y, vossmer::raster::PixelPoint origin,
                                     MergeCursor at, std::size_t steps, OnCorners&& on) {
    const CornerEmitter<OnCorners> emit{canvas_offset(plan.bounds, rect, pan_x, pan_y), node_edges(rect),
                                        origin, on};
    merge_steps(plan, at, steps, emit, emit);
}

// The same calls for every quad and polygon of the plan.
template <typename OnCorners>
void for_each_primitive_corners(const RenderPlan& plan, const vossmer::compositor::Rect& rect, float pan_x,
                                float pan_y, vossmer::raster::PixelPoint origin, OnCorners&& on) {
    for_each_primitive_corners_from(plan, rect, pan_x, pan_y, origin, {},
                                    plan.quads.size() + plan.polygons.size(), on);
}

// The same primitives as `for_each_primitive_corners`, each as its two
// triangles: `on(points, rgba)` with corners 0, 1, 2 and 0, 2, 3.
template <typename OnTriangles>
void for_each_primitive_tris(const RenderPlan& plan, const vossmer::compositor::Rect& rect, float pan_x,
                             float pan_y, vossmer::raster::PixelPoint origin, OnTriangles&& on) {
    using Points = std::array<vossmer::raster::PixelPoint, 6>;
    for_each_primitive_corners(plan, rect, pan_x, pan_y, origin,
                               [&](const std::array<vossmer::raster::PixelPoint, 4>& c, const Rgba& rgba) {
                                   on(Points{c[0], c[1], c[2], c[0], c[2], c[3]}, rgba);
                               });
}

}  // namespace florvane

namespace florvane::detail {

// Composites the map of `plan` (not null) over `target` inside the node's
// scissor, reusing the kept texture when it was drawn for the same plan, pan,
// node rectangle, target size and device (see `canvas_gpu_painter`).
void paint_map_gpu(const std::shared_ptr<const RenderPlan>& plan, float pan_x, float pan_y,
                   const vossmer::gpu::Device& device, const vossmer::gpu::Queue& queue,
                   vossmer::gpu::CommandEncoder& encoder, const vossmer::gpu::TextureView& target,
                   const vossmer::compositor::Rect& rect, std::uint32_t target_width,
                   std::uint32_t target_height);

}  // namespace florvane::detail
