/*
 * Tests the menubar built from a MenuBarSpec: its overlay, its title row and the dropdown's pick
 * mapping. With no open menu, or an open index past the last menu, there is no overlay. With one
 * open, the dropdown panel sits under its title. Presses on titles toggle the bar, presses on rows
 * send commands, and presses elsewhere close it. The fixture's Mounted lays the overlay out in a
 * 1120 × 720 window and simulates presses by hit testing, while Bar builds specs whose handlers
 * wrap indices and commands in Toggle and Command messages.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vossmer-context-menu/menubar.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include "menu_fixture.hpp"

namespace vossmer::context_menu {
namespace {

using testing::Close;
using testing::Command;
using testing::Mounted;
using testing::Msg;
using testing::Toggle;

appbus::AppMenu sample() {
    appbus::MenuItem guardar("Guardar", "file.save");
    guardar.separator_before = true;
    return appbus::AppMenu{}
        .menu(appbus::Menu("Archivo").item(appbus::MenuItem("Nuevo", "file.new")).item(std::move(guardar)))
        .menu(appbus::Menu("Editar").item(appbus::MenuItem("Deshacer", "edit.undo")))
        .menu(appbus::Menu("Ayuda").item(appbus::MenuItem("Acerca de", "help.about")));
}

// Holds the sample menus and the default theme; spec varies only the open index, so every test
// sees the same handlers and viewport.
struct Bar {
    appbus::AppMenu menus = sample();
    theme::Theme theme = theme::Theme::default_theme();
    MenuBarSpec<Msg> spec(std::optional<std::size_t> open) const {
        return MenuBarSpec<Msg>{
            .open = open,
            .menus = menus,
            .theme = theme,
            .on_toggle = compositor::make_handler<Msg(std::optional<std::size_t>)>(
                [](std::optional<std::size_t> i) { return Msg(Toggle{i}); }),
            .on_command =
                compositor::make_handler<Msg(std::string)>([](std::string id) { return Msg(Command{id}); }),
            .viewport_w = 1120.0f,
            .viewport_h = 720.0f,
            .bar_height = 30.0f,
        };
    }
};

TEST(MenubarOverlay, NoOverlayWithoutAnOpenMenu) {
    const Bar bar;
    EXPECT_FALSE(menubar_overlay_core(bar.spec(std::nullopt), -1, 1.0f).has_value());
    // Index 3 is past the three menus, so there is no overlay either.
    EXPECT_FALSE(menubar_overlay_core(bar.spec(3), -1, 1.0f).has_value());
}

TEST(MenubarOverlay, DropdownSitsUnderItsTitle) {
    const Bar bar;
    const Mounted overlay(*menubar_overlay_core(bar.spec(2), -1, 1.0f), 1120, 720);
    // Root, backdrop, panel.
    const float x = 6.0f + approx_title_width("Archivo") + approx_title_width("Editar");
    // The panel of menu 2 starts 6 plus the estimated widths of Archivo and Editar from the left,
    // and its top is the bar height of 30.
    EXPECT_NEAR(overlay.rect(2).x, x, 0.5f);
    EXPECT_EQ(overlay.rect(2).y, 30.0f);
}

TEST(MenubarOverlay, PressesToggleSwitchPickAndClose) {
    const Bar bar;
    const Mounted overlay(*menubar_overlay_core(bar.spec(0), -1, 1.0f), 1120, 720);
    // Matches on the menu_item role as well as the label, so it picks a title node rather than any
    // node with that label.
    const auto title = [&](const char* label) {
        for (std::size_t i = 0; i < overlay.size(); ++i)
            if (overlay.node(i).semantics && overlay.node(i).semantics->role == compositor::Role::menu_item &&
                overlay.node(i).semantics->label && *overlay.node(i).semantics->label == label)
                return i;
        // On a miss it records a failure and returns 0, so the remaining checks still run.
        ADD_FAILURE() << label;
        return std::size_t{0};
    };
    struct Case {
        const char* name;
        std::size_t node;
        std::optional<Msg> press;
    };
    // Menu 0 is open, so pressing its title sends a close (Toggle with nullopt), while pressing
    // another title opens that title's index.
    const std::vector<Case> cases{
        {"the open title closes the bar", title("Archivo"), Msg(Toggle{std::nullopt})},
        {"another title opens it", title("Ayuda"), Msg(Toggle{2})},
        {"a row sends its command", *overlay.find("Guardar"), Msg(Command{"file.save"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(overlay.press_node(c.node), c.press);
    }
    // A press away from the titles and the panel closes the bar.
    EXPECT_EQ(overlay.press(800, 500), Msg(Toggle{std::nullopt}));
    // Moving onto another title switches the open menu to it; the title that is already open has
    // no enter message.
    EXPECT_EQ(overlay.node(title("Ayuda")).input.on_pointer_enter, Msg(Toggle{2}));
    EXPECT_EQ(overlay.node(title("Archivo")).input.on_pointer_enter, std::nullopt);
    EXPECT_TRUE(overlay.node(title("Ayuda")).hover_background.has_value());
}

TEST(MenubarOverlay, APickWithoutACommandClosesTheBar) {
    const Bar bar;
    const MenuBarSpec<Msg> spec = bar.spec(0);
    DropdownRows rows = dropdown_items(bar.menus.menus[0]);
    ASSERT_EQ(rows.rows.size(), 3u);
    // The closure maps a row to its command's message, or to a close when the row has no command
    // (separator row 1) or lies past the end (row 3).
    const auto pick = dropdown_pick<Msg>(rows.commands, spec.on_toggle, spec.on_command);
    struct Case {
        std::size_t row;
        Msg message;
    };
    for (const Case& c : std::vector<Case>{{0, Command{"file.new"}},
                                           {1, Toggle{std::nullopt}},
                                           {2, Command{"file.save"}},
                                           {3, Toggle{std::nullopt}}}) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ((*pick)(c.row), c.message);
    }
    const Mounted overlay(*menubar_overlay_core(spec, -1, 1.0f), 1120, 720);
    EXPECT_EQ(overlay.press_node(*overlay.find("Nuevo")), Msg(Command{"file.new"}));
    // The separator row absorbs the press; the closure itself maps it to a close.
    std::optional<std::size_t> panel;
    // The panel is the first node with a positional click handler, the one that turns a point into
    // a row index.
    for (std::size_t i = 0; i < overlay.size() && !panel; ++i)
        if (overlay.node(i).input.on_click_at) panel = i;
    ASSERT_TRUE(panel.has_value());
    EXPECT_EQ(overlay.press(overlay.rect(*panel).x + 100, overlay.rect(*panel).y + 7 + 26 + 32 + 5),
              std::nullopt);
}

TEST(TitlesRow, PalettesRolesAndExpandedFlags) {
    const Bar bar;
    // Lays the title row out alone at bar height, with menu 1 open.
    const Mounted row(titles_row(bar.spec(1), false), 1120, 30);
    EXPECT_EQ(row.node(0).semantics->role, compositor::Role::menu_bar);
    EXPECT_EQ(row.node(0).background, to_raster(bar.theme.header));
    EXPECT_EQ(row.rect(0).h, 30.0f);
    struct Case {
        std::size_t node;
        bool open;
        theme::Rgba background;
        std::optional<Msg> click;
    };
    // Only the open title (node 2, Editar) is expanded, uses accent_alt and toggles the bar
    // closed; the others use pressed and toggle their own index. No title in this row has an enter
    // message, and each title is 24 high inside the 30 high bar.
    const std::vector<Case> cases{
        {1, false, bar.theme.pressed, Msg(Toggle{0})},
        {2, true, bar.theme.accent_alt, Msg(Toggle{std::nullopt})},
        {3, false, bar.theme.pressed, Msg(Toggle{2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        const auto& node = row.node(c.node);
        EXPECT_EQ(node.semantics->role, compositor::Role::menu_item);
        EXPECT_EQ(node.semantics->expanded, c.open);
        EXPECT_EQ(node.background, to_raster(c.background));
        EXPECT_EQ(node.on_click, c.click);
        EXPECT_EQ(node.input.on_pointer_enter, std::nullopt);
        EXPECT_EQ(row.rect(c.node).h, 24.0f);
    }
    // When a title is open its text uses the panel colour; when it is closed its hover uses
    // active.
    EXPECT_EQ(title_palette(bar.theme, true).text, bar.theme.panel);
    EXPECT_EQ(title_palette(bar.theme, false).hover, bar.theme.active);
}

}  // namespace
}  // namespace vossmer::context_menu
