// Glows and cut-out billboards on the software adapter.
#include <vossmer-3d/billboards.hpp>

#include "scene3d_fixture.hpp"

namespace vossmer::v3d {
namespace {

using testing::kMagenta;
using testing::Pixel;

// The eye sits two units in front of the origin on +z, so a billboard at the origin fills the
// middle of the 32 × 32 target.
const Camera3d kCamera{.eye = {0, 0, 2}, .target = {0, 0, 0}};
// One opaque white RGBA texel, so the drawn colour comes from the billboard alone.
const std::vector<std::uint8_t> kWhite{255, 255, 255, 255};

class SpritesTest : public testing::DrawTest {
  protected:
    // One pass over a 32 × 32 target with a readable depth texture.
    template <class Drawer>
    void draw(const Drawer& d, const gpu::Texture& color, const gpu::Texture& depth, float clear_depth,
              const Camera3d& camera = kCamera) {
        // Per-frame data for the camera goes through the queue before the pass records the draw.
        // The tests rely on a clear_depth of -1.0 keeping what earlier passes left in both the
        // colour and the depth texture.
        d.upload(queue, 1.0f, camera);
        pass(color, depth, clear_depth, [&](gpu::RenderPass& p) { d.draw(p); });
    }
};

TEST_F(SpritesTest, WholeAtlasAppearsUpright) {
    Billboards b = Billboards::create(device, kFormat);
    // Top row red, green; bottom row blue, white.
    const std::vector<std::uint8_t> atlas{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(b.set_atlas(device, queue, 2, 2, atlas));
    const std::vector<Billboard> one{{{0, 0, 0}, {1, 1}, {0, 0}, {1, 1}, {1, 1, 1, 1}}};
    b.set_billboards(device, one);
    const gpu::Texture t = target(32, 32);
    const gpu::Texture depth = depth_texture(32, 32);
    draw(b, t, depth, 1.0f);
    const gpu::TextureData d = read(t);
    struct Row {
        Vec3 at;
        Pixel want;
    };
    // Each sample sits 0.45 from the centre, inside one quadrant, so it should show one texel's
    // colour; this catches a flipped or mirrored atlas.
    const Row rows[] = {{{-0.45f, 0.45f, 0}, {255, 0, 0, 255}},
                        {{0.45f, 0.45f, 0}, {0, 255, 0, 255}},
                        {{-0.45f, -0.45f, 0}, {0, 0, 255, 255}},
                        {{0.45f, -0.45f, 0}, {255, 255, 255, 255}}};
    for (const Row& row : rows) {
        const auto [x, y] = pixel_of(kCamera, row.at, 32, 32);
        SCOPED_TRACE(::testing::Message() << x << ", " << y);
        EXPECT_LE(testing::distance(d.rgba8(x, y), row.want), 40);
    }
    // The corner lies outside the billboard and keeps the target's clear colour. A centre depth
    // below 1 shows that cut-out billboards write depth.
    EXPECT_EQ(d.rgba8(0, 0), kMagenta);
    EXPECT_LT(read(depth).depth32(16, 16), 1.0f);
}

TEST_F(SpritesTest, CutoutKeepsTexelsFromHalfAlpha) {
    Billboards b = Billboards::create(device, kFormat);
    ASSERT_TRUE(b.set_atlas(device, queue, 1, 1, kWhite));
    struct Row {
        float alpha;
        bool drawn;
    };
    // Alpha 0.49 is discarded and 0.5 kept, so the cut-off sits at half alpha. A kept texel is
    // written opaque green rather than blended with the background.
    for (Row row : {Row{0.49f, false}, Row{0.5f, true}}) {
        SCOPED_TRACE(row.alpha);
        const std::vector<Billboard> one{{{0, 0, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1, 0, row.alpha}}};
        b.set_billboards(device, one);
        const gpu::Texture t = target(32, 32);
        const gpu::Texture depth = depth_texture(32, 32);
        draw(b, t, depth, 1.0f);
        EXPECT_EQ(read(t).rgba8(16, 16), (row.drawn ? Pixel{0, 255, 0, 255} : kMagenta));
        EXPECT_EQ(read(depth).depth32(16, 16) < 1.0f, row.drawn);
    }
}

TEST_F(SpritesTest, GlowsAddLightAndTestButNeverWriteDepth) {
    Glows g = Glows::create(device, kFormat);
    ASSERT_TRUE(g.set_atlas(device, queue, 1, 1, kWhite));
    const std::vector<Billboard> glow{{{0, 0, 0}, {1, 1}, {0, 0}, {1, 1}, {1, 1, 1, 0.5f}}};
    g.set_glows(device, glow);
    const gpu::Texture t = target(32, 32, {0, 0, 0, 0});
    const gpu::Texture depth = depth_texture(32, 32);
    draw(g, t, depth, 1.0f);
    // Glows add: white × alpha 0.5 over a black target gives about 128 in every channel, alpha
    // included, while depth stays at the cleared 1.0.
    EXPECT_LE(testing::distance(read(t).rgba8(16, 16), {128, 128, 128, 128}), 1);
    EXPECT_EQ(read(depth).depth32(16, 16), 1.0f);
    // Keeping the targets adds a second 128, which saturates at 255.
    draw(g, t, depth, -1.0f);
    EXPECT_LE(testing::distance(read(t).rgba8(16, 16), {255, 255, 255, 255}), 1) << "overlapping glows add";

    // A black cut-out at the glow's place writes the wall's depth; a glow at
    // that depth shows, one behind it does not.
    Billboards wall = Billboards::create(device, kFormat);
    ASSERT_TRUE(wall.set_atlas(device, queue, 1, 1, kWhite));
    const std::vector<Billboard> black{{{0, 0, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 0, 0, 1}}};
    wall.set_billboards(device, black);
    struct Row {
        float z;
        Pixel want;
    };
    // The eye is at z 2, so z 0 is level with the wall and −0.1 lies behind it. The glow at equal
    // depth still shows, so its depth test passes on equality, and it adds 128 to the black wall,
    // whose alpha stays 255.
    for (Row row : {Row{0.0f, {128, 128, 128, 255}}, Row{-0.1f, {0, 0, 0, 255}}}) {
        SCOPED_TRACE(row.z);
        const gpu::Texture c = target(32, 32, {0, 0, 0, 0});
        const gpu::Texture z = depth_texture(32, 32);
        draw(wall, c, z, 1.0f);
        const float wall_depth = read(z).depth32(16, 16);
        const std::vector<Billboard> at{{{0, 0, row.z}, {1, 1}, {0, 0}, {1, 1}, {1, 1, 1, 0.5f}}};
        g.set_glows(device, at);
        draw(g, c, z, -1.0f);
        EXPECT_LE(testing::distance(read(c).rgba8(16, 16), row.want), 1);
        // Neither glow changed the wall's depth.
        EXPECT_EQ(read(z).depth32(16, 16), wall_depth);
    }
}

TEST_F(SpritesTest, NothingWithoutInstancesAtlasOrAViewDirection) {
    Glows g = Glows::create(device, kFormat);
    const std::vector<Billboard> glow{{{0, 0, 0}, {1, 1}, {0, 0}, {1, 1}, {1, 1, 1, 1}}};
    g.set_glows(device, glow);
    const gpu::Texture depth = depth_texture(16, 16);
    const gpu::Texture t1 = target(16, 16);
    draw(g, t1, depth, 1.0f);
    // Without an atlas nothing is drawn, even with instances set.
    EXPECT_TRUE(untouched(read(t1))) << "no atlas";

    ASSERT_TRUE(g.set_atlas(device, queue, 1, 1, kWhite));
    g.set_glows(device, {});
    // An empty list leaves no instance buffer at all.
    EXPECT_FALSE(g.instances);
    const gpu::Texture t2 = target(16, 16);
    draw(g, t2, depth, 1.0f);
    EXPECT_TRUE(untouched(read(t2))) << "no instances";

    g.set_glows(device, glow);
    const gpu::Texture t3 = target(16, 16, {0, 0, 0, 1});
    // A white glow of alpha 1 added to near-black gives full white, which shows the atlas survived
    // the empty instance list.
    draw(g, t3, depth, 1.0f);
    EXPECT_EQ(read(t3).rgba8(8, 8), (Pixel{255, 255, 255, 255})) << "back without a new atlas";

    const gpu::Texture t4 = target(16, 16);
    // With the eye on the target there is no view direction, so the draw is skipped.
    draw(g, t4, depth, 1.0f, Camera3d{.eye = {1, 1, 1}, .target = {1, 1, 1}});
    EXPECT_TRUE(untouched(read(t4))) << "eye on the target";
}

TEST_F(SpritesTest, RefusedAtlasKeepsThePreviousOne) {
    Billboards b = Billboards::create(device, kFormat);
    ASSERT_TRUE(b.set_atlas(device, queue, 1, 1, kWhite));
    ASSERT_TRUE(b.atlas_bind_group);
    const gpu::BindGroup kept = *b.atlas_bind_group;
    struct Row {
        std::uint32_t w, h;
        std::size_t bytes;
        Error3d want;
    };
    const std::uint32_t too_wide = device.limits().max_texture_dimension_2d + 1;
    // A 2 × 2 RGBA atlas needs 16 bytes, so 12 bytes fails on the byte count. A zero width, or a
    // width past the device's largest 2D texture, fails on the image size.
    const Row rows[] = {{2, 2, 12, Error3d::ImageBytes},
                        {0, 4, 0, Error3d::ImageSize},
                        {too_wide, 1, too_wide * 4u, Error3d::ImageSize}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.w << "×" << row.h);
        const std::vector<std::uint8_t> bytes(row.bytes);
        const auto set = b.set_atlas(device, queue, row.w, row.h, bytes);
        ASSERT_FALSE(set);
        EXPECT_EQ(set.error(), row.want);
        // The bind group still wraps the same implementation object, so a refused atlas replaced
        // nothing.
        EXPECT_TRUE(b.atlas_bind_group->impl_ == kept.impl_);
    }
}

}  // namespace
}  // namespace vossmer::v3d
