// The panel painted on the CPU in the first model's theme, one picture per tab
// state and scroll offset, against committed pictures. Regenerate them with
// vossmer/raster/testing/update-goldens.sh florvane/app/florvane-app-panel-tests 'PanelGolden*'
#include <florvane-app/panel.hpp>

#include <florvane-sim/psi_metrics.hpp>
#include <vossmer-compositor/capas.hpp>
#include <vossmer-compositor/render/rango.hpp>
#include <vossmer-raster-golden/golden.hpp>
#include <vossmer-raster/renderer.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel_testing.hpp"

namespace florvane {
namespace {

using namespace florvane::testing;

// The height of every picture. kTicks is how many steps the psi and vista shots run before
// painting.
constexpr float kHeight = 640.0f;
constexpr int kTicks = 12;

::testing::AssertionResult matches_golden(const std::string& name,
                                          const vossmer::raster::PixelsView& pixels) {
    // Built once for all parameters. update_requested decides whether a mismatch rewrites the
    // committed picture instead of failing.
    static const vossmer::raster::golden::GoldenFolder folder{
        FLORVANE_PANEL_GOLDEN_DIR, vossmer::raster::golden::update_requested(),
        "vossmer/raster/testing/update-goldens.sh florvane/app/florvane-app-panel-tests 'PanelGolden*'"};
    return vossmer::raster::golden::matches_golden(folder, name, pixels);
}

// The model advanced by a fixed number of ticks, as the tick would advance it.
void advance(Model& model, int ticks) {
    // Clusters are refreshed once, after the last tick, so they match the final world.
    for (int i = 0; i < ticks; ++i)
        model.sim.advance(Clustering::yes);
    model.sim.refresh_clusters();
}

// Gives concepto 0 a hack and selects it, so the conceptos tab has a selected concepto with a hack
// to paint.
void give_hack(Model& model) {
    Concepto& first = model.sim.world.conceptos.items.at(0);
    first.hack = BehaviorHack{trigger::EnergiaBajo{15.6f}, 2, 120};
    model.selected = 0;
}

// setup changes the model before the first picture. Each entry in scrolls gives one picture, named
// after name and the offset.
struct Shot {
    const char* name;
    void (*setup)(Model&);
    std::vector<float> scrolls;
};

const std::vector<Shot>& shots() {
    static const std::vector<Shot> all{
        {"mundo", [](Model&) {}, {0.0f, 600.0f, 1200.0f}},
        {"conceptos",
         [](Model& m) {
             m.panel_tab = kTabConceptos;
             give_hack(m);
         },
         {0.0f, 560.0f, 680.0f}},
        {"conceptos_renaming",
         [](Model& m) {
             m.panel_tab = kTabConceptos;
             give_hack(m);
             m.renaming = true;
             // The rename field starts with the concepto's own id, as a running rename would show
             // it.
             m.rename_field.set_text(m.sim.world.conceptos.items.at(0).id);
         },
         {560.0f}},
        {"psi",
         [](Model& m) {
             m.panel_tab = kTabPsi;
             m.plan_view.plan_config.mode = render_mode::Tribus{};
             m.sim.params.big_five = true;
             advance(m, kTicks);
         },
         {0.0f, 480.0f}},
        {"vista",
         [](Model& m) {
             m.panel_tab = kTabVista;
             advance(m, kTicks);
             // The vista shot also sets sim.rewind after ticking.
             m.sim.rewind = 5;
         },
         {0.0f, 400.0f}},
    };
    return all;
}

class PanelGolden : public ::testing::TestWithParam<std::size_t> {};

// stats and psi are built once, before the scroll loop, because only panel_scroll changes between
// pictures. stats is taken from displayed_world and psi from sim.world.
TEST_P(PanelGolden, EveryRowInSomePicture) {
    const Shot& shot = shots().at(GetParam());
    Model model = panel_model();
    shot.setup(model);
    const WorldStats stats = WorldStats::from_world(model.sim.displayed_world());
    const PsiMetrics psi = PsiMetrics::from_world(model.sim.world);
    for (const float scroll : shot.scrolls) {
        SCOPED_TRACE(scroll);
        model.panel_scroll = scroll;
        const auto laid = lay(side_panel(model, stats, psi, model.theme), kPanelWidth, kHeight);
        vossmer::raster::Scene scene;
        vossmer::raster::Affine transform;
        const auto& nodes = laid->mounted().nodes;
        // Every node is painted, from 0 to nodes.size(), and then capas paints its layer over them
        // at the origin, into the same scene.
        vossmer::compositor::rango::paint_range(scene, nodes, laid->layout(), Laid::typesetter(),
                                                std::nullopt, std::nullopt, 0, nodes.size(), transform);
        (void)vossmer::compositor::capas::paint_over_at(scene, nodes, laid->layout(), Laid::typesetter(), 0,
                                                        0);
        vossmer::raster::Renderer renderer;
        const auto pixels = renderer.render_to_pixels(scene, static_cast<std::uint32_t>(kPanelWidth),
                                                      static_cast<std::uint32_t>(kHeight),
                                                      vossmer::to_raster(model.theme.background));
        ASSERT_TRUE(pixels.has_value());
        // For example, the conceptos shot at scroll 560 is compared against panel_conceptos_560.
        // Fractional offsets would be cut down by the int cast.
        EXPECT_TRUE(matches_golden(
            std::string("panel_") + shot.name + "_" + std::to_string(static_cast<int>(scroll)), *pixels));
    }
}

// The range 0 to 5 must match the number of shots, which is five. Each test is named after its
// shot.
INSTANTIATE_TEST_SUITE_P(Tabs, PanelGolden, ::testing::Range<std::size_t>(0, 5),
                         [](const auto& info) { return std::string(shots().at(info.param).name); });

}  // namespace
}  // namespace florvane
