// The edit menu's templates over the real text editor and the in-memory
// clipboard: the flags a field shows and what each action does to the text,
// the selection and the clipboard, checked against the keyboard shortcut.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vossmer-clipboard/clipboard.hpp>
#include <vossmer-context-menu/edit_menu.hpp>
#include <vossmer-text-editor/state.hpp>

namespace vossmer::context_menu {
namespace {

using editor::Cursor;
using editor::EditorState;
using editor::KeyOutcome;
using editor::Position;

// A character key with Ctrl as the platform reports it: no text.
input::KeyEvent platform_ctrl(const char* letter) {
    // With no text, the editor has to recognise the shortcut from the key and the Ctrl flag alone.
    input::KeyEvent key;
    key.key = input::Key::character(letter);
    key.ctrl = true;
    return key;
}

// A key as typing produces it: the character and the same text, with no modifiers.
input::KeyEvent typed(const char* text) {
    input::KeyEvent key;
    key.key = input::Key::character(text);
    key.text = text;
    return key;
}

// The shortcut a user would press for the action.
input::KeyEvent shortcut_of(EditAction action) {
    switch (action) {
        case EditAction::Undo:
            return platform_ctrl("z");
        case EditAction::Redo:
            return platform_ctrl("y");
        case EditAction::Cut:
            return platform_ctrl("x");
        case EditAction::Copy:
            return platform_ctrl("c");
        case EditAction::Paste:
            return platform_ctrl("v");
        case EditAction::Delete:
            return delete_key();
        case EditAction::SelectAll:
            // Falls through to the Ctrl+A return below, which also covers any value outside the
            // enum.
            break;
    }
    return platform_ctrl("a");
}

// An editor holding `text` on one line (a fresh editor for none), with the keys `history` typed after
// it, then a selection on line 0 from `anchor` to `caret` (caret alone when
// there is no anchor). Built as `field("hola").typing({...}).selecting(0, 4)`.
struct Field {
    // Empty text leaves the editor as constructed, because make skips set_text.
    std::string text;
    // Keys applied after the text, building undo and redo history.
    std::vector<input::KeyEvent> history;
    // Read only when caret is set. Without a caret, make leaves the cursor where the history put
    // it.
    std::optional<std::size_t> anchor;
    std::optional<std::size_t> caret;

    Field typing(std::vector<input::KeyEvent> keys) const {
        Field out = *this;
        out.history = std::move(keys);
        return out;
    }
    Field selecting(std::size_t from, std::size_t to) const {
        Field out = *this;
        out.anchor = from;
        out.caret = to;
        return out;
    }
    Field caret_at(std::size_t col) const {
        Field out = *this;
        out.caret = col;
        return out;
    }

    // Order matters: first the text, then the history keys (their outcomes discarded), then the
    // cursor, which replaces wherever typing left it. preferred_col matches col, so vertical moves
    // start from the given column.
    EditorState make() const {
        EditorState state;
        if (!text.empty()) state.set_text(text);
        for (const input::KeyEvent& key : history)
            (void)state.apply_key(key);
        if (caret) {
            state.cursor =
                Cursor{.anchor = anchor ? std::optional<Position>(Position{0, *anchor}) : std::nullopt,
                       .line = 0,
                       .col = *caret,
                       .preferred_col = *caret};
        }
        return state;
    }
};

Field field(const char* text) {
    Field out;
    out.text = text;
    return out;
}

// With no text, the clipboard stays empty, which the cases below read back from get() as nullopt.
clipboard::MemClipboard clipboard_holding(const std::optional<std::string>& text) {
    clipboard::MemClipboard clipboard;
    if (text) clipboard.set(*text);
    return clipboard;
}

// Each case runs twice from the same field and clipboard: once through apply with the menu action,
// and once through the shortcut key. Both runs must give the same outcome, text, cursor, undo and
// redo depths, and clipboard. Here, actions that change the text give Edited, select all and copy
// give Handled, and actions with nothing to act on give Ignored.
TEST(EditMenuApplyOnEditor, EachActionDoesWhatItsShortcutDoes) {
    struct Case {
        const char* name;
        Field field;
        std::optional<std::string> clipboard_before;
        EditAction action;
        KeyOutcome outcome;
        std::string text_after;
        std::optional<std::string> clipboard_after;
        std::optional<std::string> selected_after;
    };
    const std::vector<Case> cases{
        {"select all on an empty editor", field(""), std::nullopt, EditAction::SelectAll, KeyOutcome::Handled,
         "", std::nullopt, std::nullopt},
        {"select all with text", field("hola mundo"), std::nullopt, EditAction::SelectAll,
         KeyOutcome::Handled, "hola mundo", std::nullopt, "hola mundo"},
        {"undo without history", field("hola"), std::nullopt, EditAction::Undo, KeyOutcome::Ignored, "hola",
         std::nullopt, std::nullopt},
        {"undo of a typed letter", field("hol").typing({typed("a")}), std::nullopt, EditAction::Undo,
         KeyOutcome::Edited, "hol", std::nullopt, std::nullopt},
        {"redo without history", field("hola").typing({typed("!")}), std::nullopt, EditAction::Redo,
         KeyOutcome::Ignored, "hola!", std::nullopt, std::nullopt},
        {"redo after an undo", field("hol").typing({typed("a"), platform_ctrl("z")}), std::nullopt,
         EditAction::Redo, KeyOutcome::Edited, "hola", std::nullopt, std::nullopt},
        {"cut a selection", field("hola mundo").selecting(5, 10), "antes", EditAction::Cut,
         KeyOutcome::Edited, "hola ", "mundo", std::nullopt},
        {"cut without a selection", field("hola mundo"), "antes", EditAction::Cut, KeyOutcome::Ignored,
         "hola mundo", "antes", std::nullopt},
        {"copy a backwards selection", field("hola mundo").selecting(4, 0), std::nullopt, EditAction::Copy,
         KeyOutcome::Handled, "hola mundo", "hola", "hola"},
        {"copy without a selection", field("hola"), "antes", EditAction::Copy, KeyOutcome::Ignored, "hola",
         "antes", std::nullopt},
        {"paste at the caret", field("ab").caret_at(1), "¡ñ!", EditAction::Paste, KeyOutcome::Edited, "a¡ñ!b",
         "¡ñ!", std::nullopt},
        {"paste over a selection", field("hola mundo").selecting(0, 4), "adiós", EditAction::Paste,
         KeyOutcome::Edited, "adiós mundo", "adiós", std::nullopt},
        {"paste from an empty clipboard", field("ab"), std::nullopt, EditAction::Paste, KeyOutcome::Ignored,
         "ab", std::nullopt, std::nullopt},
        {"delete a selection", field("hola mundo").selecting(4, 10), "antes", EditAction::Delete,
         KeyOutcome::Edited, "hola", "antes", std::nullopt},
        {"delete after the caret", field("hola").caret_at(0), std::nullopt, EditAction::Delete,
         KeyOutcome::Edited, "ola", std::nullopt, std::nullopt},
        {"delete at the end", field("hola"), std::nullopt, EditAction::Delete, KeyOutcome::Ignored, "hola",
         std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A backward selection (anchor 4, caret 0) still copies "hola". Delete on a field with no
        // caret set is Ignored, because set_text leaves the caret after the last character.
        EditorState state = c.field.make();
        clipboard::MemClipboard clipboard = clipboard_holding(c.clipboard_before);
        // Cut and copy without a selection leave the earlier clipboard text in place, and copy
        // keeps the selection.
        EXPECT_EQ(apply(state, c.action, clipboard), c.outcome);
        EXPECT_EQ(state.text(), c.text_after);
        EXPECT_EQ(clipboard.get(), c.clipboard_after);
        EXPECT_EQ(state.selected_text(), c.selected_after);

        // The same field given the keyboard shortcut ends the same way.
        EditorState by_key = c.field.make();
        clipboard::MemClipboard key_clipboard = clipboard_holding(c.clipboard_before);
        EXPECT_EQ(by_key.apply_key_with_clipboard(shortcut_of(c.action), key_clipboard), c.outcome);
        EXPECT_EQ(by_key.text(), state.text());
        EXPECT_EQ(by_key.cursor, state.cursor);
        EXPECT_EQ(by_key.undo.undo_len(), state.undo.undo_len());
        EXPECT_EQ(by_key.undo.redo_len(), state.undo.redo_len());
        EXPECT_EQ(key_clipboard.get(), clipboard.get());
    }
}

// Cut moves "uno " to the clipboard and leaves "dos", then select all and paste replace "dos" with
// "uno ". The first undo reverts only the paste, the second reverts the cut, and neither touches
// the clipboard.
TEST(EditMenuApplyOnEditor, CutThenPasteMovesTheTextAndUndoRestoresIt) {
    EditorState state = field("uno dos").selecting(0, 4).make();
    clipboard::MemClipboard clipboard;
    ASSERT_EQ(apply(state, EditAction::Cut, clipboard), KeyOutcome::Edited);
    ASSERT_EQ(apply(state, EditAction::SelectAll, clipboard), KeyOutcome::Handled);
    ASSERT_EQ(apply(state, EditAction::Paste, clipboard), KeyOutcome::Edited);
    EXPECT_EQ(state.text(), "uno ");
    EXPECT_EQ(apply(state, EditAction::Undo, clipboard), KeyOutcome::Edited);
    EXPECT_EQ(state.text(), "dos");
    EXPECT_EQ(apply(state, EditAction::Undo, clipboard), KeyOutcome::Edited);
    EXPECT_EQ(state.text(), "uno dos");
    EXPECT_EQ(clipboard.get(), "uno ");
}

// from_editor reads selection, history and text from the editor and takes masked from the caller.
// These cases show it reporting can_paste as true, while from_editor_with_paste uses the caller's
// value. An anchor equal to the caret counts as no selection.
TEST(EditFlagsOfEditor, ReadSelectionHistoryTextAndTheCallersMaskAndPaste) {
    struct Case {
        const char* name;
        Field field;
        bool masked;
        std::optional<bool> can_paste;
        EditFlags flags;
        // The enabled rows of the menu built from the flags.
        std::vector<bool> enabled;
    };
    const std::vector<Case> cases{
        {"fresh editor",
         field(""),
         false,
         std::nullopt,
         {.can_paste = true},
         {false, false, false, false, false, true, false, false, false}},
        {"fresh editor, nothing to paste",
         field(""),
         false,
         false,
         {},
         {false, false, false, false, false, false, false, false, false}},
        {"text without history",
         field("hola"),
         false,
         std::nullopt,
         {.can_paste = true, .has_text = true},
         {false, false, false, false, false, true, false, false, true}},
        {"text, selection and history",
         field("hol").typing({typed("a")}).selecting(0, 2),
         false,
         true,
         {.has_selection = true, .can_undo = true, .can_paste = true, .has_text = true},
         {true, false, false, true, true, true, true, false, true}},
        {"redo after an undo",
         field("hol").typing({typed("a"), platform_ctrl("z")}),
         false,
         std::nullopt,
         {.can_redo = true, .can_paste = true, .has_text = true},
         {false, true, false, false, false, true, false, false, true}},
        {"empty selection is none",
         field("hola").selecting(2, 2),
         false,
         std::nullopt,
         {.can_paste = true, .has_text = true},
         {false, false, false, false, false, true, false, false, true}},
        {"masked with a selection",
         field("secreto").selecting(0, 7),
         true,
         std::nullopt,
         {.has_selection = true, .can_paste = true, .has_text = true, .masked = true},
         {false, false, false, false, false, true, true, false, true}},
    };
    // enabled follows the nine rows in menu order: undo, redo, separator, cut, copy, paste,
    // delete, separator, select all. Both separators are false in every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EditorState state = c.field.make();
        const EditFlags flags = c.can_paste ? EditFlags::from_editor_with_paste(state, c.masked, *c.can_paste)
                                            : EditFlags::from_editor(state, c.masked);
        EXPECT_EQ(flags, c.flags);
        // In the masked case, cut and copy stay off while delete stays on.
        std::vector<bool> enabled;
        for (const ContextMenuItem& row : edit_menu_items(flags))
            enabled.push_back(row.enabled);
        EXPECT_EQ(enabled, c.enabled);
    }
}

}  // namespace
}  // namespace vossmer::context_menu
