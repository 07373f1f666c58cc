// Buttons and the panel painter: what they derive from their colours, what
// their painters record, and the button's view tree.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "scene_reader.hpp"
#include "test_support.hpp"
#include "vossmer-controls/button.hpp"
#include "vossmer-controls/panel.hpp"

namespace vossmer::controls {
namespace {

using testing::Laid;
using testing::Msg;
using testing::Pressed;
using testing::read_fills;
using testing::RecordedFill;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// A grey whose luminance is exactly 0.5 in single precision.
theme::Rgba grey_of_luminance_half() {
    // Walks every float from 0.499 to 0.501 to find a grey exactly on the light/dark cutoff. If
    // none is found, it records a failure and returns a default colour.
    for (float g = 0.499f; g < 0.501f; g = std::nextafter(g, 1.0f))
        if (luminance({g, g, g, 1.0f}) == 0.5f) return {g, g, g, 1.0f};
    ADD_FAILURE() << "no grey of luminance 0.5";
    return {};
}

TEST(ButtonLookTest, GlossAndBorderFollowTheBackgroundLuminance) {
    const theme::Rgba half = grey_of_luminance_half();
    struct Row {
        const char* what;
        theme::Rgba background;
        float gloss, highlight;
        bool dark;
        theme::Rgba border;
    };
    // Expected values traced through button_look. Black has shade 1, giving gloss 0.22 and
    // highlight 0.42, and its border moves 16% towards white with alpha kept at 0.5. White has
    // shade 0, giving 0.1 and 0.22, and its border 0.86 lies 14% towards black. Dark blue has
    // luminance 0.19318, giving 0.80682·0.12 + 0.1 ≈ 0.19682.
    const Row rows[] = {
        {"luminance 0.5 is light",
         half,
         0.16f,
         0.32f,
         false,
         {half.r * 0.86f, half.g * 0.86f, half.b * 0.86f, 1.0f}},
        {"black", {0, 0, 0, 0.5f}, 0.22f, 0.42f, true, {0.16f, 0.16f, 0.16f, 0.5f}},
        {"white", {1, 1, 1, 1}, 0.1f, 0.22f, false, {0.86f, 0.86f, 0.86f, 1}},
        {"dark blue",
         {0.1f, 0.2f, 0.4f, 1},
         0.19682f,
         0.38136f,
         true,
         {0.1f + 0.9f * 0.16f, 0.2f + 0.8f * 0.16f, 0.4f + 0.6f * 0.16f, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ButtonLook look = button_look({row.background, {}, {}, 5.0});
        EXPECT_NEAR(look.gloss.top_alpha, row.gloss, 1e-4f);
        EXPECT_NEAR(look.gloss.highlight_alpha, row.highlight, 1e-4f);
        EXPECT_EQ(look.dark, row.dark);
        // Colour channels are compared with a tolerance, but alpha passes through mix_towards
        // unchanged, so it is compared exactly.
        EXPECT_NEAR(look.border.r, row.border.r, 1e-6f);
        EXPECT_NEAR(look.border.g, row.border.g, 1e-6f);
        EXPECT_NEAR(look.border.b, row.border.b, 1e-6f);
        EXPECT_EQ(look.border.a, row.border.a);
    }
}

TEST(ButtonLookTest, GlossPainterRecordsShadingAndHighlightStrip) {
    struct Row {
        const char* what;
        compositor::Rect rect;
        double radius;
        double box_radius_bound;  // the shading box's corners stay inside the rect
        raster::Rect strip;
    };
    // Strip bounds traced through paint_gloss. Radius 5 clamps the inset to 1, giving x 11 to 109
    // and y 20.6 to 21.8. Radius 0.2 raises the inset to 0.5.
    const Row rows[] = {
        {"radius 5", {10, 20, 100, 30}, 5.0, 5.0, {11, 20.6, 109, 21.8}},
        {"radius 0.2: inset 0.5", {0, 0, 40, 10}, 0.2, 0.2, {0.5, 0.6, 39.5, 1.8}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        raster::Scene scene;
        paint_gloss(scene, row.rect, row.radius, {0.16f, 0.32f});
        const std::vector<RecordedFill> fills = read_fills(scene);
        // Expects one shading gradient followed by one highlight strip, in that order.
        ASSERT_EQ(fills.size(), 2u);
        const RecordedFill& shade = fills[0];
        EXPECT_EQ(shade.tag, raster::DrawTag::linear_gradient);
        EXPECT_EQ(shade.start, (raster::Point{row.rect.x, row.rect.y}));
        EXPECT_EQ(shade.end, (raster::Point{row.rect.x, row.rect.y + row.rect.h}));
        ASSERT_EQ(shade.stops.size(), 3u);
        EXPECT_EQ(shade.stops[0], raster::ColorStop::srgb(0.0f, {1, 1, 1, 0.16f}));
        EXPECT_EQ(shade.stops[1], raster::ColorStop::srgb(0.5f, {1, 1, 1, 0}));
        EXPECT_EQ(shade.stops[2], raster::ColorStop::srgb(1.0f, {0, 0, 0, 26.0f / 255.0f}));
        // The shading path reaches the rect's left and bottom edges.
        EXPECT_NEAR(shade.bounds.x0, row.rect.x, 1e-4);
        EXPECT_NEAR(shade.bounds.y1, row.rect.y + row.rect.h, 1e-4);

        const RecordedFill& strip = fills[1];
        EXPECT_EQ(strip.tag, raster::DrawTag::color);
        EXPECT_EQ(strip.color, (raster::Color{1, 1, 1, 0.32f}));
        EXPECT_NEAR(strip.bounds.x0, row.strip.x0, 1e-4);
        EXPECT_NEAR(strip.bounds.y0, row.strip.y0, 1e-4);
        EXPECT_NEAR(strip.bounds.x1, row.strip.x1, 1e-4);
        EXPECT_NEAR(strip.bounds.y1, row.strip.y1, 1e-4);
    }
}

TEST(PanelPainterTest, GradientAndHighlightLine) {
    // As the expected line colour and bounds bear out, this is a grey base, a white highlight at
    // alpha 0.5, radius 8, strength 0.6 (replaced per row) and gradient delta 0.1.
    const PanelStyle base{{0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 0.5f}, 8.0, 0.6f, 0.1f};
    struct Row {
        const char* what;
        float width;
        float strength;
        bool line;
    };
    // The width threshold is strict: at radius 8, exactly 20 draws no line, while 20.5 does.
    const Row rows[] = {
        {"wide: a line", 100, 0.6f, true},
        {"just wider than 2r + 4", 20.5f, 0.6f, true},
        {"exactly 2r + 4: no line", 20, 0.6f, false},
        {"no strength: no line", 100, 0, false},
        {"negative strength: no line", 100, -1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PanelStyle style = base;
        style.highlight_strength = row.strength;
        raster::Scene scene;
        (*panel_signature_painter(style))(scene, Laid::typesetter(), {5, 7, row.width, 40});
        const std::vector<RecordedFill> fills = read_fills(scene);
        ASSERT_EQ(fills.size(), row.line ? 2u : 1u);
        EXPECT_EQ(fills[0].tag, raster::DrawTag::linear_gradient);
        EXPECT_EQ(fills[0].start, (raster::Point{5, 7}));
        EXPECT_EQ(fills[0].end, (raster::Point{5, 47}));
        ASSERT_EQ(fills[0].stops.size(), 2u);
        EXPECT_EQ(fills[0].stops[0], raster::ColorStop::srgb(0, to_raster(style.bg_top())));
        EXPECT_EQ(fills[0].stops[1], raster::ColorStop::srgb(1, to_raster(style.bg_bot())));
        if (!row.line) continue;
        EXPECT_EQ(fills[1].color, (raster::Color{1, 1, 1, 0.5f * 0.6f}));
        // The line runs from 5+8 to the right edge minus 8, one unit tall at the top.
        EXPECT_EQ(fills[1].bounds, (raster::Rect{13, 7, 5 + row.width - 8, 8}));
    }
}

TEST(PanelPainterTest, NothingWithoutArea) {
    const ButtonPalette palette{{0.2f, 0.2f, 0.2f, 1}, {0.3f, 0.3f, 0.3f, 1}, {1, 1, 1, 1}, 5.0};
    const PanelStyle style{{0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1}, 4.0, 1.0f, 0.1f};
    // Zero, negative and NaN sizes each fail has_area.
    const compositor::Rect rects[] = {
        {0, 0, 0, 30}, {0, 0, 30, 0}, {0, 0, -5, 30}, {0, 0, nan, 30}, {0, 0, 30, nan}};
    for (const compositor::Rect& rect : rects) {
        SCOPED_TRACE(::testing::PrintToString(std::make_pair(rect.w, rect.h)));
        raster::Scene scene;
        (*panel_signature_painter(style))(scene, Laid::typesetter(), rect);
        (*gloss_painter(palette.radius, button_look(palette).gloss))(scene, Laid::typesetter(), rect);
        // Neither the panel painter nor the gloss painter records anything for these rects.
        EXPECT_TRUE(scene.empty());
    }
}

TEST(ButtonViewTest, TreeLayoutAndPaint) {
    const ButtonPalette palette{{0.2f, 0.25f, 0.3f, 1}, {0.3f, 0.35f, 0.4f, 1}, {0.9f, 0.9f, 0.9f, 1}, 5.0};
    // Lays the view out in a 200 × 100 root, so node 1 is the button.
    const Laid laid(button_view<Msg>("Aceptar", palette, Pressed{7}), 200, 100);
    ASSERT_EQ(laid.size(), 2u);  // the button is one leaf: its label is its own text
    const auto& node = laid.node(1);
    // Full width from button_style and a fixed height of 30.
    EXPECT_EQ(laid.rect(1), (compositor::Rect{0, 0, 200, 30}));
    ASSERT_TRUE(node.text.has_value());
    EXPECT_EQ(node.text->text, "Aceptar");
    EXPECT_EQ(node.text->size, 13.0f);
    EXPECT_EQ(node.text->align, text::TextAlignment::Center);
    EXPECT_EQ(node.text->color, to_raster(palette.text));
    EXPECT_EQ(testing::role_of(node), compositor::Role::button);
    EXPECT_EQ(testing::label_of(node), "Aceptar");
    EXPECT_EQ(node.on_click, Msg(Pressed{7}));
    EXPECT_EQ(node.rare().cursor, compositor::Cursor::pointing_hand);
    EXPECT_EQ(node.background, to_raster(palette.background));
    EXPECT_EQ(node.hover_background, to_raster(palette.hover));
    EXPECT_EQ(node.radius, 5.0);
    EXPECT_EQ(node.rare().shadow, button_shadow());
    ASSERT_TRUE(node.rare().border.has_value());
    EXPECT_EQ(node.rare().border->width, 1.0);
    EXPECT_EQ(node.rare().border->color, to_raster(button_look(palette).border));

    const layout::Style expected_style = button_style();
    EXPECT_EQ(expected_style.padding.left, layout::Dimension::length(10));
    EXPECT_EQ(expected_style.padding.right, layout::Dimension::length(10));
    EXPECT_EQ(expected_style.padding.top, layout::Dimension::length(0));

    // Painting the button yields the two gloss fills.
    const std::vector<RecordedFill> fills = read_fills(laid.paint(1));
    ASSERT_EQ(fills.size(), 2u);
    // The first stop's alpha is the gloss top_alpha derived from the palette.
    EXPECT_EQ(fills[0].stops.front().components[3], button_look(palette).gloss.top_alpha);
}

TEST(ButtonViewTest, ZeroSizedButtonLaysOutAndPaintsNothing) {
    const ButtonPalette palette{{0.2f, 0.25f, 0.3f, 1}, {0.3f, 0.35f, 0.4f, 1}, {0.9f, 0.9f, 0.9f, 1}, 5.0};
    layout::Style style;
    style.size = {layout::Dimension::length(0), layout::Dimension::length(0)};
    // button_styled takes an explicit style, here of zero size, and an explicit text alignment.
    const Laid laid(button_styled<Msg>("", style, text::TextAlignment::Start, palette, Pressed{1}), 200, 100);
    EXPECT_EQ(laid.rect(1), (compositor::Rect{0, 0, 0, 0}));
    // Zero size means nothing is painted.
    EXPECT_TRUE(laid.paint(1).empty());
    EXPECT_EQ(laid.node(1).text->align, text::TextAlignment::Start);
}

}  // namespace
}  // namespace vossmer::controls
