// The sky backdrop's two mappings and the depth-faded 3D lines on the
// software adapter.
#include <vossmer-3d/lines3d.hpp>
#include <vossmer-3d/sky.hpp>

#include <numbers>

#include "scene3d_fixture.hpp"

namespace vossmer::v3d {
namespace {

using testing::Pixel;

// A float π, so yaw and field-of-view arithmetic stays in float like SkyParams.
constexpr float kPi = std::numbers::pi_v<float>;

// 256 × 256: red is the column, green the row.
std::vector<std::uint8_t> gradient() {
    // Each texel stores its column in red and its row in green, so red/255 and green/255 of a
    // drawn pixel read back roughly the u and v the sky sampled; 256·256·4 bytes are reserved up
    // front.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(256 * 256 * 4);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            for (int c : {x, y, 0, 255})
                bytes.push_back(static_cast<std::uint8_t>(c));
    return bytes;
}

// Each test gets a backdrop built on the fixture's device with the gradient already uploaded. It
// is held in an optional because it can only be created once the base SetUp has made the device.
class SkyTest : public testing::DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        sky.emplace(SkyBackdrop::create(device, kFormat));
        // ASSERT, so a refused upload stops the test before any draw.
        ASSERT_TRUE(sky->set_texture(device, queue, 256, 256, gradient()));
    }

    // Uploads the params and draws only the sky into a fresh 32 × 32 magenta target whose depth
    // was cleared to 0.25. It then checks that the depth is unchanged and returns the colour.
    gpu::TextureData show(const SkyParams& p) {
        sky->upload(queue, p);
        const gpu::Texture t = target(32, 32);
        const gpu::Texture depth = depth_texture(32, 32);
        pass(t, depth, 0.25f, [&](gpu::RenderPass& r) { sky->draw(r); });
        EXPECT_EQ(read(depth).depth32(5, 5), 0.25f) << "the sky leaves depth alone";
        return read(t);
    }

    // Defaults to row 16, the middle of the 32-row target.
    static int red(const gpu::TextureData& d, std::uint32_t x, std::uint32_t y = 16) {
        return d.rgba8(x, y)[0];
    }
    static int green(const gpu::TextureData& d, std::uint32_t y) { return d.rgba8(16, y)[1]; }

    std::optional<SkyBackdrop> sky;
};

// With wraps 1 and fov_x π/2, the screen covers a quarter turn, about 64 of the 255 red levels, so
// columns 0 to 31 differ by about 62; yaw π centres the view on red 127.
TEST_F(SkyTest, CylinderTurnsWithTheYawAndWraps) {
    const SkyParams quarter{.yaw = kPi, .pitch = 0, .fov_x = kPi / 2, .aspect = 1, .wraps = 1, .v_scale = 1};
    const gpu::TextureData a = show(quarter);
    // Columns to the right look at smaller angles; the screen spans a quarter
    // of the image, centred on u = 0.5.
    EXPECT_NEAR(red(a, 0) - red(a, 31), 62, 2);
    EXPECT_NEAR(red(a, 16), 127, 2);

    SkyParams turned = quarter;
    // A full extra turn must give the same image within one level per channel.
    turned.yaw += 2 * kPi;
    const gpu::TextureData b = show(turned);
    for (std::uint32_t x = 0; x < 32; ++x)
        EXPECT_LE(testing::distance(a.rgba8(x, 16), b.rgba8(x, 16)), 1) << x;

    // Two wraps per turn make each copy of the image span half a turn, so the same quarter-turn
    // screen now covers half the image, about 124 levels.
    SkyParams twice = quarter;
    twice.yaw = kPi / 2;
    twice.wraps = 2;
    const gpu::TextureData c = show(twice);
    EXPECT_NEAR(red(c, 0) - red(c, 31), 124, 2);
}

TEST_F(SkyTest, CylinderRowsFollowTheScreenAndThePitch) {
    SkyParams p{
        .yaw = kPi, .pitch = 0, .fov_x = kPi / 2, .aspect = 1, .wraps = 1, .v_scale = 1, .pitch_scale = 1};
    const gpu::TextureData level = show(p);
    EXPECT_LE(green(level, 0), 8);
    EXPECT_GE(green(level, 31), 247);
    p.pitch = 0.1f;
    const gpu::TextureData up = show(p);
    EXPECT_NEAR(green(level, 16) - green(up, 16), 26, 2) << "the image moves down";
    EXPECT_EQ(green(up, 0), 0) << "rows above the image repeat its top row";
}

// In the spherical mapping, yaw 0 puts the image's left–right seam between columns 15 and 16 and
// the horizon at mid-height. A quarter turn moves the centre to about u = 0.25, red 63, on both
// sides of the middle.
TEST_F(SkyTest, PanoramaSeamQuarterTurnAndPoles) {
    SkyParams p{.yaw = 0, .pitch = 0, .fov_x = kPi / 2, .aspect = 1, .spherical = true};
    const gpu::TextureData ahead = show(p);
    EXPECT_LT(red(ahead, 15), 40) << "left of the centre: the image's left edge";
    EXPECT_GT(red(ahead, 16), 215) << "right of it: the right edge";
    EXPECT_NEAR(ahead.rgba8(16, 16)[1], 127, 3) << "the horizon at v = 0.5";

    p.yaw = kPi / 2;
    const gpu::TextureData turned = show(p);
    EXPECT_NEAR(red(turned, 16), 63, 3);
    EXPECT_NEAR(red(turned, 15), 63, 3);

    p.pitch = -1.5f;  // the eye below the origin, looking up
    p.fov_x = 0.05f;
    // The nearly vertical view at the pole comes out as transparent black, which replaces the
    // magenta fill.
    EXPECT_EQ(show(p).rgba8(16, 16), (Pixel{0, 0, 0, 0}));
}

// A backdrop without a texture draws nothing. A refused upload (width 0) must then report
// ImageSize and leave the earlier bind group in place, compared by its implementation pointer.
TEST_F(SkyTest, WithoutAnImageNothingIsDrawn) {
    const SkyBackdrop bare = SkyBackdrop::create(device, kFormat);
    const gpu::Texture t = target(8, 8);
    pass(t, depth_texture(8, 8), 1.0f, [&](gpu::RenderPass& r) { bare.draw(r); });
    EXPECT_TRUE(untouched(read(t)));
    // Checked first, so the dereference below has a bind group to copy.
    ASSERT_TRUE(sky->texture_bind_group);
    const gpu::BindGroup kept = *sky->texture_bind_group;
    const auto refused = sky->set_texture(device, queue, 0, 4, {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), Error3d::ImageSize);
    EXPECT_TRUE(sky->texture_bind_group->impl_ == kept.impl_);
}

class Lines3dTest : public testing::DrawTest {};

// An identity view-projection makes vertex positions clip coordinates, so y = 1 − 4.5/8 lands at
// pixel row (1 − y)/2 · 16 = 4.5, the centre of row 4. The target starts as transparent black, so
// any drawn pixel stands out.
TEST_F(Lines3dTest, PairsDrawWithTheirAlphaFadedByDepth) {
    Lines3d lines = Lines3d::create(device, kFormat);
    lines.upload(queue, Mat4::identity());
    const float row4 = 1.0f - 4.5f / 8.0f;  // the centre of row 4 of 16
    const std::vector<LineVertex> three{
        {{-1, row4, 0.5f}, {1, 1, 1, 1}}, {{1, row4, 0.5f}, {1, 1, 1, 1}}, {{0, -0.9f, 0.5f}, {1, 1, 1, 1}}};
    lines.set_lines(device, three);
    const gpu::Texture t = target(16, 16, {0, 0, 0, 0});
    pass(t, depth_texture(16, 16), 1.0f, [&](gpu::RenderPass& r) { lines.draw(r); });
    const gpu::TextureData d = read(t);
    int drawn = 0;
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 16; ++x) {
            const Pixel p = d.rgba8(x, y);
            if (p == Pixel{0, 0, 0, 0}) continue;
            ++drawn;
            // The third vertex has no partner, so nothing may appear below the first segment's
            // rows.
            EXPECT_LE(y, 5u) << "only the first pair is a segment";
            // Alpha 1 at depth 0.5 lands as 0.775: colour 0.775 over black, alpha the same.
            EXPECT_LE(testing::distance(p, {198, 198, 198, 198}), 2) << x << ", " << y;
        }
    // At least 14 of the 16 columns, which allows for the segment's ends at the clip edges.
    EXPECT_GE(drawn, 14);

    // A single vertex forms no segment, so the magenta target stays untouched; an empty list
    // leaves no vertex buffer.
    lines.set_lines(device, std::span(three).first(1));
    const gpu::Texture one = target(16, 16);
    pass(one, depth_texture(16, 16), 1.0f, [&](gpu::RenderPass& r) { lines.draw(r); });
    EXPECT_TRUE(untouched(read(one)));
    lines.set_lines(device, {});
    EXPECT_FALSE(lines.vbuf);
}

}  // namespace
}  // namespace vossmer::v3d
