#include <florvane-core/worldgen.hpp>

#include <benchmark/benchmark.h>

namespace {

void BM_WorldGen(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(florvane::worldgen::seed(0xF10A, 240, 2500, {}));
}
BENCHMARK(BM_WorldGen)->Unit(benchmark::kMillisecond);

// A deep copy of the application's world: the yardstick other costs are stated against.
void BM_WorldClone(benchmark::State& state) {
    const florvane::World world = florvane::worldgen::seed(0xF10A, 240, 2500, {});
    for (auto _ : state) {
        florvane::World copy = world;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_WorldClone)->Unit(benchmark::kMicrosecond);

}  // namespace
