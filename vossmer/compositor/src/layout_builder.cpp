/*
 * Lists, in node order, the computed width and height of each node with a layout builder; a node
 * without a computed rect yields a default constraint. The walk jumps past each builder's subtree,
 * or moves one step when subtree_end is not past the index.
 */
#include "vossmer-compositor/layout_builder.hpp"

namespace vossmer::compositor {

std::vector<BuilderConstraint> collect_builder_constraints(BaseNodes nodes, const ComputedLayout& layout) {
    std::vector<BuilderConstraint> out;
    std::size_t i = 0;
    while (i < nodes.size()) {
        const NodeBase& node = nodes[i];
        if (!node.has_layout_builder) {
            ++i;
            continue;
        }
        const std::optional<Rect> r = layout.get(node.layout_node);
        out.push_back(r ? BuilderConstraint{r->w, r->h} : BuilderConstraint{});
        // A builder below this one is replaced with this node's children.
        i = node.subtree_end > i ? node.subtree_end : i + 1;
    }
    return out;
}

}  // namespace vossmer::compositor
