#pragma once
// One caret with an optional selection, and the rules by which it moves
// through a buffer. Stored positions are not kept valid across edits: every
// reader clamps them through Buffer::pos_to_offset, and the moves that change
// the line clamp the column to the new line's length. Line and column
// arithmetic saturates instead of wrapping.

#include <cstddef>
#include <optional>

#include "vossmer-text-editor-core/buffer.hpp"

namespace vossmer::editor {

// Whether a move keeps (or starts) the selection.
enum class Extend : bool { no, yes };

// A range of character offsets, end exclusive.
struct OffsetRange {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const OffsetRange&) const = default;
};

struct Cursor {
    // The fixed end of the selection; an anchor equal to the caret is a
    // present but empty selection.
    std::optional<Position> anchor;
    std::size_t line = 0;
    std::size_t col = 0;
    // The column vertical moves aim for.
    std::size_t preferred_col = 0;

    bool operator==(const Cursor&) const = default;

    Position caret() const { return {line, col}; }
    // Anchor present and different from the caret.
    bool has_selection() const { return anchor && *anchor != caret(); }
    // The clamped offsets of anchor and caret in ascending order; (caret,
    // caret) without an anchor.
    OffsetRange selection_range(const Buffer& buffer) const;
    // The caret clamped into the text, preferred column with it, no anchor.
    void set_caret(const Buffer& buffer, std::size_t line, std::size_t col);

    // Each move first drops the anchor (Extend::no) or sets it at the caret
    // when there is none (Extend::yes); a selection is not collapsed onto one
    // of its ends. Left from column 0 lands at the previous line's end, before
    // a CR LF; right at a line's end goes to the next line's column 0. Where
    // that line's end and the next line's start are one offset (after a lone
    // CR, VT, FF, NEL, LS or PS), left and right go on by one more character,
    // so each press moves the caret.
    void move_left(const Buffer& buffer, Extend extend);
    void move_right(const Buffer& buffer, Extend extend);
    // Vertical moves aim for preferred_col and keep it; up on line 0 goes to
    // column 0, down on the last line to its end.
    void move_up(const Buffer& buffer, Extend extend);
    void move_down(const Buffer& buffer, Extend extend);
    void move_page_up(const Buffer& buffer, Extend extend, std::size_t page_lines);
    // A page past the end lands on the last line.
    void move_page_down(const Buffer& buffer, Extend extend, std::size_t page_lines);
    // Toggles between the first column that is not blank (the line end for a
    // blank line) and column 0.
    void move_home(const Buffer& buffer, Extend extend);
    void move_end(const Buffer& buffer, Extend extend);
    // Word moves skip spaces and punctuation together, then one run of word
    // characters, and never cross an LF.
    void move_word_left(const Buffer& buffer, Extend extend);
    void move_word_right(const Buffer& buffer, Extend extend);
    void move_doc_start(const Buffer& buffer, Extend extend);
    void move_doc_end(const Buffer& buffer, Extend extend);

    // The double-click selection at (line, col): the run of word characters,
    // of blanks or of other characters there; the word just before when the
    // position sits right after one. A plain caret on an LF and at the end of
    // a text ending in one.
    static Cursor select_word(const Buffer& buffer, std::size_t line, std::size_t col);
    // The triple-click selection: the block of non-blank lines around `line`
    // (a blank line alone), without the last line's break.
    void select_paragraph(const Buffer& buffer, std::size_t line);

  private:
    void begin_move(Extend extend);
    // One column, or across one line break, without looking at offsets.
    void step_left(const Buffer& buffer);
    void step_right(const Buffer& buffer);
    void place(Position at);
};

}  // namespace vossmer::editor
