// JSON and RON: the tokenizer's spans, with the names before a ":" turned into
// keys.

#include <vossmer-text-editor-core/lexers.hpp>

#include <string>

#include <vossmer-text-editor-core/sintaxis.hpp>

#include "highlight_lines.hpp"

namespace vossmer::editor {
namespace {

// Turns every span of kind `name` whose next character other than a space
// (U+0020; a tab stops the look) is ":" into a Function.
std::vector<LineSpans> mark_keys(std::string_view text, std::vector<LineSpans> result, SpanKind name) {
    const std::vector<std::string_view> lines = iterate_lines(text);
    std::u32string chars;
    for (std::size_t k = 0; k < lines.size() && k < result.size(); ++k) {
        decode_line_into(lines[k], chars);
        for (Span& span : result[k]) {
            if (span.kind != name) continue;
            std::size_t j = span.end;
            while (j < chars.size() && chars[j] == U' ')
                ++j;
            if (j < chars.size() && chars[j] == U':') span.kind = SpanKind::Function;
        }
    }
    return result;
}

}  // namespace

std::vector<LineSpans> json::highlight(std::string_view text) {
    return mark_keys(text, sintaxis::tokenizar(text, JSON), SpanKind::String);
}

std::vector<LineSpans> ron::highlight(std::string_view text) {
    return mark_keys(text, sintaxis::tokenizar(text, RON), SpanKind::Identifier);
}

}  // namespace vossmer::editor
