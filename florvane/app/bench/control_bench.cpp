// The whole `update(Tick)` with its plan-request tail on the application's
// world, also while a phase sweep runs, and the memory the model holds once
// its rings are full.

#include <florvane-app/start.hpp>
#include <florvane-app/update.hpp>
#include <vossmer-ui/handle.hpp>

#include <suite-testing/temp_env.hpp>
#include <vossmer-clipboard/clipboard.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace florvane {
namespace {

// Collects what the jobs deliver, as the program's event loop would.
class Inbox {
  public:
    AppHandle handle() const {
        return AppHandle::lifted([state = state_](Msg message) {
            std::scoped_lock lock(state->mutex);
            state->messages.push_back(std::move(message));
            state->arrived.notify_all();
        });
    }

    // Applies delivered messages until no job is pending (and, with
    // `with_sweep`, until the phase sweep is over too).
    Model settle(Model model, bool with_sweep = false) const {
        while (model.psi_pending || model.plan_pending || (with_sweep && model.phase_lab.progress)) {
            std::vector<Msg> batch;
            {
                std::unique_lock lock(state_->mutex);
                state_->arrived.wait(lock, [&] { return !state_->messages.empty(); });
                batch.swap(state_->messages);
            }
            for (Msg& message : batch)
                model = update(std::move(model), std::move(message), handle());
        }
        return model;
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable arrived;
        std::vector<Msg> messages;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

Model tick_settled(Model model, const Inbox& inbox) {
    model = update(std::move(model), msg::Tick{}, inbox.handle());
    return inbox.settle(std::move(model));
}

// The first model with no user files, after `ticks` ticks with every job
// answered.
Model model_after(int ticks, const Inbox& inbox) {
    const suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    Model model = inbox.settle(first_model(std::make_unique<vossmer::clipboard::MemClipboard>()));
    for (int i = 0; i < ticks; ++i)
        model = tick_settled(std::move(model), inbox);
    return model;
}

enum class TickKind { plain, sampling, sampling_3d };

// One timed `update(Tick)` per iteration on the world after 200 ticks (the
// rewind ring full); untimed ticks in between bring the counter to the kind
// wanted, and the jobs' answers are applied outside the timing.
void BM_AppTick(benchmark::State& state, TickKind kind) {
    const Inbox inbox;
    Model model = model_after(200, inbox);
    if (kind == TickKind::sampling_3d) model = update(std::move(model), msg::ToggleMode3d{}, inbox.handle());
    const bool sampling = kind != TickKind::plain;
    for (auto _ : state) {
        state.PauseTiming();
        while (((model.sim.ticks + 1) % 3 == 0) != sampling)
            model = tick_settled(std::move(model), inbox);
        state.ResumeTiming();
        model = update(std::move(model), msg::Tick{}, inbox.handle());
        state.PauseTiming();
        model = inbox.settle(std::move(model));
        state.ResumeTiming();
    }
    state.counters["agents"] = static_cast<double>(model.sim.world.lemmings.size());
}
BENCHMARK_CAPTURE(BM_AppTick, plain, TickKind::plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AppTick, sampling, TickKind::sampling)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AppTick, sampling_3d, TickKind::sampling_3d)->Unit(benchmark::kMillisecond);

// The `q` quantile (0..1) of the samples, nearest rank.
double quantile(std::vector<double> samples, double q) {
    if (samples.empty()) return 0.0;
    std::ranges::sort(samples);
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(samples.size())));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

// `update(Tick)` on the world after 200 ticks, every tick timed (the third
// ticks' sampling included), with a phase sweep of 24 × 24 cells, 2
// repetitions and 300 ticks running in its job on the application's workers
// and priority, or without one. The median and 95th percentile of the ticks
// are the figures to compare; the sweep outlasts the measurement, and the
// benchmark waits for its matrix and reports its wall time.
void BM_TickDuringSweep(benchmark::State& state, bool sweep) {
    const Inbox inbox;
    Model model = model_after(200, inbox);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    if (sweep) {
        model.phase_lab.steps = 24;
        model.phase_lab.reps = 2;
        model.phase_lab.ticks = 300;
        model = update(std::move(model), msg::RunPhaseSweep{}, inbox.handle());
    }
    std::vector<double> ticks;
    bool outlasted = true;
    for (auto _ : state) {
        const Clock::time_point begin = Clock::now();
        model = update(std::move(model), msg::Tick{}, inbox.handle());
        const std::chrono::duration<double> took = Clock::now() - begin;
        state.SetIterationTime(took.count());
        ticks.push_back(took.count() * 1e3);
        model = inbox.settle(std::move(model));
        if (sweep && !model.phase_lab.progress) outlasted = false;
    }
    model = inbox.settle(std::move(model), true);
    const std::chrono::duration<double> sweep_wall = Clock::now() - started;
    state.counters["median_ms"] = quantile(ticks, 0.5);
    state.counters["p95_ms"] = quantile(ticks, 0.95);
    if (sweep) {
        state.counters["sweep_wall_s"] = sweep_wall.count();
        if (!outlasted) state.SkipWithError("the sweep ended before the measurement did");
    }
}
BENCHMARK_CAPTURE(BM_TickDuringSweep, no_sweep, false)
    ->Iterations(150)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TickDuringSweep, sweep, true)
    ->Iterations(150)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The process's peak resident memory in MB (`VmHWM`), 0 when unknown.
double peak_resident_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

// The peak while the model holds full rewind, trail and lab rings in Tribus
// mode with trails on, an installed plan and one more cooking. The peak is
// reset first where the system allows, but memory other benchmarks left
// resident still counts: run it alone (--benchmark_filter=BM_RewindMemory).
void BM_RewindMemory(benchmark::State& state) {
    if (std::FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);
        std::fclose(clear);
    }
    for (auto _ : state) {
        const Inbox inbox;
        const suite::testing::TempDir home{"XDG_CONFIG_HOME"};
        Model model = first_model(std::make_unique<vossmer::clipboard::MemClipboard>());
        model.plan_view.show_trails = true;
        model.plan_view.plan_config.mode = render_mode::Tribus{};
        model.sim.refresh_clusters();
        model = inbox.settle(std::move(model));
        for (int i = 0; i < 250; ++i)
            model = tick_settled(std::move(model), inbox);
        model = update(std::move(model), msg::Tick{}, inbox.handle());  // a plan cooks
        model = inbox.settle(std::move(model));
        state.counters["history"] = static_cast<double>(model.sim.history.size());
        state.counters["history_MB"] = static_cast<double>(model.sim.history.column_bytes()) / 1e6;
        state.counters["lab"] = static_cast<double>(model.lab.size());
        state.counters["VmHWM_MB"] = peak_resident_mb();
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_RewindMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace florvane
