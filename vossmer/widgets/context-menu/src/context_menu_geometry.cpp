/*
 * Sizes and places a context menu's panels, clamps the opening progress, upper-cases the heading
 * through ICU, and builds the menu's layout styles. `place_menu` measures the main panel with
 * `rows_height` plus chrome and title and keeps it inside the window margins. It then lines a
 * submenu up with its parent row, flipping it to the left when the right side would leave the
 * window. `menu_styles` builds its styles on the first call and returns that same object
 * afterwards.
 */
#include "vossmer-context-menu/context_menu_geometry.hpp"

#include <algorithm>
#include <cmath>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <suite-base/utf8.hpp>

namespace vossmer::context_menu {
namespace {

using layout::Dimension;

// The min comes before the max, so when `high` falls below `low` the result is `low`: value 10,
// low 4, high 2 gives min 2, then 4.
float clamp_lower_last(float value, float low, float high) {
    return std::max(std::min(value, high), low);
}

}  // namespace

// A separator adds 11 and any other row 32, so two rows and a separator sum to 75; an empty span
// gives 0.
float rows_height(std::span<const ContextMenuItem> rows) {
    float sum = 0.0f;
    for (const ContextMenuItem& row : rows)
        sum += row.separator ? kSeparatorHeight : kRowHeight;
    return sum;
}

float clamp_progress(float progress) {
    // NaN is checked first because every comparison with NaN is false, so `std::clamp` would hand
    // it back unchanged.
    if (std::isnan(progress)) return 0.0f;
    return std::clamp(progress, 0.0f, 1.0f);
}

MenuPlacement place_menu(std::span<const ContextMenuItem> rows, bool has_title, float x, float y,
                         float viewport_w, float viewport_h, std::optional<std::size_t> submenu_parent) {
    MenuPlacement out;
    const float title = has_title ? kTitleHeight : 0.0f;
    const float content = rows_height(rows) + kPanelChrome + title;
    // A 100 px window with 200 px of content gives 92; a window under 8 px high gives 0 rather
    // than a negative height.
    out.height = std::max(std::min(content, viewport_h - 2.0f * kWindowMargin), 0.0f);
    // The upper bound is raised to the margin, so a panel as tall as the window still starts 4 px
    // down.
    out.y =
        clamp_lower_last(y, kWindowMargin, std::max(viewport_h - out.height - kWindowMargin, kWindowMargin));
    out.x =
        clamp_lower_last(x, kWindowMargin, std::max(viewport_w - kPanelWidth - kWindowMargin, kWindowMargin));
    // `sub_x` stays empty unless the parent index is in range and that row has children.
    if (!submenu_parent || *submenu_parent >= rows.size() || rows[*submenu_parent].children.empty())
        return out;

    const ContextMenuItem& parent = rows[*submenu_parent];
    // The 7 is the 1 px ring plus the 6 px padding. With no title, the panel at y 40 and a regular
    // row and a separator above the parent, the top is 40 + 7 + 43 = 90.
    const float top = out.y + 7.0f + title + rows_height(rows.first(*submenu_parent));
    out.sub_height = std::max(
        std::min(rows_height(parent.children) + kPanelChrome, viewport_h - 2.0f * kWindowMargin), 0.0f);
    // With the window 800 wide and the panel at 400, 400 + 246 + 252 = 898 overflows, so the
    // submenu goes to 154.
    const float left =
        out.x + kSubmenuOffset + kPanelWidth > viewport_w ? out.x - kSubmenuOffset : out.x + kSubmenuOffset;
    out.sub_y = clamp_lower_last(top, kWindowMargin,
                                 std::max(viewport_h - out.sub_height - kWindowMargin, kWindowMargin));
    // This is clamped on its own, so in a narrow window the two panels can overlap.
    out.sub_x = clamp_lower_last(left, kWindowMargin,
                                 std::max(viewport_w - kPanelWidth - kWindowMargin, kWindowMargin));
    return out;
}

std::string upper_title(std::string_view title) {
    if (!suite::is_valid_utf8(title)) return std::string(title);
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(title.data(), static_cast<int32_t>(title.size())));
    // This catches a conversion that failed even after the UTF-8 check.
    if (text.isBogus()) return std::string(title);
    text.toUpper(icu::Locale::getRoot());
    std::string out;
    text.toUTF8String(out);
    return out;
}

const MenuStyles& menu_styles() {
    // The lambda runs once, on the first call; the language makes that initialisation thread-safe.
    static const MenuStyles styles = [] {
        MenuStyles s;
        s.backdrop.size = {Dimension::percent(1.0f), Dimension::percent(1.0f)};

        s.title.size = {Dimension::percent(1.0f), Dimension::length(kTitleHeight)};
        s.title.padding.left = Dimension::length(41.0f);
        s.title.padding.right = Dimension::length(12.0f);
        s.title.padding.top = Dimension::length(2.0f);
        s.title.align_items = layout::AlignItems::center;
        s.title.flex_shrink = 0.0f;
        s.title_text.size = {Dimension::percent(1.0f), Dimension::length(9.5f * 1.2f)};

        s.panel_inner.size = {Dimension::percent(1.0f), Dimension::percent(1.0f)};
        s.panel_inner.flex_grow = 1.0f;
        s.panel_inner.padding = {Dimension::length(6.0f), Dimension::length(6.0f), Dimension::length(6.0f),
                                 Dimension::length(6.0f)};
        s.panel_inner.flex_direction = layout::FlexDirection::column;

        s.separator.size = {Dimension::percent(1.0f), Dimension::length(kSeparatorHeight)};
        s.separator.padding.left = Dimension::length(10.0f);
        s.separator.padding.right = Dimension::length(12.0f);
        s.separator.flex_direction = layout::FlexDirection::column;
        // This centres the 1 px line vertically in the 11 px separator.
        s.separator.justify_content = layout::AlignContent::center;
        s.separator.flex_shrink = 0.0f;
        s.separator_line.size = {Dimension::percent(1.0f), Dimension::length(1.0f)};

        s.row.size = {Dimension::percent(1.0f), Dimension::length(kRowHeight)};
        s.row.padding.left = Dimension::length(10.0f);
        s.row.padding.right = Dimension::length(12.0f);
        s.row.align_items = layout::AlignItems::center;
        s.row.gap.width = Dimension::length(2.0f);
        s.row.flex_shrink = 0.0f;

        s.bar.size = {Dimension::length(3.0f), Dimension::percent(0.55f)};
        s.bar.flex_shrink = 0.0f;

        s.icon_slot.size = {Dimension::length(24.0f), Dimension::percent(1.0f)};
        s.icon_slot.align_items = layout::AlignItems::center;
        s.icon_slot.justify_content = layout::AlignContent::center;
        s.icon_slot.flex_shrink = 0.0f;
        s.icon_box.size = {Dimension::length(15.0f), Dimension::length(15.0f)};
        s.icon_box.flex_shrink = 0.0f;

        // Text boxes one line high, so the row centres them without measuring.
        s.label.size = {Dimension::automatic(), Dimension::length(12.5f * 1.2f)};
        s.label.flex_grow = 1.0f;
        // A zero basis with grow 1 gives the label whatever width is left. A 238 px inner panel
        // minus 22 row padding, 3 bar, 24 slot, 64 trailing and three 2 px gaps leaves 119.
        s.label.flex_basis = Dimension::length(0.0f);

        s.trailing.size = {Dimension::length(64.0f), Dimension::length(11.0f * 1.2f)};
        s.trailing.flex_shrink = 0.0f;
        return s;
    }();
    return styles;
}

layout::Style panel_outer_style(float x, float y, float height) {
    layout::Style s;
    s.position = layout::Position::absolute;
    s.inset.left = Dimension::length(x);
    s.inset.top = Dimension::length(y);
    s.size = {Dimension::length(kPanelWidth), Dimension::length(std::max(height, 0.0f))};
    // The 1 px padding lets the outer background show as the ring around the inner box, whose
    // radius is one less.
    s.padding = {Dimension::length(1.0f), Dimension::length(1.0f), Dimension::length(1.0f),
                 Dimension::length(1.0f)};
    s.flex_direction = layout::FlexDirection::column;
    return s;
}

compositor::ShadowSpec panel_shadow() {
    return {raster::Color{0.0f, 0.0f, 0.0f, 56.0f / 255.0f}, 18.0, 0.0, 7.0, -2.0};
}

}  // namespace vossmer::context_menu
