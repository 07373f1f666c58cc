/*
 * Tests the menubar dropdown helpers over a three-menu sample. dropdown_items turns one appbus
 * menu into display rows and a parallel list of commands. menubar_nav steps a keyboard highlight
 * through the open menu's rows, and menubar_command_at maps a row back to its command.
 * approx_title_width estimates a title's width. Row indices count the inserted separator rows, so
 * "Archivo" has five rows although it has four entries.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vossmer-context-menu/menubar_nav.hpp>

namespace vossmer::context_menu {
namespace {

// Sets enabled and separator_before alongside the label and command, so the sample can be written
// one entry per call.
appbus::MenuItem entry(std::string label, std::string command, bool enabled = true,
                       bool separator_before = false) {
    appbus::MenuItem item(std::move(label), std::move(command));
    item.enabled = enabled;
    item.separator_before = separator_before;
    return item;
}

// "Archivo": a separator asked on the first entry (ignored) and before the
// third; "Vista": only disabled entries; "Ayuda": empty.
appbus::AppMenu sample() {
    appbus::MenuItem first = entry("Nuevo", "file.new", true, true);
    first.icon = "✚";
    return appbus::AppMenu{}
        .menu(appbus::Menu("Archivo")
                  .item(std::move(first).with_shortcut("Ctrl+N"))
                  .item(entry("Abrir", "file.open"))
                  .item(entry("Guardar", "file.save", true, true))
                  .item(entry("Exportar", "file.export", false)))
        .menu(appbus::Menu("Vista").item(entry("A", "view.a", false)).item(entry("B", "view.b", false)))
        .menu(appbus::Menu("Ayuda"));
}

TEST(DropdownItems, SeparatorBeforeIsHonouredExceptOnTheFirstEntry) {
    // The first entry's separator_before adds no row, while the third's inserts a separator at
    // index 2 with a nullopt command, moving Guardar to 3 and Exportar to 4.
    const DropdownRows rows = dropdown_items(sample().menus[0]);
    ASSERT_EQ(rows.rows.size(), 5u);
    const std::vector<std::optional<std::string>> commands{"file.new", "file.open", std::nullopt, "file.save",
                                                           "file.export"};
    EXPECT_EQ(rows.commands, commands);
    EXPECT_EQ(rows.rows[2], ContextMenuItem::separator_row());
    ContextMenuItem first;
    first.label = "Nuevo";
    first.shortcut = "Ctrl+N";
    first.icon = "✚";
    // The first row carries its label, shortcut and icon, with every other field at its default.
    EXPECT_EQ(rows.rows[0], first);
    EXPECT_FALSE(rows.rows[4].enabled);
    EXPECT_EQ(rows.rows[3].label, "Guardar");
}

TEST(MenubarNav, StepsOverSeparatorsAndDisabledRowsWrappingBothWays) {
    const appbus::AppMenu menus = sample();
    struct Case {
        const char* name;
        std::size_t open;
        std::int64_t from;
        std::int32_t direction;
        std::int64_t to;
    };
    // The enabled rows in Archivo are 0, 1 and 3 (4 is disabled), so up from none gives 3 and down
    // from 3 wraps to 0. A menu with only disabled rows, an empty menu and an open index past the
    // last menu all give -1.
    const std::vector<Case> cases{
        {"down from none", 0, -1, 1, 0},          {"up from none: last enabled row", 0, -1, -1, 3},
        {"down over the separator", 0, 1, 1, 3},  {"down from the last enabled row wraps", 0, 3, 1, 0},
        {"up from the first wraps", 0, 0, -1, 3}, {"a menu of disabled items", 1, -1, 1, -1},
        {"an empty menu", 2, -1, 1, -1},          {"open past the last menu", 3, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(menubar_nav(menus, c.open, c.from, c.direction), c.to);
    }
}

TEST(MenubarCommandAt, CopiesTheRowsCommand) {
    const appbus::AppMenu menus = sample();
    struct Case {
        std::size_t open;
        std::int64_t row;
        std::optional<std::string> command;
    };
    // A disabled row still returns its command (row 4, file.export); a separator, rows out of
    // range, an empty menu and a menu index past the end give nullopt.
    const std::vector<Case> cases{
        {0, 0, "file.new"},   {0, 2, std::nullopt},  {0, 3, "file.save"},  {0, 4, "file.export"},
        {0, 5, std::nullopt}, {0, -1, std::nullopt}, {3, 0, std::nullopt}, {2, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.open << "/" << c.row);
        EXPECT_EQ(menubar_command_at(menus, c.open, c.row), c.command);
    }
}

TEST(ApproxTitleWidth, IsTheTextWidthPlusTwentyTwo) {
    // An empty title is exactly 22; the seven letters of "Archivo" must cost between 4 and 13 each
    // on top of that, and the shorter "Ver" must be narrower.
    EXPECT_EQ(approx_title_width(""), 22.0f);
    const float archivo = approx_title_width("Archivo");
    EXPECT_GT(archivo, 22.0f + 7.0f * 4.0f);
    EXPECT_LT(archivo, 22.0f + 7.0f * 13.0f);
    EXPECT_LT(approx_title_width("Ver"), archivo);
}

}  // namespace
}  // namespace vossmer::context_menu
