#pragma once
// The painters of the 2D map: a finished plan turned into pixels inside one view
// node, translated by `canvas_offset` and never scaled, sorted or copied. On the
// GPU path quads and polygons become flat triangles of the batch rasteriser and
// sprites and glyphs go to the over-layer scene; on the all-vector path
// everything goes to the main scene. The painters run on the UI thread.

#include <florvane-canvas/rules.hpp>
#include <florvane-render-plan/plan.hpp>

#include <vossmer-compositor/handlers.hpp>
#include <vossmer-compositor/rect.hpp>
#include <vossmer-raster/gpu_batch.hpp>
#include <vossmer-raster/gpu_pipelines.hpp>
#include <vossmer-raster/scene.hpp>

#include <cstdint>
#include <memory>

namespace vossmer::text {
class Typesetter;
}

namespace florvane {

// Appends the quads and polygons of the plan, merged by depth and offset into
// `rect`, as two triangles of one colour each: a quad (L, T), (R, T), (R, B) and
// (L, T), (R, B), (L, B); a polygon the fan c0, c1, c2 and c0, c2, c3. A
// primitive lying wholly outside the rectangle is left out (one touching its
// edge is kept); one partly inside goes whole. With an `origin`, the batch
// draws into a texture whose top-left corner lies there on the node's target:
// every point is moved by −origin after the culling, so that a whole-pixel
// origin leaves the rasterised picture the same, only moved.
void emit_geometry_tris(const RenderPlan& plan, const vossmer::compositor::Rect& rect,
                        vossmer::raster::GpuBatch& batch, float pan_x, float pan_y,
                        vossmer::raster::PixelPoint origin = {});

// Everything into the scene: quads and polygons merged by depth as shapes
// filled with the non-zero rule, then the sprites, then the glyphs, with the
// offset into `rect`; nothing is culled. A plan without any primitive records
// nothing.
void paint_vector_full(const RenderPlan& plan, vossmer::raster::Scene& scene,
                       vossmer::text::Typesetter& typesetter, const vossmer::compositor::Rect& rect,
                       float pan_x, float pan_y);

// Every sprite primitive in list order, shifted by (ox, oy): a `Fill` of at
// least 3 points as a closed path filled with the non-zero rule, a `Stroke` of
// at least 2 points as an open path stroked at its width with round joins and
// caps, a `Disc` as a filled circle. Shorter fills and strokes draw nothing.
void paint_sprites(const RenderPlan& plan, vossmer::raster::Scene& scene, double ox, double oy);

// Every glyph in list order as a one-character text block at its size, line
// height 1, weight 400 and no maximum width, its top-left corner at
// (x + ox, y + oy). Glyphs are not culled. A code point that is not a Unicode
// scalar value is drawn as U+FFFD.
void paint_glyphs(const RenderPlan& plan, vossmer::raster::Scene& scene,
                  vossmer::text::Typesetter& typesetter, double ox, double oy);

// The batch rasteriser's pipelines for `device` and RGBA8 targets, for
// batches drawn beside the map (the triangles of `emit_geometry_tris`). They
// are made on the first call and made anew when a call brings another device
// (a device rebuilt after a loss never equals the one the kept pipelines
// hold). The reference stays valid until a call with another device. The GPU
// painter does not use them: it draws with pipelines of its own, so a process
// that only paints maps never makes these.
const vossmer::raster::GpuPipelines& pipelines_for(const vossmer::gpu::Device& device);

// How many maps the GPU painter has drawn afresh in this process (a reuse of
// the kept texture draws none, nor does a map whose primitives are all culled).
std::uint64_t maps_drawn();

// The three painters hold their own reference to the plan and the pan, and draw
// a null plan as an empty one.

// The GPU painter of the map: nothing for a plan without quads and polygons or
// a node off the target; otherwise the triangles of `emit_geometry_tris`
// composited over the target's contents inside the node's scissor
// (`node_scissor`), with the pixels a batch over `pipelines_for` the call's
// device flushed there would leave. Each primitive is written as its four
// corners, compact vertices (a point and the colour's bytes), straight into a
// kept, mapped vertex buffer, with no copy kept on the CPU (a large map by a
// few threads at once, each a stretch of the depth merge); its two triangles
// come from an index pattern shared by all. The map is kept process-wide in
// a texture of the scissored area (the pane's size): a call with the same plan
// (the same object), pan, node rectangle, target size and device composites
// the kept texture again and draws no triangle; any change (another plan, a
// pan, a move or resize of the node, a device rebuilt after a loss) draws
// afresh. One map is kept: two panes drawn in turn draw afresh each time.
vossmer::compositor::GpuPainter canvas_gpu_painter(std::shared_ptr<const RenderPlan> plan, float pan_x,
                                                   float pan_y);

// The over-layer painter of the GPU path: the sprites, then the glyphs, inside
// a clip layer of the node's rectangle; nothing for a plan without sprites and
// glyphs.
vossmer::compositor::Painter canvas_over_painter(std::shared_ptr<const RenderPlan> plan, float pan_x,
                                                 float pan_y);

// The scene painter of the all-vector path: `paint_vector_full`.
vossmer::compositor::Painter canvas_scene_painter(std::shared_ptr<const RenderPlan> plan, float pan_x,
                                                  float pan_y);

// What a canvas view carries: the GPU and over-layer painters, or (with
// `legacy_path`) the scene painter alone; the others are empty.
struct CanvasPainters {
    vossmer::compositor::GpuPainter gpu;
    vossmer::compositor::Painter over;
    vossmer::compositor::Painter scene;
};

// The painters for the path `legacy_path` chooses now, each holding its own
// reference to the plan.
CanvasPainters canvas_painters(std::shared_ptr<const RenderPlan> plan, float pan_x, float pan_y);

// The painters' work without a window, for timing them against each other.
namespace bench {
// What the over-layer painter draws, its clip layer included.
void over_layer(const RenderPlan& plan, vossmer::raster::Scene& scene, vossmer::text::Typesetter& typesetter,
                const vossmer::compositor::Rect& rect, float pan_x, float pan_y);
// `paint_vector_full`.
void vector_full(const RenderPlan& plan, vossmer::raster::Scene& scene, vossmer::text::Typesetter& typesetter,
                 const vossmer::compositor::Rect& rect, float pan_x, float pan_y);
// `emit_geometry_tris`.
void emit_tris(const RenderPlan& plan, const vossmer::compositor::Rect& rect,
               vossmer::raster::GpuBatch& batch, float pan_x, float pan_y);
}  // namespace bench

}  // namespace florvane
