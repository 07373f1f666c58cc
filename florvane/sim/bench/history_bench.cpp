// The rewind history on the application's world: what a push and a restore
// cost, and what the snapshots hold.
#include <florvane-core/start_params.hpp>
#include <florvane-core/worldgen.hpp>
#include <florvane-physics/tick.hpp>
#include <florvane-sim/history.hpp>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using florvane::History;
using florvane::World;

// 200 snapshots of the application's world after 150 ticks, one tick apart,
// and the world one tick after the newest.
struct Filled {
    History history{200};
    World next;
};

Filled filled(std::uint64_t keyframe_every) {
    World w = florvane::worldgen::seed(0xD0313107, 240, 2500, {});
    const florvane::SimParams params = florvane::start_params();
    for (int i = 0; i < 150; ++i)
        florvane::tick::tick(w, params);
    Filled f{History(200, keyframe_every), {}};
    for (int i = 0; i < 200; ++i) {
        florvane::tick::tick(w, params);
        f.history.push_back(w);
    }
    florvane::tick::tick(w, params);
    f.next = std::move(w);
    return f;
}

// A push into the full history; argument: 1 keeps every snapshot whole (what
// a ring of plain copies costs), 20 is the history's own setting. The counter
// is the bytes of the snapshots' columns.
void BM_HistoryPush(benchmark::State& state) {
    Filled f = filled(static_cast<std::uint64_t>(state.range(0)));
    const World after = f.next;
    const World before = f.history.back();
    bool flip = false;
    for (auto _ : state) {
        f.history.push_back(flip ? before : after);
        flip = !flip;
    }
    state.counters["column_MB"] = static_cast<double>(f.history.column_bytes()) / 1e6;
}
BENCHMARK(BM_HistoryPush)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

// Rewinding one step further back from the snapshot shown, over the whole
// history (what dragging the rewind slider costs per step).
void BM_HistoryStepBack(benchmark::State& state) {
    const Filled f = filled(History::kKeyframeEvery);
    std::uint64_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.history.restored(199 - i).tick);
        i = (i + 1) % 200;
    }
}
BENCHMARK(BM_HistoryStepBack)->Unit(benchmark::kMillisecond);

// The worst jump: from the newest to the snapshot farthest from a whole one.
void BM_HistoryJump(benchmark::State& state) {
    const Filled f = filled(History::kKeyframeEvery);
    bool far = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.history.restored(far ? 1 : 199).tick);
        far = !far;
    }
}
BENCHMARK(BM_HistoryJump)->Unit(benchmark::kMillisecond);

}  // namespace
