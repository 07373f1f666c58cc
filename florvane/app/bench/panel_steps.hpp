#pragma once
// The loop of the panel benchmarks: a view built, mounted and laid out with
// measured texts in a box of the given size, and recorded into a scene; the
// three steps timed apart as counters (microseconds per frame) with the shape
// cache warm.

#include <benchmark/benchmark.h>

#include <florvane-app/panel.hpp>
#include <vossmer-compositor/medicion.hpp>
#include <vossmer-compositor/montaje.hpp>
#include <vossmer-compositor/render/rango.hpp>
#include <vossmer-raster/scene.hpp>
#include <vossmer-text/typesetter.hpp>

#include <chrono>
#include <optional>
#include <utility>

namespace florvane::bench {

// `build` makes the view of one frame.
template <class Build>
void time_panel_steps(benchmark::State& state, float width, float height, Build&& build) {
    using Clock = std::chrono::steady_clock;
    const auto micros = [](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count();
    };
    vossmer::text::Typesetter ts;
    vossmer::layout::LayoutTree tree;
    std::optional<vossmer::compositor::ComputedLayout> layout;
    std::optional<vossmer::compositor::Mounted<Msg>> mounted;
    vossmer::raster::Scene scene;
    double build_us = 0, mount_layout_us = 0, paint_us = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        PanelView view = build();
        const auto t1 = Clock::now();
        mounted.reset();
        tree.clear();
        mounted = vossmer::compositor::mount(tree, std::move(view));
        layout = vossmer::compositor::compute_with_measure_reciclando(
            tree, mounted->root, width, height, vossmer::compositor::LeafMeasure(ts, *mounted),
            std::move(layout));
        const auto t2 = Clock::now();
        scene.reset();
        vossmer::raster::Affine transform;
        vossmer::compositor::rango::paint_range(scene, mounted->nodes, *layout, ts, std::nullopt,
                                                std::nullopt, 0, mounted->nodes.size(), transform);
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(scene.encoding().draw_tags.size());
        build_us += micros(t1 - t0);
        mount_layout_us += micros(t2 - t1);
        paint_us += micros(t3 - t2);
    }
    const auto avg = benchmark::Counter::kAvgIterations;
    state.counters["build_us"] = benchmark::Counter(build_us, avg);
    state.counters["mount_layout_us"] = benchmark::Counter(mount_layout_us, avg);
    state.counters["paint_us"] = benchmark::Counter(paint_us, avg);
    state.counters["nodes"] = static_cast<double>(mounted ? mounted->nodes.size() : 0);
}

}  // namespace florvane::bench
