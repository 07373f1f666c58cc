// Which road each language takes, and a small sample of every tokenizer
// language highlighted into well-formed lines.

#include <gtest/gtest.h>

#include <string>

#include <vossmer-text-editor-core/highlight.hpp>
#include <vossmer-text-editor-core/lexers.hpp>
#include <vossmer-text-editor-core/sintaxis.hpp>
#include <vossmer-text-editor-core/treesitter.hpp>

#include "highlight_test_support.hpp"

namespace vossmer::editor {
namespace {

namespace sx = sintaxis;

// A text on which the records differ: comment markers, quotes, directives,
// annotations, capitals and words from many lists.
constexpr std::string_view kMixed =
    "#include <x>\n"
    "// a /* b */ -- c # d ; e % f\n"
    "@Anno fn func def let Foo(1) \"s\" 'c' `g` $v %p\n"
    "\"\"\"t\"\"\" {- h -} (* i *) #[ j ]# <# k #> #= l =#\n"
    "SELECT from FROM param true nil None null \\section v:true rem x :: y --[[ z ]]\n";

using Lexer = std::vector<LineSpans> (*)(std::string_view);

// Each language must take exactly one road: a lexer of its own, the parser for Rust and Python, a
// tokenizer record, or, with none, plain lines. The rows run in number order, so the loop index
// checks each number. The road checks follow the field order lexer, parsed, spec.
TEST(Highlighter, EachLanguageTakesItsRoad) {
    // TOML and INI share toml::highlight, told apart by its Ini flag; the captureless lambdas
    // convert to the Lexer function pointer, which lets them be constexpr.
    constexpr Lexer toml_lexer = [](std::string_view text) { return toml::highlight(text, toml::Ini::no); };
    constexpr Lexer ini_lexer = [](std::string_view text) { return toml::highlight(text, toml::Ini::yes); };
    const struct {
        Language language;
        const sx::EspecSintaxis* spec;  // none of the three roads: one plain span per line
        // Defaults let a row name only the fields its road needs; a row with all three null is a
        // plain-text language.
        Lexer lexer = nullptr;
        KindFn parsed = nullptr;
    } rows[] = {
        {Language::Text, nullptr},
        {Language::Rust, nullptr, nullptr, rust_kind},
        {Language::Python, nullptr, nullptr, python_kind},
        {Language::WAT, nullptr, wat::highlight},
        {Language::JS, &sx::JS},
        {Language::TS, &sx::JS},
        {Language::Go, &sx::GO},
        {Language::C, &sx::C},
        {Language::Cpp, &sx::C},
        {Language::Java, &sx::JAVA},
        {Language::Kotlin, &sx::JAVA},
        {Language::Ruby, &sx::RUBY},
        {Language::PHP, &sx::PHP},
        {Language::Swift, &sx::SWIFT},
        {Language::Lua, &sx::LUA},
        {Language::Zig, &sx::ZIG},
        {Language::Haskell, &sx::HASKELL},
        {Language::Shell, &sx::SHELL},
        {Language::SQL, &sx::SQL},
        {Language::Rhai, &sx::RHAI},
        {Language::JSON, nullptr, json::highlight},
        {Language::RON, nullptr, ron::highlight},
        {Language::TOML, nullptr, toml_lexer},
        {Language::INI, nullptr, ini_lexer},
        {Language::YAML, nullptr, yaml::highlight},
        {Language::Markdown, nullptr, markdown::highlight},
        {Language::HTML, nullptr, marcado::highlight},
        {Language::XML, nullptr, marcado::highlight},
        {Language::CSS, nullptr, css::highlight},
        {Language::Diff, nullptr, diff::highlight},
        {Language::CSharp, &sx::CSHARP},
        {Language::Scala, &sx::SCALA},
        {Language::Dart, &sx::DART},
        {Language::Nim, &sx::NIM},
        {Language::Elixir, &sx::ELIXIR},
        {Language::Erlang, &sx::ERLANG},
        {Language::Clojure, &sx::CLOJURE},
        {Language::R, &sx::ERRE},
        {Language::Perl, &sx::PERL},
        {Language::Julia, &sx::JULIA},
        {Language::OCaml, &sx::OCAML},
        {Language::Elisp, &sx::ELISP},
        {Language::VimScript, &sx::VIMSCRIPT},
        {Language::Asm, &sx::ASM},
        {Language::PowerShell, &sx::POWERSHELL},
        {Language::Batch, &sx::BATCH},
        {Language::Make, &sx::MAKE},
        {Language::CMake, &sx::CMAKE},
        {Language::Dockerfile, &sx::DOCKERFILE},
        {Language::Nix, &sx::NIX},
        {Language::Terraform, &sx::HCL},
        {Language::Protobuf, &sx::PROTO},
        {Language::GraphQL, &sx::GRAPHQL},
        {Language::TeX, &sx::TEX},
        {Language::Groovy, &sx::GROOVY},
        {Language::Crystal, &sx::CRYSTAL},
    };
    ASSERT_EQ(std::size(rows), Language::count);
    int tokenized = 0;
    int lexed = 0;
    for (std::size_t n = 0; n < std::size(rows); ++n) {
        const auto& row = rows[n];
        SCOPED_TRACE(row.language.rotulo());
        // Fails when a row is out of order, since row n must hold language number n.
        EXPECT_EQ(row.language.number(), n);
        const auto got = Highlighter{row.language}.highlight(kMixed);
        // A lexer row is checked first and skips the rest, so a row that set both lexer and parsed
        // would be tested only on its lexer.
        if (row.lexer) {
            ++lexed;
            EXPECT_EQ(got, row.lexer(kMixed));
            continue;
        }
        if (row.parsed) {
            EXPECT_EQ(got, highlight_treesitter(row.language, kMixed, row.parsed));
            // The parser's result must also differ from plain lines, so a parser road that
            // coloured nothing in kMixed fails here.
            EXPECT_NE(got, plain_lines(kMixed));
            continue;
        }
        if (!row.spec) {
            EXPECT_EQ(got, plain_lines(kMixed));
            continue;
        }
        ++tokenized;
        EXPECT_EQ(got, sx::tokenizar(kMixed, *row.spec));
    }
    // 42 tokenized, 11 lexed, Rust and Python parsed and Text plain add up to the 56 rows.
    EXPECT_EQ(tokenized, 42);
    EXPECT_EQ(lexed, 11);
}

// The sample sets tell every pair of the records the dispatch uses apart, so
// the table above pins each language to its own record.
TEST(Highlighter, TheMixedSampleTellsTheRecordsApart) {
    // Thirty-nine records serve the 42 tokenizer languages, since JS and TS, C and C++, and Java
    // and Kotlin share one each.
    const sx::EspecSintaxis* specs[] = {
        &sx::JS,     &sx::GO,         &sx::C,       &sx::JAVA,       &sx::RUBY,  &sx::PHP,
        &sx::SWIFT,  &sx::LUA,        &sx::ZIG,     &sx::HASKELL,    &sx::SHELL, &sx::SQL,
        &sx::RHAI,   &sx::CSHARP,     &sx::SCALA,   &sx::DART,       &sx::NIM,   &sx::ELIXIR,
        &sx::ERLANG, &sx::CLOJURE,    &sx::ERRE,    &sx::PERL,       &sx::JULIA, &sx::OCAML,
        &sx::ELISP,  &sx::VIMSCRIPT,  &sx::ASM,     &sx::POWERSHELL, &sx::BATCH, &sx::MAKE,
        &sx::CMAKE,  &sx::DOCKERFILE, &sx::NIX,     &sx::HCL,        &sx::PROTO, &sx::GRAPHQL,
        &sx::TEX,    &sx::GROOVY,     &sx::CRYSTAL,
    };
    std::vector<std::vector<LineSpans>> results;
    for (const auto* spec : specs)
        results.push_back(sx::tokenizar(kMixed, *spec));
    // Every unordered pair is compared once, 39 × 38 / 2 = 741 checks; two equal results would let
    // the dispatch table above swap those records without any failure.
    for (std::size_t a = 0; a < results.size(); ++a)
        for (std::size_t b = a + 1; b < results.size(); ++b) {
            SCOPED_TRACE(std::to_string(a) + " against " + std::to_string(b));
            EXPECT_NE(results[a], results[b]);
        }
}

// Each sample mixes comments, strings and directives with cases such as multi-line comments,
// triple quotes and CRLF endings. The result must be well formed against its sample and hold at
// least one Keyword span.
TEST(Highlighter, EveryTokenizerLanguageGivesWellFormedLines) {
    const struct {
        Language language;
        std::string_view sample;
    } rows[] = {
        {Language::JS,
         "import { x } from './x.js';\nconst el = $el ?? `t${1}`; /* open\n\nstill */ foo(.5)\n"},
        {Language::TS, "export interface Foo { n: number }\nlet s: string = 'x\\'y';\n"},
        {Language::Go, "package main\nfunc main() { x := 1..5; fmt.Println(\"hé\") }\n"},
        {Language::C, "  #include <stdio.h>\nint main(void) { return NULL; } // é\n\"s\" #x\n"},
        {Language::Cpp,
         "template <typename T> class V { T* p = nullptr; };\n/* a\r\n b */ auto x = 1'000;\n"},
        {Language::Java, "@Override public void run() { String s = \"x\"; }\n"},
        {Language::Kotlin, "data class P(val x: Int)\nfun main() = println(P(1))\n"},
        {Language::Ruby, "def ok?\n  defined?(@count) && $stdout\nend # done\n"},
        {Language::PHP, "<?php echo $this->x; # c\n// d\n"},
        {Language::Swift, "@MainActor struct A { let x: Int = 0 }\n"},
        {Language::Lua, "local t = {} --[[ a\nb ]] -- c\nreturn nil\n"},
        {Language::Zig, "const std = @import(\"std\");\npub fn main() void {}\n"},
        {Language::Haskell, "main :: IO ()\nmain = let x' = Just 1 in print x' {- c -}\n"},
        {Language::Shell, "#!/bin/sh\nif [ -n \"$X\" ]; then echo 'y'; fi\n"},
        {Language::SQL, "SELECT * FROM t WHERE a = 'x' -- c\n/* d */ insert into t values (1);\n"},
        {Language::Rhai, "let x = 1; fn f() { return (); }\n"},
        {Language::CSharp, "namespace N { public record R(int X); }\n"},
        {Language::Scala, "val s = \"\"\"a\nb\nc\"\"\"\n@main def run(): Unit = ()\n"},
        {Language::Dart, "@override\nFuture<void> main() async { final s = '''x'''; }\n"},
        {Language::Nim, "proc f(x: int): int = x #[ c ]# # d\n"},
        {Language::Elixir, "defmodule M do\n  @doc \"\"\"\n  x\n  \"\"\"\n  def ok?, do: nil\nend\n"},
        {Language::Erlang, "-module(m). % c\nf(X) -> case X of _ -> {ok, X} end.\n"},
        {Language::Clojure, "(defn f [x] (:k x)) ; c\n(-> x inc)\n"},
        {Language::R, "x <- c(1, 2) # c\nif (is.na(x)) NULL\n"},
        {Language::Perl, "my %h = (a => 1); print $h{a}; # c\n@list = qw(a b);\n"},
        {Language::Julia, "function f!(x) #= c\n=# return x end\n"},
        {Language::OCaml, "let rec f x' = (* c *) match x' with None -> () | Some _ -> ()\n"},
        {Language::Elisp, "(defun f (x) \"doc\" (let* ((y t)) (setq-default z nil))) ; c\n"},
        {Language::VimScript, "\" comment\nlet &tw = 80 | if v:true | echo 'x' | endif\n"},
        {Language::Asm, "section .text\nmov rax, 1 ; c\n%define X /* d */ // e\n"},
        {Language::PowerShell, "<# a\nb #> function f { $x = Get-Item $PSItem } # c\n"},
        {Language::Batch, "@echo off\nrem a comment\n:: another\nset X=%PATH%\n"},
        {Language::Make, "all: $(OBJ)\n\t@echo \"x\" # c\n-include deps.mk\n"},
        {Language::CMake, "ADD_EXECUTABLE(app main.c) # c\nset(X ${Y} ON)\n"},
        {Language::Dockerfile, "from debian:12 as base\nRUN echo \"$HOME\" # c\n"},
        {Language::Nix, "{ pkgs }: let x' = 1; in pkgs.mkDerivation { } /* c */ # d\n"},
        {Language::Terraform, "resource \"x\" \"y\" { count = 1 } # c\n// d\n"},
        {Language::Protobuf, "syntax = \"proto3\";\nmessage M { repeated int32 x = 1; }\n"},
        {Language::GraphQL, "type Query { me: User @auth }\n\"\"\"\ndoc\n\"\"\"\n"},
        {Language::TeX, "\\section{Intro} % c\n\\textbf{x} $y$\n"},
        {Language::Groovy, "def s = '''a\nb'''\n@Field int x = 0\n"},
        {Language::Crystal, "class A\n  @x : Int32 = 0\n  def ok?; true; end\nend\n"},
    };
    // Matches the 42 tokenized languages counted in the dispatch test, so a table that drops or
    // adds a sample stops the test.
    ASSERT_EQ(std::size(rows), 42u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language.rotulo());
        const auto result = Highlighter{row.language}.highlight(row.sample);
        expect_well_formed(result, row.sample);
        // Scans every span of every line; one Keyword anywhere is enough.
        bool keyword = false;
        for (const LineSpans& line : result)
            for (const Span& span : line)
                keyword = keyword || span.kind == SpanKind::Keyword;
        EXPECT_TRUE(keyword) << "the sample shows no keyword";
    }
}

}  // namespace
}  // namespace vossmer::editor
