// The phase diagram's painters read back from a recording scene: the heat
// map's cells and their places, the two ramps and the difference's colours
// quantised to 8 bits, the grids too small to draw, NaN cells, and the
// progress bar's fill.
#include <florvane-sim/phase_matrix.hpp>
#include <vossmer-compositor-testing/scene_ops.hpp>
#include <vossmer-raster/scene.hpp>
#include <vossmer-text/typesetter.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "panel/phase_plots.hpp"

namespace florvane {
namespace {

using vossmer::compositor::Rect;
using vossmer::compositor::testing::scene_ops;
using vossmer::compositor::testing::SceneOp;
using vossmer::raster::Color;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The colour of a fill operation.
Color colour_of(const SceneOp& op) {
    // The first four words of a fill operation are read as r, g, b and a.
    return {op.word(0), op.word(1), op.word(2), op.word(3)};
}

// A matrix of `values` (rows bottom first) over [0, 1], spreads as given.
PhaseMatrix matrix_of(PhaseRows values, PhaseRows spreads = {}) {
    // Steps come from the shape: `x_steps` is the first row's length, or 0 when there are no rows.
    // Spreads default to a copy of the values.
    PhaseMatrix m;
    m.y_steps = values.size();
    m.x_steps = values.empty() ? 0 : values[0].size();
    m.values = std::move(values);
    m.std = spreads.empty() ? m.values : std::move(spreads);
    // With the range fixed to [0, 1] for both values and spreads, each value is its own position
    // on the ramp.
    m.min = 0.0f;
    m.max = 1.0f;
    m.std_max = 1.0f;
    return m;
}

// (r, g, b) quantised to 8 bits, alpha 1.
Color q8(float r, float g, float b) {
    // Rounds to the nearest 1/255. For example, 0.13 × 255 = 33.15 rounds to 33, giving 33/255 ≈
    // 0.1294.
    const auto step = [](float v) { return std::round(v * 255.0f) / 255.0f; };
    return {step(r), step(g), step(b), 1.0f};
}

void expect_colour(const Color& got, const Color& expected) {
    EXPECT_NEAR(got.r, expected.r, 1e-6);
    EXPECT_NEAR(got.g, expected.g, 1e-6);
    EXPECT_NEAR(got.b, expected.b, 1e-6);
    // Beyond matching within 1e-6, each channel must be an exact multiple of 1/255.
    EXPECT_EQ(got.a, 1.0f);
    // Exactly 8-bit steps.
    for (float channel : {got.r, got.g, got.b})
        EXPECT_FLOAT_EQ(std::round(channel * 255.0f), channel * 255.0f);
}

TEST(PhasePlots, HeatMapCellsColumnZeroLeftRowZeroBottom) {
    // 3 columns × 2 rows in a 66 × 46 rectangle at (10, 20): cells of 20 × 20
    // from (13, 23), each 0.6 wider and taller.
    const PhaseMatrix m = matrix_of({{0.0f, 0.2f, 0.4f}, {0.6f, 0.8f, 1.0f}});
    vossmer::raster::Scene scene;
    paint_phase_heatmap(scene, Rect{10.0f, 20.0f, 66.0f, 46.0f}, m, PhaseRamp::mean);
    const auto ops = scene_ops(scene);
    ASSERT_EQ(ops.size(), 6u);
    std::size_t i = 0;
    // Operations come out row by row, row 0 first. The 1 − r places row 0 at y 43, the bottom, and
    // row 1 at y 23.
    for (std::uint64_t r = 0; r < 2; ++r) {
        for (std::uint64_t c = 0; c < 3; ++c, ++i) {
            SCOPED_TRACE(::testing::Message() << "cell " << c << ", " << r);
            EXPECT_EQ(ops[i].kind, SceneOp::Kind::fill);
            const auto b = ops[i].bounds();
            EXPECT_NEAR(b.x0, 13.0 + 20.0 * c, 1e-4);
            EXPECT_NEAR(b.y0, 23.0 + 20.0 * (1 - r), 1e-4);
            EXPECT_NEAR(b.width(), 20.6, 1e-4);
            EXPECT_NEAR(b.height(), 20.6, 1e-4);
            expect_colour(colour_of(ops[i]), phase_ramp_colour(PhaseRamp::mean, m.values[r][c]));
        }
    }
}

TEST(PhasePlots, RampsAndDifferenceColours) {
    struct Case {
        const char* name;
        Color got;
        Color expected;
    };
    const std::vector<Case> cases{
        {"mean 0", phase_ramp_colour(PhaseRamp::mean, 0.0f), q8(0.13f, 0.16f, 0.35f)},
        {"mean 0.5", phase_ramp_colour(PhaseRamp::mean, 0.5f), q8(0.15f, 0.55f, 0.58f)},
        {"mean 1", phase_ramp_colour(PhaseRamp::mean, 1.0f), q8(0.95f, 0.80f, 0.32f)},
        {"mean 0.25", phase_ramp_colour(PhaseRamp::mean, 0.25f), q8(0.14f, 0.355f, 0.465f)},
        {"mean above 1 clamps", phase_ramp_colour(PhaseRamp::mean, 7.0f), q8(0.95f, 0.80f, 0.32f)},
        {"mean NaN as 0", phase_ramp_colour(PhaseRamp::mean, kNaN), q8(0.13f, 0.16f, 0.35f)},
        {"spread 0", phase_ramp_colour(PhaseRamp::spread, 0.0f), q8(0.06f, 0.05f, 0.10f)},
        {"spread 1", phase_ramp_colour(PhaseRamp::spread, 1.0f), q8(0.98f, 0.35f, 0.85f)},
        {"spread NaN as 0", phase_ramp_colour(PhaseRamp::spread, kNaN), q8(0.06f, 0.05f, 0.10f)},
        {"diff -1", phase_diff_colour(-1.0f), q8(0.22f, 0.45f, 0.85f)},
        {"diff 0", phase_diff_colour(0.0f), q8(0.35f, 0.35f, 0.40f)},
        {"diff +1", phase_diff_colour(1.0f), q8(0.35f + 0.55f, 0.35f - 0.05f, 0.40f - 0.12f)},
        {"diff below -1 clamps", phase_diff_colour(-3.0f), q8(0.22f, 0.45f, 0.85f)},
        {"diff NaN as 0", phase_diff_colour(kNaN), q8(0.35f, 0.35f, 0.40f)},
        {"channels outside and NaN", quantised_colour(-0.5f, 1.5f, kNaN), Color{0.0f, 1.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_colour(c.got, c.expected);
    }
}

TEST(PhasePlots, SpreadRampReadsTheSpreads) {
    // Values are all zero, so any colour difference must come from the spreads. Cell order is
    // (0,0), (1,0), then the NaN at (0,1) and 0.5 at (1,1).
    PhaseMatrix m = matrix_of({{0.0f, 0.0f}, {0.0f, 0.0f}}, {{0.0f, 1.0f}, {kNaN, 0.5f}});
    vossmer::raster::Scene scene;
    paint_phase_heatmap(scene, Rect{0.0f, 0.0f, 50.0f, 50.0f}, m, PhaseRamp::spread);
    const auto ops = scene_ops(scene);
    ASSERT_EQ(ops.size(), 4u);
    expect_colour(colour_of(ops[0]), q8(0.06f, 0.05f, 0.10f));
    expect_colour(colour_of(ops[1]), q8(0.98f, 0.35f, 0.85f));
    expect_colour(colour_of(ops[2]), q8(0.06f, 0.05f, 0.10f));  // NaN
    // 0.5 gives (0.45, 0.10, 0.50), not the average (0.52, 0.20, 0.475) of the two ends.
    expect_colour(colour_of(ops[3]), q8(0.45f, 0.10f, 0.50f));
}

TEST(PhasePlots, NaNCellTakesTheRampsStart) {
    const PhaseMatrix m = matrix_of({{kNaN, 1.0f}, {0.5f, 0.0f}});
    vossmer::raster::Scene scene;
    paint_phase_heatmap(scene, Rect{0.0f, 0.0f, 50.0f, 50.0f}, m, PhaseRamp::mean);
    const auto ops = scene_ops(scene);
    ASSERT_EQ(ops.size(), 4u);
    // The NaN is the first cell drawn, row 0 column 0, and takes the ramp's colour at 0.
    expect_colour(colour_of(ops[0]), q8(0.13f, 0.16f, 0.35f));
}

TEST(PhasePlots, DifferenceOverItsOwnSteps) {
    PhaseDiff diff;
    diff.x_steps = 2;
    diff.y_steps = 2;
    diff.values = {{-2.0f, 0.0f}, {2.0f, kNaN}};
    // Values are divided by `max_abs`: −2 and 2 map to the ramp's ends at −1 and +1, while 0 and
    // NaN take the middle colour.
    diff.max_abs = 2.0f;
    vossmer::raster::Scene scene;
    paint_phase_diff(scene, Rect{0.0f, 0.0f, 26.0f, 26.0f}, diff);
    const auto ops = scene_ops(scene);
    ASSERT_EQ(ops.size(), 4u);
    expect_colour(colour_of(ops[0]), q8(0.22f, 0.45f, 0.85f));
    expect_colour(colour_of(ops[1]), q8(0.35f, 0.35f, 0.40f));
    expect_colour(colour_of(ops[2]), q8(0.35f + 0.55f, 0.35f - 0.05f, 0.40f - 0.12f));
    expect_colour(colour_of(ops[3]), q8(0.35f, 0.35f, 0.40f));
    // In a 26-wide rectangle, a 3 inset each side leaves 20, so cells are 10 wide plus 0.6. Row 1
    // is drawn at y 3, the top.
    EXPECT_NEAR(ops[2].bounds().y0, 3.0, 1e-4);  // row 1 on top
    EXPECT_NEAR(ops[2].bounds().width(), 10.6, 1e-4);
}

TEST(PhasePlots, GridsTooSmallOrShortDrawNothing) {
    PhaseDiff one_row;
    one_row.x_steps = 3;
    one_row.y_steps = 1;
    one_row.values = {{1.0f, 0.0f, -1.0f}};
    one_row.max_abs = 1.0f;
    PhaseMatrix short_rows = matrix_of({{0.1f, 0.2f}, {0.3f, 0.4f}});
    short_rows.x_steps = 3;  // the rows hold two values
    struct Case {
        const char* name;
        std::function<void(vossmer::raster::Scene&)> paint;
    };
    const Rect rect{0.0f, 0.0f, 100.0f, 100.0f};
    // Each case draws nothing: a single cell, a one-row difference, rows shorter than `x_steps`,
    // and the spread ramp with no spreads.
    const std::vector<Case> cases{
        {"1 × 1 matrix",
         [&](auto& s) { paint_phase_heatmap(s, rect, matrix_of({{0.5f}}), PhaseRamp::mean); }},
        {"one-row difference", [&](auto& s) { paint_phase_diff(s, rect, one_row); }},
        {"rows shorter than the steps",
         [&](auto& s) { paint_phase_heatmap(s, rect, short_rows, PhaseRamp::mean); }},
        {"no spreads",
         [&](auto& s) {
             PhaseMatrix m = matrix_of({{0.1f, 0.2f}, {0.3f, 0.4f}});
             m.std.clear();
             paint_phase_heatmap(s, rect, m, PhaseRamp::spread);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vossmer::raster::Scene scene;
        c.paint(scene);
        EXPECT_TRUE(scene_ops(scene).empty());
    }
}

TEST(PhasePlots, ProgressFill) {
    const Color accent{0.2f, 0.6f, 0.9f, 1.0f};
    struct Case {
        const char* name;
        Rect rect;
        float fraction;
        bool drawn;
        double width;
        double radius;  // of the corners, read from the first curve
    };
    const std::vector<Case> cases{
        {"nothing done", {0, 0, 200, 8}, 0.0f, false, 0, 0},
        {"half a pixel", {0, 0, 200, 8}, 0.0025f, false, 0, 0},
        {"negative", {0, 0, 200, 8}, -0.5f, false, 0, 0},
        {"NaN", {0, 0, 200, 8}, kNaN, false, 0, 0},
        {"just over half a pixel", {0, 0, 200, 8}, 0.003f, true, 0.6, 0.3},
        {"narrower than high", {0, 0, 200, 8}, 0.03f, true, 6.0, 3.0},
        {"height limits", {0, 0, 200, 8}, 0.4f, true, 80.0, 4.0},
        {"at most 4", {0, 0, 200, 40}, 0.5f, true, 100.0, 4.0},
        {"all done", {10, 5, 200, 8}, 1.0f, true, 200.0, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vossmer::raster::Scene scene;
        paint_progress_fill(scene, c.rect, accent, c.fraction);
        const auto ops = scene_ops(scene);
        ASSERT_EQ(ops.size(), c.drawn ? 1u : 0u);
        if (!c.drawn) continue;
        EXPECT_EQ(colour_of(ops[0]), accent);
        const auto b = ops[0].bounds();
        EXPECT_NEAR(b.x0, c.rect.x, 1e-4);
        EXPECT_NEAR(b.y0, c.rect.y, 1e-4);
        EXPECT_NEAR(b.width(), c.width, 1e-4);
        EXPECT_NEAR(b.height(), c.rect.h, 1e-4);
        // The outline starts where the top edge leaves the first corner.
        EXPECT_NEAR(ops[0].points.front().x - c.rect.x, c.radius, 1e-4);
    }
}

// The spread row of `m` differs from its values, so picking the wrong ramp would change the
// colours.
TEST(PhasePlots, SectionPainterPicksItsDrawing) {
    const PhaseMatrix m = matrix_of({{0.0f, 1.0f}, {0.5f, 0.25f}}, {{1.0f, 0.0f}, {0.5f, 0.0f}});
    PhaseDiff diff;
    diff.x_steps = 2;
    diff.y_steps = 2;
    diff.values = {{1.0f, -1.0f}, {0.0f, 0.5f}};
    diff.max_abs = 1.0f;
    const Rect rect{4.0f, 4.0f, 60.0f, 40.0f};
    struct Case {
        const char* name;
        std::optional<PhaseDiff> diff;
        PhaseView view;
        std::function<void(vossmer::raster::Scene&)> expected;
    };
    const std::vector<Case> cases{
        {"mean", std::nullopt, PhaseView::Mean,
         [&](auto& s) { paint_phase_heatmap(s, rect, m, PhaseRamp::mean); }},
        {"sigma", std::nullopt, PhaseView::Sigma,
         [&](auto& s) { paint_phase_heatmap(s, rect, m, PhaseRamp::spread); }},
        {"diff without a difference", std::nullopt, PhaseView::Diff,
         [&](auto& s) { paint_phase_heatmap(s, rect, m, PhaseRamp::mean); }},
        {"diff", diff, PhaseView::Diff, [&](auto& s) { paint_phase_diff(s, rect, diff); }},
    };
    // The painter's call takes a typesetter, even though only its fill operations are compared
    // here.
    vossmer::text::Typesetter typesetter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vossmer::raster::Scene got, expected;
        const PhasePainter painter = phase_section_painter(m, c.diff, c.view);
        painter(got, typesetter, rect);
        c.expected(expected);
        const auto a = scene_ops(got), b = scene_ops(expected);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Painted scenes are compared operation by operation, both points and data words,
            // against the painter that the case expects to be chosen.
            EXPECT_EQ(a[i].points, b[i].points);
            EXPECT_EQ(a[i].data, b[i].data);
        }
    }
}

}  // namespace
}  // namespace florvane
