// The side panel per tab in the states of its pictures, eight concepts
// listed: built, mounted and laid out with measured texts, and recorded into
// the scene. The three steps are timed apart as counters (microseconds per
// frame) with the shape cache warm; the goal is at most 1 ms per tab on one
// core.

#include <benchmark/benchmark.h>

#include "panel_steps.hpp"

#include <florvane-app/panel.hpp>
#include <florvane-app/start.hpp>
#include <vossmer-clipboard/clipboard.hpp>

#include <memory>
#include <string>

namespace florvane {
namespace {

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

    bench::time_panel_steps(state, kPanelWidth, 640,
                            [&] { return side_panel(model, stats, psi, model.theme); });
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
