/*
 * Builds application menus in a chained style: MenuItem, Menu and AppMenu each have a setter with
 * two overloads. On an rvalue, the setter changes the object in place and moves it out. On an
 * lvalue, it copies the object first and hands the copy to the rvalue form, so the caller's object
 * stays as it was. AppMenu::standard fills a bar from a static table of titles and entries. It
 * copies each entry's label, command, optional shortcut and separator flag into a MenuItem, and
 * chains the items and menus together through these setters.
 */
#include <app-bus/menu.hpp>

#include <utility>

namespace appbus {

MenuItem::MenuItem(std::string label, std::string command)
    : label(std::move(label)), command(std::move(command)) {}

// The rvalue form sets the shortcut on the temporary and moves it into the result, so a chain of
// calls never copies the item.
MenuItem MenuItem::with_shortcut(std::string text) && {
    shortcut = std::move(text);
    return std::move(*this);
}

// The lvalue form copies first, so the caller's item keeps its old shortcut, and then reuses the
// rvalue overload on that copy.
MenuItem MenuItem::with_shortcut(std::string text) const& {
    return MenuItem(*this).with_shortcut(std::move(text));
}

Menu::Menu(std::string title) : title(std::move(title)) {}

Menu Menu::item(MenuItem entry) && {
    items.push_back(std::move(entry));
    return std::move(*this);
}

Menu Menu::item(MenuItem entry) const& {
    return Menu(*this).item(std::move(entry));
}

AppMenu AppMenu::menu(Menu added) && {
    menus.push_back(std::move(added));
    return std::move(*this);
}

AppMenu AppMenu::menu(Menu added) const& {
    return AppMenu(*this).menu(std::move(added));
}

namespace {

struct StandardEntry {
    const char* label;
    const char* command;
    const char* shortcut;  // nullptr: none
    bool separator_before;
};

struct StandardMenu {
    const char* title;
    std::vector<StandardEntry> entries;
};

// The table is built once, on first use, as a function-local static and returned by reference;
// each call to standard reads the same table.
const std::vector<StandardMenu>& standard_table() {
    static const std::vector<StandardMenu> table = {
        {"Archivo",
         {
             {"Nuevo", "file.new", "Ctrl+N", false},
             {"Abrir\u2026", "file.open", "Ctrl+O", false},
             {"Guardar", "file.save", "Ctrl+S", false},
             {"Cerrar", "file.close", "Ctrl+W", true},
         }},
        {"Editar",
         {
             {"Deshacer", "edit.undo", "Ctrl+Z", false},
             {"Rehacer", "edit.redo", "Ctrl+Y", false},
             {"Cortar", "edit.cut", "Ctrl+X", true},
             {"Copiar", "edit.copy", "Ctrl+C", false},
             {"Pegar", "edit.paste", "Ctrl+V", false},
         }},
        {"Ayuda",
         {
             {"Atajos", "help.shortcuts", "F1", false},
             {"Acerca de", "help.about", nullptr, false},
         }},
    };
    return table;
}

}  // namespace

AppMenu AppMenu::standard() {
    AppMenu bar;
    for (const StandardMenu& source : standard_table()) {
        Menu menu(source.title);
        for (const StandardEntry& entry : source.entries) {
            MenuItem item(entry.label, entry.command);
            // A null shortcut in the table leaves the item with no shortcut instead of building a
            // string from a null pointer.
            if (entry.shortcut != nullptr) item = std::move(item).with_shortcut(entry.shortcut);
            item.separator_before = entry.separator_before;
            menu = std::move(menu).item(std::move(item));
        }
        bar = std::move(bar).menu(std::move(menu));
    }
    return bar;
}

}  // namespace appbus
