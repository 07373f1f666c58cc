// The sparkline and band painters read back from a recording scene, the axis
// maxima, and the sparkline row's layout.

#include <florvane-app/charts.hpp>

#include <vossmer-compositor-testing/scene_ops.hpp>
#include <vossmer-raster/scene.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "panel_testing.hpp"

namespace florvane {
namespace {

namespace raster = vossmer::raster;
using vossmer::compositor::Rect;
using vossmer::compositor::testing::op_kinds;
using vossmer::compositor::testing::scene_ops;
using vossmer::compositor::testing::SceneOp;

// Quiet NaN marks a missing sample: in a sparkline it ends the current piece of the line, and in a
// band it drops that sample from both the area and the mean line.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Series colour for every chart here; the band fills with it at alpha 0.2 and strokes its mean at
// alpha 0.55.
constexpr raster::Color kBlue = raster::Color::rgba8(120, 200, 230);
// Inner plot area of this rectangle: x 12 … 108, y 22 … 38.
constexpr Rect kRect{10.0f, 20.0f, 100.0f, 20.0f};

// The recorded style keeps the stroke width as the raw bits of a float, so bit_cast turns it back
// into the width, e.g. 1.5 for the sparkline stroke.
float width_of(const SceneOp& op) {
    return std::bit_cast<float>(op.style.line_width);
}
// The op's first four words are read back as the colour's four components, so the result can be
// compared directly with kBlue or an rgba8 value.
raster::Color colour_of(const SceneOp& op) {
    return {op.word(0), op.word(1), op.word(2), op.word(3)};
}
// Midpoint of the op's bounds, used to find where the end disc sits whatever its radius.
raster::Point centre_of(const SceneOp& op) {
    const raster::Rect b = op.bounds();
    return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
}

// Paints one sparkline into a fresh scene and returns what the scene recorded; by default it uses
// kRect and a reference value of 0.
std::vector<SceneOp> sparkline(std::vector<float> series, float min, float max, Reference reference,
                               float reference_value = 0.0f, Rect rect = kRect) {
    raster::Scene scene;
    paint_sparkline(scene, rect, series, min, max, kBlue, reference, reference_value);
    return scene_ops(scene);
}

// Same as the sparkline helper, but for paint_band over kRect with the given mean and deviation
// series.
std::vector<SceneOp> band(std::vector<float> mean, std::vector<float> sd, float min, float max) {
    raster::Scene scene;
    paint_band(scene, kRect, mean, sd, min, max, kBlue);
    return scene_ops(scene);
}

// The size check comes first and is an ASSERT, so the loop below can never index past either
// vector.
void expect_points(const SceneOp& op, const std::vector<raster::Point>& want) {
    ASSERT_EQ(op.points.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(op.points[i].x, want[i].x, 1e-4);
        EXPECT_NEAR(op.points[i].y, want[i].y, 1e-4);
    }
}

// The three samples spread evenly over x 12 … 108, and each value v maps to y = 38 − 16·(v −
// min)/(max − min); for example 0.5 gives x 60, y 30. The op kinds are "s" for the polyline, then
// "f" for the disc on the last sample.
TEST(Sparkline, PolylineThenEndDiscOverTheInnerArea) {
    const auto ops = sparkline({0.0f, 0.5f, 1.0f}, 0.0f, 1.0f, Reference::no);
    ASSERT_EQ(op_kinds(ops), "sf");
    EXPECT_FLOAT_EQ(width_of(ops[0]), 1.5f);
    EXPECT_EQ(colour_of(ops[0]), kBlue);
    expect_points(ops[0], {{12, 38}, {60, 30}, {108, 22}});
    EXPECT_EQ(colour_of(ops[1]), kBlue);
    EXPECT_NEAR(centre_of(ops[1]).x, 108, 1e-4);
    EXPECT_NEAR(centre_of(ops[1]).y, 22, 1e-4);
    // A disc 4.4 wide means a radius of 2.2 around the last point.
    EXPECT_NEAR(ops[1].bounds().x1 - ops[1].bounds().x0, 4.4, 1e-3);
}

// The scale is −1 … 1, so a reference at 0 falls at y 38 − 16·0.5 = 30. At ±1.5 the reference is
// off the scale and no line is drawn. Fewer than two samples give no polyline: one value alone
// gets neither the line nor the disc, but the reference line is still drawn.
TEST(Sparkline, ReferenceLineOnlyWithinTheScale) {
    const struct {
        const char* name;
        std::vector<float> series;
        Reference reference;
        float value;
        const char* kinds;
    } cases[] = {
        {"one value still gets the line", {0.3f}, Reference::yes, 0.0f, "s"},
        {"no values", {}, Reference::yes, 0.0f, "s"},
        {"line, then series", {0.1f, 0.2f}, Reference::yes, 0.0f, "ssf"},
        {"not asked for", {0.1f, 0.2f}, Reference::no, 0.0f, "sf"},
        {"above the scale", {0.1f, 0.2f}, Reference::yes, 1.5f, "sf"},
        {"below the scale", {0.1f}, Reference::yes, -1.5f, ""},
        {"one value, no line", {0.3f}, Reference::no, 0.0f, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ops = sparkline(c.series, -1.0f, 1.0f, c.reference, c.value);
        EXPECT_EQ(op_kinds(ops), c.kinds);
        // Only these cases put the reference line first; it is 1 px wide, translucent grey, and
        // spans the full inner width.
        if (c.reference == Reference::yes && c.value == 0.0f) {  // the line drawn first
            EXPECT_FLOAT_EQ(width_of(ops[0]), 1.0f);
            EXPECT_EQ(colour_of(ops[0]), raster::Color::rgba8(130, 130, 140, 90));
            expect_points(ops[0], {{12, 30}, {108, 30}});
        }
    }
}

// Values are clamped into the inner area: −5 goes to the bottom at 38 and 5 to the top at 22. When
// min equals max, values at or above max go to the top and values below it go to the bottom (0.5 →
// 38).
TEST(Sparkline, ValuesStickToTheEdges) {
    const struct {
        const char* name;
        float min, max;
        std::vector<float> series;
        std::vector<float> ys;
    } cases[] = {
        {"outside the scale", 0.0f, 1.0f, {-5.0f, 5.0f, 0.25f}, {38, 22, 34}},
        {"min equal to max", 1.0f, 1.0f, {1.0f, 2.0f, 0.5f}, {22, 22, 38}},
        {"infinities", 0.0f, 1.0f, {-INFINITY, INFINITY}, {38, 22}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ops = sparkline(c.series, c.min, c.max, Reference::no);
        ASSERT_EQ(op_kinds(ops), "sf");
        ASSERT_EQ(ops[0].points.size(), c.ys.size());
        for (std::size_t i = 0; i < c.ys.size(); ++i)
            EXPECT_NEAR(ops[0].points[i].y, c.ys[i], 1e-4) << i;
    }
}

// A 3 × 3 rectangle inset by 2 would have no inner area, but the painter keeps one pixel: x 12 …
// 13 and y 12 … 13. So the reference at 0 lies on y 13, and the series rises from (12, 13) to (13,
// 12).
TEST(Sparkline, TinyRectangleDrawsWithAnInnerPixel) {
    const auto ops = sparkline({0.0f, 1.0f}, 0.0f, 1.0f, Reference::yes, 0.0f, Rect{10, 10, 3, 3});
    ASSERT_EQ(op_kinds(ops), "ssf");
    expect_points(ops[0], {{12, 13}, {13, 13}});
    expect_points(ops[1], {{12, 13}, {13, 12}});
    EXPECT_NEAR(centre_of(ops[2]).x, 13, 1e-4);
    EXPECT_NEAR(centre_of(ops[2]).y, 12, 1e-4);
}

// Five samples step 24 px apart (12, 36, 60, 84, 108). The NaN at index 2 splits them into two
// pieces, which are still recorded as one stroke op with four points.
TEST(Sparkline, NotANumberBreaksTheLine) {
    // Samples 0 and 1, then 3 and 4: two pieces of one path, the disc on 4.
    auto ops = sparkline({0.0f, 1.0f, kNaN, 0.0f, 1.0f}, 0.0f, 1.0f, Reference::no);
    ASSERT_EQ(op_kinds(ops), "sf");
    expect_points(ops[0], {{12, 38}, {36, 22}, {84, 38}, {108, 22}});
    EXPECT_NEAR(centre_of(ops[1]).x, 108, 1e-4);

    // A lone number between gaps draws no piece; the disc sits on the last
    // number.
    ops = sparkline({0.5f, kNaN, 1.0f, 0.0f, kNaN}, 0.0f, 1.0f, Reference::no);
    // Index 0 (0.5) stands alone and draws nothing. Indices 2 and 3 form the only piece, (60, 22)
    // to (84, 38), and the trailing NaN moves the disc back to index 3.
    ASSERT_EQ(op_kinds(ops), "sf");
    expect_points(ops[0], {{60, 22}, {84, 38}});
    EXPECT_NEAR(centre_of(ops[1]).x, 84, 1e-4);
    EXPECT_NEAR(centre_of(ops[1]).y, 38, 1e-4);

    // A single number between gaps gets no stroke but still gets its end disc; a series that is
    // all NaN draws nothing at all.
    ops = sparkline({kNaN, 0.5f, kNaN}, 0.0f, 1.0f, Reference::no);
    EXPECT_EQ(op_kinds(ops), "f");
    ops = sparkline({kNaN, kNaN}, 0.0f, 1.0f, Reference::no);
    EXPECT_EQ(op_kinds(ops), "");
}

// Only as many samples as the shorter series are used, so three here at x 12, 60 and 108. The top
// edge is mean + sd: 0.75 → 26, then 0.5 → 30 twice. The outline then returns along mean − sd: 0 →
// 38, 0.5 → 30, 0.25 → 34.
TEST(Band, AreaThenMeanOverTheShorterSeries) {
    const auto ops = band({0.5f, 0.5f, 0.25f, 0.9f, 0.9f}, {0.25f, 0.0f, 0.25f}, 0.0f, 1.0f);
    ASSERT_EQ(op_kinds(ops), "fs");
    EXPECT_EQ(colour_of(ops[0]), kBlue.with_alpha(0.2f));
    // Along mean + σ, then back along mean − σ.
    expect_points(ops[0], {{12, 26}, {60, 30}, {108, 30}, {108, 38}, {60, 30}, {12, 34}});
    EXPECT_FLOAT_EQ(width_of(ops[1]), 1.0f);
    EXPECT_EQ(colour_of(ops[1]), kBlue.with_alpha(0.55f));
    expect_points(ops[1], {{12, 30}, {60, 30}, {108, 34}});

    // Fewer than two paired samples draw nothing: one sample, a two-long mean paired with a
    // one-long sd, or empty series.
    EXPECT_TRUE(band({0.5f}, {0.1f}, 0.0f, 1.0f).empty());
    EXPECT_TRUE(band({0.5f, 0.5f}, {0.1f}, 0.0f, 1.0f).empty());
    EXPECT_TRUE(band({}, {}, 0.0f, 1.0f).empty());
}

// A NaN mean at index 2 and an infinite sd at index 4 both count as gaps. The x step is 16, so the
// two kept runs lie at x 12–28 and 92–108. Each run adds four outline points and two mean-line
// points.
TEST(Band, DrawnOverEachRunOfNumbers) {
    const auto ops = band({0.5f, 0.5f, kNaN, 0.5f, 0.5f, 0.5f, 0.5f},
                          {0.25f, 0.25f, 0.25f, 0.25f, INFINITY, 0.25f, 0.25f}, 0.0f, 1.0f);
    ASSERT_EQ(op_kinds(ops), "fs");
    // Samples 0–1 and 5–6; 3 stands alone between gaps.
    ASSERT_EQ(ops[0].points.size(), 8u);
    for (const raster::Point& p : ops[0].points) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_TRUE(p.x < 30 || p.x > 90) << p.x;
    }
    EXPECT_EQ(ops[1].points.size(), 4u);

    // A lone number between gaps makes no band and no mean line.
    EXPECT_TRUE(band({kNaN, 0.5f, kNaN}, {0.1f, 0.1f, 0.1f}, 0.0f, 1.0f).empty());
}

// The result is the largest non-NaN value, but never less than the floor; empty or all-NaN input
// returns the floor itself.
TEST(AxisMaxima, IgnoreNotANumberAndStartFromTheFloor) {
    const struct {
        const char* name;
        std::vector<float> series;
        float floor;
        float max;
    } cases[] = {
        {"largest value", {0.1f, kNaN, 0.5f, 0.3f}, 0.02f, 0.5f},
        {"all below the floor", {0.01f, 0.015f}, 0.02f, 0.02f},
        {"empty", {}, 1.0f, 1.0f},
        {"only NaN", {kNaN, kNaN}, 1.0f, 1.0f},
        {"NaN first", {kNaN, 7.0f}, 1.0f, 7.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(series_max(c.series, c.floor), c.max);
    }
}

// Every test in this fixture stops at once if the es-PE locale cannot be set.
class SparklineRow : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(tresk::set_locale("es-PE").has_value()); }
};

// The row is laid out at a width of 212, and its nodes are looked up by their index in the layout.
TEST_F(SparklineRow, LabelChartAndValueAcrossTheRow) {
    const Model model = testing::panel_model();
    const auto& theme = model.theme;
    auto laid = testing::lay(sparkline_row("ORDEN", {0.1f, 0.2f}, 0.0f, 1.0f, Reference::yes, kBlue, "0.200",
                                           theme, ChartBand{{0.1f, 0.2f}, {0.05f, 0.05f}}),
                             212.0f);
    // Node 1 the row; then the label, the chart and the value.
    EXPECT_EQ(laid->rect(1).h, 22.0f);
    EXPECT_EQ(laid->rect(1).w, 212.0f);
    EXPECT_EQ(laid->rect(2).w, 52.0f);
    // The chart takes what the 52-wide label, the 48-wide value and 12 px of gaps leave over: 212
    // − 112 = 100.
    EXPECT_EQ(laid->rect(3).w, 212.0f - 52 - 48 - 12);
    EXPECT_EQ(laid->rect(3).h, 20.0f);
    // A 20-high chart inside a 22-high row sits at y 1, centred.
    EXPECT_EQ(laid->rect(3).y, 1.0f);
    EXPECT_EQ(laid->rect(4).w, 48.0f);
    ASSERT_TRUE(laid->node(2).text && laid->node(4).text);
    EXPECT_EQ(laid->node(2).text->text, "ORDEN");
    EXPECT_EQ(laid->node(2).text->size, 11.0f);
    EXPECT_EQ(laid->node(4).text->text, "0.200");
    EXPECT_EQ(laid->node(4).text->align, vossmer::text::TextAlignment::End);
    // Band first, then the reference line at 0 and the series.
    EXPECT_EQ(op_kinds(scene_ops(laid->paint(3))), "fsssf");

    laid = testing::lay(sparkline_row("MIEDO", {0.1f, 0.2f}, 0.0f, 1.0f, Reference::no, kBlue, "x", theme),
                        212.0f);
    // Without a band and without a reference, only the polyline and its disc remain.
    EXPECT_EQ(op_kinds(scene_ops(laid->paint(3))), "sf");
}

}  // namespace
}  // namespace florvane
