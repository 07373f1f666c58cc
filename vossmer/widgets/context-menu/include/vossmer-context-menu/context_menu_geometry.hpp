#pragma once
// The sizes, placement and compiled styles of a context menu: everything of
// the view that does not depend on the message type.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <vossmer-compositor/decoration.hpp>
#include <vossmer-layout/style.hpp>

#include "vossmer-context-menu/item.hpp"

namespace vossmer::context_menu {

inline constexpr float kRowHeight = 32.0f;
inline constexpr float kSeparatorHeight = 11.0f;
inline constexpr float kPanelWidth = 252.0f;
inline constexpr float kTitleHeight = 26.0f;
// 1 px ring and 6 px padding on each side.
inline constexpr float kPanelChrome = 14.0f;
// Panels stay this far inside the window.
inline constexpr float kWindowMargin = 4.0f;
// How far below its place a closed menu starts its slide.
inline constexpr float kSlide = 8.0f;
// A submenu's left edge from its parent panel's (overlapping it by 6).
inline constexpr float kSubmenuOffset = 246.0f;

// The sum of the rows' heights.
float rows_height(std::span<const ContextMenuItem> rows);
// The opening progress clamped to [0, 1]; NaN counts as 0.
float clamp_progress(float progress);

// Where the panels go, before the slide.
struct MenuPlacement {
    float x = 0.0f;
    float y = 0.0f;
    float height = 0.0f;
    // Present when a submenu is shown.
    std::optional<float> sub_x;
    float sub_y = 0.0f;
    float sub_height = 0.0f;
};

// Places the main panel at the requested corner kept inside the window (the
// height cut to the window minus the margins, never negative) and, when
// `submenu_parent` is a row with children, its submenu beside that row:
// right of the panel, or left of it when it would leave the window.
MenuPlacement place_menu(std::span<const ContextMenuItem> rows, bool has_title, float x, float y,
                         float viewport_w, float viewport_h, std::optional<std::size_t> submenu_parent);

// The heading text: upper-cased by full Unicode case mapping in the root
// locale ("Edición" → "EDICIÓN"); malformed UTF-8 is returned unchanged.
std::string upper_title(std::string_view title);

// The compiled styles of the parts of a menu.
struct MenuStyles {
    layout::Style backdrop;
    layout::Style title;
    layout::Style title_text;
    layout::Style panel_inner;
    layout::Style separator;
    layout::Style separator_line;
    layout::Style row;
    layout::Style bar;
    layout::Style icon_slot;
    layout::Style icon_box;
    layout::Style label;
    layout::Style trailing;
};
const MenuStyles& menu_styles();
// The outer box of a panel at (x, y), 252 wide and `height` high.
layout::Style panel_outer_style(float x, float y, float height);
compositor::ShadowSpec panel_shadow();

}  // namespace vossmer::context_menu
