#pragma once
// What the highlighter's tests share: the shape every line's spans must have,
// and a line's spans read back as (text, kind) pieces.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <suite-base/utf8.hpp>
#include <vossmer-text-editor-core/highlight.hpp>

namespace vossmer::editor {

inline const char* kind_name(SpanKind kind) {
    static constexpr const char* kNames[] = {"Keyword", "Type",     "Function",    "String",     "Constant",
                                             "Comment", "Operator", "Punctuation", "Identifier", "Plain"};
    return kNames[static_cast<int>(kind)];
}

inline void PrintTo(Language language, std::ostream* os) {
    *os << language.rotulo();
}
inline void PrintTo(SpanKind kind, std::ostream* os) {
    *os << kind_name(kind);
}
inline void PrintTo(const Span& span, std::ostream* os) {
    *os << "[" << span.start << ", " << span.end << ") " << kind_name(span.kind);
}

// One line's spans are non-empty, in order, without holes or overlaps, and
// cover exactly [0, length).
inline void expect_well_formed(const LineSpans& spans, std::size_t length) {
    ASSERT_FALSE(spans.empty());
    std::size_t cursor = 0;
    for (const Span& span : spans) {
        EXPECT_EQ(span.start, cursor);
        EXPECT_LE(span.start, span.end);
        cursor = span.end;
    }
    EXPECT_EQ(cursor, length);
}

// Every line of a highlight result is well formed for the lines of `text`.
inline void expect_well_formed(const std::vector<LineSpans>& result, std::string_view text) {
    const std::vector<std::string_view> lines = iterate_lines(text);
    ASSERT_EQ(result.size(), lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE("line " + std::to_string(k));
        expect_well_formed(result[k], suite::decode_utf8(lines[k]).size());
    }
}

struct Pieza {
    std::string text;
    SpanKind kind;
    friend bool operator==(const Pieza&, const Pieza&) = default;
};

inline void PrintTo(const Pieza& pieza, std::ostream* os) {
    *os << "{\"" << pieza.text << "\", " << kind_name(pieza.kind) << "}";
}

// The line's non-empty spans as their texts and kinds, leaving out the Plain
// runs of white space between tokens.
inline std::vector<Pieza> piezas(std::string_view line, const LineSpans& spans) {
    const std::u32string chars = suite::decode_utf8(line);
    std::vector<Pieza> out;
    for (const Span& span : spans) {
        if (span.start >= span.end || span.end > chars.size()) continue;
        std::string text;
        bool blank = true;
        for (std::size_t k = span.start; k < span.end; ++k) {
            suite::append_utf8(text, chars[k]);
            blank = blank && suite::is_white_space(chars[k]);
        }
        if (span.kind == SpanKind::Plain && blank) continue;
        out.push_back({std::move(text), span.kind});
    }
    return out;
}

}  // namespace vossmer::editor
