/*
 * Wraps a shared render plan and a pan into the compositor's painter handlers. When the legacy
 * switch is set in the environment, one scene painter draws the whole plan as vectors. Otherwise a
 * GPU painter composites the quads and polygons, and an over painter draws sprites and glyphs on
 * top, clipped to the node. Each handler holds its own reference to the plan and does nothing when
 * that reference is null. The bench functions forward to the internal paints so benchmarks and
 * tests can call them directly.
 */
#include "florvane-canvas/paint.hpp"

#include "gpu_paint.hpp"

#include <vossmer-gpu/gpu.hpp>

#include <utility>

namespace florvane {

namespace compositor = vossmer::compositor;
namespace gpu = vossmer::gpu;
namespace raster = vossmer::raster;

namespace {

// The over-layer: nothing the over-layer pass would clip for us leaves the node.
void paint_over_layer(const RenderPlan& plan, raster::Scene& scene, vossmer::text::Typesetter& typesetter,
                      const compositor::Rect& rect, float pan_x, float pan_y) {
    // With no sprites or glyphs the over-layer has nothing to draw, so no clip layer is pushed.
    if (plan.sprites.empty() && plan.glyphs.empty()) return;
    const CanvasOffset o = canvas_offset(plan.bounds, rect, pan_x, pan_y);
    // The clip is the node rectangle in target coordinates under the identity transform, so a
    // letter or sprite crossing the node's edge is cut there.
    scene.push_clip_layer(raster::Affine::identity(),
                          raster::Rect::from_xywh(rect.x, rect.y, rect.w, rect.h));
    paint_sprites(plan, scene, o.x, o.y);
    paint_glyphs(plan, scene, typesetter, o.x, o.y);
    // Closes the clip pushed above, so later scene content is not clipped to this node.
    scene.pop_layer();
}

}  // namespace

compositor::GpuPainter canvas_gpu_painter(std::shared_ptr<const RenderPlan> plan, float pan_x, float pan_y) {
    return compositor::make_handler<compositor::GpuPainterFn>(
        [plan = std::move(plan), pan_x, pan_y](const gpu::Device& device, const gpu::Queue& queue,
                                               gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                                               const compositor::Rect& rect, std::uint32_t target_width,
                                               std::uint32_t target_height) {
            // A null plan leaves the target as it was: no draw is recorded on the encoder.
            if (plan)
                detail::paint_map_gpu(plan, pan_x, pan_y, device, queue, encoder, target, rect, target_width,
                                      target_height);
        });
}

compositor::Painter canvas_over_painter(std::shared_ptr<const RenderPlan> plan, float pan_x, float pan_y) {
    return compositor::make_handler<compositor::PainterFn>(
        [plan = std::move(plan), pan_x, pan_y](raster::Scene& scene, vossmer::text::Typesetter& typesetter,
                                               const compositor::Rect& rect) {
            if (plan) paint_over_layer(*plan, scene, typesetter, rect, pan_x, pan_y);
        });
}

compositor::Painter canvas_scene_painter(std::shared_ptr<const RenderPlan> plan, float pan_x, float pan_y) {
    return compositor::make_handler<compositor::PainterFn>(
        [plan = std::move(plan), pan_x, pan_y](raster::Scene& scene, vossmer::text::Typesetter& typesetter,
                                               const compositor::Rect& rect) {
            if (plan) paint_vector_full(*plan, scene, typesetter, rect, pan_x, pan_y);
        });
}

// The switch is read on every call, so a set of painters keeps the path chosen when it was made.
// In the GPU branch the plan is copied into the GPU painter before it is moved into the over
// painter; braced initializers are evaluated in order, so the copy still sees the plan.
CanvasPainters canvas_painters(std::shared_ptr<const RenderPlan> plan, float pan_x, float pan_y) {
    if (legacy_path())
        return {
            .gpu = nullptr, .over = nullptr, .scene = canvas_scene_painter(std::move(plan), pan_x, pan_y)};
    return {.gpu = canvas_gpu_painter(plan, pan_x, pan_y),
            .over = canvas_over_painter(std::move(plan), pan_x, pan_y),
            .scene = nullptr};
}

namespace bench {

void over_layer(const RenderPlan& plan, raster::Scene& scene, vossmer::text::Typesetter& typesetter,
                const compositor::Rect& rect, float pan_x, float pan_y) {
    paint_over_layer(plan, scene, typesetter, rect, pan_x, pan_y);
}

void vector_full(const RenderPlan& plan, raster::Scene& scene, vossmer::text::Typesetter& typesetter,
                 const compositor::Rect& rect, float pan_x, float pan_y) {
    paint_vector_full(plan, scene, typesetter, rect, pan_x, pan_y);
}

// Uses the default origin that emit_geometry_tris declares, so the vertices come out in target
// pixels.
void emit_tris(const RenderPlan& plan, const compositor::Rect& rect, raster::GpuBatch& batch, float pan_x,
               float pan_y) {
    emit_geometry_tris(plan, rect, batch, pan_x, pan_y);
}

}  // namespace bench

}  // namespace florvane
