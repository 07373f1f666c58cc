// The lexers of data formats, patches and WebAssembly text: WAT, JSON, RON,
// TOML, INI, YAML and Diff, each line on its own.

#include <gtest/gtest.h>

#include <vossmer-text-editor-core/highlight.hpp>

#include "highlight_test_support.hpp"
#include "lexer_case.hpp"

namespace vossmer::editor {
namespace {

using namespace piece_kinds;

// Each WAT text is one line, so each row holds a single piece list. Dotted words such as "i32.add"
// are expected as Function, while "call_indirect" is Keyword. "$" names, which may contain "." and
// "=", are Identifier; signed or hex numbers are Constant and a lone "-" is Operator. ";;"
// comments to the line's end, but "(;" gives two ";" Operator pieces and no comment.
TEST(WatLexer, Lines) {
    // A plain array converts to the std::span that expect_cases takes, and each row's name appears
    // in the trace when one of its lines fails.
    const LexerCase cases[] = {
        {"dotted instructions, names, a negative number",
         Language::WAT,
         "(i32.add (local.get $x) (i32.const -5))",
         {{{"(", P},
           {"i32.add", F},
           {"(", P},
           {"local.get", F},
           {"$x", I},
           {")", P},
           {"(", P},
           {"i32.const", F},
           {"-5", C},
           {")", P},
           {")", P}}}},
        {"keywords and value types",
         Language::WAT,
         "(func $f (param i32) (result f64) call_indirect)",
         {{{"(", P},
           {"func", K},
           {"$f", I},
           {"(", P},
           {"param", K},
           {"i32", T},
           {")", P},
           {"(", P},
           {"result", K},
           {"f64", T},
           {")", P},
           {"call_indirect", K},
           {")", P}}}},
        {"line comment",
         Language::WAT,
         "(nop) ;; (i32.add) \"x\"",
         {{{"(", P}, {"nop", I}, {")", P}, {";; (i32.add) \"x\"", Cm}}}},
        {"block comment opener is no comment",
         Language::WAT,
         "(; note ;)",
         {{{"(", P}, {";", O}, {"note", I}, {";", O}, {")", P}}}},
        {"strings with escapes, hex numbers, a lone minus",
         Language::WAT,
         R"("a\"b" 0x1F - $a.b=c _x)",
         {{{R"("a\"b")", S}, {"0x1F", C}, {"-", O}, {"$a.b=c", I}, {"_x", I}}}},
        {"unterminated string and non-ASCII", Language::WAT, "é \"ñ", {{{"é", O}, {"\"ñ", S}}}},
    };
    expect_cases(cases);
}

// A JSON string counts as a key (Function) only when spaces alone lie between it and a ":" on the
// same line. The tab row expects a tab there to leave the string as String. A value on the next
// line stays String, and "true" and "null" are Constant.
TEST(JsonLexer, KeysBeforeAColon) {
    const LexerCase cases[] = {
        {"key and value strings",
         Language::JSON,
         R"({"name": "x", "n" : 1})",
         {{{"{", P},
           {R"("name")", F},
           {":", O},
           {R"("x")", S},
           {",", P},
           {R"("n")", F},
           {":", O},
           {"1", C},
           {"}", P}}}},
        {"a tab before the colon keeps the string",
         Language::JSON,
         "{\"k\"\t: \"v\"}",
         {{{"{", P}, {"\"k\"", S}, {":", O}, {"\"v\"", S}, {"}", P}}}},
        {"array values and constants",
         Language::JSON,
         R"(["a", true, null] // c)",
         {{{"[", P}, {R"("a")", S}, {",", P}, {"true", C}, {",", P}, {"null", C}, {"]", P}, {"// c", Cm}}}},
        {"a key on its own line, its value on the next",
         Language::JSON,
         "\"k\"   :\n  \"v\"",
         {{{"\"k\"", F}, {":", O}}, {{"\"v\"", S}}}},
    };
    expect_cases(cases);
}

// Bare RON names follow the same rule: "size" with a space before the colon is Function, but "b"
// followed by a tab stays Identifier. "Config" before "(" is Function, while "Some" and "None" are
// Constant.
TEST(RonLexer, FieldNamesBeforeAColon) {
    const LexerCase cases[] = {
        {"fields of a struct",
         Language::RON,
         R"(Config(name: "x", size : 2))",
         {{{"Config", F},
           {"(", P},
           {"name", F},
           {":", O},
           {R"("x")", S},
           {",", P},
           {"size", F},
           {":", O},
           {"2", C},
           {")", P}}}},
        {"a tab before the colon, constants",
         Language::RON,
         "(a: Some(1), b\t: None)",
         {{{"(", P},
           {"a", F},
           {":", O},
           {"Some", C},
           {"(", P},
           {"1", C},
           {")", P},
           {",", P},
           {"b", I},
           {":", O},
           {"None", C},
           {")", P}}}},
    };
    expect_cases(cases);
}

// The text before a line's first "=" is one Function piece starting at column 0, so it includes
// indentation and the space before "=", as in "  key ". Any later "=" is Plain. A line with no "="
// is lexed as a value, where ";" is Plain in TOML but opens a Comment in INI. A bracketed header
// is Type even when unclosed, and its indentation is a blank Plain run.
TEST(TomlLexer, Lines) {
    const LexerCase cases[] = {
        {"indented key with a trailing comment",
         Language::TOML,
         "  key = \"v\" # c",
         {{{"  key ", F}, {"=", O}, {"\"v\"", S}, {"# c", Cm}}}},
        {"header with a trailing comment",
         Language::TOML,
         "[server.main] # c",
         {{{"[server.main]", T}, {"# c", Cm}}}},
        {"unclosed header", Language::TOML, "  [a.b", {{{"[a.b", T}}}},
        {"dates, arrays, inline tables",
         Language::TOML,
         "when = 1979-05-27T07:32:00Z\nlist = [1, true, 'x', {a = b-c}]",
         {{{"when ", F}, {"=", O}, {"1979-05-27T07:32:00Z", C}},
          {{"list ", F},
           {"=", O},
           {"[", P},
           {"1", C},
           {",", P},
           {"true", C},
           {",", P},
           {"'x'", S},
           {",", P},
           {"{", P},
           {"a", I},
           {" = ", Pl},
           {"b-c", I},
           {"}", P},
           {"]", P}}}},
        {"only the first \"=\" separates",
         Language::TOML,
         "a=\"x=y\"=false",
         {{{"a", F}, {"=", O}, {"\"x=y\"", S}, {"=", Pl}, {"false", C}}}},
        {"a line without \"=\" is a value, \";\" no comment",
         Language::TOML,
         "; note",
         {{{"; ", Pl}, {"note", I}}}},
        {"\";\" starts a comment in INI",
         Language::INI,
         "; note = x\n  # other\n[core]\nname=Ünï",
         {{{"; note = x", Cm}}, {{"# other", Cm}}, {{"[core]", T}}, {{"name", F}, {"=", O}, {"Ünï", I}}}},
        {"blank line", Language::INI, " \t", {std::vector<Pieza>{}}},
    };
    // The blank INI row expects no pieces because its span is Plain white space, which piezas
    // drops. expect_well_formed still requires that span to cover both characters.
    expect_cases(cases);
}

// A YAML key ends at the first ":" followed by a space, a tab or the line's end. So "://"
// separates nothing, and the split happens even inside quotes, which leaves "\": c" as an
// unterminated String. Value words are Plain, except exact lower-case constants, numbers and times
// such as "12:30" (all Constant) and "&" or "*" anchors (Type).
TEST(YamlLexer, Lines) {
    const LexerCase cases[] = {
        {"list item with a key",
         Language::YAML,
         "- name: x y",
         {{{"-", P}, {"name", F}, {":", O}, {"x", Pl}, {"y", Pl}}}},
        {"a colon before a slash is no key",
         Language::YAML,
         "site: http://x.y # c",
         {{{"site", F}, {":", O}, {"http", Pl}, {"://", Pl}, {"x.y", Pl}, {"# c", Cm}}}},
        {"\"#\" inside a word",
         Language::YAML,
         "tag: a#b",
         {{{"tag", F}, {":", O}, {"a", Pl}, {"#", Pl}, {"b", Pl}}}},
        {"anchors, aliases, numbers",
         Language::YAML,
         "base: &anchor-1 1.5e3\nref: *anchor-1",
         {{{"base", F}, {":", O}, {"&anchor-1", T}, {"1.5e3", C}}, {{"ref", F}, {":", O}, {"*anchor-1", T}}}},
        {"constant words are exact and lower case",
         Language::YAML,
         "on: off yes No null",
         {{{"on", F}, {":", O}, {"off", C}, {"yes", C}, {"No", Pl}, {"null", C}}}},
        {"quoted key and value",
         Language::YAML,
         "\"a:b\": 'c\\'d'",
         {{{"\"a:b\"", F}, {":", O}, {"'c\\'d'", S}}}},
        {"the first colon before a space ends the key, even inside quotes",
         Language::YAML,
         "\"a: b\": c",
         {{{"\"a", F}, {":", O}, {"b", Pl}, {"\": c", S}}}},
        {"document markers and comments",
         Language::YAML,
         "---\n  # note\n... end",
         {{{"---", P}}, {{"# note", Cm}}, {{"... end", P}}}},
        {"nested list markers, a bare marker, a key at the end",
         Language::YAML,
         "- - x\n  -\n-key:",
         {{{"-", P}, {"-", P}, {"x", Pl}}, {{"-", P}}, {{"-key", F}, {":", O}}}},
        {"a tab after the colon", Language::YAML, "k:\t12:30", {{{"k", F}, {":", O}, {"12:30", C}}}},
    };
    expect_cases(cases);
}

// A diff line is coloured whole by its first characters: "diff" and "index" are Type, "---" and
// "+++" are Keyword even without a file name, "@@" is Function, "-" is Constant, "+" is String and
// a leading space is Plain.
TEST(DiffLexer, EveryLineIsOneSpan) {
    const LexerCase cases[] = {
        {"a patch",
         Language::Diff,
         "diff --git a/x b/x\nindex 1..2\n--- a/x\n+++ b/x\n@@ -1 +1 @@\n-old\n+new\n context\n-\n\n---",
         {{{"diff --git a/x b/x", T}},
          {{"index 1..2", T}},
          {{"--- a/x", K}},
          {{"+++ b/x", K}},
          {{"@@ -1 +1 @@", F}},
          {{"-old", C}},
          {{"+new", S}},
          {{" context", Pl}},
          {{"-", C}},
          {},
          {{"---", K}}}},
    };
    expect_cases(cases);
    const std::vector<LineSpans> result = Highlighter{Language::Diff}.highlight("+x\n\n");
    EXPECT_EQ(result[1], (LineSpans{Span{0, 0, SpanKind::Plain}}));
    EXPECT_EQ(result[0], (LineSpans{Span{0, 2, SpanKind::String}}));
}

// Samples with non-ASCII text, CR LF line ends, ill-formed UTF-8 and
// unterminated constructs: every line is covered exactly, and each sample
// shows more than plain text.
TEST(Lexers, EveryLexerLanguageGivesWellFormedLines) {
    // The samples mix CR LF ends, non-ASCII text, ill-formed bytes and constructs left open at the
    // end of the text.
    const struct {
        Language language;
        std::string_view sample;
    } rows[] = {
        {Language::WAT, "(module\r\n  (func $ñ (param i32) (i32.const -0x1F) ;; é\n  \"open (;\xff\n"},
        {Language::JSON, "{\"ключ\" : [1, true, null], /* a\r\n b */ \"x\"\t: \"\\\"\xc3\n"},
        {Language::RON, "Config(名: Some(\"x\"), b\t: None) // c\n"},
        {Language::TOML, "[ñ] # c\r\n  clé = 1979-05-27 'x\n= [true, {a = b}]\n\xe2\x82\n"},
        {Language::INI, "; c\n[core]\nname=Ünï # x\n  ;\n"},
        {Language::YAML, "- clé: &a \"x\" # c\r\n---\n  - - *a\n\turl: http://é 12:30 'open\n"},
        {Language::Markdown, "# Tí\n- *ë* [a](b\n```\n**\n```\n1.x `c\n\xff|_\n"},
        {Language::HTML, "<a href=\"é\"\r\n  b='x'>&amp;&toolongentity; <!-- c\n-->\n<\xff"},
        {Language::XML, "<?xml v=\"1\"?><!--><r:x a:b=\"c\"/>\n"},
        {Language::CSS, "a.é { color: #fff; /* c\r\n */ w: 5%; } // d\n#a /*/ @x\n\"o"},
        {Language::Diff, "--- a\r\n+++ b\n@@ -1 @@\n-é\n+\xff\n\n x"},
    };
    // There is one row per listed language, so this count must change whenever the table does.
    ASSERT_EQ(std::size(rows), 11u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language.rotulo());
        const auto result = Highlighter{row.language}.highlight(row.sample);
        // Span ends are checked against each line's decoded code-point count, so the lexer's
        // columns for CR LF ends and ill-formed bytes must agree with suite::decode_utf8.
        expect_well_formed(result, row.sample);
        // This is set once any line has a coloured span at least one character wide. Zero-width
        // non-Plain spans do not count.
        bool coloured = false;
        for (const LineSpans& line : result)
            for (const Span& span : line)
                coloured = coloured || (span.kind != SpanKind::Plain && span.start < span.end);
        EXPECT_TRUE(coloured) << "the sample shows only plain text";
    }
}

}  // namespace
}  // namespace vossmer::editor
