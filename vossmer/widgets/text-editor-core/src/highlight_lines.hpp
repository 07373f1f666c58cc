#pragma once
// What the highlighting roads share beyond the public interface.

#include <cstddef>
#include <string_view>
#include <vector>

#include <vossmer-text-editor-core/highlight.hpp>

namespace vossmer::editor {

// The number of characters of a UTF-8 text, each ill-formed sequence counting
// as one U+FFFD as the decoder reads it.
std::size_t count_chars(std::string_view text);

// `fill_gaps` writing into `out` (cleared first), so a caller can reuse its
// scratch list of spans.
void fill_gaps_into(const std::vector<Span>& spans, std::size_t line_length, LineSpans& out);

}  // namespace vossmer::editor
