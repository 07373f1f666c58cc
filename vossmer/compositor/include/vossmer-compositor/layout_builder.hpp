#pragma once
// Views whose content depends on their own laid-out size. The runtime lays
// the application's view out once as written, collects the size of every node
// that carries a layout builder, calls the view again and replaces each
// builder node's children by what its builder returns for that size.
//
// Pairing: the n-th constraint goes to the n-th builder `expand_rec` calls.
// `expand_rec` does not walk a builder's output, nor anything below a builder
// node, so `collect_builder_constraints` skips flagged nodes inside a flagged
// node's subtree: a builder nested in another builder's children is replaced
// with those children and never called. A layout builder inside a builder's
// output, or inside a memoised subtree, stays unexpanded (its node is sized by
// its style and its own children).

#include <cstddef>
#include <utility>
#include <vector>

#include <vossmer-layout/geometry.hpp>

#include "vossmer-compositor/computed_layout.hpp"
#include "vossmer-compositor/node.hpp"
#include "vossmer-compositor/view.hpp"

namespace vossmer::compositor {

using BuilderConstraint = layout::Size<float>;

// True when the view or a descendant carries a layout builder (stops at the
// first one found).
template <typename Msg>
bool has_layout_builder(const View<Msg>& view) {
    if (view.rare && view.rare->layout_builder) return true;
    for (const View<Msg>& child : view.child_views)
        if (has_layout_builder(child)) return true;
    return false;
}

// The width and height of every outermost node flagged as having a layout
// builder, in array order; (0, 0) for one without a rect.
std::vector<BuilderConstraint> collect_builder_constraints(BaseNodes nodes, const ComputedLayout& layout);

// Calls every outermost layout builder with the constraint at the cursor
// ((0, 0) past the end; the cursor advances either way) and makes its result
// the node's only child. The builder's output is not walked.
template <typename Msg>
View<Msg> expand_rec(View<Msg>&& view, const std::vector<BuilderConstraint>& constraints,
                     std::size_t& cursor) {
    if (view.rare && view.rare->layout_builder) {
        const auto builder = std::move(view.rare->layout_builder);
        view.rare->layout_builder.reset();
        const BuilderConstraint size =
            cursor < constraints.size() ? constraints[cursor] : BuilderConstraint{};
        ++cursor;
        View<Msg> built = (*builder)(size.width, size.height);
        view.child_views.clear();
        view.child_views.push_back(std::move(built));
        return std::move(view);
    }
    for (View<Msg>& child : view.child_views)
        child = expand_rec(std::move(child), constraints, cursor);
    return std::move(view);
}

}  // namespace vossmer::compositor
