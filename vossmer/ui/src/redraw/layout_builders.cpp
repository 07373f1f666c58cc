/*
 * Finds the selectable node for an id and lays out its text as painting does, so that selection
 * geometry lands on the painted glyphs.
 */
#include "vossmer-ui/redraw/layout_builders.hpp"

#include <string_view>

namespace vossmer::ui {

bool is_plain_text(const compositor::TextSpec& text) {
    // Text counts as plain only when it has neither runs nor spans.
    return !text.runs && !text.spans;
}

std::optional<SelectableNode> selectable_node_in(compositor::BaseNodes nodes,
                                                 const compositor::ComputedLayout& layout, std::uint64_t id) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const compositor::NodeBase& node = nodes[i];
        // The first node with a matching id decides the result. If its text is missing or styled,
        // or it has no rect, the search stops with nullopt and later nodes are not tried.
        if (node.rare().selectable_id != id) continue;
        if (!node.text || !is_plain_text(*node.text)) return std::nullopt;
        const std::optional<compositor::Rect> rect = layout.get(node.layout_node);
        if (!rect) return std::nullopt;
        // Holds a pointer into the node's own text, so the result is valid only while the node
        // storage lives.
        return SelectableNode{i, &*node.text, *rect};
    }
    return std::nullopt;
}

text::Layout build_selectable_layout(text::Typesetter& typesetter, const compositor::TextSpec& text,
                                     const compositor::Rect& rect) {
    // The view refers to the spec's string, so the layout call must finish while text is alive.
    const std::optional<std::string_view> family =
        text.family ? std::optional<std::string_view>(*text.family) : std::nullopt;
    // Painting wraps at the node width + 1 (as measuring does), so the layout
    // here breaks its lines where the painted text breaks them.
    const std::optional<float> max_width = text.nowrap ? std::nullopt : std::optional<float>(rect.w + 1.0f);
    // Every other text-spec field is passed unchanged, so the line breaks, clamping and spacing
    // match what paints.
    return typesetter.layout_clamped(
        text.text, text.size, max_width, text.align, text.line_height, text.italic, family, text.weight,
        text.max_lines, text.ellipsis, text.underline, text.strikethrough, text.letter_spacing,
        text.word_spacing, text.break_anywhere, text.features, text.variations, text.width);
}

}  // namespace vossmer::ui
