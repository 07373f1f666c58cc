// The lexers that carry state from line to line: CSS (comments, rule blocks),
// HTML and XML (comments, tags) and Markdown (code fences).

#include <gtest/gtest.h>

#include <string>

#include <vossmer-text-editor-core/highlight.hpp>

#include "highlight_test_support.hpp"
#include "lexer_case.hpp"

namespace vossmer::editor {
namespace {

using namespace piece_kinds;

TEST(CssLexer, Lines) {
    const LexerCase cases[] = {
        {"selectors, a hex colour outside a block is a word",
         Language::CSS,
         ".item, #fff > a:hover {",
         {{{".item", T}, {",", P}, {"#fff", T}, {" > ", Pl}, {"a", T}, {":", P}, {"hover", T}, {"{", P}}}},
        {"property names, values, colours inside a block",
         Language::CSS,
         "p {\n  color: #ff0000; margin : 0 auto;\n  width: 50%; font: -x-y 1.5em}\nb",
         {{{"p", T}, {"{", P}},
          {{"color", F},
           {":", P},
           {"#ff0000", C},
           {";", P},
           {"margin", F},
           {":", P},
           {"0", C},
           {"auto", I},
           {";", P}},
          {{"width", F},
           {":", P},
           {"50%", C},
           {";", P},
           {"font", F},
           {":", P},
           {"-x-y", I},
           {"1.5em", C},
           {"}", P}},
          {{"b", T}}}},
        {"at-rules, strings, line comments",
         Language::CSS,
         "@media screen { a { content: \"x\\\"y\" } } // c",
         {{{"@media", K},
           {"screen", T},
           {"{", P},
           {"a", I},
           {"{", P},
           {"content", F},
           {":", P},
           {"\"x\\\"y\"", S},
           {"}", P},
           {"}", P},
           {"// c", Cm}}}},
        {"\"/*/\" is a whole comment",
         Language::CSS,
         "/*/ x /**/ y",
         {{{"/*/", Cm}, {"x", T}, {"/**/", Cm}, {"y", T}}}},
        {"a comment and a block carried across lines",
         Language::CSS,
         "a { /* open\n still */ color: red;\n}\nb",
         {{{"a", T}, {"{", P}, {"/* open", Cm}},
          {{" still */", Cm}, {"color", F}, {":", P}, {"red", I}, {";", P}},
          {{"}", P}},
          {{"b", T}}}},
        {"a comment left open colours the following lines",
         Language::CSS,
         "/* a\n{ b }\n*/ c",
         {{{"/* a", Cm}}, {{"{ b }", Cm}}, {{"*/", Cm}, {"c", T}}}},
    };
    expect_cases(cases);
}

// The name right after "<", "</", "<?" or "<!" is Keyword, and later names in the tag are
// Function. A tag still open at the line's end continues on the next line. In "a < b > c" a name
// after a space is an attribute. An entity is Constant only when ";" lies within eleven characters
// after "&"; "&abcdefghijk;" has it twelfth, so it stays Plain.
TEST(MarkupLexer, Lines) {
    const LexerCase cases[] = {
        {"tag, attributes, text and an entity",
         Language::HTML,
         "<a href=\"x\" class='y'>t &amp; u</a>",
         {{{"<", P},
           {"a", K},
           {"href", F},
           {"=", O},
           {"\"x\"", S},
           {"class", F},
           {"=", O},
           {"'y'", S},
           {">", P},
           {"t ", Pl},
           {"&amp;", C},
           {" u", Pl},
           {"</", P},
           {"a", K},
           {">", P}}}},
        {"attributes continued on the next line",
         Language::HTML,
         "<img src=\"a\"\n     data-x_y:z=\"b\" />",
         {{{"<", P}, {"img", K}, {"src", F}, {"=", O}, {"\"a\"", S}},
          {{"data-x_y:z", F}, {"=", O}, {"\"b\"", S}, {"/", O}, {">", P}}}},
        {"\"<!-->\" is a whole comment", Language::HTML, "<!--> x", {{{"<!-->", Cm}, {" x", Pl}}}},
        {"a comment carried across lines",
         Language::XML,
         "<!-- a\n b\nc --> <br/>",
         {{{"<!-- a", Cm}}, {{" b", Cm}}, {{"c -->", Cm}, {"<", P}, {"br", K}, {"/", O}, {">", P}}}},
        {"the entity window is eleven characters",
         Language::HTML,
         "&abcdefghij; x &abcdefghijk; &; &",
         {{{"&abcdefghij;", C}, {" x &abcdefghijk; ", Pl}, {"&;", C}, {" &", Pl}}}},
        {"processing instruction and declaration",
         Language::XML,
         "<?xml version=\"1.0\"?>\n<!DOCTYPE html>",
         {{{"<?", P}, {"xml", K}, {"version", F}, {"=", O}, {"\"1.0\"", S}, {"?", Pl}, {">", P}},
          {{"<!", P}, {"DOCTYPE", K}, {"html", F}, {">", P}}}},
        {"a comment opener inside a tag is no comment; an entity inside is none",
         Language::HTML,
         "<p <!-- &amp;>",
         {{{"<", P}, {"p", K}, {" <!-- &", Pl}, {"amp", F}, {";", Pl}, {">", P}}}},
        {"a bare opener",
         Language::HTML,
         "a < b > c",
         {{{"a ", Pl}, {"<", P}, {"b", F}, {">", P}, {" c", Pl}}}},
    };
    expect_cases(cases);
}

// Headings are Keyword and quotes Comment, each over the whole line. Three or more "-", "*" or "_"
// (spaces allowed), or "===", make a Punctuation rule; "--" and "+++" stay Plain. A bullet needs a
// following space, but digits followed by "." or ")" mark an item even with no space. Lines
// between fences are String, and the fence lines themselves are Comment.
TEST(MarkdownLexer, BlockShapes) {
    const LexerCase cases[] = {
        {"headings and quotes colour the whole line",
         Language::Markdown,
         "# Title *x*\n  > quote `y`",
         {{{"# Title *x*", K}}, {{"  > quote `y`", Cm}}}},
        {"rules and underlines",
         Language::Markdown,
         "- - -\n  ***\n===\n_ _  _\n--",
         {{{"- - -", P}}, {{"  ***", P}}, {{"===", P}}, {{"_ _  _", P}}, {{"--", Pl}}}},
        {"\"+++\" is neither a rule nor a bullet",
         Language::Markdown,
         "+++\n+ x",
         {{{"+++", Pl}}, {{"+", P}, {" x", Pl}}}},
        {"bullets and ordered items",
         Language::Markdown,
         "* item *em*\n1.x\n 12) twelve\n1 x\n-x",
         {{{"*", P}, {" item ", Pl}, {"*em*", T}},
          {{"1.", P}, {"x", Pl}},
          {{"12)", P}, {" twelve", Pl}},
          {{"1 x", Pl}},
          {{"-x", Pl}}}},
        {"code fences carried across lines",
         Language::Markdown,
         "```rust\nlet *x* = 1;\n# not a heading\n```\n*y*\n  ~~~\n\n~~~",
         {{{"```rust", Cm}},
          {{"let *x* = 1;", S}},
          {{"# not a heading", S}},
          {{"```", Cm}},
          {{"*y*", T}},
          {{"  ~~~", Cm}},
          {},
          {{"~~~", Cm}}}},
    };
    expect_cases(cases);
}

// A delimiter pairs with the next equal one into Type, and an unmatched one stays Plain. In "_a
// __b_ c__" the first "_" closes on the first "_" of "__", and the search resumes after it. A code
// span runs to the next backtick or the line's end and hides any emphasis inside it.
TEST(MarkdownLexer, InlineScan) {
    const LexerCase cases[] = {
        {"emphasis, single and doubled",
         Language::Markdown,
         "*em* and **strong** _u_ __v__",
         {{{"*em*", T}, {" and ", Pl}, {"**strong**", T}, {"_u_", T}, {"__v__", T}}}},
        {"an unmatched delimiter makes no span",
         Language::Markdown,
         "a * b _ c [ d",
         {{{"a * b _ c [ d", Pl}}}},
        {"a later delimiter searches again past an earlier match",
         Language::Markdown,
         "*a* *b\n_a __b_ c__",
         {{{"*a*", T}, {" *b", Pl}}, {{"_a _", T}, {"_b_", T}, {" c__", Pl}}}},
        {"links and their targets",
         Language::Markdown,
         "[text](http://x) and [ref] [a](b",
         {{{"[text]", F}, {"(http://x)", S}, {" and ", Pl}, {"[ref]", F}, {"[a]", F}, {"(b", S}}}},
        {"an unclosed bracket", Language::Markdown, "[a *b*", {{{"[a ", Pl}, {"*b*", T}}}},
        {"code spans, closed and unclosed",
         Language::Markdown,
         "a `b` c `d *e*",
         {{{"a ", Pl}, {"`b`", S}, {" c ", Pl}, {"`d *e*", S}}}},
        {"table bars",
         Language::Markdown,
         "| a | b |",
         {{{"|", P}, {" a ", Pl}, {"|", P}, {" b ", Pl}, {"|", P}}}},
    };
    expect_cases(cases);
}

// A long line of unmatched delimiters gives one Plain span, and matched ones
// far apart still pair up.
TEST(MarkdownLexer, LongLinesOfDelimiters) {
    // The line is 40,002 characters: "*", then 20,000 "[ " pairs, then "_". None of these finds a
    // partner, so the result must be one Plain span.
    std::string line = "*";
    for (int k = 0; k < 20'000; ++k)
        line += "[ ";
    line += "_";
    const auto result = Highlighter{Language::Markdown}.highlight(line);
    ASSERT_EQ(result.size(), 1u);
    // The line is ASCII, so its byte size equals the code-point length that expect_well_formed
    // compares.
    expect_well_formed(result[0], line.size());
    EXPECT_EQ(result[0], (LineSpans{Span{0, line.size(), SpanKind::Plain}}));

    // Delimiters 5,001 characters apart must still pair, making the whole 5,002-character line one
    // Type span.
    const std::string paired = "_" + std::string(5'000, 'x') + "_";
    EXPECT_EQ(Highlighter{Language::Markdown}.highlight(paired)[0],
              (LineSpans{Span{0, paired.size(), SpanKind::Type}}));
}

}  // namespace
}  // namespace vossmer::editor
