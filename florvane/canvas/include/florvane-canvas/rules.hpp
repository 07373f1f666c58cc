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

// Calls `on_quad` and `on_polygon` for every quad and polygon of the plan in
// the merge of the two lists, each already ascending by depth: a polygon goes
// first only when its depth is below the current quad's, so at equal depth the
// quad comes first; the polygons left after the last quad follow in order.
// Nothing is sorted.
template <typename OnQuad, typename OnPolygon>
void merge_by_depth(const RenderPlan& plan, OnQuad&& on_quad, OnPolygon&& on_polygon) {
    std::size_t p = 0;
    for (const Quad& quad : plan.quads) {
        while (p < plan.polygons.size() && plan.polygons[p].depth < quad.depth)
            on_polygon(plan.polygons[p++]);
        on_quad(quad);
    }
    for (; p < plan.polygons.size(); ++p)
        on_polygon(plan.polygons[p]);
}

}  // namespace florvane
