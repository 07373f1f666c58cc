#pragma once
// The menu bar: the titles of an application menu as a row of buttons and,
// while one menu is open, its dropdown drawn with the context menu in the
// overlay tree. It keeps no state: the open menu, the highlighted row and the
// opening progress belong to the caller.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <app-bus/menu.hpp>
#include <vossmer-compositor/handlers.hpp>
#include <vossmer-compositor/view.hpp>
#include <vossmer-controls/button.hpp>
#include <vossmer-theme/theme.hpp>

#include "vossmer-context-menu/context_menu.hpp"
#include "vossmer-context-menu/menu_look.hpp"
#include "vossmer-context-menu/menubar_nav.hpp"

namespace vossmer::context_menu {

template <typename Msg>
struct MenuBarSpec {
    // The open menu, if any.
    std::optional<std::size_t> open;
    const appbus::AppMenu& menus;
    const theme::Theme& theme;
    // Opens a menu (an index) or closes the bar (none).
    compositor::Handler<Msg(std::optional<std::size_t>)> on_toggle;
    // A dropdown row with a command was chosen.
    compositor::Handler<Msg(std::string)> on_command;
    float viewport_w = 1120.0f;
    float viewport_h = 720.0f;
    // The bar's height and the dropdown's top edge.
    float bar_height = 30.0f;
};

// A title's palette: open titles in `accent_alt` with `panel` text, closed
// ones `pressed`, `active` under the pointer, with `text`; radius 5.
controls::ButtonPalette title_palette(const theme::Theme& theme, bool open);
// 24 high, padding 10 left and right; as wide as the title measured at 13 px
// plus its padding, the width the dropdowns are placed by.
layout::Style title_style(std::string_view title);
layout::Style bar_style(float bar_height);
layout::Style bar_strip_style(float bar_height);

// The bar. A click on the open title closes the bar, on another opens it; in
// the overlay copy, entering a closed title opens it, so moving along the bar
// while a menu is open switches menus.
template <typename Msg>
compositor::View<Msg> titles_row(const MenuBarSpec<Msg>& spec, bool in_overlay) {
    using View = compositor::View<Msg>;
    std::vector<View> titles;
    for (std::size_t i = 0; i < spec.menus.menus.size(); ++i) {
        const bool is_open = spec.open == i;
        const std::optional<std::size_t> target = is_open ? std::nullopt : std::optional<std::size_t>(i);
        View title =
            controls::button_styled(spec.menus.menus[i].title, title_style(spec.menus.menus[i].title),
                                    text::TextAlignment::Center, title_palette(spec.theme, is_open),
                                    (*spec.on_toggle)(target))
                .role(compositor::Role::menu_item)
                .aria_expanded(is_open);
        if (in_overlay && !is_open) title = std::move(title).on_pointer_enter((*spec.on_toggle)(target));
        titles.push_back(std::move(title));
    }
    View bar;
    bar.attrs.style = bar_style(spec.bar_height);
    bar.attrs.background = to_raster(spec.theme.header);
    return std::move(bar).role(compositor::Role::menu_bar).children(std::move(titles));
}

// The dropdown's pick closure: a row with a command gives `on_command` of a
// copy of it; a separator or a row past the end closes the bar.
template <typename Msg>
compositor::Handler<Msg(std::size_t)> dropdown_pick(
    std::vector<std::optional<std::string>> commands,
    compositor::Handler<Msg(std::optional<std::size_t>)> on_toggle,
    compositor::Handler<Msg(std::string)> on_command) {
    return compositor::make_handler<Msg(std::size_t)>([commands = std::move(commands),
                                                       on_toggle = std::move(on_toggle),
                                                       on_command = std::move(on_command)](std::size_t row) {
        if (row < commands.size() && commands[row]) return (*on_command)(*commands[row]);
        return (*on_toggle)(std::nullopt);
    });
}

// The open menu's dropdown with the overlay copy of the titles above its
// backdrop; none when no menu is open or the open index is not a menu.
template <typename Msg>
std::optional<compositor::View<Msg>> menubar_overlay_core(const MenuBarSpec<Msg>& spec,
                                                          std::int64_t highlighted, float progress) {
    using View = compositor::View<Msg>;
    if (!spec.open || *spec.open >= spec.menus.menus.size()) return std::nullopt;
    const std::size_t open = *spec.open;
    float x = 6.0f;
    for (std::size_t i = 0; i < open; ++i)
        x += approx_title_width(spec.menus.menus[i].title);
    DropdownRows dropdown = dropdown_items(spec.menus.menus[open]);

    ContextMenuSpec<Msg> menu;
    menu.items = std::move(dropdown.rows);
    menu.title = spec.menus.menus[open].title;
    menu.on_close = (*spec.on_toggle)(std::nullopt);
    menu.on_pick = dropdown_pick(std::move(dropdown.commands), spec.on_toggle, spec.on_command);
    menu.x = x;
    menu.y = spec.bar_height;
    menu.viewport_w = spec.viewport_w;
    menu.viewport_h = spec.viewport_h;
    menu.hovered = highlighted;
    apply_look(menu, themed_menu_look(spec.theme));
    ContextMenuOptions<Msg> options;
    options.progress = progress;

    View strip;
    strip.attrs.style = bar_strip_style(spec.bar_height);
    std::vector<View> strip_children;
    strip_children.push_back(titles_row(spec, true));
    strip = std::move(strip).children(std::move(strip_children));

    std::vector<View> layers;
    layers.push_back(context_menu_view_ex(menu, options));
    layers.push_back(std::move(strip));
    View root;
    root.attrs.style = menu_styles().backdrop;
    return std::move(root).children(std::move(layers));
}

}  // namespace vossmer::context_menu
