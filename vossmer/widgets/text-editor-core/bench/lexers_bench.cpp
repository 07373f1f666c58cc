// The hand-written lexers on whole documents of 10,000 lines, and the Markdown
// inline scan on one long line of delimiters that never close.

#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <string_view>

#include <vossmer-text-editor-core/highlight.hpp>

namespace {

using vossmer::editor::Highlighter;
using vossmer::editor::Language;

// Seven lines that mix string escapes, an escaped quote inside a string, integers, a fraction, an
// exponent, null and nested objects, so the JSON lexer meets every token kind within each seven
// lines.
constexpr std::string_view kJson[] = {
    "{",
    "  \"name\": \"florvane-grid\",",
    "  \"version\" : 3, \"enabled\": true,",
    "  \"cells\": [1, 2.5, -3e4, null],",
    "  \"label\": \"caf\\u00e9 \\\"quoted\\\"\",",
    "  \"nested\": {\"a\": {\"b\": [\"x\", \"y\"]}}",
    "}",
};

// A document marker, a trailing comment, a flow sequence, a block item, an anchor and its alias,
// and a value holding colons.
constexpr std::string_view kYaml[] = {
    "---",
    "server:",
    "  host: grid.example.org # main",
    "  ports: [8080, 8081]",
    "  - name: \"agent one\"",
    "    base: &defaults 1.5",
    "    ref: *defaults",
    "    enabled: yes",
    "    url: http://x.y/path",
};

// Table and array-of-tables headers, trailing comments, a date-time, an array with both quote
// kinds and an inline table, and an indented dotted key.
constexpr std::string_view kToml[] = {
    "[package]",
    "name = \"florvane\" # the app",
    "version = \"0.3.1\"",
    "released = 1979-05-27T07:32:00Z",
    "features = [\"grid\", 'sim', {opt = true}]",
    "  indented.key = false",
    "",
    "[[bin]] # trailing",
};

// A block comment runs across the fifth and sixth lines, so the lexer must carry state from one
// line to the next.
constexpr std::string_view kCss[] = {
    "@media screen and (min-width: 40em) {",
    ".grid > .cell:hover, #main a {",
    "  color: #ff8800; margin : 0 auto;",
    "  font: 12px/1.5 \"Noto Sans\", sans-serif;",
    "  /* a comment",
    "     over two lines */ width: 50%;",
    "}",
    "} // done",
};

// An attribute list and a comment each span two lines.
constexpr std::string_view kHtml[] = {
    "<!DOCTYPE html>",
    "<html lang=\"es\">",
    "<head><title>Florvane &amp; grid</title></head>",
    "<body class='main'>",
    "  <a href=\"/x?y=1\" data-id=\"7\"",
    "     title=\"continued\">link</a> &nbsp;",
    "  <!-- a comment",
    "  over two lines --> <br/>",
    "</body></html>",
};

// The *y* sits between the two fence lines.
constexpr std::string_view kMarkdown[] = {
    "# Florvane",
    "> A grid world where agents live.",
    "- **bold** and *em* and `code` items",
    "1. see [the docs](https://example.org/docs)",
    "| cell | value |",
    "```",
    "let x = *y*;",
    "```",
    "- - -",
    "Plain text with _under_ and __strong__ words.",
};

std::string repeat_lines(std::span<const std::string_view> lines, int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        text += lines[static_cast<std::size_t>(k) % lines.size()];
        text += '\n';
    }
    return text;
}

// Building the highlighter before the loop keeps its setup out of the timing; bytes per iteration
// make the result a throughput.
void run(benchmark::State& state, Language language, const std::string& text) {
    const Highlighter highlighter{language};
    for (auto _ : state)
        benchmark::DoNotOptimize(highlighter.highlight(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

// The document is made before `run`, outside the timing.
void BM_HighlightLexer(benchmark::State& state, Language language, std::span<const std::string_view> lines) {
    run(state, language, repeat_lines(lines, 10'000));
}

// "*", "_" and "[" repeated: no "]" ever closes a bracket.
void BM_HighlightMarkdownOneLine(benchmark::State& state) {
    // 33,334 repeats give 100,002 bytes; the resize cuts them to 100,000, ending on a "*". With no
    // newline the text is one line.
    std::string line;
    while (line.size() < 100'000)
        line += "*_[";
    line.resize(100'000);
    run(state, Language::Markdown, line);
}

// Named by hand: the capture macro would space out a "/" in its case name.
BENCHMARK_CAPTURE(BM_HighlightLexer, json, Language::JSON, kJson)
    ->Name("BM_Highlight/lexers/json10k")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HighlightLexer, yaml, Language::YAML, kYaml)
    ->Name("BM_Highlight/lexers/yaml10k")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HighlightLexer, toml, Language::TOML, kToml)
    ->Name("BM_Highlight/lexers/toml10k")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HighlightLexer, css, Language::CSS, kCss)
    ->Name("BM_Highlight/lexers/css10k")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HighlightLexer, html, Language::HTML, kHtml)
    ->Name("BM_Highlight/lexers/html10k")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HighlightLexer, markdown, Language::Markdown, kMarkdown)
    ->Name("BM_Highlight/lexers/markdown10k")
    ->Unit(benchmark::kMillisecond);
// Plain BENCHMARK, since it takes no language or sample.
BENCHMARK(BM_HighlightMarkdownOneLine)->Name("BM_Highlight/markdown_one_line")->Unit(benchmark::kMillisecond);

}  // namespace
