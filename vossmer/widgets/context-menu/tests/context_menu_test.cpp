/*
 * Tests for the context menu view: panel size and clamping in the viewport, the opening animation,
 * submenu placement, what presses and pointer entries send, row colours and icon slots, the edit
 * menu built from a theme and flags, and title upper-casing. Views are mounted through the
 * fixture's Mounted type and checked by node index, rect and the message a press produces.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vossmer-context-menu/context_menu.hpp>
#include <vossmer-context-menu/edit_context_menu.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include "menu_fixture.hpp"

namespace vossmer::context_menu {
namespace {

using testing::Close;
using testing::Hover;
using testing::Mounted;
using testing::Msg;
using testing::Pick;
using testing::PickSub;

// The colours differ only in their red channel, so a failing comparison shows which spec colour a
// node took.
constexpr theme::Rgba kRowHover{0.1f, 0.0f, 0.0f, 1.0f};
constexpr theme::Rgba kRowHighlight{0.2f, 0.0f, 0.0f, 1.0f};
constexpr theme::Rgba kText{0.3f, 0.0f, 0.0f, 1.0f};
constexpr theme::Rgba kTextHighlight{0.4f, 0.0f, 0.0f, 1.0f};
constexpr theme::Rgba kTextDisabled{0.5f, 0.0f, 0.0f, 1.0f};
constexpr theme::Rgba kDanger{0.6f, 0.0f, 0.0f, 1.0f};
constexpr theme::Rgba kAccent{0.7f, 0.0f, 0.0f, 1.0f};
constexpr theme::Rgba kIcon{0.8f, 0.0f, 0.0f, 1.0f};

// Builds a plain row, enabled unless told otherwise.
ContextMenuItem row(std::string label, bool enabled = true) {
    ContextMenuItem item;
    item.label = std::move(label);
    item.enabled = enabled;
    return item;
}

// Five rows and a separator: "Uno", "Dos" (disabled), separator, "Tres"
// (a submenu of two), "Cuatro" (danger), "Cinco" (checked).
ContextMenuSpec<Msg> sample(float x, float y, float w, float h) {
    ContextMenuSpec<Msg> spec;
    spec.items.push_back(row("Uno"));
    spec.items.push_back(row("Dos", false));
    spec.items.push_back(ContextMenuItem::separator_row());
    ContextMenuItem parent = row("Tres");
    parent.children = {row("Tres.a"), row("Tres.b")};
    spec.items.push_back(std::move(parent));
    ContextMenuItem danger = row("Cuatro");
    danger.danger = true;
    spec.items.push_back(std::move(danger));
    ContextMenuItem checked = row("Cinco");
    checked.checkmark = true;
    spec.items.push_back(std::move(checked));
    spec.on_close = Close{};
    // Picking main row i sends Pick{i}.
    spec.on_pick = compositor::make_handler<Msg(std::size_t)>([](std::size_t i) { return Msg(Pick{i}); });
    spec.x = x;
    spec.y = y;
    spec.viewport_w = w;
    spec.viewport_h = h;
    spec.row_hover = kRowHover;
    spec.row_highlight = kRowHighlight;
    spec.text = kText;
    spec.text_highlight = kTextHighlight;
    spec.text_disabled = kTextDisabled;
    spec.danger = kDanger;
    spec.accent = kAccent;
    spec.icon = kIcon;
    spec.radius = 10.0;
    return spec;
}

// Options that open the submenu of row parent and report submenu picks and pointer entries. A
// progress of 1 shows the menu fully opened.
ContextMenuOptions<Msg> with_submenu(std::size_t parent, float progress = 1.0f) {
    ContextMenuOptions<Msg> options;
    options.open_submenu = parent;
    options.on_pick_sub =
        compositor::make_handler<Msg(std::size_t, std::size_t)>([](std::size_t p, std::size_t c) {
            return Msg(PickSub{p, c});
        });
    options.on_hover = compositor::make_handler<Msg(bool, std::size_t)>([](bool sub, std::size_t i) {
        return Msg(Hover{sub, i});
    });
    options.progress = progress;
    return options;
}

// Node 0 is the backdrop, node 1 the main panel.
constexpr std::size_t kPanel = 1;

// Panel height is 7 px padding at top and bottom, 32 per row and 11 per separator: 14 + 5 × 32 +
// 11 = 185, and a title adds 26 for 211. Panels stay 4 px inside the viewport, so 1120 − 252 − 4 =
// 864 and 720 − 185 − 4 = 531. A panel taller than the window shrinks to 120 − 8 = 112 at y = 4.
TEST(ContextMenuGeometry, SizeAndPlacement) {
    struct Case {
        const char* name;
        float x, y, w, h;
        bool title;
        compositor::Rect panel;
    };
    const std::vector<Case> cases{
        {"five rows and a separator", 100, 50, 1120, 720, false, {100, 50, 252, 185}},
        {"with a title", 100, 50, 1120, 720, true, {100, 50, 252, 211}},
        {"clamped near the lower right corner", 1100, 700, 1120, 720, false, {864, 531, 252, 185}},
        {"negative request", -40, -40, 1120, 720, false, {4, 4, 252, 185}},
        {"taller than the window", 10, 10, 600, 120, false, {10, 4, 252, 112}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContextMenuSpec<Msg> spec = sample(c.x, c.y, c.w, c.h);
        if (c.title) spec.title = "Título";
        const Mounted menu(context_menu_view_ex(spec, ContextMenuOptions<Msg>{}), c.w, c.h);
        EXPECT_EQ(menu.rect(kPanel), c.panel);
        EXPECT_TRUE(menu.node(kPanel).clip);
        // The backdrop, node 0, covers the whole viewport, so presses outside the panel reach it.
        EXPECT_EQ(menu.rect(0), (compositor::Rect{0, 0, c.w, c.h}));
    }
}

// A 6 px window minus 4 px margins on each side leaves a negative height, which is clamped to 0,
// and the panel's top is held at the margin.
TEST(ContextMenuGeometry, AWindowSmallerThanTheMarginsGivesAnEmptyPanel) {
    const ContextMenuSpec<Msg> spec = sample(10, 10, 6, 6);
    const MenuPlacement place = place_menu(spec.items, false, 10, 10, 6, 6, 3);
    EXPECT_EQ(place.height, 0.0f);
    EXPECT_EQ(place.sub_height, 0.0f);
    EXPECT_EQ(place.y, 4.0f);
    // A negative height passed to panel_outer_style is also clamped to 0.
    EXPECT_EQ(panel_outer_style(4, 4, -20).size.height, layout::Dimension::length(0.0f));
}

TEST(ContextMenuGeometry, ProgressFadesAndSlides) {
    struct Case {
        float progress;
        float alpha;
        float y;
    };
    const std::vector<Case> cases{
        {0.0f, 0.0f, 58.0f},  {1.0f, 1.0f, 50.0f},
        {0.5f, 0.5f, 54.0f},  {std::numeric_limits<float>::quiet_NaN(), 0.0f, 58.0f},
        {-3.0f, 0.0f, 58.0f}, {7.0f, 1.0f, 50.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        ContextMenuOptions<Msg> options;
        options.progress = c.progress;
        const Mounted menu(context_menu_view_ex(sample(100, 50, 1120, 720), options), 1120, 720);
        EXPECT_EQ(menu.node(0).alpha, c.alpha);
        EXPECT_EQ(menu.rect(kPanel).y, c.y);
    }
}

TEST(ContextMenuSubmenu, OpensBesideItsParentOrFlipsLeft) {
    struct Case {
        float x;
        float sub_x;
    };
    // The parent "Tres" is row 3: 7 + 32 + 32 + 11 below the panel's top.
    for (const Case& c : std::vector<Case>{{100, 346}, {700, 454}}) {
        SCOPED_TRACE(c.x);
        // The submenu overlaps its parent by 6 px. At x = 100 it starts at 100 + 252 − 6 = 346. At
        // x = 700 its right edge would pass 1116, so it flips to 700 − 252 + 6 = 454.
        const Mounted menu(context_menu_view_ex(sample(c.x, 50, 1120, 720), with_submenu(3)), 1120, 720);
        const auto sub = menu.find("Tres.a");
        ASSERT_TRUE(sub.has_value());
        const std::size_t sub_panel = *sub - 2;  // outer box, inner box, first row
        // Its height is 14 + 2 × 32 = 78, and its top lines up with the parent row at 50 + 82.
        EXPECT_EQ(menu.rect(sub_panel), (compositor::Rect{c.sub_x, 50 + 82, 252, 78}));
        // Picking child 1 of row 3 sends PickSub{3, 1}.
        EXPECT_EQ(menu.press_node(*menu.find("Tres.b")), Msg(PickSub{3, 1}));
    }
    // Without `on_pick_sub`, or on a row without children, no submenu.
    ContextMenuOptions<Msg> no_handler = with_submenu(3);
    no_handler.on_pick_sub = nullptr;
    EXPECT_FALSE(
        Mounted(context_menu_view_ex(sample(100, 50, 1120, 720), no_handler), 1120, 720).find("Tres.a"));
    EXPECT_FALSE(
        Mounted(context_menu_view_ex(sample(100, 50, 1120, 720), with_submenu(0)), 1120, 720).find("Tres.a"));
    EXPECT_FALSE(Mounted(context_menu_view_ex(sample(100, 50, 1120, 720), with_submenu(40)), 1120, 720)
                     .find("Tres.a"));
}

TEST(ContextMenuPress, RowsPickTheBackdropClosesTheRestIsSilent) {
    // with_submenu(99) names no row, so hover messages are wired but no submenu opens.
    const Mounted menu(context_menu_view_ex(sample(100, 50, 1120, 720), with_submenu(99)), 1120, 720);
    struct Case {
        const char* name;
        float x, y;
        std::optional<Msg> message;
    };
    // Rows start at y = 57: 57 "Uno", 89 "Dos", 121 separator, 132 "Tres".
    const std::vector<Case> cases{
        {"an enabled row", 200, 70, Msg(Pick{0})},    {"a disabled row", 200, 100, std::nullopt},
        {"a separator", 200, 126, std::nullopt},      {"the panel's padding", 200, 53, std::nullopt},
        {"a submenu parent", 200, 140, Msg(Pick{3})}, {"outside the panel", 600, 400, Msg(Close{})},
    };
    // y = 126 falls in the separator's 11 px band from 121 to 132, and y = 53 falls in the 7 px
    // padding above the first row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(menu.press(c.x, c.y), c.message);
    }
    // The backdrop's semantics make it a button labelled for closing the menu.
    EXPECT_EQ(menu.node(0).semantics->role, compositor::Role::button);
    EXPECT_EQ(*menu.node(0).semantics->label, "Cerrar el menú");
}

TEST(ContextMenuRows, RolesHoverAndEnterMessages) {
    // Pointer entry on a row sends Hover with the row index, with the flag true for Tres, the row
    // with children. Disabled rows get no enter message.
    const Mounted menu(context_menu_view_ex(sample(100, 50, 1120, 720), with_submenu(99)), 1120, 720);
    struct Case {
        const char* label;
        bool disabled;
        std::optional<Msg> enter;
    };
    const std::vector<Case> cases{
        {"Uno", false, Msg(Hover{false, 0})},
        {"Dos", true, std::nullopt},
        {"Tres", false, Msg(Hover{true, 3})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto index = menu.find(c.label);
        ASSERT_TRUE(index.has_value());
        const auto& node = menu.node(*index);
        EXPECT_EQ(node.semantics->role, compositor::Role::menu_item);
        EXPECT_EQ(node.semantics->disabled, c.disabled);
        EXPECT_EQ(node.input.on_pointer_enter, c.enter);
        // The runtime sends enter messages only to nodes with a hover background.
        EXPECT_EQ(node.hover_background.has_value(), !c.disabled);
        // Rows are 32 high and as wide as the panel minus its 7 px padding on each side: 252 − 14
        // = 238.
        EXPECT_EQ(menu.rect(*index).h, 32.0f);
        EXPECT_EQ(menu.rect(*index).w, 252.0f - 14.0f);
    }
}

// A highlight on a disabled row changes nothing. Danger rows use the danger colour for their
// label, and a checked row keeps the plain text colour.
TEST(ContextMenuRows, ColoursByState) {
    struct Case {
        const char* name;
        std::size_t row;
        std::int64_t hovered;
        theme::Rgba label;
        std::optional<theme::Rgba> background;
        bool bar;
    };
    const std::vector<Case> cases{
        {"plain", 0, -1, kText, std::nullopt, false},
        {"highlighted", 0, 0, kTextHighlight, kRowHighlight, true},
        {"disabled", 1, -1, kTextDisabled, std::nullopt, false},
        {"highlight on a disabled row", 1, 1, kTextDisabled, std::nullopt, false},
        {"danger", 4, -1, kDanger, std::nullopt, false},
        {"checked", 5, -1, kText, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContextMenuSpec<Msg> spec = sample(100, 50, 1120, 720);
        const RowColors colors = row_colors(spec);
        // Renders one row directly. Node 0 is the row and node 1 the bar, which gets a background
        // only while the row is highlighted.
        const Mounted row(item_view<Msg>(c.row, std::nullopt, spec.items[c.row],
                                         c.hovered == std::int64_t(c.row), spec.on_pick, nullptr, colors),
                          238, 32);
        EXPECT_EQ(row.node(0).background,
                  c.background ? std::optional(to_raster(*c.background)) : std::nullopt);
        EXPECT_EQ(row.node(1).background.has_value(), c.bar);
        std::optional<raster::Color> label;
        // The label node is found by its text, because its index depends on which slots the row
        // draws.
        for (std::size_t i = 0; i < row.size(); ++i)
            if (row.node(i).text && row.node(i).text->text == spec.items[c.row].label)
                label = row.node(i).text->color;
        EXPECT_EQ(label, to_raster(c.label));
    }
}

// A checkmark set to true draws an icon in the accent colour whatever the item's icon is, and
// false leaves the slot empty. An unknown glyph falls back to text at size 13 in the icon colour.
TEST(ContextMenuRows, GlyphsAreIconsWhenTheIconSetKnowsThemElseText) {
    struct Case {
        const char* name;
        std::optional<std::string> icon;
        std::optional<bool> checkmark;
        bool highlighted;
        bool drawn_as_icon;
        std::optional<std::string> text;
        theme::Rgba color;
    };
    const std::vector<Case> cases{
        {"a known glyph", "✔", std::nullopt, false, true, std::nullopt, kIcon},
        {"a known glyph, highlighted", "✔", std::nullopt, true, true, std::nullopt, kAccent},
        {"an unknown glyph", "Ж", std::nullopt, false, false, "Ж", kIcon},
        {"checked", "Ж", true, false, true, std::nullopt, kAccent},
        {"unchecked hides the icon", "✂", false, false, false, std::nullopt, kIcon},
    };
    ContextMenuSpec<Msg> spec = sample(0, 0, 300, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContextMenuItem item = row("Fila");
        item.icon = c.icon;
        item.checkmark = c.checkmark;
        const Mounted view(
            item_view<Msg>(0, std::nullopt, item, c.highlighted, spec.on_pick, nullptr, row_colors(spec)),
            238, 32);
        // Row, bar, icon slot, then the slot's content.
        const std::size_t slot = 2;
        // The slot has content when its subtree reaches past the slot itself.
        const bool has_content = view.node(slot).subtree_end > slot + 1;
        EXPECT_EQ(has_content, c.drawn_as_icon || c.text.has_value());
        if (!has_content) continue;
        EXPECT_EQ(view.rect(slot + 1).w, 15.0f);
        EXPECT_EQ(view.rect(slot + 1).h, 15.0f);
        if (c.drawn_as_icon) {
            // A drawn icon is a 15 × 15 box whose child carries the painter.
            EXPECT_TRUE(view.node(slot + 2).painter != nullptr);
        } else {
            ASSERT_TRUE(view.node(slot + 1).text.has_value());
            EXPECT_EQ(view.node(slot + 1).text->text, *c.text);
            EXPECT_EQ(view.node(slot + 1).text->size, 13.0f);
            EXPECT_EQ(view.node(slot + 1).text->color, to_raster(c.color));
        }
    }
}

TEST(EditContextMenu, RowsActionsHeadingAndClamping) {
    const theme::Theme theme = theme::Theme::default_theme();
    const EditFlags flags{.can_paste = true, .has_text = true};
    ContextMenuSpec<Msg> spec = edit_context_menu<Msg>(1100, 700, 1120, 720, theme, flags, Msg(Close{}),
                                                       [](EditAction a) { return Msg(testing::Action{a}); });
    EXPECT_EQ(spec.hovered, -1);
    EXPECT_EQ(spec.backdrop, theme::rgba8(0, 0, 0, 64));
    const Mounted menu(context_menu_view_ex(spec, ContextMenuOptions<Msg>{}), 1120, 720);
    // 7 rows, 2 separators and a title: 7 × 32 + 22 + 14 + 26 = 286.
    EXPECT_EQ(menu.rect(kPanel), (compositor::Rect{864, 430, 252, 286}));
    // The heading is the title upper-cased.
    bool heading = false;
    for (std::size_t i = 0; i < menu.size(); ++i)
        heading = heading || (menu.node(i).text && menu.node(i).text->text == "EDICIÓN");
    EXPECT_TRUE(heading);

    const auto undo = menu.find("Deshacer");
    ASSERT_TRUE(undo.has_value());
    EXPECT_EQ(menu.press_node(*undo), std::nullopt);
    EXPECT_TRUE(menu.node(*undo).semantics->disabled);
    EXPECT_EQ(menu.press_node(*menu.find("Seleccionar todo")), Msg(testing::Action{EditAction::SelectAll}));
    EXPECT_EQ(menu.press(10, 10), Msg(Close{}));

    // Swapping in rows built with can_undo enables Deshacer within the same spec.
    spec.items = edit_menu_items({.can_undo = true});
    const Mounted with_history(context_menu_view_ex(spec, ContextMenuOptions<Msg>{}), 1120, 720);
    EXPECT_EQ(with_history.press_node(*with_history.find("Deshacer")),
              Msg(testing::Action{EditAction::Undo}));
}

// Upper-casing uses full mappings, so one letter may become two. Input that is not valid UTF-8
// comes back unchanged.
TEST(UpperTitle, FullCaseMapping) {
    EXPECT_EQ(upper_title("Edición"), "EDICIÓN");
    EXPECT_EQ(upper_title("straße"), "STRASSE");
    EXPECT_EQ(upper_title(""), "");
    EXPECT_EQ(upper_title("a\xC3"), "a\xC3");
}

}  // namespace
}  // namespace vossmer::context_menu
