// Painting icons: every call builds the drawing's path anew and strokes it into
// the scene. Goal: at most 2 µs per icon on average.

#include <benchmark/benchmark.h>

#include "vossmer-icons/paint.hpp"

namespace vossmer::icons {
namespace {

// The 117 icons painted into one scene, as a window full of them would be.
void BM_PaintIcon(benchmark::State& state) {
    raster::Scene scene;
    for (auto _ : state) {
        scene.reset();
        for (std::size_t i = 0; i < icon_count; ++i)
            paint_icon(scene, static_cast<float>(i % 13 * 24), static_cast<float>(i / 13 * 24), 24, 24,
                       static_cast<Icon>(i), raster::Color{0, 0, 0, 1}, 1.6f);
        benchmark::DoNotOptimize(scene.encoding().path_data.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(icon_count));
}
BENCHMARK(BM_PaintIcon)->Name("BM_PaintIcon/all");

// Building one drawing's path, the part of the work that is this library's.
void BM_IconPath(benchmark::State& state) {
    for (auto _ : state)
        for (std::size_t i = 0; i < icon_count; ++i)
            benchmark::DoNotOptimize(path(static_cast<Icon>(i)));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(icon_count));
}
BENCHMARK(BM_IconPath)->Name("BM_IconPath/all");

}  // namespace
}  // namespace vossmer::icons
