// The highlighter on whole documents: the editor highlights the whole text
// again after every edit.

#include <benchmark/benchmark.h>

#include <string>

#include <vossmer-text-editor-core/highlight.hpp>

namespace {

using vossmer::editor::Highlighter;
using vossmer::editor::Language;

// A C file of `lines` lines, about 30 bytes each: directives, declarations,
// calls, strings, numbers and both kinds of comment.
std::string c_source(int lines) {
    static constexpr std::string_view kLines[] = {
        "#include <stdio.h>",
        "/* Counts the cells of a row.",
        "   Returns 0 when empty. */",
        "static int count_cells(const struct row* r) {",
        "    int total = 0; // running sum",
        "    for (size_t i = 0; i < r->n; ++i) {",
        "        if (r->cells[i].value > 0.5f) total += 2;",
        "        else printf(\"cell %zu: %d\\n\", i, total);",
        "    }",
        "    return total == 0 ? -1 : total;",
        "}",
        "",
        "#define MAX_ROWS 0x400",
        "typedef unsigned long mask_t;",
        "char* name = \"Grid\"; char c = 'x';",
        "while (ptr != NULL) ptr = ptr->next;",
    };
    std::string text;
    for (int k = 0; k < lines; ++k) {
        text += kLines[static_cast<std::size_t>(k) % std::size(kLines)];
        text += '\n';
    }
    return text;
}

void BM_Highlight(benchmark::State& state, Language language, int lines) {
    const std::string text = c_source(lines);
    const Highlighter highlighter{language};
    for (auto _ : state)
        benchmark::DoNotOptimize(highlighter.highlight(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}

// Named by hand: the capture macro would space out a "/" in its case name.
BENCHMARK_CAPTURE(BM_Highlight, keyword_c10k, Language::C, 10'000)
    ->Name("BM_Highlight/keyword/c10k")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Highlight, plain_c10k, Language::Text, 10'000)
    ->Name("BM_Highlight/plain/c10k")
    ->Unit(benchmark::kMillisecond);

}  // namespace
