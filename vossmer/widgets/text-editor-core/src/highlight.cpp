/*
 * Turns file names and cell language tags into a Language through a table indexed by language
 * number, and picks how text of that language is highlighted. Text with any line longer than
 * kLongestHighlightedLine is split so those lines stay plain and the runs between them are
 * highlighted alone. Otherwise Rust and Python go to the tree-sitter parser when parser_can_take
 * allows and to the tokenizer when not, a set of languages have lexers of their own, and the rest
 * use the table's tokenizer record or plain lines. The overload taking DocumentTrees passes parsed
 * text to highlight_taken and otherwise invalidates that language's tree cache.
 */
#include <vossmer-text-editor-core/highlight.hpp>

#include <array>
#include <cstring>
#include <string>

#include <vossmer-text-editor-core/lexers.hpp>
#include <vossmer-text-editor-core/sintaxis.hpp>
#include <vossmer-text-editor-core/treesitter.hpp>

#include "treesitter_pool.hpp"

namespace vossmer::editor {
namespace {

namespace sx = sintaxis;

// One row per language, in language-number order: its label, every tag that
// names it (space-separated, lower case) and the tokenizer record it uses,
// when it goes through the tokenizer.
struct LanguageRow {
    std::string_view label;
    std::string_view tags;
    const sx::EspecSintaxis* spec;
};

// Row n must describe language number n, since rotulo indexes by id and language_of_tag turns a
// row index back into a Language. Tags match as whole words, earliest row first. A row with a null
// spec either has its own case in Highlighter::highlight or, like Text, ends as plain lines.
constexpr std::array<LanguageRow, Language::count> kLanguages{{
    {"Text", "", nullptr},
    {"Rust", "rs rust", nullptr},
    {"Python", "py pyi pyw python bzl bazel star gyp", nullptr},
    {"WAT", "wat wasm", nullptr},
    {"JS", "js mjs cjs jsx javascript", &sx::JS},
    {"TS", "ts mts cts tsx typescript", &sx::JS},
    {"Go", "go", &sx::GO},
    {"C", "c h m mm", &sx::C},
    {"C++", "cc hh cu cpp cxx hpp hxx c++ wgsl glsl hlsl vert frag comp metal", &sx::C},
    {"Java", "java", &sx::JAVA},
    {"Kotlin", "kt kts kotlin", &sx::JAVA},
    {"Ruby", "rb ruby", &sx::RUBY},
    {"PHP", "php", &sx::PHP},
    {"Swift", "swift", &sx::SWIFT},
    {"Lua", "lua", &sx::LUA},
    {"Zig", "zig", &sx::ZIG},
    {"Haskell", "hs haskell", &sx::HASKELL},
    {"Shell", "sh zsh ksh bash fish shell nu", &sx::SHELL},
    {"SQL", "sql", &sx::SQL},
    {"Rhai", "rhai", &sx::RHAI},
    {"JSON", "json jsonc", nullptr},
    {"RON", "ron", nullptr},
    {"TOML", "toml lock", nullptr},
    {"INI", "ini cfg conf env npmrc desktop service gitignore properties dockerignore editorconfig", nullptr},
    {"YAML", "yml yaml", nullptr},
    {"Markdown", "md mdx org adoc markdown asciidoc", nullptr},
    {"HTML", "htm html vue hbs ejs erb j2 tmpl twig astro jinja jinja2 svelte liquid mustache", nullptr},
    {"XML", "ui xml svg xaml xhtml plist csproj storyboard gradle.kts", nullptr},
    {"CSS", "css scss sass less styl", nullptr},
    {"Diff", "diff patch", nullptr},
    {"C#", "cs csx", &sx::CSHARP},
    {"Scala", "sc scala", &sx::SCALA},
    {"Dart", "dart", &sx::DART},
    {"Nim", "nim nims nimble", &sx::NIM},
    {"Elixir", "ex exs eex heex", &sx::ELIXIR},
    {"Erlang", "erl hrl", &sx::ERLANG},
    {"Clojure", "clj cljs cljc edn", &sx::CLOJURE},
    {"R", "r", &sx::ERRE},
    {"Perl", "pl pm perl", &sx::PERL},
    {"Julia", "jl", &sx::JULIA},
    {"OCaml", "ml mli", &sx::OCAML},
    {"Elisp", "el elisp", &sx::ELISP},
    {"VimScript", "vim vimrc", &sx::VIMSCRIPT},
    {"Asm", "s asm nasm", &sx::ASM},
    {"PowerShell", "ps1 psm1 psd1", &sx::POWERSHELL},
    {"Batch", "bat cmd", &sx::BATCH},
    {"Make", "mk mak make just", &sx::MAKE},
    {"CMake", "cmake", &sx::CMAKE},
    {"Dockerfile", "dockerfile containerfile", &sx::DOCKERFILE},
    {"Nix", "nix", &sx::NIX},
    {"Terraform", "tf hcl tfvars", &sx::HCL},
    {"Protobuf", "proto", &sx::PROTO},
    {"GraphQL", "gql graphql", &sx::GRAPHQL},
    {"TeX", "tex sty cls bib", &sx::TEX},
    {"Groovy", "groovy gradle", &sx::GROOVY},
    {"Crystal", "cr", &sx::CRYSTAL},
}};

// Lowers only the bytes A to Z; every other byte, UTF-8 sequences included, is copied unchanged.
std::string ascii_lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

// Compares whole entries: for tags "rs rust" and tag "rust", "rs" fails, "rs " is dropped, no
// space remains and "rust" matches; the tag "r" would match neither. An empty list gives false.
bool holds_tag(std::string_view tags, std::string_view tag) {
    while (!tags.empty()) {
        const std::size_t space = tags.find(' ');
        if (tags.substr(0, space) == tag) return true;
        if (space == std::string_view::npos) break;
        tags.remove_prefix(space + 1);
    }
    return false;
}

// Needed because the Text row's empty tag list never matches; any unknown tag also ends as Text.
Language language_of_tag(std::string_view lowered_tag) {
    if (lowered_tag.empty()) return Language::Text;
    for (std::size_t n = 0; n < kLanguages.size(); ++n)
        if (holds_tag(kLanguages[n].tags, lowered_tag)) return Language(static_cast<Language::Id>(n));
    return Language::Text;
}

template <std::size_t N>
bool is_one_of(std::string_view text, const std::string_view (&names)[N]) {
    for (std::string_view name : names)
        if (text == name) return true;
    return false;
}

}  // namespace

std::string_view Language::rotulo() const {
    return kLanguages[id_].label;
}

Language Language::from_cell_language(std::string_view tag) {
    return language_of_tag(ascii_lower(tag));
}

// Exact names come before extensions: lowered, "Makefile.am" has stem "makefile" and is Make, and
// "Dockerfile.dev" is Dockerfile, but "justfile.bak" falls through to its extension "bak" and is
// Text.
Language Language::from_file_name(std::string_view name) {
    static constexpr std::string_view kMakeNames[] = {"gnumakefile", "makefile", "justfile", "rakefile"};
    static constexpr std::string_view kMakeStems[] = {"gnumakefile", "makefile"};
    static constexpr std::string_view kDockerNames[] = {"containerfile", "dockerfile"};
    static constexpr std::string_view kIniNames[] = {
        ".env", ".npmrc", ".gitignore", ".gitconfig", ".gitmodules", ".dockerignore", ".editorconfig"};
    static constexpr std::string_view kShellNames[] = {".bashrc",       ".zshrc",   ".zshenv", ".profile",
                                                       ".bash_profile", "pkgbuild", "apkbuild"};

    const std::string lowered = ascii_lower(name);
    const std::string_view whole = lowered;
    const std::string_view stem = whole.substr(0, whole.find('.'));

    if (is_one_of(whole, kMakeNames) || is_one_of(stem, kMakeStems)) return Language::Make;
    if (is_one_of(whole, kDockerNames) || is_one_of(stem, kDockerNames)) return Language::Dockerfile;
    if (is_one_of(whole, kIniNames)) return Language::INI;
    if (is_one_of(whole, kShellNames)) return Language::Shell;
    if (whole == "cmakelists.txt") return Language::CMake;

    const std::size_t last_dot = whole.rfind('.');
    // With no dot, or only a leading one, the whole name is the tag: "rs" is Rust, ".zig" is Text.
    // Otherwise the part after the last dot is used: "build.gradle.kts" gives "kts", Kotlin, and
    // "foo." gives the empty tag, Text.
    const bool whole_is_tag = last_dot == std::string_view::npos || last_dot == 0;
    return language_of_tag(whole_is_tag ? whole : whole.substr(last_dot + 1));
}

namespace {

bool is_parsed(Language language) {
    return language == Language::Rust || language == Language::Python;
}

// Whether a line of `text` (LF to LF) is longer than kLongestHighlightedLine.
bool has_long_line(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const void* lf = std::memchr(text.data() + start, '\n', text.size() - start);
        const std::size_t end =
            lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) : text.size();
        if (end - start > kLongestHighlightedLine) return true;
        start = end + 1;
    }
    return false;
}

// Every road but the parsed one: Rust and Python through the tokenizer.
std::vector<LineSpans> by_hand(Language language, std::string_view text) {
    if (language == Language::Rust) return sx::tokenizar(text, sx::RUST);
    if (language == Language::Python) return sx::tokenizar(text, sx::PYTHON);
    return Highlighter{language}.highlight(text);
}

// The long lines plain and each run of lines between them highlighted by
// hand as a text of its own.
std::vector<LineSpans> around_long_lines(Language language, std::string_view text) {
    const std::vector<std::string_view> lines = iterate_lines(text);
    std::vector<LineSpans> out;
    out.reserve(lines.size());
    std::size_t run = 0;
    // Highlights lines [run, end); an empty run, as between two adjacent long lines, adds nothing.
    const auto flush = [&](std::size_t end) {
        if (run < end) {
            // Pointer differences are valid since every line views `text`; the slice stops at the
            // last line's content, leaving out its line break.
            const auto from = static_cast<std::size_t>(lines[run].data() - text.data());
            const auto to =
                static_cast<std::size_t>(lines[end - 1].data() - text.data()) + lines[end - 1].size();
            for (LineSpans& line : by_hand(language, text.substr(from, to - from)))
                out.push_back(std::move(line));
        }
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].size() <= kLongestHighlightedLine) continue;
        flush(i);
        // A single line holds no LF, so plain_lines returns exactly one entry.
        out.push_back(plain_lines(lines[i]).front());
        run = i + 1;
    }
    flush(lines.size());
    return out;
}

}  // namespace

std::vector<LineSpans> Highlighter::highlight(std::string_view text) const {
    if (has_long_line(text)) return around_long_lines(language, text);
    switch (language.id()) {
        case Language::Rust:
            // A refused text still gets tokenizer colours, not plain lines.
            if (!parser_can_take(language, text)) return by_hand(language, text);
            return highlight_treesitter(language, text, rust_kind);
        case Language::Python:
            if (!parser_can_take(language, text)) return by_hand(language, text);
            return highlight_treesitter(language, text, python_kind);
        case Language::WAT:
            return wat::highlight(text);
        case Language::JSON:
            return json::highlight(text);
        case Language::RON:
            return ron::highlight(text);
        case Language::TOML:
            return toml::highlight(text, toml::Ini::no);
        case Language::INI:
            return toml::highlight(text, toml::Ini::yes);
        case Language::YAML:
            return yaml::highlight(text);
        case Language::Markdown:
            return markdown::highlight(text);
        case Language::HTML:
        case Language::XML:
            return marcado::highlight(text);
        case Language::CSS:
            return css::highlight(text);
        case Language::Diff:
            return diff::highlight(text);
        default:
            break;
    }
    // Languages without a case above; a row with no tokenizer record, such as Text, gets one Plain
    // span per line.
    if (const sx::EspecSintaxis* spec = kLanguages[language.id()].spec) return sx::tokenizar(text, *spec);
    return plain_lines(text);
}

std::shared_ptr<const std::vector<LineSpans>> Highlighter::highlight(std::string_view text,
                                                                     DocumentTrees& trees) const {
    // Only Rust and Python use `trees`, and only with no long line and parser_can_take's consent;
    // otherwise their cache is invalidated before the fallback.
    if (is_parsed(language)) {
        if (!has_long_line(text) && parser_can_take(language, text))
            return highlight_taken(language, text, language == Language::Rust ? rust_kind : python_kind,
                                   trees);
        invalidate_tree_cache(trees, language);
    }
    // The result is wrapped in a new shared vector; the one-argument highlight repeats the
    // long-line check.
    return std::make_shared<const std::vector<LineSpans>>(highlight(text));
}

}  // namespace vossmer::editor
