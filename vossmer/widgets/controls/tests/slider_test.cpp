// The slider row: its tree and columns, the fill it draws for a value, and
// the messages its drag handler makes.

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "scene_reader.hpp"
#include "test_support.hpp"
#include "vossmer-controls/slider.hpp"

namespace vossmer::controls {
namespace {

using testing::Changed;
using testing::Laid;
using testing::Msg;
using testing::read_fills;
using testing::RecordedFill;

// A quiet NaN, for the rows that check a value the slider cannot place: it fills nothing and shows
// "NaN".
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Node indexes under the window root: the row, the label, the holder, the
// track, the fill, the value.
enum Node : std::size_t { row_node = 1, label_node, holder_node, track_node, fill_node, value_node };

// Narrower columns than the defaults (80, 56, 120 in the Defaults test), so the tree test's
// numbers come from this palette: label 56, track 90, value 44.
SliderPalette application_palette() {
    SliderPalette p;
    p.label_width = 56;
    p.value_width = 44;
    p.track_width = 90;
    return p;
}

// The row in a 400 by 40 window; the change callback wraps each delta with the given slot, so the
// drag test can check that the slot comes back unchanged.
Laid slider(float v, float min, float max, const SliderPalette& palette, int slot = 3) {
    return Laid(slider_view<Msg>("Radio", v, min, max, palette,
                                 [slot](float delta) {
                                     return Msg(Changed{slot, delta});
                                 }),
                400, 40);
}

// The drag handler's answer to one event.
std::optional<Msg> drag(const Laid& laid, bool ended, float dx) {
    // The handler lives on the track node; a missing one is recorded as a failure and answered
    // with nullopt rather than a crash, so the caller's ASSERT on the result stops that row.
    const auto& handler = laid.node(track_node).input.on_drag;
    EXPECT_TRUE(handler != nullptr);
    return handler ? (*handler)(ended, dx, 0.0f) : std::nullopt;
}

TEST(SliderViewTest, TreeColumnsAndAccessibility) {
    const SliderPalette palette = application_palette();
    const Laid laid = slider(12.34f, 0, 100, palette);
    // Seven nodes: the window root at index 0 and the six named in Node.
    ASSERT_EQ(laid.size(), 7u);
    // The row is 26 tall, the palette's row height, not the window's 40.
    EXPECT_EQ(laid.rect(row_node), (compositor::Rect{0, 0, 400, 26}));
    EXPECT_EQ(laid.rect(label_node), (compositor::Rect{0, 0, 56, 26}));
    // The holder starts 8 px after the 56 px label, and the value starts 8 px after the 90 px
    // track: 64 + 90 + 8 = 162.
    EXPECT_EQ(laid.rect(holder_node), (compositor::Rect{64, 0, 90, 26}));
    // The 12 px track is centred in the 26 px row: (26 − 12) / 2 = 7.
    EXPECT_EQ(laid.rect(track_node), (compositor::Rect{64, 7, 90, 12}));
    EXPECT_EQ(laid.rect(value_node), (compositor::Rect{162, 0, 44, 26}));

    EXPECT_EQ(testing::role_of(laid.node(row_node)), compositor::Role::slider);
    EXPECT_EQ(testing::label_of(laid.node(row_node)), "Radio");
    // The accessible value is the same text as the value column, with one decimal at this
    // magnitude.
    EXPECT_EQ(testing::value_of(laid.node(row_node)), "12.3");
    EXPECT_EQ(laid.node(label_node).text->text, "Radio");
    EXPECT_EQ(laid.node(label_node).text->size, 12.0f);
    EXPECT_EQ(laid.node(label_node).text->color, to_raster(palette.label_color));
    EXPECT_EQ(laid.node(label_node).text->align, text::TextAlignment::Start);
    EXPECT_EQ(laid.node(value_node).text->text, "12.3");
    EXPECT_EQ(laid.node(value_node).text->color, to_raster(palette.value_color));
    EXPECT_EQ(laid.node(value_node).text->align, text::TextAlignment::End);

    const auto& t = laid.node(track_node);
    EXPECT_EQ(t.background, to_raster(palette.track));
    EXPECT_EQ(t.hover_background, to_raster(palette.track_hover));
    EXPECT_EQ(t.radius, 5.0);
    // The track answers drags only: it has no cursor of its own and no click.
    EXPECT_EQ(t.rare().cursor, compositor::Cursor::unset);
    EXPECT_FALSE(t.on_click.has_value());
    EXPECT_EQ(laid.node(fill_node).background, to_raster(palette.fill));
}

// The fill is the clamped fraction of the 90 px track, so 0.5 gives 45. With min = max, the fill
// is empty when the value sits on the bound and full when the value lies above it.
TEST(SliderViewTest, FillFollowsTheValueClampedToTheRange) {
    struct Row {
        const char* what;
        float value, min, max;
        float fill_width;  // of the 90 px track
        const char* shown;
    };
    const Row rows[] = {
        {"empty", 0, 0, 1, 0, "+0.00"},
        {"half", 0.5f, 0, 1, 45, "+0.50"},
        {"full", 1, 0, 1, 90, "+1.00"},
        {"below the range", -2, 0, 1, 0, "-2.00"},
        {"above the range", 1500, 0, 1, 90, "1500"},
        {"NaN", nan, 0, 1, 0, "NaN"},
        {"min = max at the value", 3, 3, 3, 0, "+3.00"},
        {"min = max below the value", 4, 3, 3, 90, "+4.00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Laid laid = slider(row.value, row.min, row.max, application_palette());
        // Half a pixel of slack, as the layout rounds boxes to whole pixels.
        EXPECT_NEAR(laid.rect(fill_node).w, row.fill_width, 0.5f);
        EXPECT_EQ(laid.rect(fill_node).h, 12.0f);
        EXPECT_EQ(laid.node(value_node).text->text, row.shown);
        EXPECT_EQ(testing::value_of(laid.node(row_node)), row.shown);
    }
}

TEST(SliderViewTest, EachDragEventReportsItsOwnChange) {
    struct Row {
        const char* what;
        float min, max, dx, change;
    };
    const Row rows[] = {
        {"+10 px over 0..1", 0, 1, 10, 10.0f / 90.0f},
        {"-10 px over 0..1", 0, 1, -10, -10.0f / 90.0f},
        {"90 px is the whole range", -4, 5, 90, 9},
        {"min = max changes nothing", 2, 2, 30, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The value is the same in every row, and the expected changes have no term for it.
        const Laid laid = slider(0.5f, row.min, row.max, application_palette(), 2);
        const std::optional<Msg> msg = drag(laid, false, row.dx);
        ASSERT_TRUE(msg.has_value());
        const Changed& changed = std::get<Changed>(*msg);
        EXPECT_EQ(changed.slot, 2);
        EXPECT_NEAR(changed.delta, row.change, 1e-6f);
        EXPECT_FALSE(drag(laid, true, 0).has_value()) << "the end of a drag sends nothing";
    }
}

// Two opposite events of 10 px report 10/90 and −10/90, which cancel exactly.
TEST(SliderViewTest, ADragThereAndBackSumsToZero) {
    const Laid laid = slider(0.3f, 0, 1, application_palette());
    float sum = 0;
    for (float dx : {10.0f, -10.0f})
        sum += std::get<Changed>(drag(laid, false, dx).value()).delta;
    EXPECT_FLOAT_EQ(sum, 0.0f);
}

// With no gradient, the painter records one fill, the gloss. Its line runs from the fill's top to
// its vertical middle, white at 40/255 alpha fading to 0. The solid colour is the node's
// background.
TEST(SliderFillTest, SolidFillHasAGloss) {
    const Laid laid = slider(0.5f, 0, 1, application_palette());
    const std::vector<RecordedFill> fills = read_fills(laid.paint(fill_node));
    ASSERT_EQ(fills.size(), 1u);
    const compositor::Rect r = laid.rect(fill_node);
    EXPECT_EQ(fills[0].start, (raster::Point{r.x, r.y}));
    EXPECT_EQ(fills[0].end, (raster::Point{r.x, r.y + r.h / 2}));
    ASSERT_EQ(fills[0].stops.size(), 2u);
    EXPECT_EQ(fills[0].stops[0].components, (std::array<float, 4>{1, 1, 1, 40.0f / 255.0f}));
    EXPECT_EQ(fills[0].stops[1].components[3], 0.0f);
}

// With a gradient, the node has no background. The painter records the gradient, then a gloss
// whose first stop is white at 34/255 alpha.
TEST(SliderFillTest, GradientEndsAtTheTracksRightEnd) {
    SliderPalette palette = application_palette();
    palette.fill_gradient = std::array<theme::Rgba, 4>{theme::Rgba{1, 0, 0, 1}, theme::Rgba{0, 1, 0, 1},
                                                       theme::Rgba{0, 0, 1, 1}, theme::Rgba{1, 1, 1, 1}};
    for (float v : {0.2f, 0.5f, 1.0f}) {  // whole-pixel fills: the layout rounds boxes
        SCOPED_TRACE(v);
        const Laid laid = slider(v, 0, 1, palette);
        EXPECT_FALSE(laid.node(fill_node).background.has_value());
        const std::vector<RecordedFill> fills = read_fills(laid.paint(fill_node));
        ASSERT_EQ(fills.size(), 2u);
        const compositor::Rect track_rect = laid.rect(track_node);
        EXPECT_EQ(fills[0].start.x, track_rect.x);
        // The gradient line spans the whole track, not only the filled part, so a colour stays at
        // the same track position whatever the value. Four colours give stops at 0, 1/3, 2/3 and
        // 1.
        EXPECT_NEAR(fills[0].end.x, track_rect.x + track_rect.w, 0.5);
        EXPECT_EQ(fills[0].start.y, fills[0].end.y);
        ASSERT_EQ(fills[0].stops.size(), 4u);
        EXPECT_EQ(fills[0].stops[1].offset, 1.0f / 3.0f);
        EXPECT_EQ(fills[0].stops[3].components, (std::array<float, 4>{1, 1, 1, 1}));
        EXPECT_EQ(fills[1].stops[0].components[3], 34.0f / 255.0f);
    }
}

// Calls the painter directly. The line ends at x + width / fraction, so 22.5 / 0.25 puts it at 10
// + 90 = 100. The last row expects 55, which is 10 + 0.045 / 0.001 rather than / 0.0005, so a
// fraction below 0.001 does not stretch the line further.
TEST(SliderFillTest, GradientLineSpansTheWholeTrackForAnyFraction) {
    SliderPalette palette = application_palette();
    palette.fill_gradient = std::array<theme::Rgba, 4>{};
    struct Row {
        float width, fraction;
        double end;
    };
    const Row rows[] = {{22.5f, 0.25f, 100}, {90, 1, 100}, {0.09f, 0.001f, 100}, {0.045f, 0.0005f, 55}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fraction);
        raster::Scene scene;
        paint_fill(scene, {10, 0, row.width, 12}, row.fraction, palette);
        const std::vector<RecordedFill> fills = read_fills(scene);
        ASSERT_EQ(fills.size(), 2u);
        EXPECT_NEAR(fills[0].end.x, row.end, 1e-3);
    }
}

// An empty fill, from a value at or below min or from NaN, leaves the painter's scene empty.
TEST(SliderFillTest, EmptyTrackPaintsNothing) {
    for (float v : {0.0f, -1.0f, nan}) {
        SCOPED_TRACE(v);
        EXPECT_TRUE(slider(v, 0, 1, application_palette()).paint(fill_node).empty());
    }
}

TEST(SliderPaletteTest, Defaults) {
    const SliderPalette p;
    EXPECT_EQ(p.track, theme::rgba8(36, 42, 56, 255));
    EXPECT_EQ(p.fill, theme::rgba8(110, 140, 220, 255));
    EXPECT_EQ(p.track_hover, theme::rgba8(54, 64, 86, 255));
    EXPECT_EQ(p.label_color, theme::rgba8(140, 152, 170, 255));
    EXPECT_EQ(p.value_color, theme::rgba8(214, 222, 232, 255));
    EXPECT_EQ(p.radius, 5.0);
    EXPECT_EQ((std::array{p.row_height, p.label_width, p.value_width, p.track_width, p.track_height}),
              (std::array{26.0f, 80.0f, 56.0f, 120.0f, 12.0f}));
    EXPECT_FALSE(p.fill_gradient.has_value());
}

}  // namespace
}  // namespace vossmer::controls
