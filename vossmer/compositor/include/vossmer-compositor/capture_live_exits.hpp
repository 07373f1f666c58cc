#pragma once
// The capture of live pictures after a frame's tree is painted: every node
// that may leave or change content (`AnimRegistry::live_exit_nodes`) is
// painted once more, alone, into a picture its ghost will replay.

#include <cstddef>
#include <optional>

#include "vossmer-compositor/anim.hpp"
#include "vossmer-compositor/computed_layout.hpp"
#include "vossmer-compositor/node.hpp"

namespace vossmer::text {
class Typesetter;
}

namespace vossmer::compositor {

// Paints the subtree of every live exit node into a new scene under the
// identity, without the ghost its `underlay` holds (taken out for the
// painting and put back), and stores it with `store_live_exit` together with
// the centre of the node's rect ((0, 0) without a rect). `hovered` and
// `drop_target` are the frame's, so the picture is what the frame showed.
void capture_live_exits(AnimRegistry& registry, MutableNodes nodes, const ComputedLayout& layout,
                        text::Typesetter& typesetter, std::optional<std::size_t> hovered = std::nullopt,
                        std::optional<std::size_t> drop_target = std::nullopt);

}  // namespace vossmer::compositor
