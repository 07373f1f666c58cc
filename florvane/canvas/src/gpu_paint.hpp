#pragma once
// The GPU painter's work, behind `canvas_gpu_painter`.

#include <florvane-canvas/rules.hpp>
#include <florvane-render-plan/plan.hpp>

#include <vossmer-compositor/rect.hpp>
#include <vossmer-gpu/gpu.hpp>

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
// one with a NaN edge does not. The GPU's vertex stage applies the same test.
inline bool quad_reaches(const Quad& q, const CanvasOffset& o, const NodeEdges& node) {
    const float l = q.x + o.x;
    const float t = q.y + o.y;
    const float r = l + q.w;
    const float b = t + q.h;
    return l <= node.right && r >= node.left && t <= node.bottom && b >= node.top;
}

// Whether, for each side of the node, some corner of the polygon at the
// offset reaches it (the extreme one does). The GPU's vertex stage applies
// the same test.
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
