#include "vossmer-compositor/memo.hpp"

#include <memory>

namespace vossmer::compositor::detail {

void copy_node_base(NodeBase& to, const NodeBase& from) {
    to.text = from.text;
    to.alpha = from.alpha;
    to.radius = from.radius;
    to.painter = from.painter;
    to.background = from.background;
    to.hover_background = from.hover_background;
    to.over_layer = from.over_layer;
    to.clip = from.clip;
    to.semantics = from.semantics;
    // The message slots of a view's rare record moved into the node at
    // mounting: the attributes are all that is left to copy.
    to.rare_box =
        from.rare_box ? std::make_unique<RareAttrs>(static_cast<const RareAttrs&>(*from.rare_box)) : nullptr;
    to.memo_key = from.memo_key;
    to.has_layout_builder = from.has_layout_builder;
    to.underlay = from.underlay;
    to.slots = from.slots;
}

}  // namespace vossmer::compositor::detail
