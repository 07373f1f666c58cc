#pragma once
// The multi-line text area: the field's state built with
// TextInputState::make_multiline, its text soft-wrapped into visual rows at
// the measured width of its box. Unlike the single-line field, the area
// measures with the state's metrics cell and scrolls by its `scroll_y` cell.
// The operations on the state are declared in state.hpp; these are the free
// layout functions they share.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "vossmer-text-input/metrics.hpp"
#include "vossmer-text-input/state.hpp"

namespace vossmer::text_input {

// The rows of `text` wrapped at `available` px: lines split at "\n" (an empty
// text is one empty line); with `available` 1 or less (or NaN) each line is
// one row. A long line breaks after the last space that fits, else inside the
// word, and every row takes at least one character; trailing white space does
// not count towards a row's width.
std::vector<VisualRow> visual_layout(std::string_view text, float available, const Metricas& metricas);

// The first row of `line` with start <= col < end; else the last one with
// start <= col == end (a caret at a row's end); else row 0.
std::size_t caret_vrow(std::span<const VisualRow> rows, std::size_t line, std::size_t col);

// The width of characters [start, end) of one line, trailing white space not
// counted; 0 when start >= end.
float seg_width(std::string_view line_text, std::size_t start, std::size_t end, const Metricas& metricas);

// The n-th line of `text` (lines split at "\n"); empty past the last line.
std::string_view nth_line(std::string_view text, std::size_t n);

}  // namespace vossmer::text_input
