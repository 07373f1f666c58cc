/*
 * Moves and selects with a caret at a line and column over a Buffer, with an optional anchor
 * marking the other end of the selection. Every move method first calls begin_move to drop or keep
 * the anchor, then sets the caret. place also copies the column into preferred_col, while vertical
 * and page moves read preferred_col and leave it alone, so a run of up and down moves returns to
 * the same column. Word, home and paragraph logic read characters through CharCursor, where
 * skip_back and skip_forward stop at the first character their predicate rejects.
 */
#include "vossmer-text-editor-core/cursor.hpp"

#include <algorithm>

#include "text_units.hpp"
#include "vossmer-text-editor-core/unicode.hpp"

namespace vossmer::editor {

namespace {

std::size_t last_line(const Buffer& buffer) {
    return buffer.len_lines() - 1;
}

// The characters select_word groups into runs.
enum class CharClass { word, space, newline, other };

CharClass class_of(char32_t c) {
    if (c == U'\n') return CharClass::newline;
    if (is_word_char(c)) return CharClass::word;
    if (is_white_space(c)) return CharClass::space;
    return CharClass::other;
}

// Steps `cursor` back over the characters before it that satisfy `take`; the
// offset where it stops.
template <typename Take>
std::size_t skip_back(CharCursor& cursor, Take take) {
    // When prev yields a rejected character, next steps back over it, so the cursor rests just
    // after the last accepted one; for "ab  " read back from offset 4 over spaces, it stops at 2.
    while (const std::optional<char32_t> c = cursor.prev()) {
        if (!take(*c)) {
            cursor.next();
            break;
        }
    }
    return cursor.offset();
}

template <typename Take>
std::size_t skip_forward(CharCursor& cursor, Take take) {
    while (const std::optional<char32_t> c = cursor.next()) {
        if (!take(*c)) {
            cursor.prev();
            break;
        }
    }
    return cursor.offset();
}

// A line is blank only if every character from its start up to the next line's start, break
// included, is white space; running out of characters first counts as not blank.
bool is_blank_line(const Buffer& buffer, std::size_t line) {
    const std::size_t end = buffer.line_to_char(line + 1);
    CharCursor cursor = buffer.chars_at(buffer.line_to_char(line));
    while (cursor.offset() < end) {
        const std::optional<char32_t> c = cursor.next();
        if (!c || !is_white_space(*c)) return false;
    }
    return true;
}

}  // namespace

// With no anchor the range is empty at the caret; otherwise the two offsets are ordered, so a
// caret before its anchor still gives start ≤ end.
OffsetRange Cursor::selection_range(const Buffer& buffer) const {
    const std::size_t c = buffer.pos_to_offset(line, col);
    if (!anchor) return {c, c};
    const std::size_t a = buffer.pos_to_offset(*anchor);
    return {std::min(a, c), std::max(a, c)};
}

// The line is clamped first because the column clamp needs that line's length; the new column
// becomes the preferred one and any selection is dropped.
void Cursor::set_caret(const Buffer& buffer, std::size_t new_line, std::size_t new_col) {
    line = std::min(new_line, last_line(buffer));
    col = std::min(new_col, buffer.line_len_chars(line));
    preferred_col = col;
    anchor.reset();
}

// Extending keeps an anchor that already exists, so repeated extending moves grow the selection
// from where it first began.
void Cursor::begin_move(Extend extend) {
    if (extend == Extend::no) {
        anchor.reset();
    } else if (!anchor) {
        anchor = caret();
    }
}

void Cursor::place(Position at) {
    line = at.line;
    col = at.col;
    preferred_col = col;
}

// At column 0 the caret wraps to the end of the previous line; at the very start it stays at 0,0.
void Cursor::step_left(const Buffer& buffer) {
    if (col > 0) {
        place({line, col - 1});
    } else if (line > 0) {
        place({line - 1, buffer.line_len_chars(line - 1)});
    } else {
        place({0, 0});
    }
}

// At the end of the last line nothing moves and only preferred_col is reset.
void Cursor::step_right(const Buffer& buffer) {
    if (line < buffer.len_lines() && col < buffer.line_len_chars(line)) {
        place({line, col + 1});
    } else if (line < last_line(buffer)) {
        place({line + 1, 0});
    } else {
        preferred_col = col;
    }
}

// A line whose break counts in its length (a lone CR, VT, FF, NEL, LS or PS)
// ends where the next line starts: crossing from one of those two places to
// the other would leave the caret where it was, so the move takes one more
// step. That step stays on the line it reached, so one is enough.
void Cursor::move_left(const Buffer& buffer, Extend extend) {
    begin_move(extend);
    const std::size_t from_line = line;
    const std::size_t from = buffer.pos_to_offset(line, col);
    step_left(buffer);
    if (line != from_line && buffer.pos_to_offset(line, col) == from) step_left(buffer);
}

void Cursor::move_right(const Buffer& buffer, Extend extend) {
    begin_move(extend);
    const std::size_t from_line = line;
    const std::size_t from = buffer.pos_to_offset(line, col);
    step_right(buffer);
    if (line != from_line && buffer.pos_to_offset(line, col) == from) step_right(buffer);
}

// preferred_col is untouched, so with preferred_col 10, a 4-character line gives column 4 and a
// following 12-character line gives column 10 again. On the first line the caret goes to column 0.
void Cursor::move_up(const Buffer& buffer, Extend extend) {
    begin_move(extend);
    if (line == 0) {
        col = 0;
        return;
    }
    --line;
    col = std::min(buffer.line_len_chars(line), preferred_col);
}

void Cursor::move_down(const Buffer& buffer, Extend extend) {
    begin_move(extend);
    if (line < last_line(buffer)) {
        ++line;
        col = std::min(buffer.line_len_chars(line), preferred_col);
        return;
    }
    // On the last line a down move goes to the end of the line.
    col = buffer.line_len_chars(line);
}

void Cursor::move_page_up(const Buffer& buffer, Extend extend, std::size_t page_lines) {
    begin_move(extend);
    line = detail::sub_sat(line, page_lines);
    col = std::min(buffer.line_len_chars(line), preferred_col);
}

void Cursor::move_page_down(const Buffer& buffer, Extend extend, std::size_t page_lines) {
    begin_move(extend);
    line = std::min(detail::add_sat(line, page_lines), last_line(buffer));
    col = std::min(buffer.line_len_chars(line), preferred_col);
}

// The target is the first column past leading white space, not counting LF; when the caret is
// already there it goes to column 0, so for "   x" column 5 goes to 3, and column 3 goes to 0.
void Cursor::move_home(const Buffer& buffer, Extend extend) {
    begin_move(extend);
    const std::size_t length = buffer.line_len_chars(line);
    std::size_t first = 0;
    if (line < buffer.len_lines()) {
        const std::size_t start = buffer.line_to_char(line);
        CharCursor cursor = buffer.chars_at(start);
        first = skip_forward(cursor, [](char32_t c) { return c != U'\n' && is_white_space(c); }) - start;
    }
    const std::size_t target = std::min(length, first);
    place({line, col == target ? 0 : target});
}

void Cursor::move_end(const Buffer& buffer, Extend extend) {
    begin_move(extend);
    place({line, buffer.line_len_chars(line)});
}

// First skips non-word characters back, stopping at an LF so the move does not pass a line end,
// then skips the word before them.
void Cursor::move_word_left(const Buffer& buffer, Extend extend) {
    begin_move(extend);
    CharCursor cursor = buffer.chars_at(buffer.pos_to_offset(line, col));
    skip_back(cursor, [](char32_t c) { return c != U'\n' && !is_word_char(c); });
    place(buffer.offset_to_pos(skip_back(cursor, is_word_char)));
}

// The reverse order: the rest of the current word first, then the non-word characters after it up
// to an LF.
void Cursor::move_word_right(const Buffer& buffer, Extend extend) {
    begin_move(extend);
    CharCursor cursor = buffer.chars_at(buffer.pos_to_offset(line, col));
    skip_forward(cursor, is_word_char);
    place(buffer.offset_to_pos(
        skip_forward(cursor, [](char32_t c) { return c != U'\n' && !is_word_char(c); })));
}

void Cursor::move_doc_start(const Buffer&, Extend extend) {
    begin_move(extend);
    place({0, 0});
}

void Cursor::move_doc_end(const Buffer& buffer, Extend extend) {
    begin_move(extend);
    const std::size_t last = last_line(buffer);
    place({last, buffer.line_len_chars(last)});
}

Cursor Cursor::select_word(const Buffer& buffer, std::size_t line, std::size_t col) {
    const std::size_t l = buffer.pos_to_offset(line, col);
    Cursor caret;
    caret.place(buffer.offset_to_pos(l));

    CharCursor reader = buffer.chars_at(l);
    const std::optional<char32_t> before = reader.prev();
    // Stepping back forward returns the reader to offset l, so `at` is the character at l and
    // `before` the one before it.
    if (before) reader.next();
    const std::optional<char32_t> at = reader.next();
    CharClass k = CharClass::other;
    if (!at) {
        if (!before) return caret;
        k = class_of(*before);
    } else if (is_word_char(*at) || (before && is_word_char(*before))) {
        k = CharClass::word;
    } else {
        k = class_of(*at);
    }
    // A line break gives no run to select, so only the caret is returned.
    if (k == CharClass::newline) return caret;

    const auto same = [k](char32_t c) { return class_of(c) == k; };
    CharCursor back = buffer.chars_at(l);
    CharCursor forward = buffer.chars_at(l);
    Cursor word;
    word.anchor = buffer.offset_to_pos(skip_back(back, same));
    word.place(buffer.offset_to_pos(skip_forward(forward, same)));
    return word;
}

// A blank line selects only itself; otherwise the range grows over neighbouring non-blank lines,
// anchored at the first line's start with the caret at the last line's end.
void Cursor::select_paragraph(const Buffer& buffer, std::size_t new_line) {
    const std::size_t last = last_line(buffer);
    const std::size_t l = std::min(new_line, last);
    std::size_t first = l;
    std::size_t end = l;
    if (!is_blank_line(buffer, l)) {
        while (first > 0 && !is_blank_line(buffer, first - 1))
            --first;
        while (end < last && !is_blank_line(buffer, end + 1))
            ++end;
    }
    anchor = Position{first, 0};
    place({end, buffer.line_len_chars(end)});
}

}  // namespace vossmer::editor
