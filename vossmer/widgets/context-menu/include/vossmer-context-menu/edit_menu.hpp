#pragma once
// The model of the cut, copy and paste menu of a text field: its rows, which
// of them a field allows now, the keyboard highlight over them and the action
// behind each row. Pure functions; the rows are rebuilt on every call.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <vossmer-input/key_event.hpp>

#include "vossmer-context-menu/item.hpp"

namespace vossmer::context_menu {

// What a text field allows now.
struct EditFlags {
    bool has_selection = false;
    bool can_undo = false;
    bool can_redo = false;
    bool can_paste = false;
    bool has_text = false;
    // A masked (password) field refuses cut and copy.
    bool masked = false;

    // The flags of an editor; the clipboard is assumed to hold text. Any
    // editor with `has_selection()`, `is_empty()` and an undo stack `undo`
    // with `undo_len()` and `redo_len()`.
    template <typename Editor>
    static EditFlags from_editor(const Editor& editor, bool masked) {
        return from_editor_with_paste(editor, masked, true);
    }
    // The same with `can_paste` given by the caller.
    template <typename Editor>
    static EditFlags from_editor_with_paste(const Editor& editor, bool masked, bool can_paste) {
        return EditFlags{
            .has_selection = editor.has_selection(),
            .can_undo = editor.undo.undo_len() > 0,
            .can_redo = editor.undo.redo_len() > 0,
            .can_paste = can_paste,
            .has_text = !editor.is_empty(),
            .masked = masked,
        };
    }

    bool operator==(const EditFlags&) const = default;
};

// One action of the edit menu. As a byte, 7 stands for none.
enum class EditAction : std::uint8_t {
    Undo = 0,
    Redo = 1,
    Cut = 2,
    Copy = 3,
    Paste = 4,
    Delete = 5,
    SelectAll = 6
};

// The nine rows and, parallel to them, the action of each (separators carry
// `SelectAll`, never used because a separator cannot be chosen).
struct EditEntries {
    std::vector<ContextMenuItem> rows;
    std::vector<EditAction> actions;
};

// The rows "Deshacer", "Rehacer", separator, "Cortar", "Copiar", "Pegar",
// "Eliminar" (danger), separator, "Seleccionar todo", enabled from the flags.
EditEntries entries(const EditFlags& flags);
// The rows of `entries` alone.
std::vector<ContextMenuItem> edit_menu_items(const EditFlags& flags);
// The keyboard highlight moved by `direction` from `highlighted` (-1 none);
// -1 when no row is enabled.
std::int64_t edit_menu_step(const EditFlags& flags, std::int64_t highlighted, std::int32_t direction);
// The action of the row when it exists, is not a separator and is enabled.
std::optional<EditAction> edit_menu_action_at(const EditFlags& flags, std::int64_t row);
// The press of Ctrl plus `letter`: character key and text `letter`, only
// `ctrl` set.
input::KeyEvent ctrl_char(std::string_view letter);
// The press of the Delete key: no text, no modifiers.
input::KeyEvent delete_key();

// Carries the action out on the editor, exactly as its keyboard shortcut
// does: undo, redo, cut, copy and paste are Ctrl+Z, Y, X, C and V through
// `apply_key_with_clipboard`, delete is the Delete key, and select all is
// `select_all` with the outcome `Handled`. The editor cannot know that a field
// is masked: callers must not pass `Cut` or `Copy` for a masked field.
template <typename Editor, typename Clipboard>
auto apply(Editor& editor, EditAction action, Clipboard& clipboard)
    -> decltype(editor.apply_key_with_clipboard(ctrl_char("z"), clipboard)) {
    using Outcome = decltype(editor.apply_key_with_clipboard(ctrl_char("z"), clipboard));
    switch (action) {
        case EditAction::Undo:
            return editor.apply_key_with_clipboard(ctrl_char("z"), clipboard);
        case EditAction::Redo:
            return editor.apply_key_with_clipboard(ctrl_char("y"), clipboard);
        case EditAction::Cut:
            return editor.apply_key_with_clipboard(ctrl_char("x"), clipboard);
        case EditAction::Copy:
            return editor.apply_key_with_clipboard(ctrl_char("c"), clipboard);
        case EditAction::Paste:
            return editor.apply_key_with_clipboard(ctrl_char("v"), clipboard);
        case EditAction::Delete:
            return editor.apply_key_with_clipboard(delete_key(), clipboard);
        case EditAction::SelectAll:
            break;
    }
    editor.select_all();
    return Outcome::Handled;
}

}  // namespace vossmer::context_menu
