/*
 * Layout and colours for a menu bar: a full-width bar of fixed height, a strip placed absolutely
 * at its container's top left, and title buttons sized from their text.
 */
#include "vossmer-context-menu/menubar.hpp"

namespace vossmer::context_menu {

using layout::Dimension;

controls::ButtonPalette title_palette(const theme::Theme& theme, bool open) {
    // An open title takes theme.accent_alt for its first two colours and theme.panel for the
    // third. A closed one uses pressed, active and text. Both use 5.0 as the last value.
    if (open) return {theme.accent_alt, theme.accent_alt, theme.panel, 5.0};
    return {theme.pressed, theme.active, theme.text, 5.0};
}

layout::Style title_style(std::string_view title) {
    layout::Style s;
    // approx_title_width adds 20 plus 2 to the text width, so subtracting 2 leaves text width +
    // 20, which covers 10 px of padding on each side. For example, text 40 wide gives a box 60
    // wide.
    s.size = {Dimension::length(approx_title_width(title) - 2.0f), Dimension::length(24.0f)};
    s.padding.left = s.padding.right = Dimension::length(10.0f);
    // Titles keep their width when the bar runs short of room.
    s.flex_shrink = 0.0f;
    s.align_items = layout::AlignItems::center;
    s.justify_content = layout::AlignContent::center;
    return s;
}

layout::Style bar_style(float bar_height) {
    layout::Style s;
    s.size = {Dimension::percent(1.0f), Dimension::length(bar_height)};
    s.padding.left = s.padding.right = Dimension::length(6.0f);
    s.gap.width = Dimension::length(2.0f);
    s.flex_shrink = 0.0f;
    s.align_items = layout::AlignItems::center;
    return s;
}

layout::Style bar_strip_style(float bar_height) {
    layout::Style s;
    s.position = layout::Position::absolute;
    s.inset.left = Dimension::length(0.0f);
    s.inset.top = Dimension::length(0.0f);
    s.size = {Dimension::percent(1.0f), Dimension::length(bar_height)};
    return s;
}

}  // namespace vossmer::context_menu
