/*
 * Turns an application menu into dropdown rows plus a parallel list of commands, and answers
 * keyboard stepping and row-to-command lookups for the open dropdown. Each query rebuilds the rows
 * from the menu, so a row index means the same thing in menubar_nav and in menubar_command_at.
 */
#include "vossmer-context-menu/menubar_nav.hpp"

#include <vossmer-text/measure.hpp>

namespace vossmer::context_menu {

DropdownRows dropdown_items(const appbus::Menu& menu) {
    DropdownRows out;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const appbus::MenuItem& item = menu.items[i];
        // A separator before the first item is dropped, so the dropdown never starts with one. For
        // example, items A, B (separator before) and C give rows A, separator, B, C with commands
        // a, none, b, c.
        if (item.separator_before && i > 0) {
            out.rows.push_back(ContextMenuItem::separator_row());
            out.commands.emplace_back(std::nullopt);
        }
        ContextMenuItem row;
        row.label = item.label;
        row.shortcut = item.shortcut;
        row.icon = item.icon;
        row.enabled = item.enabled;
        out.rows.push_back(std::move(row));
        out.commands.emplace_back(item.command);
    }
    return out;
}

std::int64_t menubar_nav(const appbus::AppMenu& menus, std::size_t open, std::int64_t highlighted,
                         std::int32_t direction) {
    // An out-of-range open index means no dropdown and is reported as -1, the same as an empty
    // one.
    if (open >= menus.menus.size()) return -1;
    return step_highlight(dropdown_items(menus.menus[open]).rows, highlighted, direction);
}

std::optional<std::string> menubar_command_at(const appbus::AppMenu& menus, std::size_t open,
                                              std::int64_t row) {
    if (open >= menus.menus.size() || row < 0) return std::nullopt;
    DropdownRows dropdown = dropdown_items(menus.menus[open]);
    // Separator rows hold nullopt in commands, so they answer nullopt just like rows past the end.
    if (row >= static_cast<std::int64_t>(dropdown.commands.size())) return std::nullopt;
    return std::move(dropdown.commands[static_cast<std::size_t>(row)]);
}

float approx_title_width(std::string_view title) {
    // Text width at size 13, plus 20 for padding and 2 more, which title_style subtracts back.
    return text::text_width(title, 13.0f) + 20.0f + 2.0f;
}

}  // namespace vossmer::context_menu
