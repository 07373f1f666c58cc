// The laboratory's costs. BM_EnsembleStep: the actor's work for one step of
// its six 40 × 40 replicas of 120 agents, over three steps so that one sample
// is included (goal: at most 1 ms a step, a ninetieth of the tick).
// BM_EnsembleSend: `EnsembleActor::step` on the interface thread with the
// queue free (the command then taken out again, as the actor would) and full
// (dropped); goal at most 2 µs, never waiting. BM_LabTab: the whole Lab tab
// with 200 history and 200 band samples built, mounted and laid out with
// measured texts, and recorded, the steps timed apart (microseconds per
// frame), the shape cache warm, with a finished 24 × 24 diagram drawn as its
// difference to a compatible baseline; goal at most 2 ms.

#include <benchmark/benchmark.h>

#include "panel_steps.hpp"

#include <florvane-app/ensemble.hpp>
#include <florvane-app/ensemble_queue.hpp>
#include <florvane-app/panel.hpp>
#include <florvane-app/phase_lab.hpp>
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

// A 24 × 24 diagram over the lab's default levers with a smooth boundary
// that `shift` moves.
PhaseMatrix diagram(float shift) {
    PhaseMatrix m;
    m.x_param = "contagion_rate";
    m.y_param = "homophily_threshold";
    m.order_label = "polar[ORDEN]";
    m.x_steps = m.y_steps = 24;
    m.x_max = 0.5f;
    m.y_max = 2.0f;
    for (int r = 0; r < 24; ++r) {
        m.values.emplace_back();
        m.std.emplace_back();
        for (int c = 0; c < 24; ++c) {
            const float v = 1.0f / (1.0f + std::exp(-(static_cast<float>(c - r) + shift) / 3.0f));
            m.values.back().push_back(v);
            m.std.back().push_back(v * (1.0f - v));
        }
    }
    m.recompute_range();
    return m;
}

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
        m.phase_lab.steps = 24;
        m.phase_lab.current = diagram(2.0f);
        m.phase_lab.baseline = diagram(0.0f);
        m.phase_lab.phase_view = PhaseView::Diff;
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
