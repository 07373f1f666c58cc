#include <florvane-core/start_params.hpp>
#include <florvane-core/worldgen.hpp>
#include <florvane-physics/tick.hpp>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// The mean time of one tick over the first 100 ticks of a fresh world of
// size × size cells and the given population, under the application's start
// parameters (the population first grows, then falls: a fixed window keeps runs
// comparable).
void BM_Tick(benchmark::State& state) {
    constexpr int kTicks = 100;
    const auto size = static_cast<std::uint64_t>(state.range(0));
    const auto agents = static_cast<std::uint64_t>(state.range(1));
    const florvane::SimParams params = florvane::start_params();
    const florvane::World fresh = florvane::worldgen::seed(0xF10A, size, agents, {});
    for (auto _ : state) {
        florvane::World world = fresh;
        const auto start = std::chrono::steady_clock::now();
        florvane::tick::run(world, params, kTicks);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count() / kTicks);
        benchmark::DoNotOptimize(world);
    }
}
BENCHMARK(BM_Tick)->Args({240, 2500})->Args({40, 120})->UseManualTime()->Unit(benchmark::kMicrosecond);

// Same yardstick as the world library's: a deep copy of the application's world.
void BM_WorldClone(benchmark::State& state) {
    const florvane::World world = florvane::worldgen::seed(0xF10A, 240, 2500, {});
    for (auto _ : state) {
        florvane::World copy = world;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_WorldClone)->Unit(benchmark::kMicrosecond);

}  // namespace
