// The parsed road for Rust and Python: the kind tables, the leaves of small
// documents, spans over several rows and after non-ASCII text, the fallbacks
// to plain lines, and a document's trees reused across edits giving what a
// highlight from scratch gives.

// The grammar's own description of its language record, for a copy that the
// runtime refuses; first, because it holds declarations the runtime's header
// leaves out.
#include <tree_sitter/parser.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include <vossmer-text-editor-core/highlight.hpp>
#include <vossmer-text-editor-core/treesitter.hpp>

#include "highlight_test_support.hpp"

// Entry point of the Python grammar, used to copy its language record into one the runtime
// refuses.
extern "C" const TSLanguage* tree_sitter_python(void);

namespace vossmer::editor {
namespace {

using K = SpanKind;

// One letter per character of the line: the kind of the span covering it
// (K T F S C # O P I, "." for Plain).
std::string kind_letters(const LineSpans& spans) {
    // The letter at index n stands for the kind whose integer value is n, so the string must
    // follow SpanKind's order, with index 9 as Plain.
    static constexpr char kLetters[] = "KTFSC#OPI.";
    std::string out;
    for (const Span& span : spans)
        out.append(span.end - span.start, kLetters[static_cast<int>(span.kind)]);
    return out;
}

// One letter string per highlighted line, in line order.
std::vector<std::string> letters_of(const std::vector<LineSpans>& lines) {
    std::vector<std::string> out;
    for (const LineSpans& line : lines)
        out.push_back(kind_letters(line));
    return out;
}

// simbolo classifies node kinds made only of punctuation characters. Brackets, ";", "#", "::",
// "->" and "=>" are Punctuation, other symbol runs such as "+=", "..=", "_" or "@" are Operator,
// and the empty kind, words, mixed kinds like "a+" and non-ASCII kinds give nullopt.
TEST(TreeSitterKinds, Simbolo) {
    const struct {
        std::string_view kind;
        std::optional<SpanKind> expected;
    } rows[] = {
        {"", std::nullopt},    {"identifier", std::nullopt}, {"a+", std::nullopt},   {"é", std::nullopt},
        {"#", K::Punctuation}, {"::", K::Punctuation},       {"->", K::Punctuation}, {"=>", K::Punctuation},
        {"{", K::Punctuation}, {";", K::Punctuation},        {"+=", K::Operator},    {"_", K::Operator},
        {"'", K::Operator},    {"..=", K::Operator},         {"!", K::Operator},     {"~", K::Operator},
        {"@", K::Operator},    {"`", K::Operator},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.kind));
        // The kind is copied into a std::string because SCOPED_TRACE needs a printable value.
        EXPECT_EQ(simbolo(row.kind), row.expected);
    }
}

// One leaf as a kind function sees it: its node kind, its parent's kind, the field name it holds
// under that parent if any, and its source text, plus the kind expected or nullopt for no span.
struct KindRow {
    std::string_view kind;
    std::string_view parent;
    std::optional<std::string_view> field;
    std::string_view text;
    std::optional<SpanKind> expected;
};

// classify is called with kind, parent, field and text in that order, and the trace names all four
// so a failing row can be found.
void expect_kinds(KindFn classify, std::span<const KindRow> rows) {
    for (const KindRow& row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " under " + std::string(row.parent) + "." +
                     std::string(row.field.value_or("-")) + " '" + std::string(row.text) + "'");
        EXPECT_EQ(classify(row.kind, row.parent, row.field, row.text), row.expected);
    }
}

// Parents that are strings or comments win over the leaf's own kind: "+" under "comment" is
// Comment, but "+" under "omment" is an Operator. Identifiers then take their kind from parent and
// field, so "new" under scoped_identifier.name is an Identifier while path segments such as "Vec"
// and "Ñu" are Types.
TEST(TreeSitterKinds, Rust) {
    const KindRow rows[] = {
        // The parent decides first: strings, then comments (7 bytes or more).
        {"\"", "string_literal", std::nullopt, "\"", K::String},
        {"fn", "raw_string_literal", std::nullopt, "fn", K::String},
        {"'", "char_literal", std::nullopt, "'", K::String},
        {"//", "line_comment", std::nullopt, "//", K::Comment},
        {"doc_comment", "block_comment", std::nullopt, "x", K::Comment},
        {"x", "comment", std::nullopt, "x", K::Comment},
        {"+", "omment", std::nullopt, "+", K::Operator},
        // Then the kind.
        {"fn", "function_item", std::nullopt, "fn", K::Keyword},
        {"macro_rules!", "macro_definition", std::nullopt, "macro_rules!", K::Keyword},
        {"Self", "scoped_type_identifier", std::nullopt, "Self", K::Keyword},
        {"true", "boolean_literal", std::nullopt, "true", K::Constant},
        {"integer_literal", "array_expression", std::nullopt, "1", K::Constant},
        {"float_literal", "", std::nullopt, "1.5", K::Constant},
        {"string_content", "", std::nullopt, "x", K::String},
        {"escape_sequence", "", std::nullopt, "\\n", K::String},
        {"line_comment", "source_file", std::nullopt, "// x", K::Comment},
        {"primitive_type", "parameter", "type", "u8", K::Type},
        {"type_identifier", "struct_item", "name", "point", K::Type},
        {"field_identifier", "field_expression", "field", "Len", K::Identifier},
        {"shorthand_field_identifier", "field_initializer_list", std::nullopt, "x", K::Identifier},
        // Identifiers by where they stand.
        {"identifier", "function_item", "name", "main", K::Function},
        {"identifier", "function_signature_item", "name", "f", K::Function},
        {"identifier", "function_item", "parameters", "f", K::Identifier},
        {"identifier", "call_expression", "function", "foo", K::Function},
        {"identifier", "generic_function", "function", "foo", K::Function},
        {"identifier", "call_expression", "arguments", "foo", K::Identifier},
        {"identifier", "macro_invocation", "macro", "println", K::Function},
        {"identifier", "attribute", std::nullopt, "derive", K::Function},
        {"identifier", "lifetime", std::nullopt, "a", K::Type},
        {"identifier", "scoped_identifier", "path", "Vec", K::Type},
        {"identifier", "scoped_identifier", "path", "Ñu", K::Type},
        {"identifier", "scoped_identifier", "name", "new", K::Identifier},
        {"identifier", "let_declaration", "pattern", "", K::Identifier},
        // Everything else by its punctuation.
        {"::", "scoped_identifier", std::nullopt, "::", K::Punctuation},
        {"+=", "compound_assignment_expr", "operator", "+=", K::Operator},
        {"_", "let_declaration", "pattern", "_", K::Operator},
        {"mutable_specifier", "parameter", std::nullopt, "mut", std::nullopt},
    };
    // rust_kind is passed as the KindFn, so the same rows could not be reused for Python without
    // changing the expected kinds.
    expect_kinds(rust_kind, rows);
}

// The node kind decides before the text: kind "True" is a Keyword, while kind "true" with text
// "True" is a Constant. Under assignment.left, "x" is an Identifier but "X" is a Type, and under
// attribute, "Upper" is a Type as the object and an Identifier as the attribute.
TEST(TreeSitterKinds, Python) {
    const KindRow rows[] = {
        {"escape_sequence", "string_content", std::nullopt, "\\n", K::String},
        {"{", "string", std::nullopt, "{", K::String},
        {"string", "concatenated_string", std::nullopt, "'a'", K::String},
        {"#", "comment", std::nullopt, "#", K::Comment},
        {"x", "type_comment", std::nullopt, "x", K::Comment},
        {"def", "function_definition", std::nullopt, "def", K::Keyword},
        {"True", "", std::nullopt, "True", K::Keyword},
        {"nonlocal", "nonlocal_statement", std::nullopt, "nonlocal", K::Keyword},
        {"true", "return_statement", std::nullopt, "True", K::Constant},
        {"none", "", std::nullopt, "None", K::Constant},
        {"integer", "assignment", "right", "1", K::Constant},
        {"float", "", std::nullopt, "1.5", K::Constant},
        {"string_start", "", std::nullopt, "\"", K::String},
        {"comment", "module", std::nullopt, "# x", K::Comment},
        {"type_conversion", "interpolation", std::nullopt, "!r", K::Type},
        {"identifier", "call", "function", "print", K::Function},
        {"identifier", "call", "arguments", "print", K::Identifier},
        {"identifier", "type", std::nullopt, "int", K::Type},
        {"identifier", "decorator", std::nullopt, "cache", K::Function},
        {"identifier", "attribute", "attribute", "Upper", K::Identifier},
        {"identifier", "attribute", "object", "Upper", K::Type},
        {"identifier", "class_definition", "name", "c", K::Type},
        {"identifier", "keyword_argument", "name", "Key", K::Identifier},
        {"identifier", "function_definition", "name", "f", K::Function},
        {"identifier", "assignment", "left", "x", K::Identifier},
        {"identifier", "assignment", "left", "X", K::Type},
        {":=", "named_expression", std::nullopt, ":=", K::Operator},
        {"->", "function_definition", std::nullopt, "->", K::Punctuation},
        {"ellipsis", "", std::nullopt, "...", std::nullopt},
    };
    // The Python rows also end with a kind that maps to no span: "ellipsis" gives nullopt.
    expect_kinds(python_kind, rows);
}

// A whole small document and its expected letter strings, one string per line after splitting.
struct DocumentCase {
    std::string_view name;
    std::string_view text;
    std::vector<std::string> letters;  // one per line
};

// Each case goes through the full Highlighter without a tree store, so it parses from scratch.
void expect_letters(Language language, std::span<const DocumentCase> cases) {
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        // This overload returns the lines directly, while the overload taking DocumentTrees is
        // dereferenced, so it returns an optional-like value.
        const std::vector<LineSpans> result = Highlighter{language}.highlight(c.text);
        // Spans are checked for form before their letters, so a broken span list fails as such
        // rather than only as a letter mismatch.
        expect_well_formed(result, c.text);
        EXPECT_EQ(letters_of(result), c.letters);
    }
}

// In "foo(Vec::new());" the called name gives "FFF", the capitalised path segment "TTT", "::" two
// Punctuation letters, and "new" "III". The CR LF row shows that "\r\n" leaves no letter in its
// line and that the trailing break adds an empty last line.
TEST(TreeSitterRoad, RustLeaves) {
    const DocumentCase cases[] = {
        {"a called name, a capitalised path segment and its punctuation",
         "foo(Vec::new());",
         {"FFFPTTTPPIIIPPPP"}},
        {"a lifetime's name is a type; angle brackets are operators", "fn f<'a>() {}", {"KK.FOOTOPP.PP"}},
        {"a compound assignment and the wildcard", "x += 1; let _ = 2;", {"I.OO.CP.KKK.O.O.CP"}},
        {"keywords, types and a string with an escape",
         "pub fn g(s: &str) -> u8 { \"a\\n\" }",
         {"KKK.KK.FPIP.OTTTP.PP.TT.P.SSSSS.P"}},
        {"a comment: the marker only, the grammar leaves its text uncovered", "x // note", {"I.##....."}},
        {"an attribute and a macro",
         "#[derive(Debug)]\nprintln!(\"x\");",
         {"PPFFFFFFPTTTTTPP", "FFFFFFFOPSSSPP"}},
        {"CR LF ends a line without showing in it",
         "fn a() {}\r\nlet b = 1;\r\n",
         {"KK.FPP.PP", "KKK.I.O.CP", ""}},
        {"a lone CR stays in its line", "let a = 1;\r", {"KKK.I.O.CP."}},
        {"the empty text", "", {""}},
    };
    // Rust goes through its tree-sitter grammar here, not through the word-list tokenizer.
    expect_letters(Language::Rust, cases);
}

// In "    return True" the four spaces are Plain and True is "CCCC", a constant, because this
// grammar gives it a 'true' node. In "@cache", "@" is an Operator and the decorator name a
// Function.
TEST(TreeSitterRoad, PythonLeaves) {
    const DocumentCase cases[] = {
        {"def, class, True (a 'true' node of this grammar) and an integer",
         "def f(x):\n    return True\nclass C: pass\nx = 1",
         {"KKK.FPIPP", "....KKKKKK.CCCC", "KKKKK.TP.KKKK", "I.O.C"}},
        {"a call, a decorator and a keyword argument",
         "@cache\nprint(Key=x.Up)",
         {"OFFFFF", "FFFFFPIIIOIPIIP"}},
        {"escapes split the string's content, whose other text stays Plain", "s = \"a\\nb\"", {"I.O.S.SS.S"}},
        {"a comment and an f-string's interpolation", "f\"{x!r}\"  # c", {"SSPITTPS..###"}},
    };
    expect_letters(Language::Python, cases);
}

// A string literal that opens on row 0 and closes on row 2 must be split into one span list per
// row.
TEST(TreeSitterRoad, StringOverThreeRows) {
    const std::string_view text = "let s = \"ab\ncd é\nef\"; x";
    const std::vector<LineSpans> result = Highlighter{Language::Rust}.highlight(text);
    expect_well_formed(result, text);
    // Two line feeds give exactly three rows, since the text does not end with one.
    ASSERT_EQ(result.size(), 3u);
    // Row 0 ends with the opening quote at column 8 and the content "ab" at columns 9..11, each as
    // its own String span.
    EXPECT_EQ(result[0], (LineSpans{{0, 3, K::Keyword},
                                    {3, 4, K::Plain},
                                    {4, 5, K::Identifier},
                                    {5, 6, K::Plain},
                                    {6, 7, K::Operator},
                                    {7, 8, K::Plain},
                                    {8, 9, K::String},
                                    {9, 11, K::String}}));
    // The middle row "cd é" is four columns, é counting once, and lies wholly inside the string as
    // one span.
    EXPECT_EQ(result[1], (LineSpans{{0, 4, K::String}}));
    // Row 2 "ef\"; x" closes the string after three String letters, then ";", a space and the
    // name.
    EXPECT_EQ(letters_of(result)[2], "SSSP.I");
}

// Spans are counted in characters, not bytes, even after multibyte text earlier on the line.
TEST(TreeSitterRoad, NonAsciiBeforeATokenKeepsCharacterColumns) {
    const std::string_view text = "let ñandú = \"日本\"; /* ü */ foo(ß);";
    const std::vector<LineSpans> result = Highlighter{Language::Rust}.highlight(text);
    expect_well_formed(result, text);
    // piezas slices the line by character columns, so "ñandú" and "日本" come back whole. A
    // byte-based column would cut them.
    EXPECT_EQ(piezas(text, result[0]),
              (std::vector<Pieza>{{"let", K::Keyword},
                                  {"ñandú", K::Identifier},
                                  {"=", K::Operator},
                                  {"\"", K::String},
                                  {"日本", K::String},
                                  {"\"", K::String},
                                  {";", K::Punctuation},
                                  {"/*", K::Comment},
                                  {" ü ", K::Plain},  // the grammar leaves a comment's text uncovered
                                  {"*/", K::Comment},
                                  {"foo", K::Function},
                                  {"(", K::Punctuation},
                                  {"ß", K::Identifier},
                                  {")", K::Punctuation},
                                  {";", K::Punctuation}}));
}

TEST(TreeSitterRoad, AGrammarTheRuntimeRefusesGivesPlainLines) {
    // The real grammar record with a language version the runtime does not read.
    TSLanguage refused = *tree_sitter_python();
    // A version number the runtime does not read makes the record refused, while the rest of the
    // real grammar stays intact.
    refused.version = 99;
    // The real grammar must load first, so the refusal below can only come from the swapped
    // record.
    ASSERT_TRUE(make_ts_parser(Language::Python).has_value());
    // use_grammar swaps in the refused record for Python, and later parser creation for Python
    // uses it.
    ts_seam::use_grammar(Language::Python, &refused);
    EXPECT_FALSE(make_ts_parser(Language::Python).has_value());

    const std::string_view text = "def f():\n  return 1\n";
    // With no parser, both the direct highlight and the tree-store highlight fall back to plain
    // lines.
    EXPECT_EQ(Highlighter{Language::Python}.highlight(text), plain_lines(text));
    DocumentTrees trees;
    EXPECT_EQ(*Highlighter{Language::Python}.highlight(text, trees), plain_lines(text));
    // A refused grammar stores no tree in the document's trees.
    EXPECT_FALSE(trees.holds(Language::Python));

    // Passing nullptr restores the grammar's own record, so later tests parse Python again.
    ts_seam::use_grammar(Language::Python, nullptr);
    // After the restore, the highlight must again differ from plain lines.
    EXPECT_NE(Highlighter{Language::Python}.highlight(text), plain_lines(text));
}

// A parse that fails must give plain lines but leave the document's earlier tree in place.
TEST(TreeSitterRoad, AFailedParseGivesPlainLinesAndKeepsTheTree) {
    std::string text;
    // The document is 200 small functions, each on its own line.
    for (int k = 0; k < 200; ++k)
        text += "fn f" + std::to_string(k) + "(x: u8) -> u8 { x + 1 }\n";
    DocumentTrees trees;
    const auto before = Highlighter{Language::Rust}.highlight(text, trees);
    // The first highlight with the store must leave a Rust tree in it.
    ASSERT_TRUE(trees.holds(Language::Rust));

    // pooled_parser gives the shared Rust parser that the highlighter uses, so a flag set on it
    // reaches both highlights below.
    TSParser* parser = ts_seam::pooled_parser(Language::Rust);
    ASSERT_NE(parser, nullptr);
    const std::size_t cancelled = 1;
    // A nonzero cancellation flag makes the parser stop and return no tree.
    ts_parser_set_cancellation_flag(parser, &cancelled);
    EXPECT_EQ(Highlighter{Language::Rust}.highlight(text), plain_lines(text));
    EXPECT_EQ(*Highlighter{Language::Rust}.highlight(text, trees), plain_lines(text));
    // Clearing the flag is needed because the parser is pooled; later highlights would otherwise
    // also fail.
    ts_parser_set_cancellation_flag(parser, nullptr);

    // The earlier tree is still held after the failed parses.
    EXPECT_TRUE(trees.holds(Language::Rust)) << "a failed parse keeps the tree";
    // With the flag cleared, the kept tree gives the same lines as before the failure.
    EXPECT_EQ(*Highlighter{Language::Rust}.highlight(text, trees), *before);
}

// Only these two languages build a tree-sitter parser; JSON and Text do not.
TEST(TreeSitterRoad, OnlyRustAndPythonHaveAParser) {
    EXPECT_TRUE(make_ts_parser(Language::Rust).has_value());
    EXPECT_TRUE(make_ts_parser(Language::Python).has_value());
    EXPECT_FALSE(make_ts_parser(Language::JSON).has_value());
    EXPECT_FALSE(make_ts_parser(Language::Text).has_value());
    // For a language with no parser, highlight_treesitter gives plain lines whatever kind function
    // it is handed.
    EXPECT_EQ(highlight_treesitter(Language::Go, "x", rust_kind), plain_lines("x"));
}

// A document kept as text and trees, edited through byte ranges with the
// parser's records, as the editor state does.
struct Document {
    // The language used for every highlight of this document.
    Language language;
    std::string text;
    // The trees kept between highlights; the copy in TreesFollowTheirOwnDocument shows they copy
    // with the document.
    DocumentTrees trees;
    // Edit records made since the last highlight, in the order the edits happened.
    std::vector<TSInputEdit> pending;

    // Turns a byte offset into a tree-sitter point: the row is the count of line feeds before it
    // and the column the bytes since the last one. In "ab\ncd", byte 4 is row 1, column 4 - 2 - 1
    // = 1, and a CR counts as an ordinary column byte.
    static TSPoint point_at(std::string_view text, std::size_t byte) {
        const std::string_view before = text.substr(0, byte);
        const std::size_t last_lf = before.rfind('\n');
        const auto row = static_cast<std::uint32_t>(std::ranges::count(before, '\n'));
        const std::size_t column = last_lf == std::string_view::npos ? byte : byte - last_lf - 1;
        return {row, static_cast<std::uint32_t>(column)};
    }

    // Builds the parser's record for replacing removed bytes at `at` with inserted text, then
    // applies it to the text.
    void replace(std::size_t at, std::size_t removed, std::string_view inserted) {
        TSInputEdit edit{};
        edit.start_byte = static_cast<std::uint32_t>(at);
        edit.old_end_byte = static_cast<std::uint32_t>(at + removed);
        edit.new_end_byte = static_cast<std::uint32_t>(at + inserted.size());
        // Start and old end points are measured on the text before the change, so they must be
        // taken before text.replace.
        edit.start_point = point_at(text, at);
        edit.old_end_point = point_at(text, at + removed);
        text.replace(at, removed, inserted);
        // The new end point is measured on the changed text, so it comes after text.replace.
        edit.new_end_point = point_at(text, at + inserted.size());
        // Records wait here until the next highlight, so several edits can reach the trees at
        // once.
        pending.push_back(edit);
    }

    std::vector<LineSpans> highlight() {
        // Pending records are applied to the trees before highlighting, and cleared so no record
        // is applied twice.
        apply_pending_edits(trees, pending);
        pending.clear();
        // Highlights the current text against the adjusted trees and unwraps the result.
        return *Highlighter{language}.highlight(text, trees);
    }
};

// Each step edits the first match of find in the same document, so steps build on one another.
// Each result must equal a highlight from scratch of the new text.
TEST(TreeSitterDocument, EditsThatChangeOtherRowsGiveTheSpansOfAFreshHighlight) {
    const struct {
        std::string_view name;
        std::string_view find;
        std::string_view replacement;
    } steps[] = {
        {"opening a block comment hides the rows below", "fn b", "/* fn b"},
        {"closing it shows them again", "let y", "*/ let y"},
        {"a new line moves the rows below", "fn c", "\n\nfn c"},
        {"a string runs over rows", "1;", "\"1;"},
        {"and ends", "2;", "2\";"},
        {"rows removed", "}\n\n\nfn c", "}fn c"},
        {"a call becomes a plain name on the row above", "(\n", " \n"},
    };
    // The text has a call whose arguments run onto the next row, which the last step turns into a
    // plain name.
    Document doc{
        Language::Rust, "fn a() {\n  x = 1;\n}\nfn b() {\n  let y = 2;\n  z(\n 3);\n}\nfn c() {}\n", {}, {}};
    // The first highlight, made with an empty store, must already match a highlight from scratch.
    ASSERT_EQ(doc.highlight(), Highlighter{Language::Rust}.highlight(doc.text));
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.name));
        // The search runs on the text as left by earlier steps, so every find string must still be
        // present.
        const std::size_t at = doc.text.find(step.find);
        ASSERT_NE(at, std::string::npos);
        doc.replace(at, step.find.size(), step.replacement);
        // The whole text is printed on failure, since the steps change rows far from the edit.
        EXPECT_EQ(doc.highlight(), Highlighter{Language::Rust}.highlight(doc.text)) << doc.text;
    }
}

// Random edits from fixed pieces: comment and string markers, line breaks of all three kinds and
// multibyte characters. After each batch, the document's highlight must equal a highlight from
// scratch.
TEST(TreeSitterDocument, RandomEditsGiveTheSpansOfAFreshHighlight) {
    const struct {
        Language language;
        std::string_view start;
        std::vector<std::string_view> pieces;
    } roads[] = {
        {Language::Rust,
         "fn main() {\n    let s = \"ñ\";\r\n    /* x */ v.push(1);\n}\n",
         {"/*",    "*/", "\"", "\n", "\r\n", "\r", "fn x() {", "}",    "é",    "'a",  "// c",   "r#\"", "\"#",
          "Vec::", "(",  ")",  "ü",  "let ", ";",  "  ",       "#[a]", "b'x'", "1.5", "x += 1", "日"}},
        {Language::Python,
         "def f(x):\n    return \"ñ\"\r\nclass C:\n    pass\n",
         {"\"\"\"", "'",   "\"",   "\n", "\r\n", "\r",   "def g():", "    ",        "#",  "é", "f\"{",
          "}",      "\\n", "True", "(",  ")",    "@d\n", ":",        "lambda x: x", "日", "1"}},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(std::string(Language(road.language).rotulo()));
        // mt19937 is fully specified by the standard, so seed 42 replays the same edits on every
        // run.
        std::mt19937 random(42);
        Document doc{road.language, std::string(road.start), {}, {}};
        // Moves an offset forward past UTF-8 continuation bytes, those matching 10xxxxxx, so no
        // edit starts or ends inside a character. An offset on the second byte of "ñ" moves to the
        // byte after it.
        const auto boundary = [&](std::size_t at) {
            while (at < doc.text.size() && (static_cast<unsigned char>(doc.text[at]) & 0xC0) == 0x80)
                ++at;
            return at;
        };
        for (int step = 0; step < 400; ++step) {
            // One to three edits are queued before each highlight, so several records reach
            // apply_pending_edits together.
            const int edits = 1 + static_cast<int>(random() % 3);
            for (int e = 0; e < edits; ++e) {
                // The offset may equal the text's size, so edits also land at the very end.
                const std::size_t at = boundary(random() % (doc.text.size() + 1));
                // The removed range runs at most five bytes past `at`, clamped to the text.
                const std::size_t end = boundary(std::min(doc.text.size(), at + random() % 6));
                // One step in three removes bytes and the rest insert a piece; a removal with end
                // equal to at records an empty edit.
                const bool removes = random() % 3 == 0;
                const std::string_view piece = road.pieces[random() % road.pieces.size()];
                doc.replace(at, removes ? end - at : 0, removes ? std::string_view{} : piece);
            }
            const std::vector<LineSpans> incremental = doc.highlight();
            const std::vector<LineSpans> fresh = Highlighter{road.language}.highlight(doc.text);
            // The step number and text are printed, and ASSERT stops at the first mismatch because
            // later steps build on it.
            ASSERT_EQ(incremental, fresh) << "step " << step << ":\n" << doc.text;
        }
    }
}

// Whether the text parses without a syntax error, so that a document's
// highlight compares trees instead of walking the whole new one.
bool parses_cleanly(Language language, std::string_view text) {
    // Builds a fresh parser and parses with no old tree, so the result cannot depend on the
    // document's trees. It assumes a language that has a parser, as both callers use.
    const std::optional<TsParser> parser = make_ts_parser(language);
    const TsTree tree(
        ts_parser_parse_string(parser->get(), nullptr, text.data(), static_cast<std::uint32_t>(text.size())));
    // Any error node anywhere in the tree is reported through the root.
    return !ts_node_has_error(ts_tree_root_node(tree.get()));
}

// Edits chosen to keep the code valid: whole statement lines and items, statement lines removed,
// and comments or strings wrapping a few lines. Any edit that leaves the text unparseable is
// undone through another record.
TEST(TreeSitterDocument, EditsThatKeepTheSyntaxValidGiveTheSpansOfAFreshHighlight) {
    const struct {
        Language language;
        std::string_view line_start;          // where statements may be added or removed
        std::vector<std::string_view> lines;  // statements, whole lines
        std::vector<std::string_view> top;    // items, whole lines at column 0
        std::string_view open;                // a comment or string that the
        std::string_view close;               // lines between turn into
    } roads[] = {
        {Language::Rust,
         "    ",
         {"    let a = b(1);\n", "    /* x\n ñ */ c.d();\n", "    let s = \"a\n日\";\n", "    // é\n",
          "    e += Vec::new();\n", "    let r = r#\"x\n\"#;\n"},
         {"fn g() {\n}\n", "struct Ú { x: u8 }\n", "/// doc\n", "impl S {\n    fn h(&self) {}\n}\n"},
         "/*\n",
         "*/\n"},
        {Language::Python,
         "    ",
         {"    a = b(1)\n", "    # é\n", "    s = \"\"\"a\n日\"\"\"\n", "    c.d(x=1)\n",
          "    return True\n"},
         {"def g():\n    pass\n", "class Ú:\n    x = 1\n", "@dec\ndef h(): ...\n"},
         "    s = '''\n",
         "'''\n"},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(std::string(Language(road.language).rotulo()));
        std::string start;
        // Forty items, each a top-level item from the list followed by a function holding one
        // statement, cycling through both lists by k modulo their sizes.
        for (int k = 0; k < 40; ++k)
            start += std::string(road.top[k % road.top.size()]) +
                     (road.language == Language::Rust ? "fn f() {\n" : "def f():\n") +
                     std::string(road.lines[k % road.lines.size()]) +
                     (road.language == Language::Rust ? "}\n" : "\n");
        Document doc{road.language, start, {}, {}};
        // The walk must start from text that parses cleanly.
        ASSERT_TRUE(parses_cleanly(road.language, doc.text));
        std::mt19937 random(5);
        int clean = 0;
        // Byte offsets of every line that begins with prefix.
        const auto line_starts = [&](std::string_view prefix) {
            std::vector<std::size_t> at;
            // k moves to the byte after the next line feed.
            for (std::size_t k = 0; k < doc.text.size(); k = doc.text.find('\n', k) + 1) {
                if (std::string_view(doc.text).substr(k).starts_with(prefix)) at.push_back(k);
                // When no line feed remains, the loop stops here, because npos + 1 would wrap k
                // back to 0.
                if (doc.text.find('\n', k) == std::string::npos) break;
            }
            return at;
        };
        for (int step = 0; step < 150; ++step) {
            const std::string before = doc.text;
            // Five edit kinds are drawn with equal odds from the fixed seed.
            switch (random() % 5) {
                case 0: {  // a statement before another
                    const auto at = line_starts(road.line_start);
                    doc.replace(at[random() % at.size()], 0, road.lines[random() % road.lines.size()]);
                    break;
                }
                case 1: {  // an item before another
                    const auto at = line_starts(road.language == Language::Rust ? "fn " : "def ");
                    doc.replace(at[random() % at.size()], 0, road.top[random() % road.top.size()]);
                    break;
                }
                case 2: {  // a statement line removed
                    const auto at = line_starts(road.line_start);
                    const std::size_t from = at[random() % at.size()];
                    // Removes the chosen line together with its line feed.
                    doc.replace(from, doc.text.find('\n', from) + 1 - from, "");
                    break;
                }
                case 3: {  // the lines between two edits become a comment or a string
                    const auto at = line_starts(road.line_start);
                    const std::size_t first = random() % at.size();
                    // The closing line goes one to four statement lines after the opening one,
                    // clamped to the last statement.
                    const std::size_t last = std::min(at.size() - 1, first + 1 + random() % 4);
                    // The close is inserted at the later offset first, so inserting the open at
                    // the earlier one does not shift at[last].
                    doc.replace(at[last], 0, road.close);
                    doc.replace(at[first], 0, road.open);
                    break;
                }
                default: {  // a letter typed into a name
                    // A random byte, then forward to the next ASCII lower-case letter; if none
                    // follows, nothing is typed.
                    std::size_t at = random() % doc.text.size();
                    while (at < doc.text.size() && !(doc.text[at] >= 'a' && doc.text[at] <= 'z'))
                        ++at;
                    if (at < doc.text.size()) doc.replace(at, 0, random() % 2 ? "q" : "Q");
                }
            }
            // An invalid result is replaced whole by the text before the step, as one recorded
            // edit, so the trees still see every change.
            if (!parses_cleanly(road.language, doc.text)) {
                // Put the text back through a record, as an undo would.
                doc.replace(0, doc.text.size(), before);
            }
            // Counts the steps whose text parses after any undo.
            clean += parses_cleanly(road.language, doc.text);
            ASSERT_EQ(doc.highlight(), Highlighter{road.language}.highlight(doc.text)) << "step " << step;
        }
        // Every one of the 150 steps must end on valid text, since invalid edits are undone.
        EXPECT_EQ(clean, 150);
    }
}

// Two documents keep separate trees, and a highlight without a store in between does not disturb
// either.
TEST(TreeSitterDocument, TreesFollowTheirOwnDocument) {
    Document first{Language::Rust, "fn a() { b(1); }\n", {}, {}};
    Document second{Language::Rust, "struct S { x: u8 }\n", {}, {}};
    first.highlight();
    second.highlight();
    const std::string_view plain_call = "let v = Vec::new();\n";
    // A highlight with no store runs between the documents' highlights; "let v = Vec::new();\n"
    // gives two lines, the last one empty.
    EXPECT_EQ(Highlighter{Language::Rust}.highlight(plain_call).size(), 2u);
    first.replace(0, 0, "// c\n");
    second.replace(second.text.size(), 0, "fn z() {}\n");
    EXPECT_EQ(first.highlight(), Highlighter{Language::Rust}.highlight(first.text));
    EXPECT_EQ(second.highlight(), Highlighter{Language::Rust}.highlight(second.text));

    // A copy edits its own tree.
    Document copy = first;
    // The copy now holds its own text, trees and pending records, so edits to the copy and to
    // first go to separate trees.
    copy.replace(0, 0, "/*");
    first.replace(first.text.size(), 0, "x");
    // Each document, edited separately after the copy, must still match a fresh highlight.
    EXPECT_EQ(copy.highlight(), Highlighter{Language::Rust}.highlight(copy.text));
    EXPECT_EQ(first.highlight(), Highlighter{Language::Rust}.highlight(first.text));
}

// The trees must not be used when they no longer match the text.
TEST(TreeSitterDocument, ATreeOutOfStepWithTheTextIsDropped) {
    Document doc{Language::Python, "x = 1\ny = 2\n", {}, {}};
    doc.highlight();
    // The text changes with no record, so the tree no longer matches it; the next highlight must
    // still equal a fresh one.
    doc.text.insert(0, "def f():\n");  // no record
    EXPECT_EQ(doc.highlight(), Highlighter{Language::Python}.highlight(doc.text));

    // A record past the end of the tree's text drops the tree.
    doc.pending.push_back(TSInputEdit{.start_byte = 500,
                                      .old_end_byte = 501,
                                      .new_end_byte = 500,
                                      .start_point = {40, 0},
                                      .old_end_point = {40, 1},
                                      .new_end_point = {40, 0}});
    // The text is now 21 bytes, so a record starting at byte 500 lies past the end of the tree's
    // text.
    apply_pending_edits(doc.trees, doc.pending);
    doc.pending.clear();
    // The store holds no Python tree after that record.
    EXPECT_FALSE(doc.trees.holds(Language::Python));

    // A highlight with the empty store builds and stores a new tree.
    doc.highlight();
    EXPECT_TRUE(doc.trees.holds(Language::Python));
    // invalidate_tree_cache drops the language's tree from the store.
    invalidate_tree_cache(doc.trees, Language::Python);
    EXPECT_FALSE(doc.trees.holds(Language::Python));
    // A second call on a store that already holds no Python tree is exercised too.
    invalidate_tree_cache(doc.trees, Language::Python);
}

}  // namespace
}  // namespace vossmer::editor
