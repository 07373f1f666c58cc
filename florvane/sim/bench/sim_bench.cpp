#include <florvane-core/start_params.hpp>
#include <florvane-core/worldgen.hpp>
#include <florvane-sim/psi_metrics.hpp>
#include <florvane-sim/sim.hpp>
#include <florvane-sim/world_stats.hpp>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

florvane::World app_world(std::uint64_t seed = 0xF10A) {
    return florvane::worldgen::seed(seed, 240, 2500, {});
}

// One advance of the application's driver (tick, history snapshot, trail frame)
// with full rings, averaged over 100 advances from a fresh world.
void BM_SimAdvance(benchmark::State& state) {
    constexpr int kAdvances = 100;
    const florvane::SimParams params = florvane::start_params();
    for (auto _ : state) {
        state.PauseTiming();
        florvane::Sim sim(app_world(), params, 0xF10A, 200, 24, 30, true,
                          [](std::uint64_t seed) { return app_world(seed); });
        for (int i = 0; i < 200; ++i)  // fill the rings so slots are reused
            sim.push_snapshot();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kAdvances; ++i)
            sim.advance(florvane::Clustering::no);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count() / kAdvances);
    }
}
BENCHMARK(BM_SimAdvance)
    ->Name("BM_SimAdvance/240/2500")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_PsiMetrics(benchmark::State& state) {
    const florvane::World world = app_world();
    for (auto _ : state)
        benchmark::DoNotOptimize(florvane::PsiMetrics::from_world(world));
}
BENCHMARK(BM_PsiMetrics)->Name("BM_PsiMetrics/2500")->Unit(benchmark::kMillisecond);

void BM_WorldStats(benchmark::State& state) {
    const florvane::World world = app_world();
    for (auto _ : state)
        benchmark::DoNotOptimize(florvane::WorldStats::from_world(world));
}
BENCHMARK(BM_WorldStats)->Name("BM_WorldStats/2500")->Unit(benchmark::kMicrosecond);

}  // namespace
