#pragma once
// The context menu: a full-window, invisible backdrop that closes the menu
// when clicked, holding a shadowed panel of rows placed at the requested
// point but kept inside the window, and optionally the panel of one row's
// submenu. It keeps no state: the keyboard highlight, the open submenu and
// the opening progress come from the caller, every choice goes back as a
// message.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <vossmer-compositor/handlers.hpp>
#include <vossmer-compositor/view.hpp>
#include <vossmer-controls/icon_view.hpp>
#include <vossmer-controls/one_line.hpp>
#include <vossmer-controls/panel.hpp>
#include <vossmer-icons/icon.hpp>
#include <vossmer-theme/theme.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include "vossmer-context-menu/context_menu_geometry.hpp"
#include "vossmer-context-menu/item.hpp"

namespace vossmer::context_menu {

// Everything a menu is drawn from; rebuilt by the caller every frame.
template <typename Msg>
struct ContextMenuSpec {
    std::vector<ContextMenuItem> items;
    // Shown upper-cased above the rows.
    std::optional<std::string> title;
    // Sent when the backdrop is clicked.
    Msg on_close;
    // The message of a click on an enabled top-level row.
    compositor::Handler<Msg(std::size_t)> on_pick;
    float x = 0.0f;
    float y = 0.0f;
    float viewport_w = 0.0f;
    float viewport_h = 0.0f;
    // The row highlighted by the keyboard, -1 for none.
    std::int64_t hovered = -1;
    // Not read by the view: the panel is painted through `panel`.
    theme::Rgba background;
    theme::Rgba row_hover;
    theme::Rgba row_highlight;
    theme::Rgba text;
    theme::Rgba text_highlight;
    theme::Rgba text_secondary;
    theme::Rgba text_disabled;
    theme::Rgba danger;
    theme::Rgba title_color;
    theme::Rgba icon;
    // Icon colour of highlighted or checked rows, and the highlight bar.
    theme::Rgba accent;
    theme::Rgba border;
    theme::Rgba separator;
    theme::Rgba backdrop;
    controls::PanelStyle panel;
    double radius = 0.0;
};

template <typename Msg>
struct ContextMenuOptions {
    std::optional<std::size_t> open_submenu;
    // The message of a choice in the submenu (parent row, child row); the
    // submenu is drawn only when present.
    compositor::Handler<Msg(std::size_t, std::size_t)> on_pick_sub;
    // The message of the pointer entering an enabled top-level row (whether
    // the row has a submenu, row index).
    compositor::Handler<Msg(bool, std::size_t)> on_hover;
    // Opening animation, 0 closed to 1 open; NaN counts as 0.
    float progress = 1.0f;
};

// The colours a row is drawn with.
struct RowColors {
    theme::Rgba row_hover;
    theme::Rgba row_highlight;
    theme::Rgba text;
    theme::Rgba text_highlight;
    theme::Rgba text_secondary;
    theme::Rgba text_disabled;
    theme::Rgba danger;
    theme::Rgba icon;
    theme::Rgba accent;
    theme::Rgba separator;
};

// The colours of a panel's ring and painter.
struct PanelColors {
    theme::Rgba border;
    controls::PanelStyle panel;
    double radius = 0.0;
};

template <typename Msg>
RowColors row_colors(const ContextMenuSpec<Msg>& spec) {
    return {spec.row_hover,     spec.row_highlight, spec.text, spec.text_highlight, spec.text_secondary,
            spec.text_disabled, spec.danger,        spec.icon, spec.accent,         spec.separator};
}

// Where a submenu row sends its choice.
template <typename Msg>
struct SubmenuContext {
    std::size_t parent = 0;
    compositor::Handler<Msg(std::size_t, std::size_t)> on_pick_sub;
};

// One row. Submenu rows (with a context) never use `on_pick`.
template <typename Msg>
compositor::View<Msg> item_view(std::size_t index, const std::optional<SubmenuContext<Msg>>& submenu,
                                const ContextMenuItem& item, bool highlighted,
                                const compositor::Handler<Msg(std::size_t)>& on_pick,
                                const compositor::Handler<Msg(bool, std::size_t)>& on_hover,
                                const RowColors& colors) {
    using View = compositor::View<Msg>;
    const MenuStyles& styles = menu_styles();
    if (item.separator) {
        View line;
        line.attrs.style = styles.separator_line;
        line.attrs.background = to_raster(colors.separator);
        View row;
        row.attrs.style = styles.separator;
        std::vector<View> children;
        children.push_back(std::move(line));
        return std::move(row).children(std::move(children));
    }
    const bool lit = item.enabled && highlighted;
    theme::Rgba label = colors.text;
    theme::Rgba shortcut = colors.text_secondary;
    if (!item.enabled) {
        label = shortcut = colors.text_disabled;
    } else if (item.danger) {
        label = colors.danger;
    } else if (lit) {
        label = shortcut = colors.text_highlight;
    }
    const theme::Rgba icon_color = !item.enabled                     ? colors.text_disabled
                                   : (lit || item.checkmark == true) ? colors.accent
                                                                     : colors.icon;

    std::vector<View> children;
    View bar;
    bar.attrs.style = styles.bar;
    if (lit) {
        bar.attrs.background = to_raster(colors.accent);
        bar.attrs.radius = 2.0;
    }
    children.push_back(std::move(bar));

    std::optional<std::string> glyph = item.icon;
    if (item.checkmark) glyph = *item.checkmark ? std::optional<std::string>("✓") : std::nullopt;
    View slot;
    slot.attrs.style = styles.icon_slot;
    if (glyph) {
        std::vector<View> inner;
        if (const std::optional<icons::Icon> icon = icons::from_glyph(*glyph)) {
            View box;
            box.attrs.style = styles.icon_box;
            std::vector<View> drawing;
            drawing.push_back(controls::icon_view<Msg>(*icon, icon_color, 1.6f));
            inner.push_back(std::move(box).children(std::move(drawing)));
        } else {
            View text;
            text.attrs.style = styles.icon_box;
            inner.push_back(std::move(text).text_aligned(*glyph, 13.0f, to_raster(icon_color),
                                                         text::TextAlignment::Center));
        }
        slot = std::move(slot).children(std::move(inner));
    }
    children.push_back(std::move(slot));

    View label_view;
    label_view.attrs.style = styles.label;
    children.push_back(controls::one_line(
        std::move(label_view).text_aligned(item.label, 12.5f, to_raster(label), text::TextAlignment::Start)));

    const bool has_children = !item.children.empty();
    if (has_children || item.shortcut) {
        View trailing;
        trailing.attrs.style = styles.trailing;
        children.push_back(
            has_children
                ? std::move(trailing).text_aligned("›", 11.0f, to_raster(label), text::TextAlignment::End)
                : std::move(trailing).text_aligned(*item.shortcut, 11.0f, to_raster(shortcut),
                                                   text::TextAlignment::End));
    }

    View row;
    row.attrs.style = styles.row;
    row.attrs.radius = 6.0;
    row = std::move(row)
              .children(std::move(children))
              .role(compositor::Role::menu_item)
              .aria_label(item.label)
              .aria_disabled(!item.enabled);
    if (!item.enabled) return row;
    if (lit) row.attrs.background = to_raster(colors.row_highlight);
    row.attrs.hover_background = to_raster(colors.row_hover);
    if (submenu) {
        if (submenu->on_pick_sub)
            row = std::move(row).on_click((*submenu->on_pick_sub)(submenu->parent, index));
    } else {
        if (on_pick) row = std::move(row).on_click((*on_pick)(index));
        if (on_hover) row = std::move(row).on_pointer_enter((*on_hover)(has_children, index));
    }
    return row;
}

// One panel at (x, y), `height` high, holding the rows. The panel absorbs
// presses that reach it (separators, disabled rows, its padding) so they do
// not fall through to the backdrop.
template <typename Msg>
compositor::View<Msg> panel_container(float x, float y, float height, std::vector<compositor::View<Msg>> rows,
                                      const PanelColors& colors) {
    using View = compositor::View<Msg>;
    View inner;
    inner.attrs.style = menu_styles().panel_inner;
    inner.attrs.radius = colors.radius - 1.0;
    inner = std::move(inner)
                .paint_with(controls::panel_signature_painter(colors.panel))
                .children(std::move(rows));
    View outer;
    outer.attrs.style = panel_outer_style(x, y, height);
    outer.attrs.background = to_raster(colors.border);
    outer.attrs.radius = colors.radius;
    outer.attrs.clip = true;
    std::vector<View> children;
    children.push_back(std::move(inner));
    return std::move(outer)
        .shadow(panel_shadow())
        .children(std::move(children))
        .on_click_at([](float, float, float, float) -> std::optional<Msg> { return std::nullopt; });
}

// The whole menu for the overlay tree.
template <typename Msg>
compositor::View<Msg> context_menu_view_ex(const ContextMenuSpec<Msg>& spec,
                                           const ContextMenuOptions<Msg>& options) {
    using View = compositor::View<Msg>;
    const RowColors colors = row_colors(spec);
    const PanelColors panel{spec.border, spec.panel, spec.radius};
    std::vector<View> rows;
    if (spec.title) {
        View heading;
        heading.attrs.style = menu_styles().title_text;
        std::vector<View> text;
        text.push_back(std::move(heading).text_aligned(
            upper_title(*spec.title), 9.5f, to_raster(spec.title_color), text::TextAlignment::Start));
        View title;
        title.attrs.style = menu_styles().title;
        rows.push_back(std::move(title).children(std::move(text)));
    }
    for (std::size_t i = 0; i < spec.items.size(); ++i)
        rows.push_back(item_view<Msg>(i, std::nullopt, spec.items[i],
                                      static_cast<std::int64_t>(i) == spec.hovered, spec.on_pick,
                                      options.on_hover, colors));

    const float p = clamp_progress(options.progress);
    const float slide = (1.0f - p) * kSlide;
    const std::optional<std::size_t> parent = options.on_pick_sub ? options.open_submenu : std::nullopt;
    const MenuPlacement place = place_menu(spec.items, spec.title.has_value(), spec.x, spec.y,
                                           spec.viewport_w, spec.viewport_h, parent);

    std::vector<View> panels;
    panels.push_back(panel_container<Msg>(place.x, place.y + slide, place.height, std::move(rows), panel));
    if (place.sub_x) {
        const SubmenuContext<Msg> context{*parent, options.on_pick_sub};
        std::vector<View> sub_rows;
        const std::vector<ContextMenuItem>& children = spec.items[*parent].children;
        for (std::size_t i = 0; i < children.size(); ++i)
            sub_rows.push_back(item_view<Msg>(i, context, children[i], false, nullptr, nullptr, colors));
        panels.push_back(panel_container<Msg>(*place.sub_x, place.sub_y + slide, place.sub_height,
                                              std::move(sub_rows), panel));
    }

    View backdrop;
    backdrop.attrs.style = menu_styles().backdrop;
    backdrop.attrs.background = to_raster(spec.backdrop);
    return std::move(backdrop)
        .alpha(p)
        .role(compositor::Role::button)
        .aria_label("Cerrar el menú")
        .on_click(spec.on_close)
        .children(std::move(panels));
}

}  // namespace vossmer::context_menu
