// The controls' pure arithmetic: panel gradient colours, slider values and
// scroll physics, as tables of cases.

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "vossmer-controls/panel.hpp"
#include "vossmer-controls/scroll.hpp"
#include "vossmer-controls/slider_values.hpp"

namespace vossmer::controls {
namespace {

// NaN and infinity feed the formatting, clamping and fraction edge cases.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Each channel is compared with EXPECT_FLOAT_EQ's few-ULP tolerance, since results such as 0.5 −
// 0.2 are not exact in float.
void expect_rgba(theme::Rgba actual, theme::Rgba expected) {
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.a, expected.a);
}

// Top is base + delta and bottom is base − delta, each colour channel clamped to 0..1 with alpha
// kept: 0.95 + 0.1 → 1.0 and 0.02 − 0.1 → 0.0. A negative delta swaps which end is lighter.
TEST(PanelStyleTest, GradientEndsLieDeltaAwayFromBaseClamped) {
    struct Row {
        const char* what;
        theme::Rgba base;
        float delta;
        theme::Rgba top, bottom;
    };
    const Row rows[] = {
        {"delta 0 is flat",
         {0.3f, 0.4f, 0.5f, 0.7f},
         0.0f,
         {0.3f, 0.4f, 0.5f, 0.7f},
         {0.3f, 0.4f, 0.5f, 0.7f}},
        {"clamped at both ends",
         {0.95f, 0.5f, 0.02f, 1.0f},
         0.1f,
         {1.0f, 0.6f, 0.12f, 1.0f},
         {0.85f, 0.4f, 0.0f, 1.0f}},
        {"negative delta: the top is darker",
         {0.5f, 0.5f, 0.5f, 0.5f},
         -0.2f,
         {0.3f, 0.3f, 0.3f, 0.5f},
         {0.7f, 0.7f, 0.7f, 0.5f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Only the base colour and the last field, delta, vary; the middle arguments stay fixed.
        const PanelStyle style{row.base, {}, 8.0, 1.0f, row.delta};
        expect_rgba(style.bg_top(), row.top);
        expect_rgba(style.bg_bot(), row.bottom);
    }
}

// Decimals follow the magnitude of the unrounded value. Under 10 there are two decimals and a
// sign, so 0 is "+0.00"; from 10 there is one decimal and no plus; from 1000 there are none. Hence
// 9.999 becomes "+10.00" and 999.96 becomes "1000.0". The exact halves 0.125 and 0.375 round to
// the even digit: "+0.12" and "+0.38".
TEST(SliderValuesTest, FormatValueChoosesDecimalsByMagnitudeBeforeRounding) {
    struct Row {
        float value;
        const char* text;
    };
    const Row rows[] = {
        {1234.56f, "1235"},  {12.34f, "12.3"},  {-12.34f, "-12.3"}, {-3.0f, "-3.00"},  {2.0f, "+2.00"},
        {0.0f, "+0.00"},     {0.5f, "+0.50"},   {-0.25f, "-0.25"},  {1.234f, "+1.23"}, {9.999f, "+10.00"},
        {999.96f, "1000.0"}, {1500.0f, "1500"}, {0.125f, "+0.12"},  {0.375f, "+0.38"}, {-1000.0f, "-1000"},
        {nan, "NaN"},        {inf, "inf"},      {-inf, "-inf"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(format_value(row.value), row.text);
    }
}

// The result is value + step × count, clamped between a and b in either order: 0.5 + 2 × 0.1 =
// 0.7. A NaN bound takes the other bound's value, so 0.6 is pulled to 1.0. Two NaN bounds leave
// 0.5 + 8 × 0.25 = 2.5 unclamped, and a NaN value stays NaN.
TEST(SliderValuesTest, StepValueClampsToTheOrderedBounds) {
    struct Row {
        const char* what;
        float value, a, b, step;
        int count;
        float expected;
    };
    const Row rows[] = {
        {"up to the top", 0.95f, 0, 1, 0.1f, 1, 1.0f},
        {"down to the bottom", 0.95f, 0, 1, 0.1f, -20, 0.0f},
        {"bounds reversed, up", 0.95f, 1, 0, 0.1f, 1, 1.0f},
        {"bounds reversed, down", 0.95f, 1, 0, 0.1f, -20, 0.0f},
        {"inside", 0.5f, 0, 1, 0.1f, 2, 0.7f},
        {"NaN lower bound is the upper one", 0.5f, nan, 1, 0.1f, 1, 1.0f},
        {"NaN upper bound is the lower one", 0.5f, 0, nan, 0.1f, -1, 0.0f},
        {"both NaN: unclamped", 0.5f, nan, nan, 0.25f, 8, 2.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FLOAT_EQ(step_value(row.value, row.a, row.b, row.step, row.count), row.expected);
    }
    EXPECT_TRUE(std::isnan(step_value(nan, 0, 1, 0.1f, 1)));
}

// Both functions agree on every row: x = press + dx, t = x / width clamped to 0..1, then min + t ×
// (max − min). So 30 / 120 = 0.25, and with the range 10..2 that gives 10 + 0.25 × (−8) = 8. A
// zero width gives max for any positive x and min at 0.
TEST(SliderValuesTest, PositionsMapIntoTheRange) {
    struct Row {
        const char* what;
        float press_x, dx, width, min, max, expected;
    };
    const Row rows[] = {
        {"negative x gives min", -5, 0, 120, 2, 4, 2},
        {"beyond the width gives max", 150, 0, 120, 2, 4, 4},
        {"width 0, x > 0 gives max", 1, 0, 0, 2, 4, 4},
        {"width 0, x 0 gives min", 0, 0, 0, 2, 4, 2},
        {"a quarter of the way", 30, 0, 120, 0, 1, 0.25f},
        {"press 30 + dx 30 over 120", 30, 30, 120, 0, 1, 0.5f},
        {"a drag back past the start", 30, -60, 120, 0, 1, 0},
        {"a range from high to low", 30, 0, 120, 10, 2, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FLOAT_EQ(valor_de_gesto(row.press_x, row.dx, row.width, row.min, row.max), row.expected);
        EXPECT_FLOAT_EQ(value_at_x(row.press_x + row.dx, row.width, row.min, row.max), row.expected);
    }
}

// The fraction is (value − min) / (max − min), clamped to 0..1. With min = max it is 1 only when
// the value lies above the bound, and NaN stays NaN.
TEST(SliderValuesTest, FillFractionAndDragChange) {
    struct Row {
        const char* what;
        float value, min, max, fraction;
    };
    const Row rows[] = {
        {"half", 0.5f, 0, 1, 0.5f},         {"below the range", -3, 0, 1, 0},
        {"above the range", 7, 0, 1, 1},    {"min = max at the value", 2, 2, 2, 0},
        {"min = max below it", 3, 2, 2, 1}, {"min = max above it", 1, 2, 2, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FLOAT_EQ(fill_fraction(row.value, row.min, row.max), row.fraction);
    }
    EXPECT_TRUE(std::isnan(fill_fraction(nan, 0, 1)));
    // A drag change is dx / width × (max − min): 10 / 90 ≈ 0.1111.
    EXPECT_NEAR(drag_change(10, 0, 1, 90), 0.1111f, 1e-4f);
    EXPECT_NEAR(drag_change(-10, 0, 1, 90), -0.1111f, 1e-4f);
    EXPECT_EQ(drag_change(25, 2, 2, 90), 0.0f);
    EXPECT_FLOAT_EQ(drag_change(0.5f, 0, 10, 0), 5.0f);  // the track width is at least 1
}

// Velocity becomes v × decay^dt, and the distance is the integral of that decaying velocity, v ×
// (decay^dt − 1) / ln(decay). With decay 1, the formula's limit is v × dt = 100. Decay 0 is raised
// to 1e-6 so the logarithm stays finite, and a dt at or below 0 moves nothing.
TEST(ScrollTest, FlingDecaysAndIntegrates) {
    struct Row {
        const char* what;
        float velocity, dt, decay, new_velocity, distance;
    };
    const Row rows[] = {
        {"decay 1 keeps the velocity", 200, 0.5f, 1, 200, 100},
        {"dt 0 changes nothing", 200, 0, 0.5f, 200, 0},
        {"half per second for a second", 100, 1, 0.5f, 50, 100 * (0.5f - 1) / std::log(0.5f)},
        {"decay 0 uses 1e-6", 100, 1, 0, 100 * 1e-6f, 100 * (1e-6f - 1) / std::log(1e-6f)},
        {"negative dt counts as 0", 100, -1, 0.5f, 100, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const FlingStep step = fling_step(row.velocity, row.dt, row.decay);
        EXPECT_NEAR(step.velocity, row.new_velocity, 1e-3f);
        EXPECT_NEAR(step.distance, row.distance, 1e-3f);
    }
}

TEST(ScrollTest, OffsetsAndThumbs) {
    struct OffsetRow {
        const char* what;
        float offset, content, viewport, expected;
    };
    // An offset is clamped to 0..max(0, content − viewport), and NaN becomes 0, so 900 over 500 −
    // 100 gives 400.
    const OffsetRow offsets[] = {
        {"negative", -20, 500, 100, 0},       {"content shorter than the viewport", 50, 80, 100, 0},
        {"past the end", 900, 500, 100, 400}, {"inside", 120, 500, 100, 120},
        {"NaN offset", nan, 500, 100, 0},
    };
    for (const OffsetRow& row : offsets) {
        SCOPED_TRACE(row.what);
        EXPECT_FLOAT_EQ(clamp_offset(row.offset, row.content, row.viewport), row.expected);
    }

    struct ThumbRow {
        const char* what;
        float offset, content, viewport;
        ThumbGeometry expected;
    };
    // Thumb length is viewport² / content, at least 28. Position runs over viewport − length in
    // proportion to the offset, and ratio is content pixels per thumb pixel. For 10000 over 100:
    // 28 long, 72 of travel, and 9900 / 72 = 137.5. For 200 over 100: 50 long, position 25, ratio
    // 2. Without overflow, or with a track under 28, the thumb fills the track and ratio is 0.
    const ThumbRow thumbs[] = {
        {"long content at the top", 0, 10000, 100, {28, 0, 137.5f}},
        {"long content at the end", 9900, 10000, 100, {28, 72, 137.5f}},
        {"past the end", 20000, 10000, 100, {28, 72, 137.5f}},
        {"half visible, half way", 50, 200, 100, {50, 25, 2}},
        {"nothing overflows", 0, 80, 100, {100, 0, 0}},
        {"no content", 0, 0, 100, {100, 0, 0}},
        {"a track shorter than 28", 0, 1000, 20, {20, 0, 0}},
    };
    for (const ThumbRow& row : thumbs) {
        SCOPED_TRACE(row.what);
        const ThumbGeometry g = thumb_geometry(row.offset, row.content, row.viewport);
        EXPECT_FLOAT_EQ(g.length, row.expected.length);
        EXPECT_FLOAT_EQ(g.position, row.expected.position);
        EXPECT_FLOAT_EQ(g.ratio, row.expected.ratio);
    }
}

// Autohide keeps alpha at 1 through 1.2 s, then fades linearly to 0 at 1.6 s, so 1.4 s gives 0.5.
// Approach moves the factor times the distance, with the factor clamped to 0..1; 0.96 would stop
// at 9.6, yet the result lands on 10.
TEST(ScrollTest, HeaderPullAutohideAndApproach) {
    struct Row {
        const char* what;
        float actual, expected;
    };
    // Header height is max − offset, held within min..max: 120 − 30 = 90. The collapse fraction is
    // offset / (max − min) clamped, so 20 / 80 = 0.25, and it is 1 when the heights are equal.
    // Pull progress is pull / threshold clamped, and 0 with no threshold.
    const Row rows[] = {
        {"header: negative offset is expanded", collapsed_height(-30, 120, 40), 120},
        {"header: part way", collapsed_height(30, 120, 40), 90},
        {"header: fully collapsed", collapsed_height(500, 120, 40), 40},
        {"fraction: equal heights", collapse_fraction(10, 40, 40), 1},
        {"fraction: part way", collapse_fraction(20, 120, 40), 0.25f},
        {"fraction: negative offset", collapse_fraction(-20, 120, 40), 0},
        {"fraction: past the end", collapse_fraction(200, 120, 40), 1},
        {"pull: no threshold", pull_progress(30, 0), 0},
        {"pull: half", pull_progress(30, 60), 0.5f},
        {"pull: beyond", pull_progress(90, 60), 1},
        {"pull: negative", pull_progress(-5, 60), 0},
        {"autohide at 0 s", thumb_autohide_alpha(0), 1},
        {"autohide at 1.2 s", thumb_autohide_alpha(1.2f), 1},
        {"autohide at 1.4 s", thumb_autohide_alpha(1.4f), 0.5f},
        {"autohide at 1.6 s", thumb_autohide_alpha(1.6f), 0},
        {"autohide at 5 s", thumb_autohide_alpha(5), 0},
        {"approach lands on the target", approach(0, 10, 0.96f), 10},
        {"approach steps", approach(0, 10, 0.5f), 5},
        {"approach factor clamped", approach(0, 10, 3), 10},
        {"approach factor below 0", approach(2, 10, -1), 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FLOAT_EQ(row.actual, row.expected);
    }
}

// Copies share one cell: a write through the copy is read by the original. Only positive sizes are
// stored; negative, zero and NaN leave 0. The second size of TamanoVisible, 12, is stored as
// written.
TEST(ScrollTest, VisibleSizeCellsAreSharedAndStoreOnlyPositiveSizes) {
    struct Row {
        const char* what;
        float written, stored;
    };
    const Row rows[] = {{"positive", 240, 240}, {"negative", -3, 0}, {"NaN", nan, 0}, {"zero", 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const AltoVisible alto;
        const AltoVisible copy = alto;
        EXPECT_EQ(alto.px(), 0.0f);
        copy.escribir(row.written);
        EXPECT_EQ(alto.px(), row.stored);

        const TamanoVisible size;
        const TamanoVisible size_copy = size;
        size_copy.escribir(row.written, 12);
        EXPECT_EQ(size.px(), std::make_pair(row.stored, 12.0f));
    }
}

TEST(ScrollTest, PaletteDefaults) {
    const ScrollPalette p;
    EXPECT_EQ(p.background, theme::rgba8(18, 22, 30, 255));
    EXPECT_EQ(p.thumb, theme::rgba8(46, 54, 70, 255));
    EXPECT_EQ(p.thumb_active, theme::rgba8(110, 140, 220, 255));
    EXPECT_EQ(p.thumb_width, 10.0f);
    EXPECT_EQ(p.min_thumb, 48.0f);
    EXPECT_EQ(p.fling_decay, 0.55f);
}

}  // namespace
}  // namespace vossmer::controls
