/*
 * Runs the layout engine and flattens its parent-relative boxes into `ComputedLayout`, absolute
 * rects keyed by raw node id. Both `compute` functions lay out against a definite window size,
 * then flatten from the root at (0, 0). Engine errors are wrapped as `LayoutError` text.
 */
#include "vossmer-compositor/computed_layout.hpp"

namespace vossmer::compositor {

LayoutError LayoutError::engine(layout::TreeError error) {
    return LayoutError{Kind::Engine, std::string(layout::to_string(error))};
}

std::string LayoutError::display() const {
    return "vossmer-layout: " + message;
}

std::string LayoutError::debug() const {
    return "Engine(\"" + message + "\")";
}

// A parent at (10, 5) with a child at location (3, 4) puts the child at (13, 9). Sizes are copied
// unchanged, and the rounded layout is read only when the tree rounds.
void flatten(const layout::LayoutTree& tree, layout::NodeId node, float parent_x, float parent_y,
             ComputedLayout& out) {
    const layout::Layout& box = tree.rounding() ? tree.layout(node) : tree.unrounded_layout(node);
    const float x = parent_x + box.location.x;
    const float y = parent_y + box.location.y;
    out.rects.insert_or_assign(node.raw(), Rect{x, y, box.size.width, box.size.height});
    for (layout::NodeId child : tree.children(node))
        flatten(tree, child, x, y, out);
}

namespace {
constexpr layout::Size<layout::AvailableSpace> window(float width, float height) {
    return {layout::AvailableSpace::definite(width), layout::AvailableSpace::definite(height)};
}
}  // namespace

ComputedLayout compute(layout::LayoutTree& tree, layout::NodeId root, float width, float height) {
    tree.compute_layout(root, window(width, height));
    ComputedLayout out;
    flatten(tree, root, 0.0f, 0.0f, out);
    return out;
}

ComputedLayout compute_with_measure_reciclando(layout::LayoutTree& tree, layout::NodeId root, float width,
                                               float height, layout::MeasureFunction measure,
                                               std::optional<ComputedLayout> previous) {
    tree.compute_layout(root, window(width, height), measure);
    // Reuses the previous object after `limpiar`. `flatten` then inserts or overwrites the rect of
    // each node reachable from root.
    ComputedLayout out = previous ? std::move(*previous) : ComputedLayout{};
    out.limpiar();
    flatten(tree, root, 0.0f, 0.0f, out);
    return out;
}

}  // namespace vossmer::compositor
