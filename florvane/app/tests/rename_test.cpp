/*
 * Tests renaming a concept by driving the model through `apply` and `on_key`. Starting a rename
 * copies the selected concept's id into `rename_field`, and keys, pointer events and edit actions
 * then change that field. The field's text is written into the concept at `rename_target` only
 * while that same concept is selected and its index exists. Every rename and edit-menu message
 * leaves an idle model unchanged. The edit menu steps only between enabled rows and wraps at both
 * ends. Each edit action works the same whether it comes from the menu or from its menu-bar
 * command.
 */
#include <florvane-app/app_menu.hpp>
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

using testing::apply;
using testing::expect_same_model;
using testing::named;
using testing::quiet_model;
using testing::typed;
using vossmer::context_menu::EditAction;
using vossmer::input::Key;
using vossmer::input::KeyEvent;
using vossmer::input::NamedKey;

// The index is not checked; callers pass only indices of concepts that exist.
const std::string& name_of_concepto(const Model& m, std::size_t i) {
    return m.sim.world.conceptos.items[i].id;
}

class Rename : public ::testing::Test {
  protected:
    // Concept 0 selected and being renamed.
    Model renaming() const {
        // Concept 0 must be selected before the message, since `RenameConcepto` with nothing
        // selected does nothing.
        Model m = quiet_model();
        m.selected = 0;
        return apply(std::move(m), msg::RenameConcepto{});
    }

    // Keeps the configuration home inside a temporary folder for the length of each test.
    suite::testing::TempDir home_{"XDG_CONFIG_HOME"};
};

TEST_F(Rename, TypingRenamesLive) {
    Model m = renaming();
    const std::string original = name_of_concepto(m, 0);
    // The name must be non-empty so that the `substr` to one character less below is valid.
    ASSERT_FALSE(original.empty());
    EXPECT_TRUE(m.renaming);
    EXPECT_EQ(m.rename_target, 0u);
    EXPECT_EQ(m.rename_field.text(), original);
    EXPECT_EQ(m.rename_field.editor.cursor.col, original.size()) << "ASCII name: caret at the end";
    // Starting a rename leaves no undo history, so the first undo can only take back the user's
    // own edits.
    EXPECT_EQ(m.rename_field.editor.undo.undo_len(), 0u);

    m = apply(std::move(m), msg::RenameKey{typed("z")});
    EXPECT_EQ(name_of_concepto(m, 0), original + "z");
    m = apply(std::move(m), msg::RenameKey{named(NamedKey::Backspace)});
    // The two backspaces remove the typed "z" and then the original's last character.
    m = apply(std::move(m), msg::RenameKey{named(NamedKey::Backspace)});
    EXPECT_EQ(name_of_concepto(m, 0), original.substr(0, original.size() - 1));

    // An arrow is a used key: it writes the same text again.
    m.sim.world.conceptos.items[0].id = "otro";
    m = apply(std::move(m), msg::RenameKey{named(NamedKey::ArrowLeft)});
    EXPECT_EQ(name_of_concepto(m, 0), original.substr(0, original.size() - 1));

    // A release reaches the field and changes nothing.
    KeyEvent release = typed("q");
    release.released = true;
    m.sim.world.conceptos.items[0].id = "otro";
    m = apply(std::move(m), msg::RenameKey{release});
    EXPECT_EQ(name_of_concepto(m, 0), "otro");

    // Pointer events move the caret and never write.
    m = apply(std::move(m), msg::RenameInput{vossmer::text_input::PointerDown{0.0f}});
    EXPECT_EQ(m.rename_field.editor.cursor.col, 0u);
    EXPECT_EQ(name_of_concepto(m, 0), "otro");

    for (const NamedKey end : {NamedKey::Enter, NamedKey::Escape}) {
        SCOPED_TRACE(std::string(vossmer::input::to_string(end)));
        // Each ending starts from a fresh rename with no edits, so the field still holds the
        // original name when the rename ends.
        Model ended = apply(renaming(), *on_key(renaming(), named(end)));
        EXPECT_FALSE(ended.renaming);
        EXPECT_EQ(ended.rename_field.text(), original);
    }
}

TEST_F(Rename, EveryMessageIsANoOpWhileNotRenaming) {
    const std::vector<Msg> messages{
        msg::RenameKey{typed("z")},
        msg::RenameInput{vossmer::text_input::PointerDown{0.0f}},
        msg::OpenEditMenu{4.0f, 5.0f},
        msg::EditMenuStep{1},
        msg::EditMenuActivate{},
        msg::EditMenuAction{EditAction::SelectAll},
        msg::EditMenuAction{EditAction::Paste},
        msg::EndRename{},
        msg::RenameConcepto{},  // nothing selected
    };
    // Each message gets a fresh model with field text, clipboard and an open menu bar set. This
    // way a handler that touched any of them would show as a difference.
    const auto idle = [] {
        Model m = quiet_model();
        m.rename_field.set_text("abc");
        m.clipboard->set("x");
        m.menubar_open = 2;
        return m;
    };
    for (const Msg& message : messages) {
        SCOPED_TRACE(name_of(message));
        // The result is compared with another fresh idle model, not with the one that was changed.
        expect_same_model(apply(idle(), message), idle());
    }
}

TEST_F(Rename, WritesOnlyIntoTheConceptItStartedOn) {
    Model m = renaming();
    const std::string first = name_of_concepto(m, 0);
    const std::string second = name_of_concepto(m, 1);

    // Deselected: the field stays active and its keys write nothing.
    m.selected.reset();
    m = apply(std::move(m), msg::RenameKey{typed("a")});
    EXPECT_TRUE(m.renaming);
    EXPECT_EQ(m.rename_field.text(), first + "a");
    EXPECT_EQ(name_of_concepto(m, 0), first);

    // Another concept selected: nothing is written into it.
    m.selected = 1;
    // A used key while concept 1 is selected. Both the arrow and the "b" leave concept 1 as it
    // was.
    m = apply(std::move(m), msg::RenameKey{named(NamedKey::ArrowLeft)});
    m = apply(std::move(m), msg::RenameKey{typed("b")});
    EXPECT_EQ(name_of_concepto(m, 1), second);
    // The undo takes the "b" back out of the field, so the field again reads `first` + "a".
    m = apply(std::move(m), msg::EditMenuAction{EditAction::Undo});
    EXPECT_EQ(name_of_concepto(m, 1), second);

    // The first one again: the writes resume.
    m.selected = 0;
    // End is a used key with concept 0 selected again, so the field's current text, `first` + "a",
    // is written back.
    m = apply(std::move(m), msg::RenameKey{named(NamedKey::End)});
    EXPECT_EQ(name_of_concepto(m, 0), first + "a");

    // Deleted: an index past the end writes nothing.
    m.selected = m.sim.world.conceptos.items.size();
    m = apply(std::move(m), msg::RenameKey{typed("c")});
    EXPECT_TRUE(m.renaming);
    EXPECT_EQ(name_of_concepto(m, 0), first + "a");
}

TEST_F(Rename, EditMenuOpensSteppsAndActivates) {
    Model m = renaming();
    m.menubar_open = 1;
    // Opening the edit menu resets the hover to no row and closes any open menu-bar menu.
    m = apply(std::move(m), msg::OpenEditMenu{30.0f, 40.0f});
    EXPECT_EQ(m.edit_menu_at, (std::pair{30.0f, 40.0f}));
    EXPECT_EQ(m.edit_menu_hovered, -1);
    EXPECT_EQ(m.menubar_open, std::nullopt);
    EXPECT_EQ(m.edit_menu_fade.duration, std::chrono::milliseconds(80));

    // Fresh text, no selection, no history: only "Pegar" (5) and "Seleccionar
    // todo" (8).
    struct Step {
        std::int64_t from;
        std::int32_t direction;
        std::int64_t to;
    };
    // From no row, forward lands on the first enabled row (5) and backward on the last (8).
    // Forward from 8 wraps to 5, and backward from 5 wraps to 8.
    for (const Step step : {Step{-1, 1, 5}, Step{5, 1, 8}, Step{8, 1, 5}, Step{5, -1, 8}, Step{-1, -1, 8}}) {
        SCOPED_TRACE(::testing::Message() << step.from << " by " << step.direction);
        m.edit_menu_hovered = step.from;
        m = apply(std::move(m), msg::EditMenuStep{step.direction});
        EXPECT_EQ(m.edit_menu_hovered, step.to);
    }

    // Disabled rows, a separator and no row do nothing.
    for (const std::int64_t row : {-1, 0, 2, 3, 9}) {
        SCOPED_TRACE(row);
        m.edit_menu_hovered = row;
        m = apply(std::move(m), msg::EditMenuActivate{});
        EXPECT_TRUE(m.edit_menu_at.has_value());
        EXPECT_FALSE(m.rename_field.editor.has_selection());
    }

    m.edit_menu_hovered = 8;
    m = apply(std::move(m), msg::EditMenuActivate{});
    EXPECT_EQ(m.edit_menu_at, std::nullopt);
    EXPECT_TRUE(m.rename_field.editor.has_selection());

    // Opening the menu bar closes the edit menu.
    m = apply(std::move(m), msg::OpenEditMenu{1.0f, 1.0f});
    m = apply(std::move(m), msg::MenubarOpen{0});
    EXPECT_EQ(m.edit_menu_at, std::nullopt);
}

TEST_F(Rename, EditActionsThroughTheMenuAndTheCommands) {
    const auto through_menu = [](EditAction action) -> Msg { return msg::EditMenuAction{action}; };
    const auto through_command = [](EditAction action) -> Msg {
        // The ids are indexed by the enum's value, so their order must follow `EditAction`. The
        // empty entry sits at Delete's position because Delete has no command.
        const char* ids[] = {"edit.undo",  "edit.redo", "edit.cut",      "edit.copy",
                             "edit.paste", "",          "edit.selectall"};
        return msg::MenuCommand{ids[static_cast<int>(action)]};
    };
    for (const bool by_command : {false, true}) {
        SCOPED_TRACE(by_command ? "commands" : "edit menu");
        // In both passes Delete goes through the edit menu action.
        const auto act = [&](Model m, EditAction action) {
            if (by_command && action == EditAction::Delete)
                return apply(std::move(m), msg::EditMenuAction{action});  // no command for delete
            return apply(std::move(m), by_command ? through_command(action) : through_menu(action));
        };
        Model m = renaming();
        // The field is emptied first, so the three typed keys make the name exactly "abc".
        m.rename_field.set_text("");
        m = apply(std::move(m), msg::RenameKey{typed("a")});
        m = apply(std::move(m), msg::RenameKey{typed("b")});
        m = apply(std::move(m), msg::RenameKey{typed("c")});
        ASSERT_EQ(name_of_concepto(m, 0), "abc");

        m = act(std::move(m), EditAction::SelectAll);
        EXPECT_TRUE(m.rename_field.editor.has_selection());
        m = act(std::move(m), EditAction::Copy);
        EXPECT_EQ(m.clipboard->get(), "abc");
        EXPECT_EQ(name_of_concepto(m, 0), "abc");

        // Cut the last character.
        m.rename_field.editor.set_caret_at(0, 2);
        m.rename_field.editor.extend_selection_to(0, 3);
        m = act(std::move(m), EditAction::Cut);
        EXPECT_EQ(m.clipboard->get(), "c");
        EXPECT_EQ(name_of_concepto(m, 0), "ab");

        // The paste puts the cut "c" back at the caret, which the cut left at column 2.
        m = act(std::move(m), EditAction::Paste);
        EXPECT_EQ(name_of_concepto(m, 0), "abc");
        // The undo takes back only the paste, and the redo redoes it.
        m = act(std::move(m), EditAction::Undo);
        EXPECT_EQ(name_of_concepto(m, 0), "ab");
        m = act(std::move(m), EditAction::Redo);
        EXPECT_EQ(name_of_concepto(m, 0), "abc");

        m.rename_field.editor.set_caret_at(0, 0);
        m.rename_field.editor.extend_selection_to(0, 1);
        // Deleting the selected first character of "abc" leaves "bc". The edit menu stays closed
        // after an action.
        m = act(std::move(m), EditAction::Delete);
        EXPECT_EQ(name_of_concepto(m, 0), "bc");
        EXPECT_EQ(m.edit_menu_at, std::nullopt);
    }
}

}  // namespace
}  // namespace florvane
