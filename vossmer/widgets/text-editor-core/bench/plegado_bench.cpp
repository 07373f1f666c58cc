// Finding every foldable region of a 100,000-line indented text, as the
// editor does on every folding query.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <string>

#include "vossmer-text-editor-core/plegado.hpp"

namespace {

using namespace vossmer::editor;

// Blocks nested up to five deep, with blank lines, of 20 to 40 characters.
Buffer indented_text(std::size_t lines) {
    std::mt19937_64 rng(39);
    std::string text;
    std::size_t depth = 0;
    for (std::size_t i = 0; i < lines; ++i) {
        if (rng() % 12 == 0) {
            text += '\n';
            continue;
        }
        const auto step = rng() % 3;
        if (step == 0 && depth < 5) ++depth;
        if (step == 1 && depth > 0) --depth;
        text += std::string(depth * 4, ' ') + "let valor = calcula(índice, 42);\n";
    }
    return Buffer::from_str(text);
}

void BM_Folding(benchmark::State& bench) {
    const Buffer buffer = indented_text(100'000);
    for (auto _ : bench)
        benchmark::DoNotOptimize(plegado::plegables(buffer));
}
BENCHMARK(BM_Folding)->Name("BM_Folding/100k")->Unit(benchmark::kMillisecond);

}  // namespace
