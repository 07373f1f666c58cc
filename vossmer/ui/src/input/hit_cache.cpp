/*
 * Maps window coordinates into the local space of a layout node, and combines hit testing with
 * that mapping so callers get both the chosen node and where inside it the point fell.
 */
#include "vossmer-ui/input/hit_cache.hpp"

namespace vossmer::ui {

NodePoint node_point(compositor::BaseNodes nodes, const compositor::ComputedLayout& layout, std::size_t index,
                     float x, float y) {
    const auto rect = layout.get(nodes[index].layout_node);
    // A node with no computed rect keeps the raw window coordinates and reports zero size.
    if (!rect) return {index, x, y, 0.0f, 0.0f};
    return {index, x - rect->x, y - rect->y, rect->w, rect->h};
}

std::optional<NodePoint> hit_point(compositor::BaseNodes nodes, const compositor::ComputedLayout& layout,
                                   compositor::hit::HitQuery query, float x, float y) {
    // An empty result means no node accepted the query at this point.
    const auto index = compositor::hit::hit_test_pred(nodes, layout, query, x, y);
    if (!index) return std::nullopt;
    return node_point(nodes, layout, *index, x, y);
}

}  // namespace vossmer::ui
