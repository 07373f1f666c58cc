// What the diagnostics cost when they have nothing to say: an `update` below
// the watchdog's threshold (goal: at most 100 ns over a direct call, no
// allocation) and the per-frame check with the profiler off (goal: 5 ns).
// Run with VOSSMER_PERF and VOSSMER_UI_SLOW_MS unset.
#include "suite-base/alloc_counter.hpp"
#include "vossmer-ui/diagnostics/perf.hpp"
#include "vossmer-ui/diagnostics/vigia.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace vossmer::ui;

struct Rapida {
    using Model = std::uint64_t;
    using Msg = std::uint64_t;
    static Model update(Model model, Msg msg, const Handle<Msg>&) { return model + msg; }
};

void BM_DirectUpdate(benchmark::State& state) {
    const auto handle = Handle<std::uint64_t>::detached();
    std::uint64_t model = 0;
    for (auto _ : state) {
        model = Rapida::update(model, 1, handle);
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_DirectUpdate);

// The floor of a timed call: the two readings of the monotonic clock.
void BM_TwoClockReads(benchmark::State& state) {
    for (auto _ : state) {
        auto a = vigia::Reloj::now();
        auto b = vigia::Reloj::now();
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_TwoClockReads);

void BM_VigiaFastCall(benchmark::State& state) {
    if (!(vigia::umbral_ms() > 0.0)) state.SkipWithError("VOSSMER_UI_SLOW_MS switches the watchdog off");
    const auto handle = Handle<std::uint64_t>::detached();
    std::uint64_t model = 0;
    const std::uint64_t before = suite::testing::thread_allocations();
    for (auto _ : state) {
        model = vigia::aplicar_update<Rapida>(model, 1, handle);
        benchmark::DoNotOptimize(model);
    }
    const auto allocations = static_cast<double>(suite::testing::thread_allocations() - before);
    state.counters["allocs_per_call"] = allocations / static_cast<double>(state.iterations());
}
BENCHMARK(BM_VigiaFastCall);

void BM_ProfilerOff(benchmark::State& state) {
    if (perf::activo()) state.SkipWithError("VOSSMER_PERF is set");
    for (auto _ : state) {
        bool on = perf::activo();
        benchmark::DoNotOptimize(on);
    }
}
BENCHMARK(BM_ProfilerOff);

}  // namespace
