/*
 * Wraps the rope with line and offset rules, turning out-of-range lines into empty results and
 * passing character offsets through `clamp` before each rope call. Word prefixes walk backwards
 * with a character cursor.
 */
#include "vossmer-text-editor-core/buffer.hpp"

#include <algorithm>

#include "vossmer-text-editor-core/unicode.hpp"

namespace vossmer::editor {

Buffer Buffer::from_str(std::string_view text) {
    Buffer buffer;
    buffer.set_text(text);
    return buffer;
}

void Buffer::set_text(std::string_view text) {
    rope_ = Nucleo::from_str(text);
}

void Buffer::replace_all(std::string_view text) {
    set_text(text);
}

std::string Buffer::line(std::size_t line) const {
    if (line >= len_lines()) return {};
    return rope_.line_string(line);
}

std::size_t Buffer::line_len_chars(std::size_t line) const {
    if (line >= len_lines()) return 0;
    return rope_.line_len_chars(line);
}

// The end is raised to the clamped start, so a reversed range like slice(10, 5) gives an empty
// string.
std::string Buffer::slice(std::size_t start, std::size_t end) const {
    const std::size_t s = clamp(start);
    return rope_.slice(s, std::max(s, clamp(end)));
}

void Buffer::insert(std::size_t offset, std::string_view text) {
    rope_.insert(clamp(offset), text);
}

void Buffer::delete_range(std::size_t start, std::size_t end) {
    const std::size_t e = clamp(end);
    // The start is not clamped; a reversed or empty range deletes nothing.
    if (start >= e) return;
    rope_.remove(start, e);
}

std::optional<char32_t> Buffer::char_at(std::size_t offset) const {
    if (offset >= len_chars()) return std::nullopt;
    return rope_.char_at(offset);
}

std::size_t Buffer::char_to_byte(std::size_t offset) const {
    return rope_.char_to_byte(clamp(offset));
}

std::size_t Buffer::char_to_line(std::size_t offset) const {
    return rope_.char_to_line(clamp(offset));
}

std::size_t Buffer::line_to_char(std::size_t line) const {
    // Lines are capped at len_lines(), not the last line, so len_lines() itself is accepted.
    return rope_.line_to_char(std::min(line, len_lines()));
}

std::size_t Buffer::line_to_byte(std::size_t line) const {
    return rope_.line_to_byte(std::min(line, len_lines()));
}

Position Buffer::offset_to_pos(std::size_t offset) const {
    const LineCol at = rope_.line_col(clamp(offset));
    return {at.line, at.col};
}

std::size_t Buffer::pos_to_offset(std::size_t line, std::size_t col) const {
    // Line clamps to the last line and column to its length: column 99 on a 5-character line gives
    // start + 5.
    const LineExtent extent = rope_.line_extent(std::min(line, len_lines() - 1));
    return extent.start + std::min(col, extent.length);
}

WordPrefix Buffer::current_word_prefix(std::size_t line, std::size_t col) const {
    if (line >= len_lines()) return {0, {}};
    const LineExtent extent = rope_.line_extent(line);
    const std::size_t end = std::min(col, extent.length);
    const std::size_t line_start = extent.start;
    CharCursor cursor = rope_.chars_at(line_start + end);
    // Steps back from the clamped column while characters are word characters: in "foo bar" at
    // column 6, 'a' and 'b' pass and the space stops it, giving start 4 and "ba".
    std::size_t start = end;
    while (start > 0) {
        const std::optional<char32_t> c = cursor.prev();
        if (!c || !is_word_char(*c)) break;
        --start;
    }
    return {start, rope_.slice(line_start + start, line_start + end)};
}

CharCursor Buffer::chars_at(std::size_t offset) const {
    return rope_.chars_at(clamp(offset));
}

}  // namespace vossmer::editor
