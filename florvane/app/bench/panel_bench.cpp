// The side panel per tab in the states of its pictures, eight concepts
// listed: built, mounted and laid out with measured texts, and recorded into
// the scene. The three steps are timed apart as counters (microseconds per
// frame) with the shape cache warm; the goal is at most 1 ms per tab on one
// core.

#include <benchmark/benchmark.h>

#include <florvane-app/panel.hpp>
#include <florvane-app/start.hpp>
#include <vossmer-clipboard/clipboard.hpp>
#include <vossmer-compositor/medicion.hpp>
#include <vossmer-compositor/montaje.hpp>
#include <vossmer-compositor/render/rango.hpp>
#include <vossmer-raster/scene.hpp>
#include <vossmer-text/typesetter.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace florvane {
namespace {

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

Model& bench_model() {
    static Model model = [] {
        Model m = first_model(std::make_unique<vossmer::clipboard::MemClipboard>());
        auto& items = m.sim.world.conceptos.items;
        while (items.size() < 8) {
            Concepto c;
            c.id = "nuevo-" + std::to_string(items.size() + 1);
            c.radius = 4.0f;
            items.push_back(std::move(c));
        }
        items.resize(8);
        items[0].hack = BehaviorHack{trigger::EnergiaBajo{15.6f}, 2, 120};
        for (int i = 0; i < 12; ++i)
            m.sim.advance(Clustering::yes);
        m.sim.refresh_clusters();
        return m;
    }();
    return model;
}

void BM_SidePanel(benchmark::State& state, std::uint8_t tab) {
    Model& model = bench_model();
    model.panel_tab = tab;
    model.panel_scroll = 0;
    model.selected = 0;
    model.sim.rewind = model.panel_tab == kTabVista ? 5 : 0;
    model.sim.params.big_five = model.panel_tab == kTabPsi;
    model.plan_view.plan_config.mode =
        model.panel_tab == kTabPsi ? RenderMode(render_mode::Tribus{}) : RenderMode(render_mode::Compuesto{});
    const WorldStats stats = WorldStats::from_world(model.sim.displayed_world());
    const PsiMetrics psi = PsiMetrics::from_world(model.sim.world);

    vossmer::text::Typesetter ts;
    vossmer::layout::LayoutTree tree;
    std::optional<vossmer::compositor::ComputedLayout> layout;
    std::optional<vossmer::compositor::Mounted<Msg>> mounted;
    vossmer::raster::Scene scene;
    double build_us = 0, mount_layout_us = 0, paint_us = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        PanelView view = side_panel(model, stats, psi, model.theme);
        const auto t1 = Clock::now();
        mounted.reset();
        tree.clear();
        mounted = vossmer::compositor::mount(tree, std::move(view));
        layout = vossmer::compositor::compute_with_measure_reciclando(
            tree, mounted->root, kPanelWidth, 640, vossmer::compositor::LeafMeasure(ts, *mounted),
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
    state.counters["nodes"] = static_cast<double>(mounted->nodes.size());
}
// Named BM_SidePanel/<tab label>.
const bool registered = [] {
    for (const std::uint8_t tab : {kTabMundo, kTabConceptos, kTabPsi, kTabVista})
        benchmark::RegisterBenchmark(("BM_SidePanel/" + std::string(panel_tab_label(tab))).c_str(),
                                     [tab](benchmark::State& state) { BM_SidePanel(state, tab); })
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
}  // namespace florvane
