/*
 * Editing commands that change a Buffer through a Cursor and return an EditDelta recording the
 * cursor before and after, the removed and inserted text, and the character offset where they sit.
 * Each command changes the buffer first and then places the cursor from the new text; commands
 * that may find nothing to do return an empty optional and leave both untouched. EditDelta::apply
 * and EditDelta::undo replay a recorded change: apply deletes `removed` and inserts `inserted`,
 * and undo does the reverse. Buffer offsets count characters, while sliced text is UTF-8 bytes, so
 * the helpers convert between the two.
 */
#include "vossmer-text-editor-core/ops.hpp"

#include <algorithm>
#include <vector>

#include "suite-base/utf8.hpp"
#include "text_units.hpp"
#include "vossmer-text-editor-core/unicode.hpp"

namespace vossmer::editor {

namespace {

using detail::add_sat;
using detail::count_chars;

// Index of the final line, used to clamp line numbers and to tell whether a line still ends with
// its own break.
std::size_t last_line(const Buffer& buffer) {
    return buffer.len_lines() - 1;
}

// The caret at `offset`, preferred column with it, no anchor.
void place_at(const Buffer& buffer, Cursor& cursor, std::size_t offset) {
    const Position at = buffer.offset_to_pos(offset);
    cursor.anchor.reset();
    cursor.line = at.line;
    cursor.col = at.col;
    cursor.preferred_col = at.col;
}

// The caret on `line` at the column it had, clamped to that line's length.
void place_on_line(const Buffer& buffer, Cursor& cursor, std::size_t line) {
    cursor.anchor.reset();
    cursor.line = line;
    cursor.col = std::min(buffer.line_len_chars(line), cursor.col);
    cursor.preferred_col = cursor.col;
}

// UTF-8 bytes of one code point, so a single deleted character can be kept as text in the delta.
std::string encoded(char32_t c) {
    std::string text;
    suite::append_utf8(text, c);
    return text;
}

// Replaces [start, start + characters of `removed`) by `inserted`.
void replace_range(Buffer& buffer, std::size_t start, const std::string& removed,
                   const std::string& inserted) {
    // The deletion goes first so that the insertion lands where the removed text began; its length
    // in characters comes from the string because buffer offsets count characters.
    if (!removed.empty()) buffer.delete_range(start, start + count_chars(removed));
    if (!inserted.empty()) buffer.insert(start, inserted);
}

// Fields go in EditDelta's order: cursor before, cursor after, removed, inserted, offset.
EditDelta record(const Cursor& before, const Cursor& after, std::string removed, std::string inserted,
                 std::size_t pos) {
    return {before, after, std::move(removed), std::move(inserted), pos};
}

// Whole lines [first, last]: from the first's start to the start of the line
// after the last (the end of the text after the last line).
OffsetRange line_block(const Buffer& buffer, std::size_t first, std::size_t last) {
    return {buffer.line_to_char(first), buffer.line_to_char(last + 1)};
}

// Byte offset of line `line` within the text of a block starting at line `first`.
std::size_t block_byte(const Buffer& buffer, std::size_t first, std::size_t line) {
    return buffer.line_to_byte(line) - buffer.line_to_byte(first);
}

// The lines from the anchor's to the caret's (the caret's alone without an
// anchor), clamped to the text.
struct LineSpan {
    std::size_t first = 0;
    std::size_t last = 0;
};
LineSpan selected_lines(const Buffer& buffer, const Cursor& cursor) {
    const std::size_t end = last_line(buffer);
    const std::size_t other = cursor.anchor ? cursor.anchor->line : cursor.line;
    return {std::min(std::min(other, cursor.line), end), std::min(std::max(other, cursor.line), end)};
}

// Leading characters of `text` that satisfy `take`, in bytes (all ASCII).
template <typename Take>
std::size_t leading_ascii(std::string_view text, Take take) {
    std::size_t n = 0;
    while (n < text.size() && take(text[n]))
        ++n;
    return n;
}

// Bytes of the leading White_Space characters of well-formed `text`.
std::size_t leading_white_space(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (!is_white_space(detail::decode_at(text, i))) break;
        // Steps one whole UTF-8 sequence at a time, using the length given by its lead byte, which
        // holds only for well-formed text.
        i += detail::sequence_length(static_cast<unsigned char>(text[i]));
    }
    return i;
}

// Bytes of the break that ends `line_text`, a line that has one.
std::size_t break_bytes(std::string_view line_text) {
    if (line_text.ends_with("\r\n")) return 2;
    // Any other break is the line's last character, and that character may take several bytes; for
    // "ab\n" the last character starts at byte 2, giving 1.
    return line_text.size() - suite::utf8_char_start(line_text, line_text.size() - 1);
}

// Swaps lines `swap_at` and `swap_at + 1` as one replacement, then puts the caret on `to_line`;
// nothing happens when there is no line after `swap_at`.
std::optional<EditDelta> move_line(Buffer& buffer, Cursor& cursor, std::size_t swap_at, std::size_t to_line) {
    std::optional<LineSwap> swap = swap_lines_text(buffer, swap_at);
    if (!swap) return std::nullopt;
    const Cursor before = cursor;
    replace_range(buffer, swap->start, swap->old_text, swap->new_text);
    place_on_line(buffer, cursor, to_line);
    return record(before, cursor, std::move(swap->old_text), std::move(swap->new_text), swap->start);
}

}  // namespace

Cursor EditDelta::apply(Buffer& buffer) const {
    // Saturating addition keeps the end offset from wrapping around on a huge position.
    if (!removed.empty()) buffer.delete_range(pos, add_sat(pos, count_chars(removed)));
    if (!inserted.empty()) buffer.insert(pos, inserted);
    return cursor_after;
}

Cursor EditDelta::undo(Buffer& buffer) const {
    // Removes what apply inserted before putting the removed text back, the mirror of apply's
    // order.
    if (!inserted.empty()) buffer.delete_range(pos, add_sat(pos, count_chars(inserted)));
    if (!removed.empty()) buffer.insert(pos, removed);
    return cursor_before;
}

std::string indent_str(SoftTabs soft_tabs, std::size_t width) {
    // With hard tabs `width` plays no part: the unit is always one tab.
    return soft_tabs == SoftTabs::yes ? std::string(width, ' ') : std::string("\t");
}

std::optional<LineSwap> swap_lines_text(const Buffer& buffer, std::size_t line) {
    // Both `line` and `line + 1` must exist; add_sat keeps a maximal line index from wrapping to
    // 0.
    if (add_sat(line, 1) >= buffer.len_lines()) return std::nullopt;
    const std::string a = buffer.line(line);
    const std::string b = buffer.line(line + 1);
    LineSwap swap{a + b, buffer.line_to_char(line), {}};
    // When the second line is not the last, both lines end with their breaks, so swapping the
    // texts is enough.
    if (line + 1 < last_line(buffer)) {
        swap.new_text = b + a;
        return swap;
    }
    // The second line is the last and has no break: the first's goes between.
    const std::size_t own_break = break_bytes(a);
    swap.new_text = b;
    // Example: a = "foo\n", b = "bar" gives "bar" + "\n" + "foo".
    swap.new_text.append(a, a.size() - own_break, own_break);
    swap.new_text.append(a, 0, a.size() - own_break);
    return swap;
}

std::string well_formed_text(std::string_view text) {
    return detail::well_formed_copy(text);
}

std::string single_line_text(std::string text) {
    std::string storage;
    const std::string_view clean = detail::well_formed(text, storage);
    // The view points into `storage` only when a repaired copy had to be made; otherwise `text`
    // already holds the clean bytes, so whichever string backs the view is moved on and no copy is
    // made.
    return detail::one_line(clean.data() == storage.data() ? std::move(storage) : std::move(text));
}

EditDelta replace_selection(Buffer& buffer, Cursor& cursor, std::string_view text) {
    const Cursor before = cursor;
    const OffsetRange range = cursor.selection_range(buffer);
    std::string removed = buffer.slice(range.start, range.end);
    // The inserted text is made well formed before it reaches the buffer and the delta.
    std::string inserted = detail::well_formed_copy(text);
    buffer.delete_range(range.start, range.end);
    // The rope counts the inserted characters as it takes them.
    const std::size_t count_before = buffer.len_chars();
    if (!inserted.empty()) buffer.insert(range.start, inserted);
    // The caret lands after the new text: inserting "ab" grows the count by 2, so it ends at start
    // + 2.
    place_at(buffer, cursor, range.start + (buffer.len_chars() - count_before));
    return record(before, cursor, std::move(removed), std::move(inserted), range.start);
}

std::optional<EditDelta> delete_backward(Buffer& buffer, Cursor& cursor) {
    if (cursor.has_selection()) return replace_selection(buffer, cursor, {});
    const std::size_t o = buffer.pos_to_offset(cursor.line, cursor.col);
    if (o == 0) return std::nullopt;
    const char32_t last = *buffer.char_at(o - 1);
    // CR LF is removed as one break: in "a\r\nb" with the caret at offset 3, both characters [1,
    // 3) go and the caret moves to 1.
    const bool pair = last == U'\n' && o >= 2 && buffer.char_at(o - 2) == U'\r';
    const std::size_t start = pair ? o - 2 : o - 1;
    const Cursor before = cursor;
    std::string removed = pair ? std::string("\r\n") : encoded(last);
    buffer.delete_range(start, o);
    place_at(buffer, cursor, start);
    return record(before, cursor, std::move(removed), {}, start);
}

std::optional<EditDelta> delete_forward(Buffer& buffer, Cursor& cursor) {
    if (cursor.has_selection()) return replace_selection(buffer, cursor, {});
    const std::size_t o = buffer.pos_to_offset(cursor.line, cursor.col);
    if (o >= buffer.len_chars()) return std::nullopt;
    const char32_t first = *buffer.char_at(o);
    // The caret's line and column stay as they were, because only text after it is removed.
    const bool pair = first == U'\r' && buffer.char_at(o + 1) == U'\n';
    const std::size_t end = pair ? o + 2 : o + 1;
    std::string removed = pair ? std::string("\r\n") : encoded(first);
    const Cursor before = cursor;
    buffer.delete_range(o, end);
    // A lone CR before the caret that now meets an LF makes one break with
    // it: the caret's line and column name another place, so it goes before
    // the CR, where its offset is.
    if (buffer.nucleo().splits_crlf(o)) place_at(buffer, cursor, o);
    return record(before, cursor, std::move(removed), {}, o);
}

std::optional<EditDelta> delete_word_backward(Buffer& buffer, Cursor& cursor) {
    if (cursor.has_selection()) return replace_selection(buffer, cursor, {});
    const std::size_t o = buffer.pos_to_offset(cursor.line, cursor.col);
    if (o == 0) return std::nullopt;
    Cursor moved = cursor;
    // A copy of the cursor makes the word move, so the real cursor stays put until the deletion is
    // known.
    moved.move_word_left(buffer, Extend::no);
    const std::size_t w = buffer.pos_to_offset(moved.line, moved.col);
    // No deletion when the word move does not go left of the caret.
    if (w >= o) return std::nullopt;
    const Cursor before = cursor;
    std::string removed = buffer.slice(w, o);
    buffer.delete_range(w, o);
    place_at(buffer, cursor, w);
    return record(before, cursor, std::move(removed), {}, w);
}

std::optional<EditDelta> delete_word_forward(Buffer& buffer, Cursor& cursor) {
    if (cursor.has_selection()) return replace_selection(buffer, cursor, {});
    const std::size_t o = buffer.pos_to_offset(cursor.line, cursor.col);
    if (o >= buffer.len_chars()) return std::nullopt;
    Cursor moved = cursor;
    moved.move_word_right(buffer, Extend::no);
    const std::size_t w = buffer.pos_to_offset(moved.line, moved.col);
    if (w <= o) return std::nullopt;
    const Cursor before = cursor;
    std::string removed = buffer.slice(o, w);
    buffer.delete_range(o, w);
    // The caret stays in place because only text after it goes; only the selection anchor is
    // dropped.
    cursor.anchor.reset();
    return record(before, cursor, std::move(removed), {}, o);
}

EditDelta insert_newline_auto_indent(Buffer& buffer, Cursor& cursor) {
    const std::string line = buffer.line(cursor.line);
    // The indent is copied from the whole caret line, even when the caret sits inside it: for "
    // \tfoo" the text becomes "\n  \t".
    const std::size_t indent = leading_ascii(line, [](char c) { return c == ' ' || c == '\t'; });
    std::string text(1, '\n');
    text.append(line, 0, indent);
    return replace_selection(buffer, cursor, text);
}

EditDelta indent_or_insert_tab(Buffer& buffer, Cursor& cursor, SoftTabs soft_tabs, std::size_t width) {
    const std::string unit = indent_str(soft_tabs, width);
    // Without a selection, or with one inside a single line, the unit simply replaces the
    // selection.
    if (!cursor.anchor || cursor.anchor->line == cursor.line) return replace_selection(buffer, cursor, unit);

    const Cursor before = cursor;
    const LineSpan lines = selected_lines(buffer, cursor);
    const OffsetRange block = line_block(buffer, lines.first, lines.last);
    std::string removed = buffer.slice(block.start, block.end);
    std::string inserted;
    inserted.reserve(removed.size() + unit.size() * (lines.last - lines.first + 1));
    // Each line of the block is rebuilt as the unit plus its own text, break included, so the
    // whole block changes in one replacement.
    for (std::size_t line = lines.first; line <= lines.last; ++line) {
        const std::size_t from = block_byte(buffer, lines.first, line);
        // Line offsets are read before the buffer changes, so they still match `removed`.
        const std::size_t to =
            line == lines.last ? removed.size() : block_byte(buffer, lines.first, line + 1);
        inserted += unit;
        inserted.append(removed, from, to - from);
    }
    replace_range(buffer, block.start, removed, inserted);

    // Lines keep their numbers and only gain the unit at their start, so anchor and caret move
    // right by its characters: 4 for four spaces, 1 for a tab.
    const std::size_t grow = count_chars(unit);
    cursor.anchor->col = add_sat(cursor.anchor->col, grow);
    cursor.col = add_sat(cursor.col, grow);
    cursor.preferred_col = cursor.col;
    return record(before, cursor, std::move(removed), std::move(inserted), block.start);
}

std::optional<EditDelta> dedent(Buffer& buffer, Cursor& cursor, SoftTabs soft_tabs, std::size_t width) {
    const LineSpan lines = selected_lines(buffer, cursor);
    const OffsetRange block = line_block(buffer, lines.first, lines.last);
    const std::string old_text = buffer.slice(block.start, block.end);
    std::string new_text;
    new_text.reserve(old_text.size());
    std::size_t deleted = 0;
    for (std::size_t line = lines.first; line <= lines.last; ++line) {
        const std::size_t from = block_byte(buffer, lines.first, line);
        const std::size_t to =
            line == lines.last ? old_text.size() : block_byte(buffer, lines.first, line + 1);
        const std::string_view text = std::string_view(old_text).substr(from, to - from);
        std::size_t cut = 0;
        if (soft_tabs == SoftTabs::yes) {
            // At most `width` leading spaces come off each line, fewer if the line has fewer.
            cut = std::min(width, leading_ascii(text, [](char c) { return c == ' '; }));
        } else if (text.starts_with('\t')) {
            cut = 1;
        }
        // Cuts are ASCII, so byte counts equal character counts.
        deleted += cut;
        new_text.append(text.substr(cut));
    }
    // No line had anything to cut, so nothing changes.
    if (deleted == 0) return std::nullopt;

    const Cursor before = cursor;
    const bool one_line = lines.first == lines.last;
    // On one line the cut prefix starts at the block start, so the delta records just those
    // characters removed and nothing inserted.
    std::string removed = one_line ? old_text.substr(0, deleted) : old_text;
    std::string inserted = one_line ? std::string() : std::move(new_text);
    replace_range(buffer, block.start, removed, inserted);

    // Columns move left by the total cut divided by the number of lines; two lines that lose 4
    // spaces each give 8 / 2 = 4.
    const std::size_t shift = deleted / (lines.last - lines.first + 1);
    const auto shifted = [&](Position at) {
        // sub_sat stops the column from going below 0, and the line's new length bounds it.
        return std::min(detail::sub_sat(at.col, shift), buffer.line_len_chars(at.line));
    };
    cursor.col = shifted(cursor.caret());
    cursor.preferred_col = cursor.col;
    if (cursor.anchor) cursor.anchor->col = shifted(*cursor.anchor);
    return record(before, cursor, std::move(removed), std::move(inserted), block.start);
}

std::optional<EditDelta> toggle_line_comment(Buffer& buffer, Cursor& cursor, std::string_view prefix_text) {
    const std::string prefix = detail::well_formed_copy(prefix_text);
    // An empty prefix could never be recognised or added, so nothing is done.
    if (prefix.empty()) return std::nullopt;
    const OffsetRange sel = cursor.selection_range(buffer);
    const std::size_t first = buffer.char_to_line(sel.start);
    // Ending at sel.end - 1 leaves out a line whose start is just where the selection ends.
    const std::size_t last = sel.start < sel.end ? buffer.char_to_line(sel.end - 1) : first;
    const OffsetRange block = line_block(buffer, first, last);
    std::string old_text = buffer.slice(block.start, block.end);

    struct Piece {
        std::string_view indent;
        std::string_view rest;  // empty for a blank piece
    };
    std::vector<Piece> pieces;
    for (std::size_t at = 0; at < old_text.size();) {
        const std::size_t lf = old_text.find('\n', at);
        const std::size_t end = lf == std::string::npos ? old_text.size() : lf + 1;
        const std::string_view piece = std::string_view(old_text).substr(at, end - at);
        // The line break is White_Space too, so a blank line goes entirely into `indent` and its
        // `rest` stays empty; a non-blank line keeps its break in `rest`.
        const std::size_t indent = leading_white_space(piece);
        pieces.push_back({piece.substr(0, indent), piece.substr(indent)});
        at = end;
    }
    // Lines count as commented only if every non-blank one begins with the prefix; a span of blank
    // lines alone counts as commented and ends up unchanged.
    const bool commented = std::ranges::all_of(
        pieces, [&](const Piece& piece) { return piece.rest.empty() || piece.rest.starts_with(prefix); });

    std::string new_text;
    new_text.reserve(old_text.size() + pieces.size() * (prefix.size() + 1));
    for (const Piece& piece : pieces) {
        new_text += piece.indent;
        if (piece.rest.empty()) continue;
        if (commented) {
            std::string_view rest = piece.rest.substr(prefix.size());
            // Removes the prefix and at most one space after it, matching the "prefix " that
            // commenting adds.
            if (rest.starts_with(' ')) rest.remove_prefix(1);
            new_text += rest;
        } else {
            new_text += prefix;
            new_text += ' ';
            new_text += piece.rest;
        }
    }
    // Nothing changed, for instance when the span holds only blank lines.
    if (new_text == old_text) return std::nullopt;

    const Cursor before = cursor;
    replace_range(buffer, block.start, old_text, new_text);
    // The caret stays on its line, clamped to the text, and its column is clamped to the new line
    // length.
    place_on_line(buffer, cursor, std::min(cursor.line, last_line(buffer)));
    return record(before, cursor, std::move(old_text), std::move(new_text), block.start);
}

EditDelta duplicate_line(Buffer& buffer, Cursor& cursor) {
    const std::size_t n = cursor.line;
    const std::string text = buffer.line(n);
    // A line before the last ends with its own break; the last gets an LF.
    std::string copy;
    // Example: for a last line "abc", "\nabc" goes after it; for "abc\n" elsewhere, "abc\n" goes
    // right after its break.
    if (n >= last_line(buffer)) copy.push_back('\n');
    copy += text;
    // The insertion point is just past the line's text, after its break if it has one.
    const std::size_t at = buffer.line_to_char(n) + count_chars(text);
    const Cursor before = cursor;
    buffer.insert(at, copy);
    place_on_line(buffer, cursor, add_sat(n, 1));
    return record(before, cursor, {}, std::move(copy), at);
}

std::optional<EditDelta> move_line_up(Buffer& buffer, Cursor& cursor) {
    // The first line has no line above to swap with.
    if (cursor.line == 0) return std::nullopt;
    return move_line(buffer, cursor, cursor.line - 1, cursor.line - 1);
}

std::optional<EditDelta> move_line_down(Buffer& buffer, Cursor& cursor) {
    // On the last line swap_lines_text finds no next line, so nothing changes.
    return move_line(buffer, cursor, cursor.line, add_sat(cursor.line, 1));
}

}  // namespace vossmer::editor
