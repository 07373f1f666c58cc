// Soft wrap on a 100,000-line text whose every tenth line is longer than the
// 80 columns: building the wrap map (redone after every edit while soft wrap
// is on) and looking rows up both ways through a layout that also hides
// folded regions.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "vossmer-text-editor/geometria.hpp"

namespace {

using namespace vossmer::editor;

constexpr std::size_t kLines = 100'000;
constexpr std::size_t kColumns = 80;
constexpr std::size_t kLookups = 10'000;

// Indented program lines of 20 to 60 characters; every tenth about 200.
Buffer wrap_text() {
    static const char* const kShort[] = {
        "let señal = compute(value, índice);",
        "if (count > limit) { return año; }",
        "for item in items { total += item; }",
        "fn parse(input: &str) -> u32 {",
    };
    std::mt19937_64 rng(39);
    std::string text;
    for (std::size_t i = 0; i < kLines; ++i) {
        text += std::string(rng() % 4 * 4, ' ');
        if (i % 10 == 0) {
            for (int w = 0; w < 6; ++w)
                text += std::string(kShort[rng() % std::size(kShort)]) + " ";
        } else {
            text += kShort[rng() % std::size(kShort)];
        }
        text += '\n';
    }
    return Buffer::from_str(text);
}

std::shared_ptr<const MapaAjuste> build(const Buffer& buffer) {
    auto map = MapaAjuste::construir(kColumns, buffer.len_lines(), buffer.line_lens(), buffer);
    return std::make_shared<const MapaAjuste>(std::move(*map));
}

// One folded range every 100 lines.
Disposicion layout_of(const Buffer& buffer) {
    std::vector<LineasOcultas> folds;
    for (std::size_t line = 50; line + 10 < buffer.len_lines(); line += 100)
        folds.push_back({line, line + 5});
    return Disposicion::de_lineas(buffer.len_lines(), 16.8f).con_ajuste(build(buffer)).con_pliegues(folds);
}

void BM_WrapMapBuild(benchmark::State& bench) {
    const Buffer buffer = wrap_text();
    for (auto _ : bench) {
        auto map = MapaAjuste::construir(kColumns, buffer);
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(BM_WrapMapBuild)->Name("BM_WrapMap/100k")->Unit(benchmark::kMillisecond);

// Each iteration is one lookup.
void BM_WrapMapRowOfPosition(benchmark::State& bench) {
    const Buffer buffer = wrap_text();
    const Disposicion layout = layout_of(buffer);
    std::mt19937_64 rng(1);
    std::vector<Position> positions(kLookups);
    for (Position& p : positions)
        p = {rng() % buffer.len_lines(), rng() % 200};
    std::size_t i = 0;
    for (auto _ : bench) {
        const Position& p = positions[i++ % kLookups];
        benchmark::DoNotOptimize(layout.fila_de_pos(p.line, p.col));
    }
}
BENCHMARK(BM_WrapMapRowOfPosition)->Name("BM_WrapMap/100k/fila_de_pos");

void BM_WrapMapPositionOfRow(benchmark::State& bench) {
    const Buffer buffer = wrap_text();
    const Disposicion layout = layout_of(buffer);
    std::mt19937_64 rng(2);
    std::vector<std::size_t> rows(kLookups);
    for (std::size_t& r : rows)
        r = rng() % layout.filas();
    std::size_t i = 0;
    for (auto _ : bench)
        benchmark::DoNotOptimize(layout.linea_de_fila(rows[i++ % kLookups]));
}
BENCHMARK(BM_WrapMapPositionOfRow)->Name("BM_WrapMap/100k/linea_de_fila");

}  // namespace
