#pragma once
// The one layout step of every frame, overlay, memoised subtree, scratch pass
// and test: a mounted tree laid out in a box of width × height, its leaves
// measured by `LeafMeasure` as painting lays them out.

#include <optional>
#include <utility>

#include <vossmer-layout/tree.hpp>

#include "vossmer-compositor/computed_layout.hpp"
#include "vossmer-compositor/medicion.hpp"
#include "vossmer-compositor/montaje.hpp"
#include "vossmer-compositor/view.hpp"

namespace vossmer::text {
class Typesetter;
}

namespace vossmer::compositor {

// Lays out the tree `mounted` was mounted into, from its root, in the storage
// of `storage` (emptied) or a new map.
[[nodiscard]] ComputedLayout lay_out(layout::LayoutTree& tree, const MountedMaps& mounted, float width,
                                     float height, text::Typesetter& typesetter,
                                     std::optional<ComputedLayout> storage = std::nullopt);

// A view mounted and laid out.
template <typename Msg>
struct LaidOut {
    Mounted<Msg> mounted;
    ComputedLayout layout;
};

// Mounts `view` into `tree` (new layout nodes) and lays it out.
template <typename Msg>
[[nodiscard]] LaidOut<Msg> lay_out(layout::LayoutTree& tree, View<Msg>&& view, float width, float height,
                                   text::Typesetter& typesetter) {
    LaidOut<Msg> out{mount(tree, std::move(view)), {}};
    out.layout = lay_out(tree, out.mounted, width, height, typesetter);
    return out;
}

}  // namespace vossmer::compositor
