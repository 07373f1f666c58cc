/*
 * Pins the word lists of every language record and checks that the tokenizer agrees with them.
 * kRecords gives the expected keyword, type and constant counts. The sweep test tokenizes every
 * list entry, as written and in ASCII upper case, and expects the kind of the first list that
 * clasificar finds it in. Fixed-position rows and spot checks cover entries whose place is not
 * alphabetical and entries that can never form one identifier, so a list edit that moves or drops
 * words fails by name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <vossmer-text-editor-core/sintaxis.hpp>

#include "highlight_test_support.hpp"

namespace vossmer::editor::sintaxis {
namespace {

using K = SpanKind;

// One record's expected list sizes: claves for palabras_clave, tipos for tipos and constantes for
// constantes.
struct RecordLengths {
    const char* name;
    const EspecSintaxis& spec;
    std::size_t claves, tipos, constantes;
};

// The same table drives both the length test and the classification sweep, so a record missing
// here is checked by neither.
const RecordLengths kRecords[] = {
    {"JS", JS, 47, 17, 6},
    {"GO", GO, 25, 21, 4},
    {"C", C, 43, 20, 4},
    {"JAVA", JAVA, 52, 23, 5},
    {"RUBY", RUBY, 34, 8, 4},
    {"PHP", PHP, 54, 10, 7},
    {"SWIFT", SWIFT, 45, 11, 3},
    {"LUA", LUA, 19, 7, 4},
    {"ZIG", ZIG, 33, 21, 4},
    {"HASKELL", HASKELL, 22, 10, 4},
    {"SHELL", SHELL, 26, 24, 2},
    {"SQL", SQL, 64, 22, 3},
    {"RHAI", RHAI, 21, 8, 3},
    {"CSHARP", CSHARP, 69, 18, 4},
    {"SCALA", SCALA, 43, 20, 6},
    {"DART", DART, 60, 15, 3},
    {"NIM", NIM, 65, 21, 4},
    {"ELIXIR", ELIXIR, 37, 10, 3},
    {"ERLANG", ERLANG, 27, 10, 5},
    {"CLOJURE", CLOJURE, 44, 0, 3},
    {"ERRE", ERRE, 14, 9, 8},
    {"PERL", PERL, 40, 4, 6},
    {"JULIA", JULIA, 33, 20, 6},
    {"OCAML", OCAML, 46, 10, 5},
    {"ELISP", ELISP, 32, 0, 2},
    {"VIMSCRIPT", VIMSCRIPT, 46, 7, 3},
    {"ASM", ASM, 55, 36, 0},
    {"POWERSHELL", POWERSHELL, 32, 13, 6},
    {"BATCH", BATCH, 27, 0, 3},
    {"MAKE", MAKE, 30, 0, 0},
    {"CMAKE", CMAKE, 35, 8, 7},
    {"DOCKERFILE", DOCKERFILE, 19, 0, 0},
    {"NIX", NIX, 14, 0, 3},
    {"HCL", HCL, 19, 9, 3},
    {"PROTO", PROTO, 20, 15, 2},
    {"GRAPHQL", GRAPHQL, 16, 5, 3},
    {"TEX", TEX, 29, 0, 0},
    {"GROOVY", GROOVY, 45, 15, 4},
    {"CRYSTAL", CRYSTAL, 51, 19, 3},
    {"RUST", RUST, 38, 29, 6},
    {"PYTHON", PYTHON, 33, 10, 5},
    {"json::JSON", json::JSON, 0, 0, 3},
    {"ron::RON", ron::RON, 0, 0, 4},
};

// Sizes catch an added or lost entry even when the sweep below still passes, since a missing word
// would then simply tokenize as an identifier.
TEST(WordLists, LengthsOfEveryRecord) {
    // Counting the rows makes a new or removed record fail until the table is updated.
    ASSERT_EQ(std::size(kRecords), 43u);
    for (const auto& row : kRecords) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.spec.palabras_clave.size(), row.claves);
        EXPECT_EQ(row.spec.tipos.size(), row.tipos);
        EXPECT_EQ(row.spec.constantes.size(), row.constantes);
    }
}

// Entries at their stored positions, where the order is not alphabetical, and
// the entries that can never match.
TEST(WordLists, StoredOrderAndUnmatchableEntries) {
    // lista is a view into one of a record's lists, so a row reads the stored order directly.
    const struct {
        std::span<const std::string_view> lista;
        std::size_t index;
        std::string_view entry;
    } rows[] = {
        {JS.palabras_clave, 19, "function"},
        {JS.palabras_clave, 20, "from"},
        {JS.tipos, 9, "Array"},
        {RHAI.palabras_clave, 19, "catch"},
        {RHAI.constantes, 2, "()"},
        {OCAML.constantes, 4, "()"},
        {MAKE.palabras_clave, 7, "-include"},
        {CLOJURE.palabras_clave, 38, "->"},
        {CLOJURE.palabras_clave, 39, "->>"},
        {TEX.palabras_clave, 0, "\\begin"},
        {TEX.palabras_clave, 28, "\\maketitle"},
        {POWERSHELL.constantes, 5, "$PSItem"},
        {VIMSCRIPT.constantes, 2, "v:null"},
        {RUST.palabras_clave, 37, "macro_rules"},
        {CRYSTAL.palabras_clave, 22, "is_a?"},
        {DOCKERFILE.palabras_clave, 18, "AS"},
        {PYTHON.constantes, 4, "cls"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entry);
        // Guards the index before lista is read, so a shortened list fails cleanly rather than
        // reading past its end.
        ASSERT_LT(row.index, row.lista.size());
        EXPECT_EQ(row.lista[row.index], row.entry);
    }
}

// Every entry that forms one identifier under its record, as written and in
// upper case, is tokenized as the first of the record's lists that
// `clasificar` finds it in (or as no listed word at all).
TEST(WordLists, TheTokenizerClassifiesLikeTheLists) {
    // Entries that are not a single identifier under their record, such as Rhai "()" or Clojure
    // "->", are skipped here and covered by SpotChecks.
    for (const auto& row : kRecords) {
        SCOPED_TRACE(row.name);
        const EspecSintaxis& spec = row.spec;
        // The lists are visited in keyword, type, constant order, but the expected kind below is
        // chosen by searching all three lists, so an entry in two lists expects the earlier list's
        // kind.
        for (auto lista : {spec.palabras_clave, spec.tipos, spec.constantes})
            for (std::string_view entry : lista) {
                // Only ASCII letters are raised, so "from" becomes "FROM" and non-ASCII letters
                // keep their case, matching the ASCII-only folding of clasificar.
                std::string upper(entry);
                for (char& c : upper)
                    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
                // Both the entry and its upper-case form are tried, which checks case-blind
                // records and case-exact records from both sides.
                for (std::string_view word : {entry, std::string_view(upper)}) {
                    const std::u32string chars = suite::decode_utf8(word);
                    // A word is one identifier when its first character may start one and every
                    // later character may continue one. "->" fails under Clojure because '-' may
                    // only continue an identifier.
                    bool one_identifier = inicio_ident(chars[0], spec.inicio_extra);
                    for (std::size_t k = 1; k < chars.size(); ++k)
                        one_identifier = one_identifier && cuerpo_ident(chars[k], spec);
                    if (!one_identifier) continue;
                    SCOPED_TRACE(word);
                    // Keyword is tried before type and type before constant, as the Java line
                    // "this it Int" shows in the tokenizer tests.
                    std::optional<K> expected;
                    if (clasificar(spec.ignora_caso, word, spec.palabras_clave))
                        expected = K::Keyword;
                    else if (clasificar(spec.ignora_caso, word, spec.tipos))
                        expected = K::Type;
                    else if (clasificar(spec.ignora_caso, word, spec.constantes))
                        expected = K::Constant;
                    // The word alone must come back as one line holding one span.
                    const auto result = tokenizar(word, spec);
                    ASSERT_EQ(result.size(), 1u);
                    ASSERT_EQ(result[0].size(), 1u);
                    // end is counted in characters, so a word with non-ASCII letters is compared
                    // against its decoded length, not its byte length.
                    EXPECT_EQ(result[0][0].end, chars.size());
                    // With no list match, which happens to upper-case forms under case-exact
                    // records, a capital first letter may make the word a Type under records such
                    // as JS, so either kind is accepted.
                    if (expected)
                        EXPECT_EQ(result[0][0].kind, *expected);
                    else
                        EXPECT_TRUE(result[0][0].kind == K::Identifier || result[0][0].kind == K::Type);
                }
            }
    }
}

// Lines where the lists alone do not tell the outcome. MAKE "-include" splits into an operator and
// the keyword "include", JSON is case-exact so "False" stays an Identifier, and RON makes "Some" a
// Constant but "Point" a Type.
TEST(WordLists, SpotChecks) {
    const struct {
        const char* name;
        const EspecSintaxis& spec;
        std::string_view line;
        std::vector<Pieza> expected;
    } rows[] = {
        {"JS type is a keyword", JS, "type string", {{"type", K::Keyword}, {"string", K::Type}}},
        {"Scala None", SCALA, "None", {{"None", K::Constant}}},
        {"PHP $this", PHP, "$this", {{"$this", K::Constant}}},
        {"VimScript v:true", VIMSCRIPT, "v:true", {{"v:true", K::Constant}}},
        {"CMake ignores case", CMAKE, "ADD_EXECUTABLE", {{"ADD_EXECUTABLE", K::Keyword}}},
        {"Rhai unit never matches", RHAI, "()", {{"(", K::Punctuation}, {")", K::Punctuation}}},
        {"Make -include never matches", MAKE, "-include", {{"-", K::Operator}, {"include", K::Keyword}}},
        {"Clojure arrow never matches", CLOJURE, "->", {{"-", K::Operator}, {">", K::Operator}}},
        {"Crystal is_a?", CRYSTAL, "is_a?", {{"is_a?", K::Keyword}}},
        {"Elisp let*", ELISP, "let* setq-default", {{"let*", K::Keyword}, {"setq-default", K::Keyword}}},
        {"Perl types", PERL, "defined $x", {{"defined", K::Type}, {"$x", K::Identifier}}},
        {"JSON constants", json::JSON, "true False", {{"true", K::Constant}, {"False", K::Identifier}}},
        {"RON capitals",
         ron::RON,
         "Some(Point)",
         {{"Some", K::Constant}, {"(", K::Punctuation}, {"Point", K::Type}, {")", K::Punctuation}}},
    };
    // Each spot line is one line, so the first entry of the result is the only one compared.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto result = tokenizar(row.line, row.spec);
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(piezas(row.line, result[0]), row.expected);
    }
}

}  // namespace
}  // namespace vossmer::editor::sintaxis
