// The phase section painted on the CPU in a 240 px panel of the first
// model's theme, one picture per state, against committed pictures.
// Regenerate them with
// vossmer/raster/testing/update-goldens.sh florvane/app/florvane-app-phase-tests '*PhaseGolden*'
#include <florvane-app/panel.hpp>

#include <vossmer-compositor/render/rango.hpp>
#include <vossmer-raster-golden/golden.hpp>
#include <vossmer-raster/renderer.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phase_testing.hpp"

namespace florvane {
namespace {

using namespace florvane::testing;
using vossmer::layout::Dimension;

// The layout window and the rendered picture both use this height.
constexpr float kHeight = 800.0f;

::testing::AssertionResult matches_golden(const std::string& name,
                                          const vossmer::raster::PixelsView& pixels) {
    // The golden folder, the update flag and the regeneration command are built on the first call
    // and shared by every shot.
    static const vossmer::raster::golden::GoldenFolder folder{
        FLORVANE_PANEL_GOLDEN_DIR, vossmer::raster::golden::update_requested(),
        "vossmer/raster/testing/update-goldens.sh florvane/app/florvane-app-phase-tests '*PhaseGolden*'"};
    return vossmer::raster::golden::matches_golden(folder, name, pixels);
}

// Each shot pairs the name suffix of its golden picture with a function that puts the lab into
// that state.
struct Shot {
    const char* name;
    void (*setup)(PhaseLab&);
};

// The list is static so the test body and the instance naming below read the same entries. The
// Range in the instantiation must match its four entries.
const std::vector<Shot>& shots() {
    static const std::vector<Shot> all{
        {"mean", [](PhaseLab& l) { l.current = diagram(1, 0.0f); }},
        {"sigma",
         [](PhaseLab& l) {
             // Sigma needs at least two repetitions; with one, the lab offers only Mean.
             l.reps = 2;
             l.current = diagram(2, 0.0f);
             l.phase_view = PhaseView::Sigma;
         }},
        {"diff",
         [](PhaseLab& l) {
             l.reps = 2;
             // The baseline and the current diagram are built with the same first argument and
             // differ only in the second, so Diff has something to show.
             l.baseline = diagram(2, 0.0f);
             l.current = diagram(2, 2.0f);
             l.phase_view = PhaseView::Diff;
         }},
        {"running",
         [](PhaseLab& l) {
             l.progress = std::pair<std::uint64_t, std::uint64_t>{40, 100};
         }},
    };
    return all;
}

class PhaseGolden : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PhaseGolden, SectionInThePanel) {
    const Shot& shot = shots().at(GetParam());
    Model model = panel_model();
    shot.setup(model.phase_lab);

    // The section sits in a column laid out like the panel: 14 px padding, a 10 px gap, the
    // panel's width, full height and the panel background.
    PanelRows rows;
    append_phase_section(rows, model, model.theme, PanelPalettes::from_theme(model.theme));
    PanelView column;
    column.attrs.style.flex_direction = vossmer::layout::FlexDirection::column;
    const Dimension pad = Dimension::length(14.0f);
    column.attrs.style.padding = {pad, pad, pad, pad};
    column.attrs.style.gap.height = Dimension::length(10.0f);
    column.attrs.style.size = {Dimension::length(kPanelWidth), Dimension::percent(1.0f)};
    column.attrs.background = vossmer::to_raster(model.theme.panel);
    const auto laid = lay(std::move(column).children(std::move(rows)), kPanelWidth, kHeight);

    vossmer::raster::Scene scene;
    vossmer::raster::Affine transform;
    const auto& nodes = laid->mounted().nodes;
    // Every node from 0 to the end is painted with the default transform, onto the theme's
    // background colour.
    vossmer::compositor::rango::paint_range(scene, nodes, laid->layout(), Laid::typesetter(), std::nullopt,
                                            std::nullopt, 0, nodes.size(), transform);
    vossmer::raster::Renderer renderer;
    const auto pixels = renderer.render_to_pixels(scene, static_cast<std::uint32_t>(kPanelWidth),
                                                  static_cast<std::uint32_t>(kHeight),
                                                  vossmer::to_raster(model.theme.background));
    // If rendering fails, the test stops here and never compares against the golden picture.
    ASSERT_TRUE(pixels.has_value());
    EXPECT_TRUE(matches_golden(std::string("phase_") + shot.name, *pixels));
}

// Range(0, 4) leaves out 4, so there are four instances, each named after its shot.
INSTANTIATE_TEST_SUITE_P(States, PhaseGolden, ::testing::Range<std::size_t>(0, 4),
                         [](const auto& info) { return std::string(shots().at(info.param).name); });

}  // namespace
}  // namespace florvane
