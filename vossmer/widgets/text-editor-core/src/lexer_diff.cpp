// Patches: every line one span, by how it starts.

#include <vossmer-text-editor-core/lexers.hpp>

#include "lexer_support.hpp"

namespace vossmer::editor::diff {
namespace {

// The three-character headers "+++" and "---" are tested before single "+" and "-", so file
// headers are Keywords rather than added or removed lines; any other line, context included, is
// Plain.
SpanKind kind_of_line(lexers::Linea line) {
    if (line.starts_with(U"+++") || line.starts_with(U"---")) return SpanKind::Keyword;
    if (line.starts_with(U"@@")) return SpanKind::Function;
    if (line.starts_with(U"+")) return SpanKind::String;
    if (line.starts_with(U"-")) return SpanKind::Constant;
    if (line.starts_with(U"diff ") || line.starts_with(U"index ")) return SpanKind::Type;
    return SpanKind::Plain;
}

}  // namespace

// One span covers each whole line, and nothing carries between lines.
std::vector<LineSpans> highlight(std::string_view text) {
    return lexers::lex_lines(text,
                             [](lexers::Escritor& line) { line.emit(0, line.n, kind_of_line(line.linea)); });
}

}  // namespace vossmer::editor::diff
