/*
 * Checks the shared line helpers. iterate_lines splits text into lines, fill_gaps turns one line's
 * spans into a full cover, and plain_lines gives one plain span per line, counted in characters.
 * empieza_en_mayuscula tests a word's first character. Each row names its case, and fill_gaps
 * results also pass through expect_well_formed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vossmer-text-editor-core/highlight.hpp>

#include "highlight_test_support.hpp"

namespace vossmer::editor {
namespace {

using K = SpanKind;

// Only LF ends a line, and a CR directly before it goes with it, so n line feeds give n + 1 lines.
// Vertical tab, form feed and the multi-byte sequences in the last row stay inside the line.
TEST(IterateLines, SplitsAtLineFeedOnly) {
    const struct {
        std::string_view text;
        std::vector<std::string_view> lines;
    } rows[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\n", {"a", ""}},
        {"x\r\ny", {"x", "y"}},
        {"x\r\n", {"x", ""}},
        {"x\r", {"x\r"}},            // a final lone CR stays
        {"a\rb\n", {"a\rb", ""}},    // a lone CR inside a line does not break it
        {"a\r\r\nb", {"a\r", "b"}},  // only one CR goes with the LF
        {"\n\n", {"", "", ""}},
        {"a\vb\fc\xC2\x85"
         "d\xE2\x80\xA8"
         "e",
         {"a\vb\fc\xC2\x85"
          "d\xE2\x80\xA8"
          "e"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(std::string(row.text)));
        EXPECT_EQ(iterate_lines(row.text), row.lines);
    }
}

// The rows expect each span cut to start where the previous one ended, one wholly covered dropped,
// ends clamped to length and holes filled with Plain. Example: {2, 40} on a line of 4 becomes {0,
// 2} Plain then {2, 4} String. A reversed {4, 1} becomes the empty {4, 4}, so the following {2, 6}
// starts at 4.
TEST(FillGaps, CompletesCutsAndClamps) {
    const struct {
        const char* name;
        std::vector<Span> spans;
        std::size_t length;
        LineSpans expected;
    } rows[] = {
        {"empty list", {}, 5, {{0, 5, K::Plain}}},
        {"empty list, empty line", {}, 0, {{0, 0, K::Plain}}},
        {"holes become plain",
         {{1, 2, K::Keyword}, {3, 4, K::String}},
         6,
         {{0, 1, K::Plain}, {1, 2, K::Keyword}, {2, 3, K::Plain}, {3, 4, K::String}, {4, 6, K::Plain}}},
        {"overlap: the later one is cut",
         {{0, 4, K::Keyword}, {2, 6, K::String}},
         6,
         {{0, 4, K::Keyword}, {4, 6, K::String}}},
        {"a span inside an earlier one is dropped",
         {{0, 5, K::Comment}, {1, 3, K::String}, {5, 6, K::Operator}},
         6,
         {{0, 5, K::Comment}, {5, 6, K::Operator}}},
        {"a span past the line end is clamped",
         {{2, 40, K::String}},
         4,
         {{0, 2, K::Plain}, {2, 4, K::String}}},
        {"a span wholly past the end shrinks to the end",
         {{0, 1, K::Type}, {9, 12, K::String}},
         3,
         {{0, 1, K::Type}, {1, 3, K::Plain}, {3, 3, K::String}}},
        {"spans that all vanish leave one plain span", {{3, 7, K::String}}, 0, {{0, 0, K::Plain}}},
        {"an empty span is kept",
         {{2, 2, K::Keyword}},
         3,
         {{0, 2, K::Plain}, {2, 2, K::Keyword}, {2, 3, K::Plain}}},
        {"a reversed span is empty at its start",
         {{4, 1, K::String}, {2, 6, K::Type}},
         6,
         {{0, 4, K::Plain}, {4, 4, K::String}, {4, 6, K::Type}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const LineSpans filled = fill_gaps(row.spans, row.length);
        EXPECT_EQ(filled, row.expected);
        expect_well_formed(filled, row.length);
    }
}

// Lengths count characters: "été" is five bytes but three characters, the invalid byte between x
// and y counts as one, and the CR of the CRLF is not counted.
TEST(PlainLines, OneSpanPerLineInCharacters) {
    const std::string text = "\xC3\xA9t\xC3\xA9\r\n\nx\xFFy";  // été, empty, x, an invalid byte, y
    const std::vector<LineSpans> expected = {{{0, 3, K::Plain}}, {{0, 0, K::Plain}}, {{0, 3, K::Plain}}};
    EXPECT_EQ(plain_lines(text), expected);
    EXPECT_EQ(Highlighter{Language::Text}.highlight(text), expected);
    EXPECT_EQ(plain_lines(""), (std::vector<LineSpans>{{{0, 0, K::Plain}}}));
    EXPECT_EQ(plain_lines("a\n"), (std::vector<LineSpans>{{{0, 1, K::Plain}}, {{0, 0, K::Plain}}}));
}

// True only when the first character is uppercase: ASCII capitals, non-ASCII capitals and the
// uppercase numeral. An underscore, a digit, a caseless letter or an invalid first byte gives
// false, as does the empty string.
TEST(EmpiezaEnMayuscula, AsciiCapitalsAndUppercaseAboveLatin1Punctuation) {
    const struct {
        std::string_view text;
        bool expected;
    } rows[] = {
        {"", false},
        {"Foo", true},
        {"Z", true},
        {"foo", false},
        {"_Foo", false},
        {"1A", false},
        {"\xC3\x89t\xC3\xA9", true},   // É
        {"\xC3\xA9t\xC3\xA9", false},  // é
        {"\xCE\xA9mega", true},        // Ω
        {"\xE2\x85\xA0", true},        // Ⅰ, Roman numeral one: Uppercase, not a letter
        {"\xD7\x90", false},           // א has no case
        {"\xFF"
         "Foo",
         false},  // U+FFFD first
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(std::string(row.text)));
        EXPECT_EQ(empieza_en_mayuscula(row.text), row.expected);
    }
}

}  // namespace
}  // namespace vossmer::editor
