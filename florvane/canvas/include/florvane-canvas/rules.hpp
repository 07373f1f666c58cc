#pragma once
// The small rules every canvas painter shares: where a plan lands in its node,
// how a plan colour becomes the colour handed to the scene or the batch, which
// whole pixels the GPU painter may touch, which path paints the map, and the
// order in which quads and polygons are drawn.

#include <florvane-render-plan/plan.hpp>

#include <vossmer-compositor/rect.hpp>
#include <vossmer-raster/gpu_batch.hpp>
#include <vossmer-raster/paint.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace florvane {

// What is added to every plan point to draw it in the node.
struct CanvasOffset {
    float x = 0;
    float y = 0;
    bool operator==(const CanvasOffset&) const = default;
};

// The offset, in 32-bit floats, that puts the centre of `bounds` on the centre
// of `rect`, moved by the pan: x + w × 0.5 − (min_x + max_x) × 0.5 + pan_x, and
// the same down. NaN anywhere gives NaN, which draws and culls nothing.
CanvasOffset canvas_offset(const Viewport& bounds, const vossmer::compositor::Rect& rect, float pan_x,
                           float pan_y);

// The four channels as bytes: 255 above 1, else round(max(c, 0) × 255) with
// halves away from zero; NaN gives 0.
std::array<std::uint8_t, 4> to_rgba8(const Rgba& rgba);

// The colour a primitive is drawn in: the bytes of `to_rgba8`, each times the
// theme's 8-bit channel scale, straight alpha.
vossmer::raster::Color plan_color(const Rgba& rgba);

// The whole target pixels the GPU painter may draw in for a node: the left and
// top edges rounded down, the right and bottom edges rounded up, clamped to the
// target. None when nothing of the node lies on the target (NaN edges
// included); a caller then draws nothing, as a batch without a scissor would
// draw on the whole target.
std::optional<vossmer::raster::ScissorRect> node_scissor(const vossmer::compositor::Rect& rect,
                                                         std::uint32_t target_width,
                                                         std::uint32_t target_height);

// Whether the map is painted all as vector shapes: FLORVANE_RENDER_LEGACY is
// present, whatever its value (the empty one included). Read at every call.
bool legacy_path();

// A place in the depth merge of a plan's quads and polygons: the next quad and
// the next polygon it takes.
struct MergeCursor {
    std::size_t quad = 0;
    std::size_t polygon = 0;
};

// Calls `on_quad` and `on_polygon` for the next `steps` primitives from `at`
// (fewer when the lists end) in the merge of the two lists, each already
// ascending by depth: a polygon goes first only when its depth is below the
// current quad's, so at equal depth the quad comes first; the polygons left
// after the last quad follow in order. Moves `at` past them. Nothing is
// sorted.
template <typename OnQuad, typename OnPolygon>
void merge_steps(const RenderPlan& plan, MergeCursor& at, std::size_t steps, OnQuad&& on_quad,
                 OnPolygon&& on_polygon) {
    const std::size_t quads = plan.quads.size();
    const std::size_t polygons = plan.polygons.size();
    for (; steps > 0; --steps) {
        if (at.quad < quads) {
            if (at.polygon < polygons && plan.polygons[at.polygon].depth < plan.quads[at.quad].depth)
                on_polygon(plan.polygons[at.polygon++]);
            else
                on_quad(plan.quads[at.quad++]);
        } else if (at.polygon < polygons) {
            on_polygon(plan.polygons[at.polygon++]);
        } else {
            return;
        }
    }
}

// `merge_steps` over every quad and polygon of the plan.
template <typename OnQuad, typename OnPolygon>
void merge_by_depth(const RenderPlan& plan, OnQuad&& on_quad, OnPolygon&& on_polygon) {
    MergeCursor at;
    merge_steps(plan, at, plan.quads.size() + plan.polygons.size(), on_quad, on_polygon);
}

}  // namespace florvane
