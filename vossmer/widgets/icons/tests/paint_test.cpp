// Painting into a scene: where the grid square goes, what is recorded, and how
// wide the lines come out.

#include <bit>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <vossmer-raster/renderer.hpp>

#include "vossmer-icons/paint.hpp"

namespace vossmer::icons {
namespace {

using raster::Affine;
using raster::Color;
using raster::Scene;

// Each channel has a different value, so the bit-for-bit check of draw_data would catch swapped
// channels.
constexpr Color ink{0.2f, 0.4f, 0.6f, 0.8f};
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Reinterprets the float's bits, because the encoding stores colour channels and the dash offset
// as 32-bit words.
std::uint32_t bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

TEST(PaintTest, GridSquareIsCentredAlongTheLongerSide) {
    struct Row {
        const char* what;
        float x, y, w, h;
        Affine expected;  // scale, then the square's top left corner
    };
    // The side is the shorter size, and the rest is split evenly. For 48 by 24 at (10, 20) the
    // side is 24 and the scale 1, so x is 10 + (48 − 24) / 2 = 22. For 15 by 20 the scale is 15 /
    // 24 = 0.625 and y is (20 − 15) / 2 = 2.5.
    const Row rows[] = {
        {"wide: square (22, 20)-(46, 44)", 10, 20, 48, 24, {1, 0, 0, 1, 22, 20}},
        {"tall: square (0, 12)-(24, 36)", 0, 0, 24, 48, {1, 0, 0, 1, 0, 12}},
        {"a 48-pixel square", 5, 7, 48, 48, {2, 0, 0, 2, 5, 7}},
        {"a menu's 15 pixels", 0, 0, 15, 20, {0.625, 0, 0, 0.625, 0, 2.5}},
        {"negative position", -30, -40, 12, 6, {0.25, 0, 0, 0.25, -27, -40}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Scene scene;
        paint_icon(scene, row.x, row.y, row.w, row.h, Icon::file, ink, 1.5f);
        const auto& enc = scene.encoding();
        // One paint call records exactly one transform.
        ASSERT_EQ(enc.transforms.size(), 1u);
        EXPECT_EQ(enc.transforms[0], raster::Transform::from(row.expected));
    }
}

TEST(PaintTest, DrawsNothingWithoutAFinitePositiveSquare) {
    struct Row {
        const char* what;
        float x, y, w, h;
    };
    // For a NaN width, fmin returns 24, but the centring term (NaN − 24) × 0.5 is NaN. For an
    // infinite width, the side is 24, but the offset becomes infinite. Both rows are therefore
    // rejected by the finite check on the position.
    const Row rows[] = {
        {"zero width", 0, 0, 0, 24},
        {"zero height", 0, 0, 24, 0},
        {"negative width", 0, 0, -8, 24},
        {"negative height", 0, 0, 24, -1},
        {"both sizes NaN", 0, 0, nan, nan},
        // The other size gives the side, but the centring along the NaN one
        // cannot be computed.
        {"width NaN", 0, 0, nan, 24},
        {"height NaN", 0, 0, 24, nan},
        {"both sizes infinite", 0, 0, inf, inf},
        {"infinite width", 0, 0, inf, 24},
        {"NaN position", nan, 0, 24, 24},
        {"infinite position", 0, -inf, 24, 24},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Scene scene;
        paint_icon(scene, row.x, row.y, row.w, row.h, Icon::check, ink, 1.5f);
        // Nothing at all may be recorded, not even path tags.
        EXPECT_TRUE(scene.empty());
        EXPECT_TRUE(scene.encoding().path_tags.empty());
    }
}

TEST(PaintTest, EveryIconIsOneStrokeOfItsPathNeverAFill) {
    raster::Stroke icon_style;
    icon_style.width = 1.6;
    icon_style.join = raster::Join::round;
    icon_style.miter_limit = 4;
    icon_style.start_cap = raster::Cap::round;
    icon_style.end_cap = raster::Cap::round;
    // Dash fields keep their defaults, so no dashes are expected.
    const auto expected_style = raster::Style::from_stroke(icon_style);
    for (std::size_t i = 0; i < icon_count; ++i) {
        const auto icon = static_cast<Icon>(i);
        SCOPED_TRACE(name(icon));
        Scene scene;
        paint_icon(scene, 0, 0, 30, 30, icon, ink, 1.6f);
        const auto& enc = scene.encoding();
        // A single colour draw, so each icon is painted with one stroke.
        ASSERT_EQ(enc.draw_tags.size(), 1u);
        EXPECT_EQ(enc.draw_tags[0], static_cast<std::uint32_t>(raster::DrawTag::color));
        // The solid colour, then no dashes at offset 0.
        const std::vector<std::uint32_t> colour_no_dashes{bits(ink.r), bits(ink.g), bits(ink.b),
                                                          bits(ink.a), 0,           bits(0.0f)};
        // Four colour words, then the dash count 0, then the offset 0.0f as bits.
        EXPECT_EQ(enc.draw_data, colour_no_dashes);
        ASSERT_EQ(enc.styles.size(), 1u);
        EXPECT_EQ(enc.styles[0], expected_style);
        EXPECT_TRUE(enc.styles[0].is_stroke());
        // No patches means nothing beyond the one stroke was recorded.
        EXPECT_TRUE(enc.resources.patches.empty());
        EXPECT_EQ(enc.n_paths, 1u);
        // The recorded geometry is the drawing's, element for element.
        std::size_t geometry_tags = 0;
        for (auto tag : enc.path_tags)
            if (tag >= 1 && tag <= 5) ++geometry_tags;
        // Counts only tags in 1 to 5 as geometry, then compares that with the drawing's element
        // count.
        EXPECT_EQ(geometry_tags, path(icon).elements().size());
    }
}

TEST(PaintTest, EachCallAddsOneStroke) {
    Scene scene;
    paint_icon(scene, 0, 0, 24, 24, Icon::play, ink, 2);
    paint_icon(scene, 24, 0, 24, 24, Icon::pause, ink, 2);
    // Zero width draws nothing, so only the first two calls count.
    paint_icon(scene, 0, 0, 0, 24, Icon::stop, ink, 2);
    EXPECT_EQ(scene.encoding().draw_tags.size(), 2u);
    EXPECT_EQ(scene.encoding().n_paths, 2u);
}

// Rows of the column x of the picture whose coverage is at least half.
int dark_rows(const raster::PixelsView& px, std::uint32_t x) {
    int rows = 0;
    // Counts pixels in the column whose alpha is at least 128, out of 255.
    for (std::uint32_t y = 0; y < px.height; ++y)
        if (px.rgba(x, y)[3] >= 128) ++rows;
    return rows;
}

TEST(PaintTest, LineWidthScalesWithTheSquare) {
    struct Row {
        float side, stroke_width;
        int pixels;
    };
    // "minus" is one horizontal line across the middle.
    const Row rows[] = {{48, 2, 4}, {48, 1, 2}, {24, 2, 2}, {96, 1.5f, 6}};
    // The line is stroke_width × side / 24 pixels thick: 48 at 2 gives 4, 48 at 1 gives 2, 24 at 2
    // gives 2, and 96 at 1.5 gives 6.
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.side << " pixels at width " << row.stroke_width);
        Scene scene;
        paint_icon(scene, 0, 0, row.side, row.side, Icon::minus, Color{0, 0, 0, 1}, row.stroke_width);
        raster::Renderer renderer;
        const auto side = static_cast<std::uint32_t>(row.side);
        // A transparent background, so alpha alone measures the line's coverage.
        const auto px = renderer.render_to_pixels(scene, side, side, Color{0, 0, 0, 0});
        ASSERT_TRUE(px.has_value());
        // Samples the middle column, which the horizontal line crosses.
        EXPECT_EQ(dark_rows(*px, side / 2), row.pixels);
    }
}

}  // namespace
}  // namespace vossmer::icons
