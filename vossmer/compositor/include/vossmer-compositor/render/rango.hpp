#pragma once
// Painting a slice of a mounted tree into the vector scene: one pass over the
// flat node array that opens each node's layers, draws its decoration, image,
// painter and text, and closes the layers when the walk leaves its subtree.

#include <cstddef>
#include <optional>

#include <vossmer-raster/geometry.hpp>
#include <vossmer-raster/scene.hpp>

#include "vossmer-compositor/computed_layout.hpp"
#include "vossmer-compositor/node.hpp"
#include "vossmer-compositor/render/pintado.hpp"

namespace vossmer::text {
class Typesetter;
}

namespace vossmer::compositor::rango {

// A scene layer a node opened, closed when the walk reaches `end`; a masked
// node's content layer carries the mask to draw before it closes.
struct LayerEntry {
    std::size_t end = 0;
    std::optional<pintado::MaskRecord> mask;
};

// Paints nodes [start, end) with their layout rects. `transform` is the
// running transform: the caller sets it, its value on return is unspecified.
// A node without a rect draws nothing but its children still paint; an
// over-layer subtree is skipped unless it starts the range. Every layer
// pushed is popped before returning. `end` past the node count stops the
// process.
void paint_range(raster::Scene& scene, BaseNodes nodes, const ComputedLayout& layout,
                 text::Typesetter& typesetter, std::optional<std::size_t> hovered,
                 std::optional<std::size_t> drop_target, std::size_t start, std::size_t end,
                 raster::Affine& transform);

}  // namespace vossmer::compositor::rango
