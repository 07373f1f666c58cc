/*
 * Pins how language tags and file names map to Language values. The first test walks one tag per
 * language in number order and checks each value's number and label. The second shows that a tag
 * matches only as a whole string after ASCII lower-casing. The third maps whole file names and
 * extensions, with Text for anything unknown or empty.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <vossmer-text-editor-core/highlight.hpp>

#include "highlight_test_support.hpp"

namespace vossmer::editor {
namespace {

// The rows run through numbers 0 to 55, so the test passes only while Language::count is 56 and
// some tag reaches every number.
TEST(Language, EveryLanguageHasItsNumberLabelAndATag) {
    struct Row {
        int number;
        std::string_view tag;
        std::string_view label;
    };
    // One tag per language, some in upper or mixed case.
    const Row rows[] = {
        {0, "txt", "Text"},
        {1, "RS", "Rust"},
        {2, "Py", "Python"},
        {3, "wasm", "WAT"},
        {4, "mjs", "JS"},
        {5, "TSX", "TS"},
        {6, "go", "Go"},
        {7, "h", "C"},
        {8, "c++", "C++"},
        {9, "java", "Java"},
        {10, "kts", "Kotlin"},
        {11, "rb", "Ruby"},
        {12, "php", "PHP"},
        {13, "swift", "Swift"},
        {14, "lua", "Lua"},
        {15, "zig", "Zig"},
        {16, "hs", "Haskell"},
        {17, "nu", "Shell"},
        {18, "SQL", "SQL"},
        {19, "rhai", "Rhai"},
        {20, "jsonc", "JSON"},
        {21, "ron", "RON"},
        {22, "lock", "TOML"},
        {23, "editorconfig", "INI"},
        {24, "yml", "YAML"},
        {25, "adoc", "Markdown"},
        {26, "jinja2", "HTML"},
        {27, "gradle.kts", "XML"},
        {28, "styl", "CSS"},
        {29, "patch", "Diff"},
        {30, "csx", "C#"},
        {31, "sc", "Scala"},
        {32, "dart", "Dart"},
        {33, "nimble", "Nim"},
        {34, "heex", "Elixir"},
        {35, "hrl", "Erlang"},
        {36, "edn", "Clojure"},
        {37, "R", "R"},
        {38, "pm", "Perl"},
        {39, "jl", "Julia"},
        {40, "mli", "OCaml"},
        {41, "el", "Elisp"},
        {42, "vimrc", "VimScript"},
        {43, "nasm", "Asm"},
        {44, "psd1", "PowerShell"},
        {45, "cmd", "Batch"},
        {46, "just", "Make"},
        {47, "CMake", "CMake"},
        {48, "containerfile", "Dockerfile"},
        {49, "nix", "Nix"},
        {50, "tfvars", "Terraform"},
        {51, "proto", "Protobuf"},
        {52, "gql", "GraphQL"},
        {53, "bib", "TeX"},
        {54, "gradle", "Groovy"},
        {55, "cr", "Crystal"},
    };
    // Stops the test at once when a language is added or removed without a matching row, before
    // the loop could pass on a partial table.
    ASSERT_EQ(std::size(rows), Language::count);
    // Collects every label seen; two languages sharing a label would leave the set smaller than
    // Language::count at the final check.
    std::set<std::string_view> labels;
    for (const Row& row : rows) {
        // Names the tag in any failure message, since one loop checks all 56 languages.
        SCOPED_TRACE(row.tag);
        const Language language = Language::from_cell_language(row.tag);
        EXPECT_EQ(language.number(), row.number);
        EXPECT_EQ(language.rotulo(), row.label);
        labels.insert(language.rotulo());
    }
    EXPECT_EQ(labels.size(), Language::count);
}

// from_cell_language compares the whole tag after lower-casing ASCII letters only: "RS" becomes
// "rs" and gives Rust, while a trailing space, a leading dot or extra words give Text. A compound
// tag wins over its last part, so "gradle.kts" is XML but "kts" is Kotlin. Tags absent from the
// first table, such as "hpp" or "s", also map.
TEST(Language, TagsAreWholeStringsLowerCasedOnlyInAscii) {
    const struct {
        std::string_view tag;
        Language expected;
    } rows[] = {
        {"RS", Language::Rust},
        {"Py", Language::Python},
        {"gradle.kts", Language::XML},
        {"GRADLE.KTS", Language::XML},
        {"kts", Language::Kotlin},
        {"", Language::Text},
        {"rs ", Language::Text},
        {".rs", Language::Text},
        {"rust-lang", Language::Text},
        {"hpp", Language::Cpp},
        {"m", Language::C},
        {"ml", Language::OCaml},
        {"s", Language::Asm},
        {"\xE2\x84\xAAts", Language::Text},  // the Kelvin sign lower-cases to "k" only beyond ASCII
        {"dockerfile", Language::Dockerfile},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tag);
        EXPECT_EQ(Language::from_cell_language(row.tag), row.expected);
    }
}

// The table expects whole names such as "Makefile", "justfile" and "PKGBUILD" to match, and
// "Makefile.win" or "Dockerfile.dev" to keep Make and Dockerfile. "CMakeLists.txt" is CMake but
// "cmakelists.txt.orig" is Text. A case-folded last dotted part decides the rest, so
// "build.gradle.kts" is Kotlin and "main.RS" is Rust. ".vimrc", a trailing dot and an empty name
// give Text.
TEST(Language, FileNames) {
    const struct {
        std::string_view name;
        Language expected;
    } rows[] = {
        {"GNUmakefile", Language::Make},
        {"Makefile", Language::Make},
        {"Makefile.win", Language::Make},
        {"Makefile.am", Language::Make},
        {"justfile", Language::Make},
        {"Rakefile", Language::Make},
        {"Containerfile", Language::Dockerfile},
        {"Dockerfile.dev", Language::Dockerfile},
        {".bash_profile", Language::Shell},
        {"PKGBUILD", Language::Shell},
        {".gitmodules", Language::INI},
        {".env", Language::INI},
        {"CMakeLists.txt", Language::CMake},
        {"cmakelists.txt.orig", Language::Text},
        {"build.gradle.kts", Language::Kotlin},
        {"build.gradle", Language::Groovy},
        {"Cargo.lock", Language::TOML},
        {"yarn.lock", Language::TOML},
        {".vimrc", Language::Text},
        {"notes", Language::Text},
        {"python", Language::Python},
        {"main.RS", Language::Rust},
        {"archive.tar.gz", Language::Text},
        {"trailing.", Language::Text},
        {"", Language::Text},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Language::from_file_name(row.name), row.expected);
    }
}

}  // namespace
}  // namespace vossmer::editor
