/*
 * Moves view data into mounted nodes and their layout nodes. Attributes are taken over, and a
 * layout node is created or reused for each index. Leaves with text or an intrinsic size are
 * recorded in the maps the leaf measurer reads. node_rects then reads back each node's computed
 * rect relative to an origin.
 */
#include "vossmer-compositor/montaje.hpp"

#include <string>

#include <suite-base/check.hpp>

namespace vossmer::compositor {

const RareAttrs& NodeBase::default_rare() {
    // One default RareAttrs shared by every caller, built on first use.
    static const RareAttrs defaults;
    return defaults;
}

namespace detail {

void take_attrs(NodeBase& node, ViewAttrs&& attrs) {
    node.text = std::move(attrs.text);
    node.alpha = attrs.alpha;
    node.semantics = std::move(attrs.semantics);
    node.radius = attrs.radius;
    node.painter = std::move(attrs.painter);
    node.background = attrs.background;
    node.hover_background = attrs.hover_background;
    node.over_layer = attrs.over_layer;
    node.clip = attrs.clip;
}

layout::NodeId place_layout_node(layout::LayoutTree& tree, layout::Style&& style,
                                 std::span<const layout::NodeId> children,
                                 std::optional<std::span<const layout::NodeId>> reuse, std::size_t index) {
    // With a reuse list the children argument is ignored; the id at index is kept and only its
    // style may change.
    if (reuse) {
        suite::check(index < reuse->size(), "mount: the reuse list is shorter than the tree");
        const layout::NodeId id = (*reuse)[index];
        // An unchanged style keeps the node's cached layout.
        if (!(tree.style(id) == style)) tree.set_style(id, std::move(style));
        return id;
    }
    if (children.empty()) return tree.new_leaf(std::move(style));
    auto id = tree.new_with_children(std::move(style), children);
    // Failure to build a parent node aborts.
    if (!id) suite::fatal("layout node: " + LayoutError::engine(id.error()).display());
    return *id;
}

void record_leaf(MountedMaps& maps, layout::NodeId id, const NodeBase& node) {
    if (node.rare_box && node.rare_box->intrinsic_size)
        maps.sizes.insert_or_assign(id.raw(), *node.rare_box->intrinsic_size);
    // Text with runs gets no measure entry; insert_or_assign replaces any earlier entry for the
    // same id.
    if (node.text && !node.text->runs) maps.measures.insert_or_assign(id.raw(), TextMeasure::of(*node.text));
}

}  // namespace detail

void node_rects(BaseNodes nodes, const ComputedLayout& layout, float origin_x, float origin_y,
                std::vector<Rect>& out) {
    out.clear();
    out.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const std::optional<Rect> r = layout.get(nodes[i].layout_node);
        // A node without a computed rect gets a default Rect; a node at (120, 40) with origin
        // (100, 0) gives (20, 40).
        out.push_back(r ? Rect{r->x - origin_x, r->y - origin_y, r->w, r->h} : Rect{});
    }
}

}  // namespace vossmer::compositor
