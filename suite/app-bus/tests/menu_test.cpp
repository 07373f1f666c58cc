/*
 * Checks the fixed menu bar that AppMenu::standard() builds against a table of its three Spanish
 * menus. It also checks the builders: a MenuItem, Menu or AppMenu is extended by chained calls
 * that return a new value. Menus and items are appended in call order, and repeats are kept.
 * with_shortcut replaces any earlier shortcut. The last test shows that copying an AppMenu copies
 * every menu and item, so editing the copy leaves the source equal to a freshly built standard
 * bar.
 */
#include <app-bus/menu.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using appbus::AppMenu;
using appbus::Menu;
using appbus::MenuItem;

// One expected item: the index of its menu in the bar, that menu's title, then the item's own
// fields; a null shortcut means the item must have none.
struct StandardRow {
    std::size_t menu;
    const char* title;
    const char* label;
    const char* command;
    std::optional<std::string> shortcut;
    bool separator_before;
};

TEST(AppMenu, StandardMenusMatchTheTable) {
    const StandardRow rows[] = {
        {0, "Archivo", "Nuevo", "file.new", "Ctrl+N", false},
        {0, "Archivo", "Abrir\u2026", "file.open", "Ctrl+O", false},
        {0, "Archivo", "Guardar", "file.save", "Ctrl+S", false},
        {0, "Archivo", "Cerrar", "file.close", "Ctrl+W", true},
        {1, "Editar", "Deshacer", "edit.undo", "Ctrl+Z", false},
        {1, "Editar", "Rehacer", "edit.redo", "Ctrl+Y", false},
        {1, "Editar", "Cortar", "edit.cut", "Ctrl+X", true},
        {1, "Editar", "Copiar", "edit.copy", "Ctrl+C", false},
        {1, "Editar", "Pegar", "edit.paste", "Ctrl+V", false},
        {2, "Ayuda", "Atajos", "help.shortcuts", "F1", false},
        {2, "Ayuda", "Acerca de", "help.about", std::nullopt, false},
    };
    const AppMenu bar = AppMenu::standard();
    ASSERT_EQ(bar.menus.size(), 3u);
    EXPECT_EQ(bar.menus[0].items.size(), 4u);
    EXPECT_EQ(bar.menus[1].items.size(), 5u);
    EXPECT_EQ(bar.menus[2].items.size(), 2u);

    // next[m] is the position of the next expected item in menu m, so the fourth Archivo row reads
    // items[3] and leaves next[0] at 4; at() throws instead of reading past the end if a menu is
    // shorter than the table.
    std::size_t next[3] = {0, 0, 0};
    for (const StandardRow& row : rows) {
        // Tags any failure inside the loop with the row's command, since the rows otherwise look
        // alike.
        SCOPED_TRACE(row.command);
        const Menu& menu = bar.menus[row.menu];
        EXPECT_EQ(menu.title, row.title);
        const MenuItem& item = menu.items.at(next[row.menu]++);
        EXPECT_EQ(item.label, row.label);
        EXPECT_EQ(item.command, row.command);
        EXPECT_EQ(item.shortcut, row.shortcut);
        EXPECT_EQ(item.separator_before, row.separator_before);
        // The standard bar has no item disabled or carrying an icon.
        EXPECT_TRUE(item.enabled);
        EXPECT_FALSE(item.icon.has_value());
    }
    // The ellipsis is one character (three bytes of UTF-8), not three dots.
    EXPECT_EQ(bar.menus[0].items[1].label, "Abrir\xE2\x80\xA6");
}

TEST(MenuItem, BuildersKeepOrderAndReplaceTheShortcut) {
    // An item built from empty strings is accepted, and the remaining fields take their defaults:
    // enabled, no separator, no shortcut, no icon.
    const MenuItem blank("", "");
    EXPECT_EQ(blank.label, "");
    EXPECT_EQ(blank.command, "");
    EXPECT_TRUE(blank.enabled);
    EXPECT_FALSE(blank.separator_before);
    EXPECT_FALSE(blank.shortcut || blank.icon);

    const MenuItem first = MenuItem("Ver", "view.show").with_shortcut("Ctrl+1");
    // A second with_shortcut on an item that already has Ctrl+1 leaves only F5.
    const MenuItem twice = first.with_shortcut("F5");
    EXPECT_EQ(twice.shortcut, "F5");
    EXPECT_EQ(first.shortcut, "Ctrl+1");  // the const overload left the source alone

    // item() appends in call order, so three calls give items a, b, a.
    const Menu menu =
        Menu("Vista").item(MenuItem("a", "x.a")).item(MenuItem("b", "x.b")).item(MenuItem("a", "x.a"));
    ASSERT_EQ(menu.items.size(), 3u);
    EXPECT_EQ(menu.items[0].label, "a");
    EXPECT_EQ(menu.items[1].label, "b");
    EXPECT_EQ(menu.items[2], menu.items[0]);  // repeats are kept

    // An empty AppMenu has no menus; each menu() call appends one, even a menu without items.
    const AppMenu bar = AppMenu{}.menu(Menu("Uno")).menu(menu).menu(Menu("Tres"));
    ASSERT_EQ(bar.menus.size(), 3u);
    EXPECT_EQ(bar.menus[0].title, "Uno");
    EXPECT_TRUE(bar.menus[0].items.empty());
    EXPECT_EQ(bar.menus[2].title, "Tres");
    EXPECT_TRUE(AppMenu{}.menus.empty());
}

TEST(AppMenu, CopyIsIndependentOfItsSource) {
    const AppMenu source = AppMenu::standard();
    // Every level of the copy is then changed (title, label, shortcut, item list, menu list) to
    // show that no part is shared with the source.
    AppMenu copy = source;
    copy.menus[0].title = "Fichero";
    copy.menus[1].items[0].label = "Deshacer todo";
    copy.menus[1].items[0].shortcut.reset();
    copy.menus[2].items.clear();
    copy.menus.push_back(Menu("Extra"));

    // Relies on standard() building the same value on each call.
    EXPECT_EQ(source, AppMenu::standard());
    EXPECT_EQ(source.menus[0].title, "Archivo");
    EXPECT_EQ(source.menus[1].items[0].label, "Deshacer");
    EXPECT_EQ(source.menus[1].items[0].shortcut, "Ctrl+Z");
    EXPECT_EQ(source.menus[2].items.size(), 2u);
    EXPECT_NE(copy, source);
}

}  // namespace
