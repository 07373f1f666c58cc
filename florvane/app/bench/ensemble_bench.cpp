// The laboratory's costs. BM_EnsembleStep: the actor's work for one step of
// its six 40 × 40 replicas of 120 agents, over three steps so that one sample
// is included (goal: at most 1 ms a step, a ninetieth of the tick).
// BM_EnsembleSend: `EnsembleActor::step` on the interface thread with the
// queue free (the command then taken out again, as the actor would) and full
// (dropped); goal at most 2 µs, never waiting. BM_LabTab: the whole Lab tab
// with 200 history and 200 band samples built, mounted and laid out with
// measured texts, and recorded, the steps timed apart (microseconds per
// frame), the shape cache warm; goal at most 2 ms.

#include <benchmark/benchmark.h>

#include "panel_steps.hpp"

#include <florvane-app/ensemble.hpp>
#include <florvane-app/ensemble_queue.hpp>
#include <florvane-app/panel.hpp>
#include <florvane-app/start.hpp>
#include <florvane-core/start_params.hpp>
#include <florvane-core/worldgen.hpp>
#include <vossmer-clipboard/clipboard.hpp>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace florvane {
namespace {

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

Conceptos bench_concepts() {
    Conceptos cs;
    for (std::uint32_t i = 0; i < 4; ++i) {
        Concepto c;
        c.id = "c" + std::to_string(i);
        c.pos_x = 40.0f + 50.0f * static_cast<float>(i);
        c.pos_y = 120.0f;
        c.radius = 24.0f;
        cs.add(c);
    }
    return cs;
}

void BM_EnsembleStep(benchmark::State& state) {
    const SimParams params = start_params();
    ensemble::Replicas replicas(0xd0313107, bench_concepts());
    std::uint32_t alive = 0;
    double step_us = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < 3; ++i)
            if (auto sample = replicas.step(params)) alive = sample->alive;
        step_us += micros(Clock::now() - t0) / 3.0;
    }
    benchmark::DoNotOptimize(alive);
    state.counters["us_per_step"] = benchmark::Counter(step_us, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EnsembleStep)->Unit(benchmark::kMicrosecond);

void BM_EnsembleSend(benchmark::State& state) {
    const bool full = state.range(0) != 0;
    const SimParams params = start_params();
    const auto queue = std::make_shared<EnsembleQueue>();
    std::optional<EnsembleActor> actor = EnsembleActor::over(queue);
    if (full) {
        actor->step(params);
        actor->step(params);
    }
    for (auto _ : state) {
        actor->step(params);
        if (!full) benchmark::DoNotOptimize(queue->try_receive());
    }
    state.SetLabel(full ? "full" : "free");
    queue->close();  // the release then sends nothing and does not wait
    actor.reset();
}
BENCHMARK(BM_EnsembleSend)->Arg(0)->Arg(1);

Model& lab_model() {
    static Model model = [] {
        Model m = first_model(std::make_unique<vossmer::clipboard::MemClipboard>());
        const World world = worldgen::seed(5, 40, 120, {});
        for (int i = 0; i < 200; ++i) {
            const float t = static_cast<float>(i);
            PsiMetrics metrics;
            WorldStats stats;
            for (std::size_t k = 0; k < 4; ++k) {
                metrics.polar[k] = 0.1f + 0.05f * std::sin(t * 0.1f + static_cast<float>(k));
                metrics.moran[k] = 0.5f * std::cos(t * 0.07f + static_cast<float>(k));
            }
            stats.population = 2000 + static_cast<std::uint64_t>(i) * 3;
            m.lab.sample(world, metrics, stats);
            EnsembleSample band;
            for (std::size_t k = 0; k < 4; ++k) {
                band.polar_mean[k] = metrics.polar[k];
                band.polar_sd[k] = 0.02f;
                band.moran_mean[k] = metrics.moran[k];
                band.moran_sd[k] = 0.1f;
            }
            band.alive = 6;
            m.band.push(band);
        }
        m.stability = StabilityController::for_population(m.stability_target);
        return m;
    }();
    return model;
}

void BM_LabTab(benchmark::State& state) {
    const Model& model = lab_model();
    const PanelPalettes palettes = PanelPalettes::from_theme(model.theme);
    WorldStats stats;
    stats.population = 2597;

    bench::time_panel_steps(state, kPanelWidth - 28.0f, 2400, [&] {
        PanelRows rows;
        append_lab_tab(rows, model, stats, model.theme, palettes);
        PanelView column;
        column.attrs.style.flex_direction = vossmer::layout::FlexDirection::column;
        column.attrs.style.gap.height = vossmer::layout::Dimension::length(10.0f);
        column.attrs.style.size.width = vossmer::layout::Dimension::length(kPanelWidth - 28.0f);
        return std::move(column).children(std::move(rows));
    });
}
BENCHMARK(BM_LabTab)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace florvane
