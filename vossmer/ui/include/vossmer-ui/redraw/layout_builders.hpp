#pragma once
// The main view and the overlay as the runtime lays them out: the application's
// `view` and `view_overlay`, with their layout-builder nodes expanded for the
// size layout gives them; and the selectable texts of a laid-out tree, found by
// id and laid out again the way the selection code needs them. Used by the
// redraw road and the pointer code.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/diagnostics/vigia.hpp>

#include <vossmer-compositor/computed_layout.hpp>
#include <vossmer-compositor/lay_out.hpp>
#include <vossmer-compositor/layout_builder.hpp>
#include <vossmer-compositor/montaje.hpp>
#include <vossmer-compositor/node.hpp>
#include <vossmer-compositor/rect.hpp>
#include <vossmer-compositor/text_spec.hpp>
#include <vossmer-layout/tree.hpp>
#include <vossmer-text/layout.hpp>
#include <vossmer-text/typesetter.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vossmer::ui {

// `first` with its layout builders expanded for a window of width × height.
// Without layout builders `first` is the answer; with them it is mounted into
// a scratch layout tree and laid out (text measured with `typesetter`), the
// builder nodes' sizes are collected, and the view `again` builds anew is
// expanded with those sizes.
template <typename Msg, typename Again>
compositor::View<Msg> expand_layout_builders(compositor::View<Msg> first, Again&& again, float width,
                                             float height, text::Typesetter& typesetter) {
    if (!compositor::has_layout_builder(first)) return first;
    std::vector<compositor::BuilderConstraint> constraints;
    {
        layout::LayoutTree scratch;
        const compositor::LaidOut<Msg> laid =
            compositor::lay_out(scratch, std::move(first), width, height, typesetter);
        constraints = compositor::collect_builder_constraints(laid.mounted.nodes, laid.layout);
    }
    std::size_t cursor = 0;
    return compositor::expand_rec(again(), constraints, cursor);
}

// The application's main view for a window of width × height, through the
// watchdog, its layout builders expanded: with them `view` runs twice.
template <App A>
compositor::View<typename A::Msg> resolve_layout_builders(const typename A::Model& model, float width,
                                                          float height, text::Typesetter& typesetter) {
    return expand_layout_builders(
        vigia::aplicar_view<A>(model), [&] { return vigia::aplicar_view<A>(model); }, width, height,
        typesetter);
}

// The application's overlay view the same way (a menu kept inside the window
// reads the window's size through a builder); none when it shows none.
template <App A>
std::optional<compositor::View<typename A::Msg>> resolve_overlay_layout_builders(
    const typename A::Model& model, float width, float height, text::Typesetter& typesetter) {
    std::optional<compositor::View<typename A::Msg>> first = vigia::aplicar_view_overlay<A>(model);
    if (!first) return std::nullopt;
    return expand_layout_builders(
        std::move(*first),
        [&] { return vigia::aplicar_view_overlay<A>(model).value_or(compositor::View<typename A::Msg>()); },
        width, height, typesetter);
}

// A selectable text of a laid-out tree: the node's text and rectangle.
struct SelectableNode {
    std::size_t index = 0;
    const compositor::TextSpec* text = nullptr;
    compositor::Rect rect;
};

// Whether the text can be selected: neither coloured runs nor rich spans.
bool is_plain_text(const compositor::TextSpec& text);

// The first node of the tree with selectable-text id `id`, when that node has
// a plain text and a laid-out rectangle; nothing otherwise (a later node with
// the same id is not looked at).
std::optional<SelectableNode> selectable_node_in(compositor::BaseNodes nodes,
                                                 const compositor::ComputedLayout& layout, std::uint64_t id);

// The node's text laid out as it is painted inside `rect` (its size, family,
// weight, line height, wrap, alignment and spacing), so that selection
// cursors and highlight rectangles fall on the painted glyphs. Positions are
// relative to the rectangle's origin.
text::Layout build_selectable_layout(text::Typesetter& typesetter, const compositor::TextSpec& text,
                                     const compositor::Rect& rect);

}  // namespace vossmer::ui
