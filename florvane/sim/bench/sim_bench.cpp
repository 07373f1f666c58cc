/*
 * Benchmarks the simulation at two scales. On the 240/2500 world it measures one Sim advance,
 * PsiMetrics and WorldStats. On the 40/120 world it measures a single tick, and whole phase sweeps
 * over regrowth_rate and carrying_capacity run single-threaded and with one thread per core. The
 * manually timed benchmarks time a batch with steady_clock and divide by the batch size, so the
 * reported figure is per advance or per tick.
 */
#include <florvane-core/start_params.hpp>
#include <florvane-core/worldgen.hpp>
#include <florvane-physics/tick.hpp>
#include <florvane-sim/phase.hpp>
#include <florvane-sim/psi_metrics.hpp>
#include <florvane-sim/sim.hpp>
#include <florvane-sim/world_stats.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

// A fixed default seed, so every benchmark starts from the same world.
florvane::World app_world(std::uint64_t seed = 0xF10A) {
    return florvane::worldgen::seed(seed, 240, 2500, {});
}

// One advance of the application's driver (tick, history snapshot, trail frame)
// with full rings, averaged over 100 advances from a fresh world.
void BM_SimAdvance(benchmark::State& state) {
    constexpr int kAdvances = 100;
    const florvane::SimParams params = florvane::start_params();
    for (auto _ : state) {
        // Building the Sim and filling its rings are left out of the measurement.
        state.PauseTiming();
        florvane::Sim sim(app_world(), params, 0xF10A, 200, 24, 30, true,
                          [](std::uint64_t seed) { return app_world(seed); });
        for (int i = 0; i < 200; ++i)  // fill the rings so slots are reused
            sim.push_snapshot();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kAdvances; ++i)
            sim.advance(florvane::Clustering::no);
        // The elapsed time divided by 100 is what is reported, because UseManualTime makes the
        // library take SetIterationTime's value.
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

namespace {

// One tick of the sweep's small world (40 × 40, 120 agents), averaged over its
// first 100 ticks.
void BM_SmallTick(benchmark::State& state) {
    constexpr int kTicks = 100;
    const florvane::SimParams params = florvane::start_params();
    const florvane::World fresh = florvane::worldgen::seed(7, 40, 120, {});
    for (auto _ : state) {
        // A copy of the same fresh world for every iteration, so each batch runs the same 100
        // ticks.
        florvane::World world = fresh;
        const auto start = std::chrono::steady_clock::now();
        florvane::tick::run(world, params, kTicks);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count() / kTicks);
    }
}
BENCHMARK(BM_SmallTick)->Name("BM_SmallTick/40/120")->UseManualTime()->Unit(benchmark::kMicrosecond);

// A whole sweep; the second argument is the thread count (0: one per core).
void BM_Sweep(benchmark::State& state, std::uint64_t steps, std::uint64_t reps, std::uint64_t ticks) {
    florvane::PhaseSpec spec;
    spec.x_param = "regrowth_rate";
    spec.y_param = "carrying_capacity";
    spec.x_steps = spec.y_steps = steps;
    spec.reps = reps;
    spec.ticks = ticks;
    spec.seed = 1;
    spec.x_min = 0;
    spec.x_max = 0.02f;
    spec.y_min = 20;
    spec.y_max = 80;
    spec.order = florvane::OrderParam::N;
    // state.range(0) is the Arg given at registration: 1 for one thread, 0 for one per core.
    const unsigned threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            florvane::phase::compute_phase(spec, florvane::start_params(), {}, {}, threads));
    // Records the thread count actually requested. For Arg 0 that is what hardware_concurrency
    // reports.
    state.counters["threads"] = threads == 0 ? std::thread::hardware_concurrency() : threads;
}
// Default: a 10 × 10 grid with 1 rep, so 100 runs of 120 ticks. UseRealTime measures wall time,
// which is what a sweep spread over threads should be judged by.
BENCHMARK_CAPTURE(BM_Sweep, default, 10, 1, 120)
    ->Name("BM_Sweep/default")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Large: 24 × 24 × 2 = 1152 runs of 300 ticks, measured in a single iteration.
BENCHMARK_CAPTURE(BM_Sweep, large, 24, 2, 300)
    ->Name("BM_Sweep/large")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
