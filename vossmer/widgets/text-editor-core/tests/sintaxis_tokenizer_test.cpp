/*
 * Checks tokenizar, the line tokenizer driven by an EspecSintaxis record, together with its
 * helpers buscar, clasificar, inicio_ident and cuerpo_ident. The one-line table compares the
 * pieces of a single line as text and kind. The carried-state table compares raw LineSpans, Plain
 * gaps included, over several lines, so it shows which constructs continue onto later lines within
 * one call. Each table row runs under SCOPED_TRACE, so a failure names its row. piezas,
 * iterate_lines and expect_well_formed come from the shared highlight support header.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vossmer-text-editor-core/sintaxis.hpp>

#include "highlight_test_support.hpp"

namespace vossmer::editor::sintaxis {
namespace {

using K = SpanKind;

// The pieces of every line of `text` tokenized with `spec`.
std::vector<std::vector<Pieza>> piezas_de(std::string_view text, const EspecSintaxis& spec) {
    // tokenizar gives one LineSpans per line, and result[k] is read by the index of iterate_lines,
    // so both must count the same lines.
    const auto result = tokenizar(text, spec);
    const auto lines = iterate_lines(text);
    std::vector<std::vector<Pieza>> out;
    // piezas cuts each line into its text pieces using the spans' columns, which lets rows state
    // expectations as readable strings.
    for (std::size_t k = 0; k < lines.size(); ++k)
        out.push_back(piezas(lines[k], result[k]));
    return out;
}

// Each row runs one line through one language record and lists every non-Plain piece in order, so
// a change to any tokenizing rule shows up as a named row.
TEST(Tokenizar, OneLineCases) {
    // spec is held by reference, so each row names one of the global records such as C, JS or SQL
    // rather than holding its own record.
    const struct {
        const char* name;
        const EspecSintaxis& spec;
        std::string_view line;
        std::vector<Pieza> expected;
    } rows[] = {
        {"directive",
         C,
         "#include <a.h>",
         {{"#include", K::Keyword},
          {"<", K::Operator},
          {"a", K::Identifier},
          {".", K::Operator},
          {"h", K::Identifier},
          {">", K::Operator}}},
        {"indented directive", C, "   #define X", {{"#define", K::Keyword}, {"X", K::Identifier}}},
        {"# after an identifier",
         C,
         "a #b",
         {{"a", K::Identifier}, {"#", K::Operator}, {"b", K::Identifier}}},
        {"# after a string is a directive", C, "\"s\" #if", {{"\"s\"", K::String}, {"#if", K::Keyword}}},
        {"# after a rule-9 character",
         C,
         "; #if",
         {{";", K::Punctuation}, {"#", K::Operator}, {"if", K::Keyword}}},
        {"SQL ignores case",
         SQL,
         "SELECT select SeLeCt",
         {{"SELECT", K::Keyword}, {"select", K::Keyword}, {"SeLeCt", K::Keyword}}},
        {"Dockerfile ignores case",
         DOCKERFILE,
         "from x AS y",
         {{"from", K::Keyword}, {"x", K::Identifier}, {"AS", K::Keyword}, {"y", K::Identifier}}},
        {"function call",
         JS,
         "foo (1)",
         {{"foo", K::Function}, {"(", K::Punctuation}, {"1", K::Constant}, {")", K::Punctuation}}},
        {"only spaces before the paren", JS, "foo\t(", {{"foo", K::Identifier}, {"(", K::Punctuation}}},
        {"capitalised name", JS, "Widget", {{"Widget", K::Type}}},
        {"capital beyond ASCII", JS, "\xC3\x89t\xC3\xA9", {{"\xC3\x89t\xC3\xA9", K::Type}}},
        {"no capital rule in C", C, "Widget", {{"Widget", K::Identifier}}},
        {"extra start", JS, "$el", {{"$el", K::Identifier}}},
        {"annotation", JS, "@Component", {{"@Component", K::Function}}},
        {"lone annotation prefix", JS, "@ 1", {{"@", K::Operator}, {"1", K::Constant}}},
        {"range", JS, "1..5", {{"1", K::Constant}, {".", K::Operator}, {".5", K::Constant}}},
        {"member digit", JS, "x.5", {{"x", K::Identifier}, {".", K::Operator}, {"5", K::Constant}}},
        {"leading dot", JS, "a .5", {{"a", K::Identifier}, {".5", K::Constant}}},
        {"number run", JS, "0x1F_u8.e3 1.", {{"0x1F_u8.e3", K::Constant}, {"1.", K::Constant}}},
        {"number after a non-ASCII digit",
         JS,
         "\xD9\xA3.5",
         {{"\xD9\xA3", K::Operator}, {".", K::Operator}, {"5", K::Constant}}},
        {"Ruby predicate",
         RUBY,
         "defined?(@count)",
         {{"defined?", K::Keyword}, {"(", K::Punctuation}, {"@count", K::Identifier}, {")", K::Punctuation}}},
        {"Rust macro",
         RUST,
         "println!(x)",
         {{"println!", K::Function}, {"(", K::Punctuation}, {"x", K::Identifier}, {")", K::Punctuation}}},
        {"Rust macro not called",
         RUST,
         "vec! [1]",
         {{"vec!", K::Identifier}, {"[", K::Punctuation}, {"1", K::Constant}, {"]", K::Punctuation}}},
        {"Batch rem", BATCH, "rem note", {{"rem note", K::Comment}}},
        {"Batch REM is no comment", BATCH, "REM note", {{"REM", K::Identifier}, {"note", K::Identifier}}},
        {"Batch rem without space", BATCH, "rem", {{"rem", K::Identifier}}},
        {"TeX control word",
         TEX,
         "\\section{A} 'x' \"y\"",
         {{"\\section", K::Keyword},
          {"{", K::Punctuation},
          {"A", K::Identifier},
          {"}", K::Punctuation},
          {"'", K::Operator},
          {"x", K::Identifier},
          {"'", K::Operator},
          {"\"", K::Operator},
          {"y", K::Identifier},
          {"\"", K::Operator}}},
        {"TeX comment",
         TEX,
         "\\emph{x} % rest",
         {{"\\emph", K::Keyword},
          {"{", K::Punctuation},
          {"x", K::Identifier},
          {"}", K::Punctuation},
          {"% rest", K::Comment}}},
        {"unterminated string",
         JS,
         "a = 'b\\'c",
         {{"a", K::Identifier}, {"=", K::Operator}, {"'b\\'c", K::String}}},
        {"escape at the end", JS, "\"x\\", {{"\"x\\", K::String}}},
        {"escaped backslash closes", JS, "\"\\\\\" y", {{"\"\\\\\"", K::String}, {"y", K::Identifier}}},
        {"line comment wins over a block one", C, "// /* x", {{"// /* x", K::Comment}}},
        {"block comment closed on the line",
         C,
         "a /* b */ c",
         {{"a", K::Identifier}, {"/* b */", K::Comment}, {"c", K::Identifier}}},
        {"markers tried in order", HCL, "# a // b", {{"# a // b", K::Comment}}},
        {"VimScript quote comment", VIMSCRIPT, "\" c", {{"\" c", K::Comment}}},
        {"keyword before type before constant",
         JAVA,
         "this it Int",
         {{"this", K::Keyword}, {"it", K::Constant}, {"Int", K::Type}}},
        {"white space run",
         JS,
         "a\xC2\xA0\xE3\x80\x80"
         "b",
         {{"a", K::Identifier}, {"b", K::Identifier}}},
        {"replacement character",
         JS,
         "a\xFF"
         "b",
         {{"a", K::Identifier}, {"\xEF\xBF\xBD", K::Operator}, {"b", K::Identifier}}},
        {"Lua block comment",
         LUA,
         "x --[[ y ]] z",
         {{"x", K::Identifier}, {"--[[ y ]]", K::Comment}, {"z", K::Identifier}}},
        {"Nim block comment",
         NIM,
         "x #[ y ]# z # w",
         {{"x", K::Identifier}, {"#[ y ]#", K::Comment}, {"z", K::Identifier}, {"# w", K::Comment}}},
        {"Julia block comment", JULIA, "#= y =# z", {{"#= y =#", K::Comment}, {"z", K::Identifier}}},
        {"OCaml unit is punctuation", OCAML, "()", {{"(", K::Punctuation}, {")", K::Punctuation}}},
        {"PowerShell variable",
         POWERSHELL,
         "$PSITEM -eq $null",
         {{"$PSITEM", K::Constant}, {"-", K::Operator}, {"eq", K::Identifier}, {"$null", K::Constant}}},
    };
    // The rows are traced worked cases. "1..5" gives "1", a lone "." and ".5", while "1." at the
    // end of "number run" stays one constant. "SELECT select SeLeCt" are all keywords only because
    // the SQL record ignores case.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto got = piezas_de(row.line, row.spec);
        // A single line with no line break must come back as exactly one line; ASSERT stops the
        // row before got[0] would be read on a wrong count.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], row.expected);
        // Also runs the raw spans through the shared well-formedness check, which the comparison
        // of pieces alone does not do.
        expect_well_formed(tokenizar(row.line, row.spec), row.line);
    }
}

// Rows give exact start, end and kind for every span of every line. In the Python row, "x = '''a"
// ends inside a string at columns 4..8, the empty third line still gets one zero-width String span
// {0,0}, and "c''' y" closes at column 4.
TEST(Tokenizar, CarriedState) {
    const struct {
        const char* name;
        const EspecSintaxis& spec;
        std::string_view text;
        std::vector<LineSpans> expected;
    } rows[] = {
        {"triple quotes over three lines",
         PYTHON,
         "x = '''a\nb\n\nc''' y",
         {{{0, 1, K::Identifier}, {1, 2, K::Plain}, {2, 3, K::Operator}, {3, 4, K::Plain}, {4, 8, K::String}},
          {{0, 1, K::String}},
          {{0, 0, K::String}},
          {{0, 4, K::String}, {4, 5, K::Plain}, {5, 6, K::Identifier}}}},
        {"triple quotes closed by the other quote only",
         SCALA,
         "\"\"\"a'''\n\"\"\"",
         {{{0, 7, K::String}}, {{0, 3, K::String}}}},
        {"triple quotes closed on their line",
         SCALA,
         "\"\"\"a\"\"\" b",
         {{{0, 7, K::String}, {7, 8, K::Plain}, {8, 9, K::Identifier}}}},
        {"two quotes are an empty string",
         SCALA,
         "\"\" b",
         {{{0, 2, K::String}, {2, 3, K::Plain}, {3, 4, K::Identifier}}}},
        {"no triple quotes without the flag",
         JS,
         "'''a\nb",
         {{{0, 2, K::String}, {2, 4, K::String}}, {{0, 1, K::Identifier}}}},
        {"open block comment over empty lines",
         C,
         "a /* b\n\n\r\nc */ d\n",
         {{{0, 1, K::Identifier}, {1, 2, K::Plain}, {2, 6, K::Comment}},
          {{0, 0, K::Comment}},
          {{0, 0, K::Comment}},
          {{0, 4, K::Comment}, {4, 5, K::Plain}, {5, 6, K::Identifier}},
          {{0, 0, K::Plain}}}},
        {"a directive right after a closing comment",
         C,
         "/*\n*/#if",
         {{{0, 2, K::Comment}}, {{0, 2, K::Comment}, {2, 5, K::Keyword}}}},
        {"unterminated string does not carry", JS, "'abc\nd", {{{0, 4, K::String}}, {{0, 1, K::Identifier}}}},
        {"a closing marker searched after the opening",
         OCAML,
         "(*)\n*)",
         {{{0, 3, K::Comment}}, {{0, 2, K::Comment}}}},
        {"Lua block comment over lines",
         LUA,
         "--[[ a\nb ]] c -- d",
         {{{0, 6, K::Comment}},
          {{0, 4, K::Comment},
           {4, 5, K::Plain},
           {5, 6, K::Identifier},
           {6, 7, K::Plain},
           {7, 11, K::Comment}}}},
        {"nothing carries between calls", C, "/*", {{{0, 2, K::Comment}}}},
    };
    // In "open block comment over empty lines", the "\r\n" line becomes an empty line with
    // {0,0,Comment}, and the text's final "\n" adds a last empty line with {0,0,Plain}.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Comparing whole vectors also checks the line count, so a missing or extra trailing line
        // fails the row.
        EXPECT_EQ(tokenizar(row.text, row.spec), row.expected);
    }
    // A second call starts afresh even after one that ended inside a comment.
    EXPECT_EQ(tokenizar("x", C), (std::vector<LineSpans>{{{0, 1, K::Identifier}}}));
}

TEST(Buscar, FindsNeedlesInCharacters) {
    const struct {
        std::u32string_view linea;
        std::size_t desde;
        std::u32string_view aguja;
        std::optional<std::size_t> expected;
    } rows[] = {
        {U"a */ b */", 0, U"*/", 2},     {U"a */ b */", 3, U"*/", 7},      {U"é*/", 0, U"*/", 1},
        {U"abc", 0, U"", std::nullopt},  {U"abc", 2, U"cd", std::nullopt}, {U"abc", 1, U"bc", 1},
        {U"abc", 3, U"c", std::nullopt}, {U"abc", 7, U"c", std::nullopt},  {U"ab", 0, U"abc", std::nullopt},
    };
    // SCOPED_TRACE can only show desde here, since the other fields are UTF-32 views.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.desde);
        EXPECT_EQ(buscar(row.linea, row.desde, row.aguja), row.expected);
    }
}

// clasificar reports whether word is in lista. With ignora_caso it folds ASCII letters only, so
// "étÉ"-style words that differ in a non-ASCII letter do not match, and the empty word matches
// nothing.
TEST(Clasificar, ExactOrAsciiCaseBlind) {
    // The list mixes an upper-case word, a lower-case word with an underscore, and a word with
    // non-ASCII letters, so both the case rule and the ASCII-only limit of folding are exercised.
    const std::string_view lista[] = {"FROM", "add_executable", "\xC3\x89t\xC3\xA9"};
    const struct {
        bool ignora_caso;
        std::string_view word;
        bool expected;
    } rows[] = {
        {false, "FROM", true},
        {false, "from", false},
        {true, "from", true},
        {true, "ADD_EXECUTABLE", true},
        {true, "add_executabl", false},
        {true, "\xC3\xA9t\xC3\xA9", false},  // é is not ASCII
        {false, "\xC3\x89t\xC3\xA9", true},
        {true, "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        EXPECT_EQ(clasificar(row.ignora_caso, row.word, lista), row.expected);
    }
    // An empty list matches nothing, even with exact comparison.
    EXPECT_FALSE(clasificar(false, "x", {}));
}

// inicio_ident decides whether a character may start an identifier and gets only the record's
// inicio_extra, while cuerpo_ident decides whether it may continue one and gets the whole record.
// Digits, including Arabic-Indic three and ½, may only continue an identifier, while letters
// beyond ASCII such as é, ß and Ⅻ may also start one.
TEST(IdentifierCharacters, StartAndBody) {
    const struct {
        char32_t c;
        const EspecSintaxis& spec;
        bool start;
        bool body;
    } rows[] = {
        {U'a', C, true, true},        {U'_', C, true, true},
        {U'7', C, false, true},       {U'é', C, true, true},
        {U'ß', C, true, true},        {U'٣', C, false, true},  // Arabic-Indic three
        {U'Ⅻ', C, true, true},        {U'½', C, false, true},
        {U'$', C, false, false},      {U'$', JS, true, true},
        {U'!', RUST, false, true},    {U'\'', HASKELL, false, true},
        {U'\\', TEX, true, true},     {U':', CLOJURE, true, true},
        {U'-', CLOJURE, false, true}, {U':', VIMSCRIPT, false, true},
        {U'.', MAKE, true, true},     {U' ', C, false, false},
        {U'\uFFFD', C, false, false},
    };
    for (const auto& row : rows) {
        // The character is traced as its number because the row has no name field.
        SCOPED_TRACE(static_cast<std::uint32_t>(row.c));
        // '$' starts an identifier under JS but not under C, and U+FFFD and a space are rejected
        // by both functions.
        EXPECT_EQ(inicio_ident(row.c, row.spec.inicio_extra), row.start);
        EXPECT_EQ(cuerpo_ident(row.c, row.spec), row.body);
    }
}

}  // namespace
}  // namespace vossmer::editor::sintaxis
