/*
 * Tests the CPU path of Renderer. They cover which image ids it keeps between renders and when it
 * skips replaying an unchanged scene. They also cover base-colour premultiplication, bad sizes and
 * non-finite input, and whether redrawing only changed regions matches a full render. Successive
 * renders on one Renderer depend on what it drew before, so the order of calls inside each test
 * matters.
 */
#include "vossmer-raster/renderer.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace vossmer::raster {
namespace {

// A 4×4 opaque image in one colour: 16 pixels of four bytes each.
Image solid_image(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < 4 * 4; ++i)
        px.insert(px.end(), {r, g, b, 255});
    return Image::from_rgba8(std::move(px), 4, 4);
}

// Places images side by side, the i-th shifted right by 4·i, so two images fill an 8×4 target.
Scene image_scene(const std::vector<Image>& images) {
    Scene s;
    for (std::size_t i = 0; i < images.size(); ++i)
        s.draw_image(images[i], Affine::translate(double(i) * 4, 0));
    return s;
}

// A single green 2×2 square with no image or gradient, that is, a scene with no patches.
Scene plain_scene() {
    Scene s;
    s.fill(FillRule::non_zero, Affine{}, Color{0, 1, 0, 1}, std::nullopt, Rect{0, 0, 2, 2});
    return s;
}

TEST(Renderer, SeenImageListGrowsWhileScenesHavePatchesAndEmptiesOtherwise) {
    const Image a = solid_image(255, 0, 0), b = solid_image(0, 0, 255);
    Gradient g;
    g.kind = LinearGradient{{0, 0}, {4, 0}};
    g.stops = {ColorStop::srgb(0, Color{0, 0, 0, 1}), ColorStop::srgb(1, Color{1, 1, 1, 1})};
    Scene ramp_only;
    ramp_only.fill(FillRule::non_zero, Affine{}, g, std::nullopt, Rect{0, 0, 4, 4});

    Renderer r;
    const Color white{1, 1, 1, 1};
    ASSERT_TRUE(r.render_to_pixels(image_scene({a}), 8, 4, white));
    EXPECT_EQ(r.seen_images(), std::vector<std::uint64_t>{a.data->id()});
    ASSERT_TRUE(r.render_to_pixels(image_scene({b, a}), 8, 4, white));
    // The list holds both ids with a's first, even though this scene draws b first.
    EXPECT_EQ(r.seen_images(), (std::vector<std::uint64_t>{a.data->id(), b.data->id()}));
    // A gradient is a patch too: the list is kept.
    ASSERT_TRUE(r.render_to_pixels(ramp_only, 8, 4, white));
    EXPECT_EQ(r.seen_images().size(), 2u);
    ASSERT_TRUE(r.render_to_pixels(plain_scene(), 8, 4, white));
    // A scene with no patch at all empties the list, so the next render starts again from just b.
    EXPECT_TRUE(r.seen_images().empty());
    ASSERT_TRUE(r.render_to_pixels(image_scene({b}), 8, 4, white));
    EXPECT_EQ(r.seen_images(), std::vector<std::uint64_t>{b.data->id()});
}

TEST(Renderer, NewPixelsUnderASeenIdShowOnlyAfterTheImageIsAnnouncedAgain) {
    Image img = solid_image(255, 0, 0);
    const Scene scene = image_scene({img});
    Renderer r;
    const Color white{1, 1, 1, 1};
    auto px = r.render_to_pixels(scene, 4, 4, white);
    ASSERT_TRUE(px);
    EXPECT_EQ(px->rgba(1, 1), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));

    auto bytes = img.data->bytes_mut();
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        bytes[i] = 0, bytes[i + 2] = 255;
    px = r.render_to_pixels(scene, 4, 4, white);
    // The scene, size and base colour are all unchanged, so the replay is skipped and the old red
    // remains.
    EXPECT_TRUE(r.last_render_skipped());
    EXPECT_EQ(px->rgba(1, 1), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));

    ASSERT_TRUE(r.render_to_pixels(plain_scene(), 4, 4, white));
    // The patch-free scene emptied the seen list, so the id counts as new and its changed pixels
    // are read, showing blue.
    px = r.render_to_pixels(scene, 4, 4, white);
    EXPECT_FALSE(r.last_render_skipped());
    EXPECT_EQ(px->rgba(1, 1), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
}

TEST(Renderer, UnchangedSceneSizeAndBaseSkipTheReplay) {
    Renderer r;
    const Scene s = plain_scene();
    ASSERT_TRUE(r.render_to_pixels(s, 4, 4, Color{1, 1, 1, 1}));
    EXPECT_FALSE(r.last_render_skipped());
    ASSERT_TRUE(r.render_to_pixels(s, 4, 4, Color{1, 1, 1, 1}));
    EXPECT_TRUE(r.last_render_skipped());
    // A replay is skipped only when scene, size and base colour all match. Changing the base
    // colour here, and then the width, each force a redraw.
    ASSERT_TRUE(r.render_to_pixels(s, 4, 4, Color{0, 0, 0, 1}));
    EXPECT_FALSE(r.last_render_skipped());
    ASSERT_TRUE(r.render_to_pixels(s, 5, 4, Color{0, 0, 0, 1}));
    EXPECT_FALSE(r.last_render_skipped());
}

TEST(Renderer, BaseColourIsPremultiplied) {
    Renderer r;
    const auto px = r.render_to_pixels(Scene{}, 2, 2, Color{1.0f, 0.5f, 0.0f, 0.5f});
    ASSERT_TRUE(px);
    const auto p = px->rgba(0, 0);
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_NEAR(p[1], 64, 1);
    EXPECT_EQ(p[2], 0);
    EXPECT_NEAR(p[3], 128, 1);
}

TEST(Renderer, BadSizesAndNonFiniteInputFailOrDrawNothing) {
    Renderer r;
    const auto zero = r.render_to_pixels(Scene{}, 0, 10, Color{});
    ASSERT_FALSE(zero);
    EXPECT_EQ(zero.error().kind, RasterError::Kind::render);
    // A width of 40000 is rejected just like a zero width.
    EXPECT_FALSE(r.render_to_pixels(Scene{}, 40000, 10, Color{}));

    // Singular transforms, NaN coordinates and bad dashes draw nothing, and the
    // draws after them still work.
    Scene s;
    // Scale by 0 in x makes the transform singular. This red fill draws nothing, as does the next
    // one with a NaN corner.
    s.fill(FillRule::non_zero, Affine::scale(0, 1), Color{1, 0, 0, 1}, std::nullopt, Rect{0, 0, 8, 8});
    s.fill(FillRule::non_zero, Affine{}, Color{1, 0, 0, 1}, std::nullopt, Rect{std::nan(""), 0, 8, 8});
    Stroke st;
    st.dash_pattern = {0, 0};
    st.width = 2;
    // The clip's transform is singular, so the red fill inside this layer draws nothing either.
    s.push_clip_layer(Affine::scale(0, 0), Rect{0, 0, 8, 8});
    s.fill(FillRule::non_zero, Affine{}, Color{1, 0, 0, 1}, std::nullopt, Rect{0, 0, 8, 8});
    s.pop_layer();
    s.stroke(st, Affine{}, Color{0, 0, 1, 1}, std::nullopt, Rect{2, 2, 6, 6});
    const auto px = r.render_to_pixels(s, 8, 8, Color{1, 1, 1, 1});
    ASSERT_TRUE(px);
    // (0, 0) stays white because none of the three red fills reaches the target.
    EXPECT_EQ(px->rgba(0, 0), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    // (2, 4) lies on the left side of the stroked rectangle. With width 2 that side spans x from 1
    // to 3, so the pixel is blue.
    EXPECT_EQ(px->rgba(2, 4), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
}

// A scene of many objects; `change` alters one part of it.
Scene busy_scene(int change) {
    Scene s;
    for (int i = 0; i < 40; ++i) {
        // Forty rectangles in an 8-column, 5-row grid, spaced 12 apart and 10 wide. For example, i
        // = 9 sits at (12, 12), and change 1 moves its left edge right by 3.
        const double x = (i % 8) * 12, y = (i / 8) * 12;
        const Color c{float(i % 3) / 2, float(i % 5) / 4, 0.5f, 1};
        s.fill(FillRule::non_zero, Affine{}, c, std::nullopt,
               RoundedRect::uniform({x + (change == 1 && i == 9 ? 3.0 : 0.0), y, x + 10, y + 10}, 3));
    }
    if (change == 2)
        s.fill(FillRule::non_zero, Affine{}, Color{0, 0, 0, 1}, std::nullopt, Circle{{50, 30}, 4});
    s.push_layer(BlendMode{Mix::multiply, Compose::src_over}, change == 3 ? 0.5f : 1.0f, Affine{},
                 Rect{60, 30, 90, 60});
    s.fill(FillRule::non_zero, Affine{}, Color{0.2f, 0.8f, 0.2f, 1}, std::nullopt, Circle{{75, 45}, 12});
    s.pop_layer();
    s.draw_blurred_rounded_rect(Affine::translate(change == 4 ? 5 : 4, 50), Rect{0, 0, 20, 8},
                                Color{0, 0, 0, 0.5f}, 3, 2);
    Stroke st;
    st.width = change == 5 ? 3 : 2;
    st.join = Join::miter;
    s.stroke(st, Affine{}, Color{0.9f, 0.1f, 0.1f, 1}, std::nullopt, Rect{30, 52, 50, 58});
    return s;
}

TEST(Renderer, DrawingOnlyTheChangedPlacesGivesTheFullPicture) {
    const char* names[] = {"nothing",     "moved rect", "inserted circle",
                           "layer alpha", "moved blur", "stroke width"};
    for (int change = 0; change < 6; ++change) {
        SCOPED_TRACE(names[change]);
        Renderer incremental, full;
        ASSERT_TRUE(incremental.render_to_pixels(busy_scene(0), 96, 64, Color{1, 1, 1, 1}));
        const auto a = incremental.render_to_pixels(busy_scene(change), 96, 64, Color{1, 1, 1, 1});
        const auto b = full.render_to_pixels(busy_scene(change), 96, 64, Color{1, 1, 1, 1});
        ASSERT_TRUE(a && b);
        if (change > 0) {
            // Each real change must redraw fewer than half of 96 × 64 = 6144 pixels, that is,
            // under 3072. Change 0 has no bound.
            EXPECT_LT(incremental.last_redrawn_pixels(), 96u * 64u / 2);
        }
        int differing = 0;
        for (std::uint32_t y = 0; y < 64; ++y)
            for (std::uint32_t x = 0; x < 96; ++x)
                differing += a->rgba(x, y) != b->rgba(x, y);
        // The incremental result, drawn over the previous picture, must equal a fresh full render
        // in every pixel.
        EXPECT_EQ(differing, 0);
    }
}

TEST(RasterError, DisplayAndDebugTexts) {
    EXPECT_EQ(to_string(RasterError::init("sin dispositivo")), "vossmer-raster init: sin dispositivo");
    EXPECT_EQ(to_string(RasterError::render("out of memory")), "vossmer-raster render: out of memory");
    EXPECT_EQ(debug_string(RasterError::init("x")), "Init(x)");
    EXPECT_EQ(debug_string(RasterError::render("y")), "Render(y)");
}

}  // namespace
}  // namespace vossmer::raster
