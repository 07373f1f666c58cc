/*
 * Covers mask painting at three levels. The first is the arithmetic of pintado's tile size and
 * tile run. The second is the scene operations that paint_mask_close and draw_mask_layer record,
 * read back with scene_ops and compared as op_kinds strings; in these strings a bracket pair is a
 * pushed and popped layer and i is an image draw. The third is pixels rendered from a one-node
 * paint_range, for each compose mode and for a luminance mask. Small helpers build one-row images
 * and mask lengths so that each table row stays short.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include <vossmer-compositor-testing/scene_ops.hpp>
#include <vossmer-raster/renderer.hpp>
#include <vossmer-text/typesetter.hpp>

#include "../test_msg.hpp"
#include "vossmer-compositor/render/pintado.hpp"
#include "vossmer-compositor/render/rango.hpp"

namespace vossmer::compositor {
namespace {

using raster::Affine;
using testing::op_kinds;
using testing::scene_ops;
using testing::SceneOp;

// A row of `w` pixels, opaque white where `cover` has a 1.
raster::Image row(const char* cover) {
    // Each character adds four equal bytes, so '1' gives opaque white and any other character
    // gives transparent black. The width is the string length and the height is 1.
    std::vector<std::uint8_t> px;
    for (const char* c = cover; *c; ++c)
        for (int i = 0; i < 4; ++i)
            px.push_back(*c == '1' ? 255 : 0);
    raster::Image image = raster::Image::from_rgba8(std::move(px), std::uint32_t(std::strlen(cover)), 1);
    image.quality = raster::ImageQuality::low;  // sharp edges when scaled up
    return image;
}

MaskLength px(float v) {
    return {MaskLength::Kind::Px, v};
}
MaskLength pct(float v) {
    return {MaskLength::Kind::Percent, v};
}

// Cover uses the larger scale, max(100/20, 80/10) = 8, giving 160 × 80; contain uses the smaller,
// 5, giving 100 × 50. A percentage takes the box side, so 50% of 80 = 40. An auto side keeps the
// 2:1 ratio: width 30 gives height 15, and height 20 (25% of 80) gives width 40.
TEST(MaskPlacement, TileSizes) {
    // A 20 × 10 image in a 100 × 80 box.
    struct Case {
        const char* name;
        MaskSize size;
        raster::Point want;
    };
    const Case cases[] = {
        {"natural", {MaskSize::Natural{}}, {20, 10}},
        {"cover", {MaskSize::Cover{}}, {160, 80}},
        {"contain", {MaskSize::Contain{}}, {100, 50}},
        {"explicit both", {MaskSize::Explicit{px(30), pct(50)}}, {30, 40}},
        {"explicit width, height auto", {MaskSize::Explicit{px(30), {}}}, {30, 15}},
        {"explicit height, width auto", {MaskSize::Explicit{{}, pct(25)}}, {40, 20}},
        {"both auto", {MaskSize::Explicit{}}, {20, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pintado::mask_tile_size(c.size, 20, 10, 100, 80), c.want);
    }
    // A box with no extent makes contain NaN, which falls back to the x scale.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Here the x scale 40/20 = 2 takes the 20 × 10 image to 40 × 20.
    EXPECT_EQ(pintado::mask_tile_size({MaskSize::Contain{}}, 20, 10, 40, nan), (raster::Point{40, 20}));
}

// A repeated run steps a positive start back by whole tiles until it is at or before 0: 10 − 30 =
// −20, and 250 − 9 × 30 = −20. It then counts the tiles needed to cover the extent: −20, 10, 40
// and 70 make 4. A start at or below 0 stays, so −45 needs five tiles to pass 100. Without repeat
// there is a single tile, and a percentage places it in the free room: 50% of (100 − 30) = 35.
TEST(MaskPlacement, TilePositions) {
    struct Case {
        const char* name;
        MaskLength position;
        double tile, extent;
        bool repeat;
        pintado::TileRun want;
    };
    const Case cases[] = {
        {"a repeated 30 px tile at 10 px starts at -20", px(10), 30, 100, true, {-20, 4}},
        {"far starts step back by whole tiles", px(250), 30, 100, true, {-20, 4}},
        {"a start at 0 stays", px(0), 25, 100, true, {0, 4}},
        {"negative starts are kept", px(-45), 30, 100, true, {-45, 5}},
        {"auto is 0", {}, 30, 100, false, {0, 1}},
        {"percent of the free room", pct(50), 30, 100, false, {35, 1}},
        {"no repeat: one tile even outside", px(500), 30, 100, false, {500, 1}},
        {"at most 4096 tiles", px(0), 1, 10000, true, {0, 4096}},
        {"an empty box holds no repeated tile", px(0), 30, 0, true, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pintado::mask_tile_run(c.position, c.tile, c.extent, c.repeat), c.want);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN position yields a run with no tiles.
    EXPECT_EQ(pintado::mask_tile_run(px(nan), 30, 100, true).count, 0u);
}

// Without a placement the mask is a luminance layer over the record's box 10,20–70,50, using the
// record's transform. The 3 × 1 image is stretched to fill that box, scaled by (60/3, 30/1) = (20,
// 30) and moved to the box corner plus translate(1, 2), which is (11, 22).
TEST(MaskDraw, WithoutPlacementStretchedAsLuminance) {
    raster::Scene scene;
    const pintado::MaskRecord record{row("101"), {}, {10, 20, 70, 50}, Affine::translate(1, 2), std::nullopt};
    pintado::paint_mask_close(scene, record);
    const auto ops = scene_ops(scene);
    ASSERT_EQ(op_kinds(ops), "(i)");
    EXPECT_EQ(ops[0].layer_kind(), raster::LayerKind::luminance_mask);
    EXPECT_EQ(ops[0].bounds(), (raster::Rect{10, 20, 70, 50}));
    EXPECT_EQ(ops[0].transform, Affine::translate(1, 2));
    EXPECT_EQ(ops[1].transform, Affine::translate(11, 22) * Affine::scale(20, 30));
    EXPECT_EQ(ops[1].bounds(), (raster::Rect{0, 0, 3, 1}));
}

TEST(MaskDraw, PlacementRegionsAndComposeLayers) {
    MaskPlacement placement;
    placement.alpha = true;
    placement.clip = MaskBox::inset_box;
    placement.clip_insets = Insets{1, 2, 3, 4};
    placement.origin = 1;
    placement.origin_insets = Insets{10, 10, 10, 10};
    placement.size = {MaskSize::Natural{}};
    const pintado::MaskRecord record{row("1"),
                                     {{row("1"), MaskCompose::Add},
                                      {row("1"), MaskCompose::Subtract},
                                      {row("1"), MaskCompose::Intersect},
                                      {row("1"), MaskCompose::Exclude}},
                                     {0, 0, 100, 50},
                                     Affine{},
                                     placement};
    raster::Scene scene;
    pintado::paint_mask_close(scene, record);
    const auto ops = scene_ops(scene);
    // The base image and the Add layer draw straight into the mask layer. Each other compose opens
    // its own layer, so those pushes sit at indices 3, 6 and 9.
    ASSERT_EQ(op_kinds(ops), "(ii(i)(i)(i))");
    EXPECT_EQ(ops[0].blend(), (raster::BlendMode{raster::Mix::normal, raster::Compose::dest_in}));
    // Insets read top, right, bottom, left: {1, 2, 3, 4} on 0,0–100,50 give x 4..98 and y 1..47.
    // An alpha placement composites the mask layer with dest_in.
    EXPECT_EQ(ops[0].bounds(), (raster::Rect{4, 1, 98, 47}));
    // The images sit in the origin box: its corner plus the (0, 0) start.
    EXPECT_EQ(ops[1].transform, Affine::translate(10, 10));
    // Subtract, Intersect and Exclude map to src_out, src_in and xor_. Each of their layers is
    // clipped to the same region as the mask.
    const raster::Compose composes[] = {raster::Compose::src_out, raster::Compose::src_in,
                                        raster::Compose::xor_};
    for (std::size_t i = 0; i < 3; ++i) {
        const SceneOp& push = ops[3 + 3 * i];
        EXPECT_EQ(push.blend(), (raster::BlendMode{raster::Mix::normal, composes[i]}));
        EXPECT_EQ(push.bounds(), (raster::Rect{4, 1, 98, 47}));
    }

    // Clip insets crossing over leave an empty region at the near corner.
    placement.clip_insets = Insets{40, 80, 40, 80};
    raster::Scene crossed;
    pintado::paint_mask_close(crossed, {row("1"), {}, {0, 0, 100, 50}, Affine{}, placement});
    // Left and right 80 on width 100 would put x0 at 80, past x1 at 20. Top and bottom 40 on
    // height 50 would put y0 at 40, past y1 at 10. In both cases the far edge is pulled back to
    // the near one.
    EXPECT_EQ(scene_ops(crossed).at(0).bounds(), (raster::Rect{80, 40, 80, 40}));
}

// One-pixel tiles over a 1000 × 1000 box repeat on both axes. Here the base and the Intersect
// layer are each a single image fill over the whole box.
TEST(MaskDraw, RepeatedTilesAreOneFillWithARepeatingBrush) {
    MaskPlacement placement;
    placement.size = {MaskSize::Explicit{px(1), px(1)}};
    placement.repeat_x = true;
    placement.repeat_y = true;
    raster::Scene scene;
    pintado::paint_mask_close(
        scene, {row("1"), {{row("1"), MaskCompose::Intersect}}, {0, 0, 1000, 1000}, Affine{}, placement});
    const auto ops = scene_ops(scene);
    ASSERT_EQ(op_kinds(ops), "(i(i))");
    for (int i : {1, 3}) {
        EXPECT_EQ(ops[i].bounds(), (raster::Rect{0, 0, 1000, 1000}));
        // The second data word, shifted down 8 bits, holds the x extend in its low byte and the y
        // extend in the next byte.
        const std::uint32_t extends = ops[i].data.at(1) >> 8;
        EXPECT_EQ(extends,
                  std::uint32_t(raster::Extend::repeat) | (std::uint32_t(raster::Extend::repeat) << 8));
    }

    // One axis repeated: a strip one tile high at the single y position.
    placement.size = {MaskSize::Explicit{px(30), px(20)}};
    placement.x = px(10);
    placement.y = px(5);
    placement.repeat_y = false;
    raster::Scene strip;
    pintado::draw_mask_layer(strip, row("11"), {0, 0, 100, 50}, Affine{}, placement);
    const auto strip_ops = scene_ops(strip);
    ASSERT_EQ(op_kinds(strip_ops), "i");
    // The x run starts at −20 with 4 tiles. The 2 px image scales by 30/2 = 15 and 20/1 = 20, and
    // the draw spans 4 × 2 = 8 image pixels.
    EXPECT_EQ(strip_ops[0].transform, Affine::translate(-20, 5) * Affine::scale(15, 20));
    EXPECT_EQ(strip_ops[0].bounds(), (raster::Rect{0, 0, 8, 1}));

    // Tiles of half a pixel or less draw nothing.
    placement.size = {MaskSize::Explicit{px(0.5f), px(20)}};
    raster::Scene tiny;
    pintado::draw_mask_layer(tiny, row("1"), {0, 0, 100, 50}, Affine{}, placement);
    EXPECT_TRUE(tiny.empty());
}

// Rendered: red content under a mask of two overlapping thirds, A on the left
// two and B on the right two, sampled in the middle of each third.
TEST(MaskDraw, ComposeModesKeepWhatTheyShould) {
    struct Case {
        MaskCompose compose;
        const char* kept;  // per third: 1 red, 0 clear
    };
    // Stretched to 100% × 100%, each mask pixel covers one 10 px third, with A = 110 and B = 011.
    // Add keeps their union, Subtract keeps B outside A, Intersect keeps the overlap, and Exclude
    // keeps where exactly one of them covers.
    const Case cases[] = {
        {MaskCompose::Add, "111"},
        // The later image outside the mask so far.
        {MaskCompose::Subtract, "001"},
        {MaskCompose::Intersect, "010"},
        {MaskCompose::Exclude, "101"},
    };
    raster::Renderer renderer;
    text::Typesetter ts;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.compose));
        std::vector<MountedNode<testing::Msg>> nodes(1);
        ComputedLayout layout;
        nodes[0].layout_node = layout::NodeId::from_raw(1);
        nodes[0].subtree_end = 1;
        nodes[0].background = raster::Color{1, 0, 0, 1};
        layout.rects.insert_or_assign(1, Rect{0, 0, 30, 10});
        RareAttrs& rare = nodes[0].rare_mut();
        rare.mask_image = row("110");
        rare.masks = {{row("011"), c.compose}};
        MaskPlacement placement;
        placement.alpha = true;
        placement.size = {MaskSize::Explicit{pct(100), pct(100)}};
        rare.mask_placement = placement;
        raster::Scene scene;
        Affine transform;
        rango::paint_range(scene, nodes, layout, ts, std::nullopt, std::nullopt, 0, 1, transform);
        const auto pixels = renderer.render_to_pixels(scene, 30, 10, raster::Color{});
        ASSERT_TRUE(pixels.has_value());
        for (int third = 0; third < 3; ++third) {
            // Samples sit at x 5, 15 and 25, the middle of each third. The 250 and 5 bounds leave
            // a little slack.
            const auto px = pixels->rgba(std::uint32_t(5 + 10 * third), 5);
            SCOPED_TRACE(third);
            if (c.kept[third] == '1') {
                EXPECT_GE(px[0], 250);
                EXPECT_GE(px[3], 250);
            } else {
                EXPECT_LE(px[3], 5);
            }
        }
    }
}

// Without a placement the 2 × 1 image is stretched into a luminance mask with two 10 px halves.
// Blue shows under the white right half, and the area under the black left half is transparent.
TEST(MaskDraw, LuminanceMaskKeepsWhereTheMaskIsBright) {
    std::vector<MountedNode<testing::Msg>> nodes(1);
    ComputedLayout layout;
    nodes[0].layout_node = layout::NodeId::from_raw(1);
    nodes[0].subtree_end = 1;
    nodes[0].background = raster::Color{0, 0, 1, 1};
    layout.rects.insert_or_assign(1, Rect{0, 0, 20, 10});
    // Opaque black on the left, opaque white on the right.
    nodes[0].rare_mut().mask_image =
        raster::Image::from_rgba8({0, 0, 0, 255, 255, 255, 255, 255}, 2, 1, raster::AlphaType::straight);
    raster::Scene scene;
    Affine transform;
    text::Typesetter ts;
    rango::paint_range(scene, nodes, layout, ts, std::nullopt, std::nullopt, 0, 1, transform);
    raster::Renderer renderer;
    const auto pixels = renderer.render_to_pixels(scene, 20, 10, raster::Color{});
    ASSERT_TRUE(pixels.has_value());
    EXPECT_LE(pixels->rgba(2, 5)[3], 5);
    EXPECT_GE(pixels->rgba(17, 5)[2], 250);
}

}  // namespace
}  // namespace vossmer::compositor
