#pragma once
// Every change the editor makes to a buffer on behalf of one cursor, and
// EditDelta, its reversible record: one contiguous replacement, so applying or
// reverting it needs nothing but the buffer. Each operation edits the buffer,
// moves the cursor and returns the delta; an operation that changes nothing
// returns none. A CR LF pair is one unit: Backspace after it and Delete before
// it remove both characters, and line moves keep each line's own break.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "vossmer-text-editor-core/buffer.hpp"
#include "vossmer-text-editor-core/cursor.hpp"

namespace vossmer::editor {

// One edit: after it, the buffer equals the buffer before it with `removed`
// (from offset `pos`) replaced by `inserted`.
struct EditDelta {
    Cursor cursor_before;
    Cursor cursor_after;
    std::string removed;
    std::string inserted;
    std::size_t pos = 0;

    bool operator==(const EditDelta&) const = default;

    // Performs the edit again (ranges clamped into the text); cursor_after.
    Cursor apply(Buffer& buffer) const;
    // Reverts the edit (ranges clamped into the text); cursor_before.
    Cursor undo(Buffer& buffer) const;
};

// Whether the indent unit is spaces or one TAB.
enum class SoftTabs : bool { no, yes };

// `width` spaces with soft tabs (empty for width 0), else one TAB.
std::string indent_str(SoftTabs soft_tabs, std::size_t width);

// The reading half of moving lines: lines `line` and `line` + 1 swapped.
struct LineSwap {
    std::string old_text;
    std::size_t start = 0;
    std::string new_text;
    bool operator==(const LineSwap&) const = default;
};
// None when `line` + 1 is not a line. Each line keeps its own break; when the
// second is the last line, the first line's break moves between them.
std::optional<LineSwap> swap_lines_text(const Buffer& buffer, std::size_t line);

// `text` as an edit inserts it: each ill-formed UTF-8 sequence replaced by
// U+FFFD.
std::string well_formed_text(std::string_view text);
// The same with every line-break character (LF, VT, FF, CR, NEL, LS and PS;
// the two of a CR LF each) turned into one space, as one line takes text in.
// Taken by value: a text handed over is changed where it lies.
std::string single_line_text(std::string text);

// Replaces the selection (or inserts at the caret) with `text`; the caret ends
// after it without anchor. Always a delta. Ill-formed UTF-8 is inserted, and
// recorded, with U+FFFD in its place.
EditDelta replace_selection(Buffer& buffer, Cursor& cursor, std::string_view text);
// Backspace: the selection, else the character before the caret (both of a
// CR LF); none at the start.
std::optional<EditDelta> delete_backward(Buffer& buffer, Cursor& cursor);
// Delete: the selection, else the character at the caret (both of a CR LF),
// the cursor unchanged unless a lone CR before it now meets an LF (then it
// stands before the CR, its offset's place); none at the end.
std::optional<EditDelta> delete_forward(Buffer& buffer, Cursor& cursor);
// Up to where a word move would land; none where it would not move (the
// start or end of a line).
std::optional<EditDelta> delete_word_backward(Buffer& buffer, Cursor& cursor);
std::optional<EditDelta> delete_word_forward(Buffer& buffer, Cursor& cursor);
// An LF and the caret line's leading spaces and TABs.
EditDelta insert_newline_auto_indent(Buffer& buffer, Cursor& cursor);
// With the anchor on another line than the caret, one indent unit at the
// start of every line from the anchor's to the caret's, both included (also
// when one of them is at column 0); else the selection replaced by one unit.
EditDelta indent_or_insert_tab(Buffer& buffer, Cursor& cursor, SoftTabs soft_tabs, std::size_t width);
// At most one indent unit removed from the start of each line of the
// selection (the caret's line without one); none when none was there.
std::optional<EditDelta> dedent(Buffer& buffer, Cursor& cursor, SoftTabs soft_tabs, std::size_t width);
// Comments the selected lines with `prefix` and a space, or uncomments them
// when every non-blank one is commented; none for an empty prefix or when
// nothing changes.
std::optional<EditDelta> toggle_line_comment(Buffer& buffer, Cursor& cursor, std::string_view prefix);
// A copy of the caret line below it, the caret on the copy.
EditDelta duplicate_line(Buffer& buffer, Cursor& cursor);
// The caret line swapped with the one above (below); none on the first (last).
std::optional<EditDelta> move_line_up(Buffer& buffer, Cursor& cursor);
std::optional<EditDelta> move_line_down(Buffer& buffer, Cursor& cursor);

}  // namespace vossmer::editor
