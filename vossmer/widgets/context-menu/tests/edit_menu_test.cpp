/*
 * Tests the edit context menu's row model: the fixed nine-row order of labels, glyphs, shortcuts
 * and actions, which rows the EditFlags enable, keyboard stepping over enabled rows, and mapping a
 * row index back to an action. A recording FakeEditor checks that apply turns each action into its
 * keyboard shortcut through apply_key_with_clipboard, except SelectAll, which calls select_all
 * directly. It also checks that EditFlags::from_editor reads the selection, the undo history and
 * emptiness from the editor. Every table-driven case uses the flag presets at the top, so row
 * indices mean the same rows throughout.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vossmer-context-menu/edit_menu.hpp>

namespace vossmer::context_menu {
namespace {

// Only paste is allowed, as in an empty editor with no history, so row 5 (Pegar) is the single
// enabled row.
constexpr EditFlags kFresh{.can_paste = true};
// Every flag except masked is set, so all seven non-separator rows are enabled.
constexpr EditFlags kFull{
    .has_selection = true, .can_undo = true, .can_redo = true, .can_paste = true, .has_text = true};
// Masked with a selection: undo, redo, cut and copy are off, while paste, delete and select all
// stay enabled.
constexpr EditFlags kMaskedSelection{
    .has_selection = true, .can_paste = true, .has_text = true, .masked = true};
// All flags are false, so no row is enabled, stepping returns -1 and no row has an action.
constexpr EditFlags kNothing{};

// Collects the enabled bit of each row from edit_menu_items in row order, so one case can compare
// all nine rows at once.
std::vector<bool> enabled_of(const EditFlags& flags) {
    std::vector<bool> out;
    for (const ContextMenuItem& row : edit_menu_items(flags))
        out.push_back(row.enabled);
    return out;
}

TEST(EditMenuRows, LabelsGlyphsShortcutsAndActionsInRowOrder) {
    const EditEntries menu = entries(kFull);
    struct Row {
        const char* label;
        const char* glyph;
        const char* shortcut;
        EditAction action;
        bool separator;
        bool danger;
    };
    // Separator rows still hold SelectAll in the actions vector, with an empty label and no glyph
    // or shortcut; edit_menu_action_at returns nullopt for them (rows 2 and 7).
    const std::vector<Row> expected{
        {"Deshacer", "↩", "Ctrl+Z", EditAction::Undo, false, false},
        {"Rehacer", "↪", "Ctrl+Y", EditAction::Redo, false, false},
        {"", nullptr, nullptr, EditAction::SelectAll, true, false},
        {"Cortar", "✂", "Ctrl+X", EditAction::Cut, false, false},
        {"Copiar", "⧉", "Ctrl+C", EditAction::Copy, false, false},
        {"Pegar", "⎘", "Ctrl+V", EditAction::Paste, false, false},
        {"Eliminar", "✗", "Supr", EditAction::Delete, false, true},
        {"", nullptr, nullptr, EditAction::SelectAll, true, false},
        {"Seleccionar todo", "❐", "Ctrl+A", EditAction::SelectAll, false, false},
    };
    ASSERT_EQ(menu.rows.size(), expected.size());
    // actions runs parallel to rows, with one entry per row including separators.
    ASSERT_EQ(menu.actions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Tags each failure with its row index, because all nine rows are checked inside one test.
        SCOPED_TRACE(i);
        const ContextMenuItem& row = menu.rows[i];
        EXPECT_EQ(row.label, expected[i].label);
        // A null glyph in the table means the row must have no icon at all, which is not the same
        // as an empty string.
        EXPECT_EQ(row.icon, expected[i].glyph ? std::optional<std::string>(expected[i].glyph) : std::nullopt);
        EXPECT_EQ(row.shortcut,
                  expected[i].shortcut ? std::optional<std::string>(expected[i].shortcut) : std::nullopt);
        EXPECT_EQ(menu.actions[i], expected[i].action);
        EXPECT_EQ(row.separator, expected[i].separator);
        EXPECT_EQ(row.danger, expected[i].danger);
        // No edit row has a submenu or a checkmark.
        EXPECT_TRUE(row.children.empty());
        EXPECT_FALSE(row.checkmark.has_value());
    }
}

TEST(EditMenuRows, EnabledRowsFollowTheFlags) {
    struct Case {
        const char* name;
        EditFlags flags;
        std::vector<bool> enabled;
    };
    // Each vector gives the enabled bits of rows 0 to 8: undo, redo, separator, cut, copy, paste,
    // delete, separator, select all. The separators are disabled in every case.
    const std::vector<Case> cases{
        {"fresh editor: only paste", kFresh, {false, false, false, false, false, true, false, false, false}},
        {"text, selection, history", kFull, {true, true, false, true, true, true, true, false, true}},
        {"masked with a selection",
         kMaskedSelection,
         {false, false, false, false, false, true, true, false, true}},
        {"nothing allowed", kNothing, {false, false, false, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(enabled_of(c.flags), c.enabled);
    }
}

TEST(EditMenuStep, SkipsSeparatorsAndDisabledRowsAndWraps) {
    struct Case {
        const char* name;
        EditFlags flags;
        std::int64_t from;
        std::int32_t direction;
        std::int64_t to;
    };
    // from is -1 when no row is highlighted. With kFresh only row 5 is enabled, so stepping either
    // way from -1 lands there, and stepping from 5 comes back to 5. With kFull, stepping up from
    // -1 gives row 8, the last enabled row. A start past the end (40 or INT64_MAX) wraps to row 0.
    // With no enabled row the result is -1 from any start.
    const std::vector<Case> cases{
        {"fresh, down from none", kFresh, -1, 1, 5},
        {"fresh, up from none", kFresh, -1, -1, 5},
        {"fresh, down from the only row", kFresh, 5, 1, 5},
        {"full, down from none", kFull, -1, 1, 0},
        {"full, up from none", kFull, -1, -1, 8},
        {"full, down over the separator", kFull, 1, 1, 3},
        {"full, up over the separator", kFull, 3, -1, 1},
        {"full, down wraps at the end", kFull, 8, 1, 0},
        {"full, up wraps at the start", kFull, 0, -1, 8},
        {"masked, down skips cut and copy", kMaskedSelection, 1, 1, 5},
        {"nothing enabled", kNothing, -1, 1, -1},
        {"nothing enabled, from a row", kNothing, 3, -1, -1},
        {"start past the end wraps", kFull, 40, 1, 0},
        {"huge start does not overflow", kFull, INT64_MAX, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(edit_menu_step(c.flags, c.from, c.direction), c.to);
    }
}

TEST(EditMenuActionAt, OnlyEnabledRowsInsideTheMenuHaveAnAction) {
    struct Case {
        EditFlags flags;
        std::int64_t row;
        std::optional<EditAction> action;
    };
    // Rows 2 and 7 are separators, and rows 9 and -1 lie outside the nine rows. With kFresh row 0
    // (undo) is disabled; with kMaskedSelection row 4 (copy) is disabled while row 6 (delete)
    // stays enabled.
    const std::vector<Case> cases{
        {kFull, 0, EditAction::Undo},        {kFull, 2, std::nullopt},
        {kFull, 6, EditAction::Delete},      {kFull, 7, std::nullopt},
        {kFull, 8, EditAction::SelectAll},   {kFull, 9, std::nullopt},
        {kFull, -1, std::nullopt},           {kFresh, 0, std::nullopt},
        {kMaskedSelection, 4, std::nullopt}, {kMaskedSelection, 6, EditAction::Delete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(edit_menu_action_at(c.flags, c.row), c.action);
    }
}

TEST(CtrlChar, IsAPressOfCtrlAndTheLetter) {
    // ctrl_char builds a character key whose text is the same letter, with ctrl set; delete_key is
    // the named Delete key with neither text nor ctrl.
    const input::KeyEvent key = ctrl_char("v");
    input::KeyEvent expected;
    expected.key = input::Key::character("v");
    expected.text = "v";
    expected.ctrl = true;
    EXPECT_EQ(key, expected);
    EXPECT_TRUE(delete_key().key.is(input::NamedKey::Delete));
    EXPECT_FALSE(delete_key().text.has_value() || delete_key().ctrl);
}

// An editor that records what it was asked to do.
enum class FakeOutcome : std::uint8_t { Edited, Handled, Ignored };
struct FakeClipboard {};
// Provides just the calls that apply and from_editor make, and records every key forwarded to it
// along with the clipboard's address, so a test can check what apply passed on.
struct FakeEditor {
    // Plain counters that tests set directly to fake the undo and redo history lengths.
    struct Undo {
        std::size_t undo = 0;
        std::size_t redo = 0;
        std::size_t undo_len() const { return undo; }
        std::size_t redo_len() const { return redo; }
    };
    bool selection = false;
    bool empty = true;
    Undo undo;
    std::vector<input::KeyEvent> keys;
    int select_all_calls = 0;
    FakeClipboard* clipboard_seen = nullptr;

    bool has_selection() const { return selection; }
    bool is_empty() const { return empty; }
    void select_all() { ++select_all_calls; }
    FakeOutcome apply_key_with_clipboard(const input::KeyEvent& key, FakeClipboard& clipboard) {
        keys.push_back(key);
        clipboard_seen = &clipboard;
        // Returns Ignored for every key, so the expected outcome of a key-based action is whatever
        // the editor reported.
        return FakeOutcome::Ignored;
    }
};

TEST(EditMenuApply, EachActionIsItsKeyboardShortcut) {
    struct Case {
        EditAction action;
        std::optional<input::KeyEvent> key;
        FakeOutcome outcome;
    };
    // The six key-based actions pass through the editor's Ignored unchanged; SelectAll sends no
    // key and reports Handled itself.
    const std::vector<Case> cases{
        {EditAction::Undo, ctrl_char("z"), FakeOutcome::Ignored},
        {EditAction::Redo, ctrl_char("y"), FakeOutcome::Ignored},
        {EditAction::Cut, ctrl_char("x"), FakeOutcome::Ignored},
        {EditAction::Copy, ctrl_char("c"), FakeOutcome::Ignored},
        {EditAction::Paste, ctrl_char("v"), FakeOutcome::Ignored},
        {EditAction::Delete, delete_key(), FakeOutcome::Ignored},
        {EditAction::SelectAll, std::nullopt, FakeOutcome::Handled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        FakeEditor editor;
        FakeClipboard clipboard;
        EXPECT_EQ(apply(editor, c.action, clipboard), c.outcome);
        if (c.key) {
            ASSERT_EQ(editor.keys.size(), 1u);
            EXPECT_EQ(editor.keys[0], *c.key);
            // The clipboard given to apply must reach the editor by reference, checked here by
            // address.
            EXPECT_EQ(editor.clipboard_seen, &clipboard);
            EXPECT_EQ(editor.select_all_calls, 0);
        } else {
            EXPECT_TRUE(editor.keys.empty());
            EXPECT_EQ(editor.select_all_calls, 1);
        }
    }
}

TEST(EditFlags, FromEditorReadsSelectionHistoryAndText) {
    FakeEditor editor;
    editor.selection = true;
    editor.empty = false;
    editor.undo.undo = 2;
    // With an undo length of 2 and a redo length of 0, only can_undo is set among the history
    // flags; the second argument, true, comes back as masked.
    EXPECT_EQ(
        EditFlags::from_editor(editor, true),
        (EditFlags{
            .has_selection = true, .can_undo = true, .can_paste = true, .has_text = true, .masked = true}));
    const FakeEditor fresh;
    // On a fresh editor, from_editor_with_paste with a false paste flag gives all-false flags,
    // while from_editor gives kFresh with can_paste set.
    EXPECT_EQ(EditFlags::from_editor_with_paste(fresh, false, false), EditFlags{});
    EXPECT_EQ(EditFlags::from_editor(fresh, false), kFresh);
}

}  // namespace
}  // namespace vossmer::context_menu
