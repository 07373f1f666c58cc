#pragma once
// Mounted nodes written by hand, with their rects, for the tests of the
// passes that read a laid-out tree.

#include <cstddef>
#include <optional>
#include <vector>

#include "test_msg.hpp"
#include "vossmer-compositor/computed_layout.hpp"
#include "vossmer-compositor/node.hpp"

namespace vossmer::compositor::testing {

struct NodeFixture {
    std::vector<MountedNode<Msg>> nodes;
    ComputedLayout layout;

    // Appends a node with `descendants` nodes after it in its subtree and the
    // rect, when given; returns it.
    MountedNode<Msg>& add(std::optional<Rect> rect, std::size_t descendants = 0) {
        const std::size_t index = nodes.size();
        MountedNode<Msg>& node = nodes.emplace_back();
        node.layout_node = layout::NodeId::from_raw(index + 1);
        node.subtree_end = index + 1 + descendants;
        if (rect) layout.rects.insert_or_assign(node.layout_node.raw(), *rect);
        return node;
    }
    // Moves a node's rect by (dx, dy).
    void move(std::size_t index, float dx, float dy) {
        Rect* r = layout.rects.find(nodes[index].layout_node.raw());
        r->x += dx;
        r->y += dy;
    }
};

}  // namespace vossmer::compositor::testing
