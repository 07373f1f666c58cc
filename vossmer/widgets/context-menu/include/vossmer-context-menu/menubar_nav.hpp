#pragma once
// The menu bar's model side: a menu's entries as dropdown rows, the keyboard
// highlight through a dropdown, the command behind a row and the width a
// title is taken to have when dropdowns are placed. Pure functions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <app-bus/menu.hpp>

#include "vossmer-context-menu/item.hpp"

namespace vossmer::context_menu {

// The rows of a dropdown and, parallel to them, each row's command (none for
// separators).
struct DropdownRows {
    std::vector<ContextMenuItem> rows;
    std::vector<std::optional<std::string>> commands;
};

// One row per entry, preceded by a separator row where the entry asks for one
// (ignored on the first entry).
DropdownRows dropdown_items(const appbus::Menu& menu);
// The highlight of the open menu moved by `direction` from `highlighted` (-1
// none); -1 when `open` is not a menu or none of its rows can be chosen.
std::int64_t menubar_nav(const appbus::AppMenu& menus, std::size_t open, std::int64_t highlighted,
                         std::int32_t direction);
// The command of the row of the open menu; none for a separator row, a row
// out of range or an open index that is not a menu.
std::optional<std::string> menubar_command_at(const appbus::AppMenu& menus, std::size_t open,
                                              std::int64_t row);
// The width of the title at 13 px plus 22 (its padding and the gap).
float approx_title_width(std::string_view title);

}  // namespace vossmer::context_menu
