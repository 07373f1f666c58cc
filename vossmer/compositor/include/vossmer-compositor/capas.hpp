#pragma once
// What the frame draws above the main scene: over-layer subtrees (skipped by
// the main pass, painted into a scene of their own relative to the box that
// covers them, rendered to a scratch texture and composited over the frame)
// and the per-node painters that work outside the main scene.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <vossmer-raster/geometry.hpp>
#include <vossmer-raster/scene.hpp>

#include "vossmer-compositor/computed_layout.hpp"
#include "vossmer-compositor/node.hpp"
#include "vossmer-compositor/rect.hpp"

namespace vossmer::text {
class Typesetter;
}

namespace vossmer::compositor::capas {

// The region the over-layer pass covers: the rects of every node of every
// over-layer subtree (a root's `subtree_end` past the nodes counts as their
// end) and of every node with an over-painter, each grown by its `shadow`
// (offset, then 3 * blur + spread), united and grown by 8 on every side.
// Nodes without a rect add nothing; none when nothing contributes. Effect
// shadows do not count. The corners are window pixels computed in float, so
// each converts back to float exactly.
std::optional<raster::Rect> over_bbox(BaseNodes nodes, const ComputedLayout& layout);

// The smallest box holding both; a NaN corner of either keeps the other's.
raster::Rect unite_boxes(const raster::Rect& a, const raster::Rect& b);

// Paints every over-layer subtree into `scene` shifted by (-ox, -oy), each as
// `paint_range` from its root to its subtree end; true when one was painted.
// With the debug switch on, reports each subtree and the total on standard
// error.
bool paint_over_layers_at(raster::Scene& scene, BaseNodes nodes, const ComputedLayout& layout,
                          text::Typesetter& typesetter, std::optional<std::size_t> hovered,
                          std::optional<std::size_t> drop_target, float ox, float oy);

// Calls, in node order, every over-painter whose node has a rect with that
// rect shifted by (-ox, -oy); true when one ran.
bool paint_over_at(raster::Scene& scene, BaseNodes nodes, const ComputedLayout& layout,
                   text::Typesetter& typesetter, float ox, float oy);

// Calls, in node order, every GPU painter whose node has a rect with that
// rect and the target's size; true when one ran. The painters record into
// `encoder`; the caller submits it.
bool paint_gpu(BaseNodes nodes, const ComputedLayout& layout, const gpu::Device& device,
               const gpu::Queue& queue, gpu::CommandEncoder& encoder, const gpu::TextureView& target,
               std::uint32_t width, std::uint32_t height);

// Whether some node has a GPU painter.
bool has_gpu_painter(BaseNodes nodes);
// Whether some node has an over-painter or roots an over-layer.
bool has_over_painter(BaseNodes nodes);

// Whether the over-layer pass reports each subtree on standard error: true
// when VOSSMER_DEBUG_OVER is set to any valid UTF-8 text, empty and "0"
// included. Read once per process, on first use.
bool debug_over_enabled();

// A rectangle in the debug lines' form: "None" or
// "Some(Rect { x: 100.0, y: 50.0, w: 20.0, h: 10.0 })".
std::string debug_rect(std::optional<Rect> rect);

// The debug line written before painting an over-layer subtree: the count of
// subtrees painted before it, its root, the root's subtree end and its rect
// ("None" or "Some(Rect { x: 100.0, y: 50.0, w: 20.0, h: 10.0 })").
std::string debug_line_layer(std::size_t painted_before, std::size_t index, std::size_t subtree_end,
                             std::optional<Rect> rect);
// The debug line written after the pass: subtrees painted and all nodes.
std::string debug_line_total(std::size_t painted, std::size_t nodes);

}  // namespace vossmer::compositor::capas
