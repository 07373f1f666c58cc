#pragma once
// A table row of the hand-written lexers' tests: a text in one language and
// the pieces every one of its lines must show.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <vossmer-text-editor-core/highlight.hpp>

#include "highlight_test_support.hpp"

namespace vossmer::editor {

struct LexerCase {
    std::string_view name;
    Language language;
    std::string_view text;
    std::vector<std::vector<Pieza>> lines;  // one entry per line of the text
};

// Each row's text highlights into well-formed lines showing exactly the
// expected pieces (white space between tokens left out).
inline void expect_cases(std::span<const LexerCase> cases) {
    for (const LexerCase& row : cases) {
        SCOPED_TRACE(std::string(row.name));
        const std::vector<LineSpans> result = Highlighter{row.language}.highlight(row.text);
        expect_well_formed(result, row.text);
        const std::vector<std::string_view> lines = iterate_lines(row.text);
        ASSERT_EQ(lines.size(), row.lines.size());
        for (std::size_t k = 0; k < lines.size(); ++k)
            EXPECT_EQ(piezas(lines[k], result[k]), row.lines[k]) << "line " << k;
    }
}

namespace piece_kinds {
constexpr SpanKind K = SpanKind::Keyword;
constexpr SpanKind T = SpanKind::Type;
constexpr SpanKind F = SpanKind::Function;
constexpr SpanKind S = SpanKind::String;
constexpr SpanKind C = SpanKind::Constant;
constexpr SpanKind Cm = SpanKind::Comment;
constexpr SpanKind O = SpanKind::Operator;
constexpr SpanKind P = SpanKind::Punctuation;
constexpr SpanKind I = SpanKind::Identifier;
constexpr SpanKind Pl = SpanKind::Plain;
}  // namespace piece_kinds

}  // namespace vossmer::editor
