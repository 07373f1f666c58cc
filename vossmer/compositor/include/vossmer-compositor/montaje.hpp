#pragma once
// Mounting: one frame's view tree, consumed, becomes a flat pre-order array of
// nodes, one layout node per view, and the measurement inputs of its leaves.
// Everything after mounting walks the array, never the views.

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <vossmer-layout/tree.hpp>

#include "vossmer-compositor/computed_layout.hpp"
#include "vossmer-compositor/id_map.hpp"
#include "vossmer-compositor/node.hpp"
#include "vossmer-compositor/rect.hpp"
#include "vossmer-compositor/text_measure.hpp"
#include "vossmer-compositor/view.hpp"

namespace vossmer::compositor {

using NaturalSize = layout::Size<float>;

// The part of a mounted tree that does not depend on the message type.
struct MountedMaps {
    // A text leaf's measurement inputs, by its layout node id.
    IdMap<TextMeasure> measures;
    // The natural size of a childless node that declared one.
    IdMap<NaturalSize> sizes;
    // The layout node of the root view: where a layout pass starts.
    layout::NodeId root;
};

template <typename Msg>
struct Mounted : MountedMaps {
    // Every view in pre-order: a node, then its first child's whole subtree,
    // then its second child's.
    std::vector<MountedNode<Msg>> nodes;
};

namespace detail {
// Moves the view's attributes (all but its style) into the node.
void take_attrs(NodeBase& node, ViewAttrs&& attrs);
// Creates the layout node (a leaf, or a node over `children`), or in reuse
// mode takes `reuse[index]` and updates its style when it changed.
layout::NodeId place_layout_node(layout::LayoutTree& tree, layout::Style&& style,
                                 std::span<const layout::NodeId> children,
                                 std::optional<std::span<const layout::NodeId>> reuse, std::size_t index);
// Records a childless node's natural size and text measurement.
void record_leaf(MountedMaps& maps, layout::NodeId id, const NodeBase& node);
}  // namespace detail

// Mounts `view` and its subtree, appending to `nodes`, and returns its layout
// node id. `reuse` absent creates layout nodes; otherwise it is the previous
// frame's layout node ids by node index for a tree of the same shape (an index
// past its end stops the process). `stack` is scratch shared by the recursion.
template <typename Msg>
layout::NodeId mount_recursive(layout::LayoutTree& tree, View<Msg>&& view,
                               std::vector<MountedNode<Msg>>& nodes, MountedMaps& maps,
                               std::optional<std::span<const layout::NodeId>> reuse,
                               std::vector<layout::NodeId>& stack) {
    const std::size_t index = nodes.size();
    bool memo = false;
    {
        MountedNode<Msg>& node = nodes.emplace_back();
        detail::take_attrs(node, std::move(view.attrs));
        node.on_click = std::move(view.click_message);
        if (view.rare) {
            // The message slots move out; the rest of the box becomes the node's.
            ViewRare<Msg>& rare = *view.rare;
            node.input = std::move(rare.input);
            if (rare.memo) {
                node.memo_key = rare.memo->key;
                memo = true;
                rare.memo.reset();
            }
            node.has_layout_builder = rare.layout_builder != nullptr;
            rare.layout_builder.reset();
            node.rare_box = std::move(view.rare);
        }
        node.slots = node.input.set_slots(node.on_click.has_value());
    }
    // A memo view's own children are dropped: its subtree comes from the builder.
    const std::size_t start = stack.size();
    if (!memo)
        for (View<Msg>& child : view.child_views) {
            const layout::NodeId id = mount_recursive(tree, std::move(child), nodes, maps, reuse, stack);
            stack.push_back(id);
        }
    view.child_views.clear();
    const bool leaf = stack.size() == start;
    const layout::NodeId id = detail::place_layout_node(tree, std::move(view.attrs.style),
                                                        std::span(stack).subspan(start), reuse, index);
    stack.resize(start);
    MountedNode<Msg>& node = nodes[index];
    node.layout_node = id;
    node.subtree_end = nodes.size();
    if (leaf) detail::record_leaf(maps, id, node);
    return id;
}

// Mounts the whole tree into new layout nodes. The tree is not cleared first.
template <typename Msg>
Mounted<Msg> mount(layout::LayoutTree& tree, View<Msg>&& view) {
    Mounted<Msg> out;
    std::vector<layout::NodeId> stack;
    out.root = mount_recursive(tree, std::move(view), out.nodes, out, std::nullopt, stack);
    return out;
}

// Every node's rect with the origin subtracted, in node order; (0, 0, 0, 0)
// for a node the layout has no rect for.
void node_rects(BaseNodes nodes, const ComputedLayout& layout, float origin_x, float origin_y,
                std::vector<Rect>& out);

}  // namespace vossmer::compositor
