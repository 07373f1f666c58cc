#pragma once
// The menu-bar model of a suite application: plain data that a menu bar draws.
// It binds no key and runs no command; a chosen entry hands its `command` back.

#include <optional>
#include <string>
#include <vector>

namespace appbus {

// One entry of a drop-down menu. Nothing is validated: empty or repeated labels
// and commands are valid values.
struct MenuItem {
    std::string label;
    // Dotted area and action, such as "file.new"; handed back when chosen.
    std::string command;
    // Shown at the right of the entry ("Ctrl+N"); for display only.
    std::optional<std::string> shortcut;
    // One glyph shown before the label.
    std::optional<std::string> icon;
    // False greys the entry out; it cannot be chosen.
    bool enabled = true;
    // Draws a separator above the entry; no effect on the first entry of a menu.
    bool separator_before = false;

    MenuItem() = default;
    // An enabled entry without shortcut, icon or separator.
    MenuItem(std::string label, std::string command);

    // The entry with `shortcut` replaced by a copy of `text`.
    [[nodiscard]] MenuItem with_shortcut(std::string text) &&;
    [[nodiscard]] MenuItem with_shortcut(std::string text) const&;

    bool operator==(const MenuItem&) const = default;
};

// One drop-down menu: its title in the bar and its entries top to bottom.
struct Menu {
    std::string title;
    std::vector<MenuItem> items;

    Menu() = default;
    // A menu with no entries.
    explicit Menu(std::string title);

    // The menu with `entry` appended after the existing entries.
    [[nodiscard]] Menu item(MenuItem entry) &&;
    [[nodiscard]] Menu item(MenuItem entry) const&;

    bool operator==(const Menu&) const = default;
};

// The whole bar: its menus left to right. Copies are deep and independent.
struct AppMenu {
    std::vector<Menu> menus;

    // The bar with `added` appended after the existing menus.
    [[nodiscard]] AppMenu menu(Menu added) &&;
    [[nodiscard]] AppMenu menu(Menu added) const&;

    // The suite's standard "Archivo", "Editar" and "Ayuda" menus with the
    // standard command ids ("file.new", "edit.undo", "help.about"...).
    static AppMenu standard();

    bool operator==(const AppMenu&) const = default;
};

}  // namespace appbus
