#pragma once
// The editor's text: characters addressed by character offsets and by (line,
// column) positions over a rope. Every argument is clamped into the text, so
// no operation fails.
//
// A CR LF pair is one unit for positions: a CR LF line's length excludes both
// characters, so no column lands between the two, and the offset between them
// maps to the column before the CR. A lone CR, VT, FF, NEL, LS or PS counts in
// its line's length. Offset operations (insert, delete_range, slice) are exact.
// Text that is not valid UTF-8 enters with each ill-formed sequence replaced
// by U+FFFD.

#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vossmer-text-editor-core/nucleo.hpp"

namespace vossmer::editor {

// A (line, column) pair, both counted in characters from 0.
struct Position {
    std::size_t line = 0;
    std::size_t col = 0;
    auto operator<=>(const Position&) const = default;
};

// The word being typed before a column: where it starts and its text.
struct WordPrefix {
    std::size_t start_col = 0;
    std::string text;
    bool operator==(const WordPrefix&) const = default;
};

class Buffer {
  public:
    Buffer() = default;
    static Buffer from_str(std::string_view text);

    // The whole text replaced by a new rope built from `text`.
    void set_text(std::string_view text);
    // The same as set_text.
    void replace_all(std::string_view text);

    std::string text() const { return rope_.text(); }
    bool is_empty() const { return rope_.len_chars() == 0; }
    std::size_t len_chars() const { return rope_.len_chars(); }
    // At least 1.
    std::size_t len_lines() const { return rope_.len_lines(); }

    // The line's text with its break; empty past the last line.
    std::string line(std::size_t line) const;
    // 0 past the last line.
    std::size_t line_len_chars(std::size_t line) const;
    std::vector<std::size_t> line_lens() const { return rope_.line_lens(); }

    // Characters [min(start, count), max of that and min(end, count)): empty
    // when the end comes before the start.
    std::string slice(std::size_t start, std::size_t end) const;
    // Inserts at min(offset, count).
    void insert(std::size_t offset, std::string_view text);
    // Removes [start, min(end, count)); nothing when start is not before that.
    void delete_range(std::size_t start, std::size_t end);

    // None at or past the end.
    std::optional<char32_t> char_at(std::size_t offset) const;
    std::size_t char_to_byte(std::size_t offset) const;
    std::size_t char_to_line(std::size_t offset) const;
    // First character of min(line, line count); the count for the line count.
    std::size_t line_to_char(std::size_t line) const;
    std::size_t line_to_byte(std::size_t line) const;

    // The offset's line and column; the offset between a CR and its LF is at
    // the column before the CR.
    Position offset_to_pos(std::size_t offset) const;
    // The line clamped to the last line, the column to the line's length.
    std::size_t pos_to_offset(std::size_t line, std::size_t col) const;
    std::size_t pos_to_offset(Position pos) const { return pos_to_offset(pos.line, pos.col); }

    // The run of word characters (see is_word_char) just before `col` of
    // `line`, the column clamped to the line's length; (column, empty) when
    // none.
    WordPrefix current_word_prefix(std::size_t line, std::size_t col) const;

    // Reading characters from an offset (clamped) in either direction.
    CharCursor chars_at(std::size_t offset) const;
    // The rope itself, for the parser feed and the scans of the editor.
    const Nucleo& nucleo() const { return rope_; }

  private:
    std::size_t clamp(std::size_t offset) const { return offset < len_chars() ? offset : len_chars(); }

    Nucleo rope_;
};

}  // namespace vossmer::editor
