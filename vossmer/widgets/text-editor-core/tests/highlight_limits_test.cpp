// The highlighter under hostile texts: nesting that would corrupt the
// parser's tree goes the hand-written road, and a line too long to
// highlight is shown plain while the lines around it keep their colours.

#include <gtest/gtest.h>

#include <string>

#include <vossmer-text-editor-core/highlight.hpp>
#include <vossmer-text-editor-core/sintaxis.hpp>
#include <vossmer-text-editor-core/treesitter.hpp>

#include "bounded.hpp"
#include "highlight_test_support.hpp"

namespace vossmer::editor {
namespace {

namespace sx = sintaxis;
using testing::expect_ends_within;
using testing::kBoundSeconds;

// Concatenates count copies of piece. Reserving the full size first keeps the million-piece inputs
// below from reallocating as they grow. A count of zero gives an empty string.
std::string repeated(std::string_view piece, std::size_t count) {
    std::string text;
    text.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

// parser_can_take is the gate between the roads. A text at kParserDepthLimit must be accepted and
// highlighted as highlight_treesitter does. One step above must be refused, giving the tokenizer
// record's result, while highlight_treesitter called directly on it returns plain lines.
TEST(HighlightLimits, TheParserTakesNestingUpToItsLimitAndTheTokenizerTheRest) {
    // Each open bracket weighs four, each link of an operator chain one.
    constexpr std::size_t kBrackets = kParserDepthLimit / 4;
    const struct {
        Language language;
        std::string at_limit;
        std::string above;
        const sx::EspecSintaxis& spec;
        KindFn kind;
    } rows[] = {
        {Language::Rust, repeated("(", kBrackets), repeated("(", kBrackets + 1), sx::RUST, rust_kind},
        {Language::Rust, repeated("!", kParserDepthLimit) + "a", repeated("!", kParserDepthLimit + 1) + "a",
         sx::RUST, rust_kind},
        {Language::Python, repeated("[", kBrackets), repeated("[", kBrackets + 1), sx::PYTHON, python_kind},
        {Language::Python, repeated("not\n", kParserDepthLimit), repeated("not\n", kParserDepthLimit + 1),
         sx::PYTHON, python_kind},
    };
    for (const auto& row : rows) {
        // The trace shows the language label and at most the first 24 characters of the deep text.
        SCOPED_TRACE(std::string(row.language.rotulo()) + " " + row.above.substr(0, 24));
        EXPECT_TRUE(parser_can_take(row.language, row.at_limit));
        EXPECT_FALSE(parser_can_take(row.language, row.above));
        EXPECT_EQ(Highlighter{row.language}.highlight(row.at_limit),
                  highlight_treesitter(row.language, row.at_limit, row.kind));
        EXPECT_EQ(Highlighter{row.language}.highlight(row.above), sx::tokenizar(row.above, row.spec));
        EXPECT_EQ(highlight_treesitter(row.language, row.above, row.kind), plain_lines(row.above));
    }
}

TEST(HighlightLimits, WhatCommentsAndStringsHoldDoesNotCount) {
    const std::string deep = repeated("(", kParserDepthLimit);
    const struct {
        Language language;
        std::string text;
        bool takes;
    } rows[] = {
        {Language::Rust, "// " + deep + "\nfn f() {}", true},
        {Language::Rust, "/* /* " + deep + " */ still a comment */ fn f() {}", true},
        {Language::Rust, "/* /* */ " + deep + " */", true},
        {Language::Rust, "/* */ " + deep + " */", false},
        {Language::Rust, "let s = \"" + deep + "\";", true},
        {Language::Rust, "let s = r#\"\"" + deep + "\"#;", true},
        {Language::Rust, "let c = '\"'; " + deep + " \"", false},
        {Language::Rust, "fn f<'a>(x: &'a str) { " + deep, false},
        {Language::Python, "# " + deep + "\nx = 1", true},
        {Language::Python, "s = '''\n" + deep + "\n'''", true},
        {Language::Python, "s = '\\'' " + deep, false},
        {Language::Python, "s = f'{" + deep + "}'", false},
        {Language::Python, "s = rb'" + deep + "'", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.substr(0, 24));
        EXPECT_EQ(parser_can_take(row.language, row.text), row.takes);
    }

    // Python's indented blocks nest as brackets do.
    const auto nest = [](std::size_t levels) {
        std::string text;
        for (std::size_t i = 0; i < levels; ++i)
            text += std::string(i, ' ') + "if a:\n";
        return text + std::string(levels, ' ') + "pass\n";
    };
    EXPECT_TRUE(parser_can_take(Language::Python, nest(100)));
    EXPECT_FALSE(parser_can_take(Language::Python, nest(1'000)));
}

// Each of these once aborted the process with a double free inside the
// runtime (60,000 brackets did not; it stays as the case below the fault).
TEST(HighlightLimits, DeeplyNestedTextsNeverReachTheParser) {
    // Each text must be refused by the gate. It must still be highlighted within kBoundSeconds by
    // all four calls, through Highlighter and highlight_treesitter, with and without
    // DocumentTrees.
    const struct {
        Language language;
        std::string_view piece;
        std::size_t count;
    } rows[] = {
        {Language::Rust, "(", 60'000},       {Language::Rust, "(", 65'536},
        {Language::Rust, "(", 1'000'000},    {Language::Python, "(", 60'000},
        {Language::Python, "(", 65'536},     {Language::Python, "(", 1'000'000},
        {Language::Rust, "(\n", 65'536},     {Language::Python, "[\n", 65'536},
        {Language::Rust, "!\n", 70'000},     {Language::Rust, "*\n", 70'000},
        {Language::Rust, "&", 70'000},       {Language::Python, "-\n", 70'000},
        {Language::Python, "not\n", 70'000}, {Language::Python, "lambda:\n", 70'000},
        {Language::Rust, "a(\n", 70'000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.language.rotulo()) + " " + std::string(row.piece) + " x" +
                     std::to_string(row.count));
        const std::string text = repeated(row.piece, row.count);
        EXPECT_FALSE(parser_can_take(row.language, text));
        expect_ends_within(kBoundSeconds, [&] {
            DocumentTrees trees;
            const Highlighter highlighter{row.language};
            const std::size_t lines = highlighter.highlight(text).size();
            // Every call must give as many lines as the first one; a mismatch ends the process
            // with std::abort from inside the bounded call.
            if (highlighter.highlight(text, trees)->size() != lines) std::abort();
            // The rows hold only Rust and Python, so the kind function is chosen between those
            // two.
            const KindFn kind = row.language == Language::Rust ? rust_kind : python_kind;
            if (highlight_treesitter(row.language, text, kind).size() != lines) std::abort();
            if (highlight_treesitter(row.language, text, kind, trees)->size() != lines) std::abort();
        });
    }
}

// The lines between long ones go the hand-written road: Rust and Python
// through their tokenizer records.
std::vector<LineSpans> by_hand(Language language, std::string_view text) {
    // For Rust and Python the reference is their tokenizer record, not the parser; any other
    // language is its own reference through Highlighter.
    if (language == Language::Rust) return sx::tokenizar(text, sx::RUST);
    if (language == Language::Python) return sx::tokenizar(text, sx::PYTHON);
    return Highlighter{language}.highlight(text);
}

TEST(HighlightLimits, ALineTooLongIsPlainAndTheLinesAroundItKeepTheirColours) {
    const std::string before = "fn main() {\n    let s = \"a\"; // b\n";
    const std::string after = "    return 1;\n}\n";
    for (const Language language : {Language::Rust, Language::Python, Language::C, Language::JSON,
                                    Language::Markdown, Language::YAML, Language::HTML}) {
        SCOPED_TRACE(language.rotulo());
        const Highlighter highlighter{language};
        const std::string fits = before + repeated("(", kLongestHighlightedLine) + "\n" + after;
        const std::string_view fits_line =
            std::string_view(fits).substr(before.size(), kLongestHighlightedLine);
        // Index 2 is the long line, since before holds two lines ending in a newline; highlighted
        // alone, that line must give the same spans.
        EXPECT_EQ(highlighter.highlight(fits)[2], highlighter.highlight(fits_line)[0])
            << "a line at the limit is highlighted";

        // The CR before the LF goes with the line break, so the plain span covers
        // kLongestHighlightedLine + 1 characters and no more.
        const std::string text = before + repeated("(", kLongestHighlightedLine + 1) + "\r\n" + after;
        const std::vector<LineSpans> got = highlighter.highlight(text);
        // Dropping before's final newline keeps by_hand from adding an empty third line; after
        // yields three lines, the last one empty after its closing newline.
        std::vector<LineSpans> expected = by_hand(language, before.substr(0, before.size() - 1));
        expected.push_back({{0, kLongestHighlightedLine + 1, SpanKind::Plain}});
        for (LineSpans& line : by_hand(language, after))
            expected.push_back(std::move(line));
        EXPECT_EQ(got, expected);
        DocumentTrees trees;
        EXPECT_EQ(*highlighter.highlight(text, trees), expected);
    }
}

TEST(HighlightLimits, AFiveMegabyteLineIsShownPlain) {
    for (const Language language : {Language::Rust, Language::Python, Language::JS, Language::C}) {
        SCOPED_TRACE(language.rotulo());
        expect_ends_within(kBoundSeconds, [&] {
            // Each piece "f(a, "b") + " is 12 bytes, so 5,000,000 / 12 = 416,666 pieces make one
            // line of about five megabytes. It must come back as one plain span within
            // kBoundSeconds.
            const std::string text = "x = " + repeated("f(a, \"b\") + ", 5'000'000 / 12) + "1";
            DocumentTrees trees;
            const auto spans = Highlighter{language}.highlight(text, trees);
            if (*spans != plain_lines(text)) std::abort();
        });
    }
}

}  // namespace
}  // namespace vossmer::editor
