// The key table: named keys by modifier row, command characters, typed text
// with bracket and quote pairing, clipboard commands and the finishing step.

#include <algorithm>
#include <array>

#include "suite-base/utf8.hpp"
#include "vossmer-text-editor-core/unicode.hpp"
#include "vossmer-text-editor/state.hpp"

namespace vossmer::editor {

namespace {

using input::NamedKey;

// What a named key does in one modifier row.
enum class Action : std::uint8_t {
    Ignore,
    Typed,
    Newline,
    DeleteBackward,
    DeleteWordBackward,
    DeleteForward,
    DeleteWordForward,
    IndentOrDedent,
    Home,
    End,
    DocStart,
    DocEnd,
    PageUp,
    PageDown,
    // Alt moves the line; else rows − 1, else up.
    LineOrUp,
    LineOrDown,
    Up,
    Down,
    CursorAbove,
    CursorBelow,
    Left,
    Right,
    WordLeft,
    WordRight,
};

// The row is chosen by modifiers: plain when neither Ctrl nor Meta is held, command when either
// is, and command_alt when either is held together with Alt. Shift never picks a row; it extends
// the selection, or turns Tab into dedent.
struct NamedRow {
    NamedKey key;
    Action plain;
    Action command;
    Action command_alt;
};

// Searched linearly by key in apply_named_key, and a key not listed falls back to kOtherNamedKey.
// For example, Ctrl+Alt+ArrowUp reads the command_alt column and gets CursorAbove, while plain
// ArrowUp gets LineOrUp.
constexpr std::array kNamedKeys{
    NamedRow{NamedKey::Enter, Action::Newline, Action::Newline, Action::Newline},
    NamedRow{NamedKey::Backspace, Action::DeleteBackward, Action::DeleteWordBackward,
             Action::DeleteWordBackward},
    NamedRow{NamedKey::Tab, Action::IndentOrDedent, Action::IndentOrDedent, Action::IndentOrDedent},
    NamedRow{NamedKey::Delete, Action::DeleteForward, Action::DeleteWordForward, Action::DeleteWordForward},
    NamedRow{NamedKey::Home, Action::Home, Action::DocStart, Action::DocStart},
    NamedRow{NamedKey::End, Action::End, Action::DocEnd, Action::DocEnd},
    NamedRow{NamedKey::PageUp, Action::PageUp, Action::PageUp, Action::PageUp},
    NamedRow{NamedKey::PageDown, Action::PageDown, Action::PageDown, Action::PageDown},
    NamedRow{NamedKey::ArrowUp, Action::LineOrUp, Action::Up, Action::CursorAbove},
    NamedRow{NamedKey::ArrowDown, Action::LineOrDown, Action::Down, Action::CursorBelow},
    NamedRow{NamedKey::ArrowLeft, Action::Left, Action::WordLeft, Action::WordLeft},
    NamedRow{NamedKey::ArrowRight, Action::Right, Action::WordRight, Action::WordRight},
};
// Space, Insert and the keys from Shift on.
constexpr NamedRow kOtherNamedKey{NamedKey::Other, Action::Typed, Action::Ignore, Action::Ignore};

// UndoOrRedo reads Shift at dispatch: Ctrl+Z undoes and Ctrl+Shift+Z redoes. Redo, reached through
// 'y', always redoes.
enum class Command : std::uint8_t { Copy, Duplicate, Paste, Cut, Redo, UndoOrRedo, Comment };

struct CommandRow {
    char character;
    Command command;
};

// Matched after the character is lowered to ASCII lowercase, so Ctrl+Shift+C still finds 'c'. 'a'
// is caught before this lookup and has no row.
constexpr std::array kCommandChars{
    CommandRow{'c', Command::Copy},    CommandRow{'d', Command::Duplicate},
    CommandRow{'v', Command::Paste},   CommandRow{'x', Command::Cut},
    CommandRow{'y', Command::Redo},    CommandRow{'z', Command::UndoOrRedo},
    CommandRow{'/', Command::Comment},
};

using Edit = EditorState::EditFn;
using Move = EditorState::MoveFn;

// Each Edit wraps one buffer operation in the shape apply_edit_all calls for each cursor. An empty
// optional counts as no edit at that cursor. These wrappers ignore the text argument.
constexpr Edit kNewline = [](EditorState& s, Cursor& c, std::string_view) -> std::optional<EditDelta> {
    return insert_newline_auto_indent(s.buffer, c);
};
constexpr Edit kDeleteBackward = [](EditorState& s, Cursor& c, std::string_view) {
    return delete_backward(s.buffer, c);
};
constexpr Edit kDeleteForward = [](EditorState& s, Cursor& c, std::string_view) {
    return delete_forward(s.buffer, c);
};
constexpr Edit kDeleteWordBackward = [](EditorState& s, Cursor& c, std::string_view) {
    return delete_word_backward(s.buffer, c);
};
constexpr Edit kDeleteWordForward = [](EditorState& s, Cursor& c, std::string_view) {
    return delete_word_forward(s.buffer, c);
};
// Soft tabs and indent width are read from options at each call, so an option change takes effect
// on the next key.
constexpr Edit kIndent = [](EditorState& s, Cursor& c, std::string_view) -> std::optional<EditDelta> {
    return indent_or_insert_tab(s.buffer, c, SoftTabs{s.options.soft_tabs}, s.options.indent_width);
};
constexpr Edit kDedent = [](EditorState& s, Cursor& c, std::string_view) {
    return dedent(s.buffer, c, SoftTabs{s.options.soft_tabs}, s.options.indent_width);
};
constexpr Edit kDuplicate = [](EditorState& s, Cursor& c, std::string_view) -> std::optional<EditDelta> {
    return duplicate_line(s.buffer, c);
};
constexpr Edit kComment = [](EditorState& s, Cursor& c, std::string_view) {
    return toggle_line_comment(s.buffer, c, s.options.comment_prefix);
};
constexpr Edit kLineUp = [](EditorState& s, Cursor& c, std::string_view) {
    return move_line_up(s.buffer, c);
};
constexpr Edit kLineDown = [](EditorState& s, Cursor& c, std::string_view) {
    return move_line_down(s.buffer, c);
};

// Builds a Move that calls the named Cursor method with the buffer and the extend flag. It is
// undefined right after its ten uses.
#define FV_MOVE(method) [](const EditorState& s, Cursor& c, Extend e) { c.method(s.buffer, e); }
constexpr Move kLeft = FV_MOVE(move_left);
constexpr Move kRight = FV_MOVE(move_right);
constexpr Move kUp = FV_MOVE(move_up);
constexpr Move kDown = FV_MOVE(move_down);
constexpr Move kHome = FV_MOVE(move_home);
constexpr Move kEnd = FV_MOVE(move_end);
constexpr Move kWordLeft = FV_MOVE(move_word_left);
constexpr Move kWordRight = FV_MOVE(move_word_right);
constexpr Move kDocStart = FV_MOVE(move_doc_start);
constexpr Move kDocEnd = FV_MOVE(move_doc_end);
#undef FV_MOVE
// Page moves take their distance from options.page_lines, which the one-argument macro cannot
// pass.
constexpr Move kPageUp = [](const EditorState& s, Cursor& c, Extend e) {
    c.move_page_up(s.buffer, e, s.options.page_lines);
};
constexpr Move kPageDown = [](const EditorState& s, Cursor& c, Extend e) {
    c.move_page_down(s.buffer, e, s.options.page_lines);
};

// Covers C0 controls below 0x20 (tab, LF and CR among them) and DEL through the C1 range 0x7F to
// 0x9F. Typed text that holds any of these is rejected whole.
bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool is_alphanumeric(char32_t c) {
    return is_alphabetic(c) || is_numeric(c);
}

// Returns 0 for anything but an opening bracket, which the caller's if-initializer reads as false.
// Quotes are handled apart because each opens and closes with one character.
char32_t closing_bracket(char32_t open) {
    switch (open) {
        case U'(':
            return U')';
        case U'[':
            return U']';
        case U'{':
            return U'}';
        default:
            return 0;
    }
}

}  // namespace

// Without a caller's clipboard, copy, cut and paste go to a NullClipboard that lives only for this
// call.
KeyOutcome EditorState::apply_key(const input::KeyEvent& key) {
    clipboard::NullClipboard none;
    return apply_key_with_clipboard(key, none);
}

KeyOutcome EditorState::apply_key_with_clipboard(const input::KeyEvent& key,
                                                 clipboard::Clipboard& clipboard) {
    // Only presses act; a release returns before any state is read or changed.
    if (key.released) return KeyOutcome::Ignored;
    // Recorded before dispatch so the finishing step can tell which way the primary caret's line
    // moved.
    const std::size_t line_before = cursor.line;
    KeyOutcome outcome = KeyOutcome::Ignored;
    // Escape only drops extra cursors. With none, it returns Ignored and the finishing step does
    // not run.
    if (key.key.is(NamedKey::Escape)) {
        if (extra_cursors.empty()) return KeyOutcome::Ignored;
        extra_cursors.clear();
        outcome = KeyOutcome::Handled;
    } else if (const std::optional<NamedKey> named = key.key.named()) {
        outcome = apply_named_key(key, *named);
    } else if (key.ctrl || key.meta) {
        outcome = apply_command_char(key, clipboard);
    } else {
        outcome = apply_typed_text(key);
    }
    // An ignored key leaves version and reveal_caret untouched.
    if (outcome == KeyOutcome::Ignored) return outcome;
    // version counts edits only; moves and selection changes return Handled and leave it alone.
    if (outcome == KeyOutcome::Edited) ++version;

    // Finishing: reveal the caret and step off guard lines the way the line moved.
    reveal_caret = true;
    if (!guard_lines.empty() && !cursor.has_selection()) {
        const int direction = cursor.line > line_before ? 1 : cursor.line < line_before ? -1 : 0;
        snap_off_guards(direction);
    }
    return outcome;
}

KeyOutcome EditorState::apply_named_key(const input::KeyEvent& key, NamedKey named) {
    const auto row = std::ranges::find(kNamedKeys, named, &NamedRow::key);
    const NamedRow& entry = row == kNamedKeys.end() ? kOtherNamedKey : *row;
    const bool command = key.ctrl || key.meta;
    // Alt picks a column only together with Ctrl or Meta. Plain Alt stays in the plain column,
    // where ArrowUp and ArrowDown read it again to move lines.
    const Action action = !command ? entry.plain : key.alt ? entry.command_alt : entry.command;
    const Extend extend{key.shift};

    // Reports Ignored when no cursor's edit produced a delta, so version stays as it was.
    const auto edit = [&](Edit fn) { return apply_edit_all(fn) ? KeyOutcome::Edited : KeyOutcome::Ignored; };
    // Always reports Handled, even if no cursor actually moved.
    const auto move = [&](Move fn) {
        apply_move_all(fn, extend);
        return KeyOutcome::Handled;
    };
    // Tries mover_renglones first with a signed row count, negative going up. It falls back to the
    // per-cursor move only when that call returns false.
    const auto rows_or = [&](long rows, Move fn) {
        if (mover_renglones(rows, extend)) return KeyOutcome::Handled;
        return move(fn);
    };
    // Tries borde_de_renglon first and falls back to the per-cursor Home or End move when it
    // returns false.
    const auto edge_or = [&](Borde borde, Move fn) {
        if (borde_de_renglon(borde, extend)) return KeyOutcome::Handled;
        return move(fn);
    };
    const auto page = static_cast<long>(options.page_lines);
    // Clamped to the last line so the checks for CursorAbove and CursorBelow stay inside the
    // buffer. The subtraction needs line_count() to be at least one.
    const std::size_t line = std::min(cursor.line, line_count() - 1);

    switch (action) {
        case Action::Ignore:
            return KeyOutcome::Ignored;
        case Action::Typed:
            return apply_typed_text(key);
        case Action::Newline:
            // A single-line field never takes Enter, in any modifier row.
            if (options.single_line) return KeyOutcome::Ignored;
            apply_edit_all(kNewline);
            return KeyOutcome::Edited;
        case Action::DeleteBackward:
            return edit(kDeleteBackward);
        case Action::DeleteWordBackward:
            return edit(kDeleteWordBackward);
        case Action::DeleteForward:
            return edit(kDeleteForward);
        case Action::DeleteWordForward:
            return edit(kDeleteWordForward);
        case Action::IndentOrDedent:
            // Shift+Tab dedents and Tab indents, with or without Ctrl, Meta or Alt.
            return edit(key.shift ? kDedent : kIndent);
        case Action::Home:
            return edge_or(Borde::inicio, kHome);
        case Action::End:
            return edge_or(Borde::fin, kEnd);
        case Action::DocStart:
            return move(kDocStart);
        case Action::DocEnd:
            return move(kDocEnd);
        case Action::PageUp:
            // For example, with page_lines 20, mover_renglones is asked for -20 rows; failing
            // that, each cursor moves by a page.
            return rows_or(-page, kPageUp);
        case Action::PageDown:
            return rows_or(page, kPageDown);
        case Action::LineOrUp:
            // Reached only without Ctrl or Meta: Alt+ArrowUp moves the line, and plain ArrowUp
            // moves one row.
            return key.alt ? edit(kLineUp) : rows_or(-1, kUp);
        case Action::LineOrDown:
            return key.alt ? edit(kLineDown) : rows_or(1, kDown);
        case Action::Up:
            return rows_or(-1, kUp);
        case Action::Down:
            return rows_or(1, kDown);
        case Action::CursorAbove:
            // The first line has nothing above it, so the key is Ignored and nothing is revealed.
            if (line == 0) return KeyOutcome::Ignored;
            // The primary cursor stays put; the new extra cursor uses its preferred column, which
            // add_cursor_at clamps to the line's length.
            add_cursor_at(line - 1, cursor.preferred_col);
            return KeyOutcome::Handled;
        case Action::CursorBelow:
            // With 3 lines, line index 2 has no line below, since 2 + 1 >= 3.
            if (line + 1 >= line_count()) return KeyOutcome::Ignored;
            add_cursor_at(line + 1, cursor.preferred_col);
            return KeyOutcome::Handled;
        case Action::Left:
            return move(kLeft);
        case Action::Right:
            return move(kRight);
        case Action::WordLeft:
            return move(kWordLeft);
        case Action::WordRight:
            return move(kWordRight);
    }
    return KeyOutcome::Ignored;
}

KeyOutcome EditorState::apply_command_char(const input::KeyEvent& key, clipboard::Clipboard& clipboard) {
    const std::string* text = key.key.character();
    // The check counts bytes, so a multi-byte UTF-8 character with Ctrl is ignored.
    if (text == nullptr || text->size() != 1) return KeyOutcome::Ignored;
    char character = (*text)[0];
    // The lowering is ASCII-only, so holding Shift with Ctrl still matches the lowercase row.
    if (character >= 'A' && character <= 'Z') character = static_cast<char>(character - 'A' + 'a');
    // Ctrl+A selects all. Ctrl+Alt+A falls through to the table, finds no row and is ignored.
    if (character == 'a' && !key.alt) {
        select_all();
        return KeyOutcome::Handled;
    }
    const auto row = std::ranges::find(kCommandChars, character, &CommandRow::character);
    if (row == kCommandChars.end()) return KeyOutcome::Ignored;
    const auto edit = [&](Edit fn) { return apply_edit_all(fn) ? KeyOutcome::Edited : KeyOutcome::Ignored; };
    switch (row->command) {
        case Command::Copy: {
            // When selected_text yields nothing, copy returns Ignored and the clipboard is left as
            // it was.
            const std::optional<std::string> selected = selected_text();
            if (!selected) return KeyOutcome::Ignored;
            clipboard.set(*selected);
            return KeyOutcome::Handled;
        }
        case Command::Duplicate:
            // A second line would break a single-line field.
            if (options.single_line) return KeyOutcome::Ignored;
            return edit(kDuplicate);
        case Command::Paste:
            // Paste and cut replace only the primary cursor's selection; extra cursors are only
            // shifted.
            return paste(clipboard);
        case Command::Cut:
            return cut(clipboard);
        case Command::Redo:
            return undo_or_redo(true);
        case Command::UndoOrRedo:
            return undo_or_redo(key.shift);
        case Command::Comment:
            return edit(kComment);
    }
    return KeyOutcome::Ignored;
}

KeyOutcome EditorState::apply_typed_text(const input::KeyEvent& key) {
    if (!key.text || key.text->empty()) return KeyOutcome::Ignored;
    const std::u32string typed = suite::decode_utf8(*key.text);
    // In a single-line field, U+2028 and U+2029 reject the text. LF and CR are already rejected as
    // controls in any field.
    const bool breaks_line = [&] {
        return options.single_line &&
               std::ranges::any_of(typed, [](char32_t c) { return c == 0x2028 || c == 0x2029; });
    }();
    if (breaks_line || std::ranges::any_of(typed, is_control)) return KeyOutcome::Ignored;
    // Built from the original bytes, while the decoded form is kept only for the checks and for
    // pairing.
    const std::string text = well_formed_text(*key.text);
    // Pairing applies only to one character typed at a lone caret with no selection, with
    // auto_pair on and a multi-line field. Longer text goes straight in.
    const bool pairs = options.auto_pair && !options.single_line && extra_cursors.empty() &&
                       !cursor.has_selection() && typed.size() == 1;
    if (pairs) return apply_pairing(typed[0], text);
    // Coalesce::yes lets successive single-cursor keystrokes merge into one undo entry. With extra
    // cursors, each key becomes its own step.
    apply_edit_all_co(text, extra_cursors.empty() ? Coalesce::yes : Coalesce::no);
    return KeyOutcome::Edited;
}

KeyOutcome EditorState::apply_pairing(char32_t typed, std::string_view text) {
    const std::size_t offset = buffer.pos_to_offset(cursor.caret());
    const std::optional<char32_t> next = buffer.char_at(offset);
    const std::optional<char32_t> prev = offset > 0 ? buffer.char_at(offset - 1) : std::nullopt;
    // A word character right after the caret stops auto-closing, so typing ( before foo gives (foo
    // rather than ()foo.
    const bool next_is_word = next && (is_alphanumeric(*next) || *next == U'_');
    const auto plain = [&] {
        apply_edit_all_co(text, Coalesce::yes);
        return KeyOutcome::Edited;
    };
    const auto step_over = [&] {
        // Moves without extending, so any selection would be dropped; pairing never runs with one.
        cursor.move_right(buffer, Extend::no);
        return KeyOutcome::Handled;
    };
    const auto pair = [&](char32_t close) {
        insert_pair(typed, close);
        return KeyOutcome::Edited;
    };
    if (const char32_t close = closing_bracket(typed)) return next_is_word ? plain() : pair(close);
    // A quote steps over a matching quote that follows. It is typed alone after a letter or digit,
    // so ' after don gives don', or before a word character. Otherwise it is paired.
    if (typed == U'"' || typed == U'\'' || typed == U'`') {
        if (next == typed) return step_over();
        if ((prev && is_alphanumeric(*prev)) || next_is_word) return plain();
        return pair(typed);
    }
    // Typing ) just before ) steps over it: in (|) the result is ()| with no edit. It returns
    // Handled, so version is not bumped.
    if (typed == U')' || typed == U']' || typed == U'}') return next == typed ? step_over() : plain();
    return plain();
}

KeyOutcome EditorState::paste(clipboard::Clipboard& clipboard) {
    std::optional<std::string> got = clipboard.get();
    // An empty or absent clipboard is Ignored, so no empty undo entry is pushed.
    if (!got || got->empty()) return KeyOutcome::Ignored;
    const std::string text = options.single_line ? single_line_text(std::move(*got)) : well_formed_text(*got);
    // Extra cursors are captured as offsets before the buffer changes, and shifted by the delta
    // afterwards.
    const auto extras = extra_offsets();
    EditDelta delta = replace_selection(buffer, cursor, text);
    // The input edit is queued and the extras shifted before the delta is moved into the undo
    // stack, since the push takes ownership.
    queue_input_edit(delta);
    shift_extras(delta, extras);
    undo.push(std::move(delta));
    return KeyOutcome::Edited;
}

KeyOutcome EditorState::cut(clipboard::Clipboard& clipboard) {
    const std::optional<std::string> selected = selected_text();
    if (!selected) return KeyOutcome::Ignored;
    clipboard.set(*selected);
    const auto extras = extra_offsets();
    // Replacing the selection with an empty string removes it. The clipboard is set first, from
    // the text read before the removal.
    EditDelta delta = replace_selection(buffer, cursor, "");
    queue_input_edit(delta);
    shift_extras(delta, extras);
    undo.push(std::move(delta));
    return KeyOutcome::Edited;
}

KeyOutcome EditorState::undo_or_redo(bool redo) {
    const auto next_step = [&] { return redo ? undo.redo_step() : undo.undo_step(); };
    const auto left = [&] { return redo ? undo.redo_len() : undo.undo_len(); };
    // Nothing left on the chosen stack: Ignored, with no caret or buffer change.
    if (left() == 0) return KeyOutcome::Ignored;
    // An entry of its own moves the primary cursor and shifts the others; a
    // step of several cursors goes as a whole and puts back every caret.
    const std::shared_ptr<const StepCarets> step = next_step();
    const auto extras = extra_offsets();
    // The entry moved across is read where it lands, not copied: an undone
    // paste may be megabytes.
    do {
        if (redo) {
            if (!undo.redo(buffer, cursor)) break;
            // After a redo, the entry just replayed sits on top of the undo stack.
            const EditDelta& done = undo.undo_entry(undo.undo_len() - 1);
            queue_input_edit(done);
            if (!step) shift_extras(done, extras);
        } else {
            if (!undo.undo(buffer, cursor)) break;
            // After an undo, the entry just reverted sits on top of the redo stack, and it is
            // reported as reverted.
            const EditDelta& undone = undo.redo_entry(undo.redo_len() - 1);
            queue_reverted_edit(undone);
            // Extras are shifted only for a lone entry; for a step, the saved carets below replace
            // them all.
            if (!step) shift_extras(undone.pos, undone.inserted, undone.removed, extras);
        }
    } while (step && left() > 0 && next_step() == step);
    if (step) {
        // Redo restores the carets saved after the step, undo those saved before. The first saved
        // caret becomes the primary and the rest replace every extra cursor.
        const std::vector<Cursor>& carets = redo ? step->after : step->before;
        cursor = carets.front();
        extra_cursors.assign(carets.begin() + 1, carets.end());
    }
    return KeyOutcome::Edited;
}

}  // namespace vossmer::editor
