/*
 * Checks which message, if any, on_key makes from a key event and the parts of the model it reads:
 * whether a rename is running, which menubar menu is open and whether the edit menu is open. The
 * first test runs a table of cases through both the free on_key and Florvane::on_key and expects
 * the same answer from each, so the rules' priority shows in which state wins. The second test
 * feeds the messages back through update, to show that two presses of Escape undo the two states
 * one at a time.
 */
#include <florvane-app/florvane.hpp>
#include <florvane-app/on_key.hpp>
#include <florvane-app/update.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app_testing.hpp"
#include "menu_testing.hpp"

namespace florvane {
namespace {

using testing::named;
using testing::quiet_model;
using testing::typed;
using vossmer::input::Key;
using vossmer::input::KeyEvent;
using vossmer::input::NamedKey;

// Takes the event by value, so a case can wrap the result of typed or named, or another helper,
// and still keep the key's other fields.
KeyEvent released(KeyEvent key) {
    key.released = true;
    return key;
}
KeyEvent with_ctrl(KeyEvent key) {
    key.ctrl = true;
    return key;
}
KeyEvent repeated(KeyEvent key) {
    key.repeat = true;
    return key;
}

// The part of the model that the rules depend on. It is written onto the model before each case.
struct Where {
    bool renaming = false;
    std::optional<std::size_t> menu;
    bool edit_menu = false;
};

// The rows of the table run in the rules' order. A release is forwarded only while renaming. An
// open menubar menu then takes every key before the rename does, as the menu_renaming rows show.
// The edit menu comes next, then the rename, then the idle shortcuts.
TEST(OnKey, FollowsTheRulesInOrder) {
    suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    const Where idle{};
    const Where renaming{.renaming = true, .menu = std::nullopt};
    // menu0 and menu4 are the two ends of the wrapping: from 0, left opens 4, and from 4, right
    // opens 0. In the middle, from 2, left opens 1 and right opens 3.
    const Where menu0{.menu = 0};
    const Where menu2{.menu = 2};
    const Where menu4{.menu = 4};
    const Where menu_renaming{.renaming = true, .menu = 1};
    // Both renaming and the edit menu are set here, and the edit menu still wins: Enter and Escape
    // go to it, and a letter or a left arrow makes no RenameKey.
    const Where edit{.renaming = true, .menu = std::nullopt, .edit_menu = true};
    // Carries both the named key and its text. The typed(" ") case shows that the text alone also
    // toggles play, and Ctrl on either one yields nothing.
    const KeyEvent space_named{.key = Key::named(NamedKey::Space), .text = " "};
    struct Case {
        const char* name;
        Where where;
        KeyEvent key;
        std::optional<Msg> expected;
    };
    const std::vector<Case> cases{
        {"release while renaming", renaming, released(typed("a")), msg::RenameKey{released(typed("a"))}},
        {"release of Enter while renaming", renaming, released(named(NamedKey::Enter)),
         msg::RenameKey{released(named(NamedKey::Enter))}},
        {"release idle", idle, released(typed("r")), std::nullopt},
        {"release with a menu open", menu2, released(named(NamedKey::Escape)), std::nullopt},
        {"menu Enter", menu2, named(NamedKey::Enter), msg::MenubarActivate{}},
        {"menu Escape", menu2, named(NamedKey::Escape), msg::CloseMenus{}},
        {"menu up", menu2, named(NamedKey::ArrowUp), msg::MenubarNav{-1}},
        {"menu down", menu2, named(NamedKey::ArrowDown), msg::MenubarNav{1}},
        {"menu down, repeated", menu2, repeated(named(NamedKey::ArrowDown)), msg::MenubarNav{1}},
        {"menu left", menu2, named(NamedKey::ArrowLeft), msg::MenubarOpen{1}},
        {"menu right", menu2, named(NamedKey::ArrowRight), msg::MenubarOpen{3}},
        {"first menu left", menu0, named(NamedKey::ArrowLeft), msg::MenubarOpen{4}},
        {"last menu right", menu4, named(NamedKey::ArrowRight), msg::MenubarOpen{0}},
        {"menu swallows r", menu2, typed("r"), std::nullopt},
        {"menu swallows Tab", menu2, named(NamedKey::Tab), std::nullopt},
        {"menu swallows space", menu2, space_named, std::nullopt},
        {"menu before rename: Escape", menu_renaming, named(NamedKey::Escape), msg::CloseMenus{}},
        {"menu before rename: a", menu_renaming, typed("a"), std::nullopt},
        {"edit menu Enter", edit, named(NamedKey::Enter), msg::EditMenuActivate{}},
        {"edit menu Escape", edit, named(NamedKey::Escape), msg::CloseMenus{}},
        {"edit menu up", edit, named(NamedKey::ArrowUp), msg::EditMenuStep{-1}},
        {"edit menu down", edit, named(NamedKey::ArrowDown), msg::EditMenuStep{1}},
        {"edit menu swallows left", edit, named(NamedKey::ArrowLeft), std::nullopt},
        {"edit menu swallows a", edit, typed("a"), std::nullopt},
        {"rename Enter", renaming, named(NamedKey::Enter), msg::EndRename{}},
        {"rename Escape", renaming, named(NamedKey::Escape), msg::EndRename{}},
        {"rename r", renaming, typed("r"), msg::RenameKey{typed("r")}},
        {"rename Ctrl+Z", renaming, with_ctrl(typed("z")), msg::RenameKey{with_ctrl(typed("z"))}},
        {"rename left", renaming, named(NamedKey::ArrowLeft), msg::RenameKey{named(NamedKey::ArrowLeft)}},
        {"rename space", renaming, space_named, msg::RenameKey{space_named}},
        {"r", idle, typed("r"), msg::ResetCamera{}},
        {"R", idle, typed("R"), msg::ResetCamera{}},
        {"Ctrl+R", idle, with_ctrl(typed("r")), msg::ResetCamera{}},
        {"ŕ of two bytes", idle, typed("ŕ"), std::nullopt},
        {"rr", idle, typed("rr"), std::nullopt},
        {"s", idle, typed("s"), std::nullopt},
        {"named Space", idle, space_named, msg::TogglePlay{}},
        {"character space", idle, typed(" "), msg::TogglePlay{}},
        {"Ctrl+Space", idle, with_ctrl(space_named), std::nullopt},
        {"idle Enter", idle, named(NamedKey::Enter), std::nullopt},
        {"idle Escape", idle, named(NamedKey::Escape), std::nullopt},
    };
    // A single model serves every case. Each pass overwrites all three fields, so one case's state
    // cannot leak into the next.
    Model m = quiet_model();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.renaming = c.where.renaming;
        m.menubar_open = c.where.menu;
        // The cases never check these coordinates. A set edit_menu_at is what marks the edit menu
        // open.
        m.edit_menu_at = c.where.edit_menu ? std::optional(std::pair{10.0f, 20.0f}) : std::nullopt;
        EXPECT_EQ(on_key(m, c.key), c.expected);
        EXPECT_EQ(Florvane::on_key(m, c.key), c.expected);
    }
}

// Goes through update, not only on_key, so the model's state after each message is what gets
// checked.
TEST(OnKey, EscapeClosesTheMenuBeforeItEndsTheRename) {
    suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    Model m = quiet_model();
    m.selected = 0;
    // The rename starts on concepto 0, which is why selected is set first. The menubar is then
    // opened on top of the rename.
    m = update(std::move(m), msg::RenameConcepto{}, AppHandle::detached());
    m.menubar_open = 1;

    // On press 0, Escape gives CloseMenus, which leaves the rename running. On press 1, it gives
    // EndRename, and the menubar stays closed.
    for (int press = 0; press < 2; ++press) {
        const std::optional<Msg> message = on_key(m, named(NamedKey::Escape));
        ASSERT_TRUE(message);
        m = update(std::move(m), *message, AppHandle::detached());
        EXPECT_EQ(m.menubar_open, std::nullopt);
        EXPECT_EQ(m.renaming, press == 0);
    }
}

}  // namespace
}  // namespace florvane
