/*
 * Checks, without a device, the byte layout of the scene and entity uniform blocks that
 * pack_scene_uniform and pack_entity_uniform build from host inputs. A shared inputs() builds one
 * fixed scene, each test changes one input, and a generic vec4_at reads 16-byte groups back by
 * byte offset. The tests pin the 400-byte scene block (matrices, eye, sizes, sun, colours, scroll,
 * flags and up to four lights) and the clamps applied to settings, light fields, sun length and
 * scroll. They also pin the entity block: a count followed by up to 64 boxes of 48 bytes.
 */
#include <vossmer-3d/uniforms.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace vossmer::v3d {
namespace {

// Works for any block whose at() takes a byte offset, here both SceneUniform and EntityUniform.
std::array<float, 4> vec4_at(const auto& block, std::size_t offset) {
    return {block.at(offset), block.at(offset + 4), block.at(offset + 8), block.at(offset + 12)};
}

using F4 = std::array<float, 4>;

// One fixed scene: a 240 × 48 × 240 grid with 30 × 6 × 30 coarse cells (8 voxels per cell per
// axis), atlas 12 × 12 × 10, aspect 1.6 and optional lights; each test edits one field of the
// result.
SceneInputs inputs(std::span<const PointLight> lights = {}) {
    SceneInputs in;
    in.camera = Camera3d::orbit({}, 0.5f, 0.3f, 200);
    in.aspect = 1.6f;
    in.grid_dim = {240, 48, 240};
    in.cdim = {30, 6, 30};
    in.atlas = {12, 12, 10};
    in.lights = lights;
    return in;
}

// Layout: words 0..15 hold the inverse view-projection and words 44..59 the view-projection
// itself; then byte 64 eye, 80 grid size, 96 sun, 112 coarse size, 128 atlas, 144 and 160 two
// colours given as 0..255 over 255, 240 scroll, 256 light count and flags, then four 32-byte light
// slots from 272 up to byte 400.
TEST(SceneUniform, LayoutWithDefaults) {
    const SceneInputs in = inputs();
    const SceneUniform u = pack_scene_uniform(in);
    EXPECT_EQ(sizeof(SceneUniform), 400u);
    EXPECT_EQ(u.bytes().size(), 400u);

    const Mat4 vp = in.camera.view_proj(1.6f);
    for (std::size_t k = 0; k < 16; ++k) {
        EXPECT_EQ(u.words[k], inverse(vp).m[k]) << k;
        EXPECT_EQ(u.words[44 + k], vp.m[k]) << k;
    }
    const Vec3 eye = in.camera.eye;
    EXPECT_EQ(vec4_at(u, 64), (F4{eye.x, eye.y, eye.z, 0}));
    EXPECT_EQ(vec4_at(u, 80), (F4{240, 48, 240, 8}));
    const F4 sun = vec4_at(u, 96);
    EXPECT_NEAR(sun[0], 0.42678960f, 1e-6f);
    EXPECT_NEAR(sun[1], 0.85357920f, 1e-6f);
    EXPECT_NEAR(sun[2], 0.29875272f, 1e-6f);
    EXPECT_EQ(sun[3], 0.0f);
    EXPECT_EQ(vec4_at(u, 112), (F4{30, 6, 30, 0}));
    EXPECT_EQ(vec4_at(u, 128), (F4{12, 12, 10, 1.6f}));
    EXPECT_EQ(vec4_at(u, 144), (F4{70 / 255.0f, 120 / 255.0f, 200 / 255.0f, 0}));
    EXPECT_EQ(vec4_at(u, 160), (F4{188 / 255.0f, 208 / 255.0f, 230 / 255.0f, 0}));
    EXPECT_EQ(vec4_at(u, 240), (F4{0, 0, 0, 0}));
    // The light count 0, then 1, 0 and 1 at bytes 260, 264 and 268, which the clamping cases below
    // read as shadows, material silhouette and AO strength.
    EXPECT_EQ(vec4_at(u, 256), (F4{0, 1, 0, 1}));
    for (std::size_t i = 0; i < 4; ++i) {
        // Unused light slots hold (0, 0, 0, 1) and zeros.
        EXPECT_EQ(vec4_at(u, 272 + 32 * i), (F4{0, 0, 0, 1})) << i;
        EXPECT_EQ(vec4_at(u, 288 + 32 * i), (F4{0, 0, 0, 0})) << i;
    }
    // The bytes are the floats as the host lays them out.
    float first = 0;
    std::memcpy(&first, u.bytes().data(), 4);
    EXPECT_EQ(first, u.words[0]);
}

// Only four slots exist, so five lights pack four and the count at byte 256 reads 4. Each light
// packs its position with its third field in w at 272 + 32 i, and its colour with its fourth field
// in w at 288 + 32 i; that fourth field is clamped below at 0.
TEST(SceneUniform, FiveLightsUploadFourAndRadiiAreClamped) {
    std::vector<PointLight> lights;
    for (int i = 0; i < 5; ++i)
        lights.push_back({{float(i), 2, 3}, {0.5f, 0.25f, 1}, 10.0f + i, i == 1 ? -2.0f : 0.5f});
    const SceneUniform u = pack_scene_uniform(inputs(lights));
    EXPECT_EQ(u.at(256), 4.0f);
    EXPECT_EQ(vec4_at(u, 272), (F4{0, 2, 3, 10}));
    EXPECT_EQ(vec4_at(u, 288), (F4{0.5f, 0.25f, 1, 0.5f}));
    // Byte 320 is 288 + 32, the colour half of light 1.
    EXPECT_EQ(vec4_at(u, 304 + 16), (F4{0.5f, 0.25f, 1, 0}));  // light 1: negative radius as 0
    EXPECT_EQ(vec4_at(u, 272 + 32 * 3), (F4{3, 2, 3, 13}));    // the fourth; the fifth is dropped

    const SceneUniform two = pack_scene_uniform(inputs(std::span(lights).first(2)));
    EXPECT_EQ(two.at(256), 2.0f);
    // With two lights, slot 2 keeps the empty pattern.
    EXPECT_EQ(vec4_at(two, 272 + 64), (F4{0, 0, 0, 1}));
    EXPECT_EQ(vec4_at(two, 288 + 64), (F4{0, 0, 0, 0}));
}

// Each case sets one VoxelLook field on the default inputs and reads one float. Negative values
// and the NaN cases pack as 0, bevel and AO above 1 pack as 1, and booleans pack as 1 or 0.
// Several settings sit in the w of a vector block, such as god rays at byte 108 after the sun.
TEST(SceneUniform, SettingsAreClamped) {
    struct Case {
        const char* name;
        void (*change)(VoxelLook&);
        std::size_t offset;
        float value;
    };
    const Case cases[] = {
        {"negative god rays", [](VoxelLook& l) { l.god_rays = -1; }, 108, 0},
        {"god rays", [](VoxelLook& l) { l.god_rays = 0.7f; }, 108, 0.7f},
        {"negative roughness", [](VoxelLook& l) { l.roughness = -0.5f; }, 124, 0},
        {"NaN roughness", [](VoxelLook& l) { l.roughness = NAN; }, 124, 0},
        {"negative frequency", [](VoxelLook& l) { l.roughness_freq = -3; }, 140, 0},
        {"negative fog", [](VoxelLook& l) { l.fog_density = -0.01f; }, 156, 0},
        {"fog", [](VoxelLook& l) { l.fog_density = 0.004f; }, 156, 0.004f},
        {"bevel above 1", [](VoxelLook& l) { l.bevel = 1.5f; }, 172, 1},
        {"negative bevel", [](VoxelLook& l) { l.bevel = -1; }, 172, 0},
        {"bevel", [](VoxelLook& l) { l.bevel = 0.25f; }, 172, 0.25f},
        {"debug normals", [](VoxelLook& l) { l.debug_normals = true; }, 252, 1},
        {"no shadows", [](VoxelLook& l) { l.shadows = false; }, 260, 0},
        {"material silhouette", [](VoxelLook& l) { l.material_silhouette = true; }, 264, 1},
        {"AO above 1", [](VoxelLook& l) { l.ao_strength = 2; }, 268, 1},
        {"negative AO", [](VoxelLook& l) { l.ao_strength = -1; }, 268, 0},
        {"NaN AO", [](VoxelLook& l) { l.ao_strength = NAN; }, 268, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneInputs in = inputs();
        c.change(in.look);
        EXPECT_EQ(pack_scene_uniform(in).at(c.offset), c.value);
    }
}

// The sun is divided by the larger of its length and 1e-6: (0, 3, 4) has length 5 and packs as (0,
// 0.6, 0.8), a zero vector stays zero, and 2e-7 along x gives 2e-7 / 1e-6 = 0.2.
TEST(SceneUniform, SunIsNormalised) {
    struct Case {
        Vec3 sun;
        F4 packed;
    };
    const Case cases[] = {
        {{0, 3, 4}, {0, 0.6f, 0.8f, 0}},
        {{0, 0, 0}, {0, 0, 0, 0}},  // divided by 1e-6, not by zero
        {{2e-7f, 0, 0}, {0.2f, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sun.x << "," << c.sun.y << "," << c.sun.z);
        SceneInputs in = inputs();
        in.look.sun_dir = c.sun;
        const F4 got = vec4_at(pack_scene_uniform(in), 96);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], c.packed[k], 1e-6f);
    }
}

// Each axis is the scroll floor-mod the coarse size, so it lies in 0..size−1: −1 mod 30 is 29, −7
// mod 6 is 5, −30 mod 30 is 0. The extreme row needs the remainder without negating INT_MIN: −2^31
// = −306,783,379·7 + 5, and 2^31 − 1 = 306,783,378·7 + 1.
TEST(SceneUniform, ScrollIsTakenFloorModuloTheCoarseSize) {
    struct Case {
        IVec3 scroll;
        UVec3 cdim;
        F4 packed;
    };
    const Case cases[] = {
        {{0, 0, 0}, {30, 6, 30}, {0, 0, 0, 0}},
        {{31, 6, 29}, {30, 6, 30}, {1, 0, 29, 0}},
        {{-1, -7, -30}, {30, 6, 30}, {29, 5, 0, 0}},
        {{-2147483647 - 1, 2147483647, 5}, {7, 7, 7}, {5, 1, 5, 0}},
        {{3, -3, 4}, {0, 0, 0}, {0, 0, 0, 0}},  // no coarse cells: 0 instead of a division by zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scroll.x << "," << c.scroll.y << "," << c.scroll.z);
        SceneInputs in = inputs();
        in.scroll = c.scroll;
        in.cdim = c.cdim;
        EXPECT_EQ(vec4_at(pack_scene_uniform(in), 240), c.packed);
    }
}

// A 16-byte header carries the count in its first float, followed by 64 slots of 48 bytes (16 +
// 64·48 = 3088): position, size and colour over 255, each with w 0. Seventy entities pack only the
// first 64, and entity 63 sits at byte 16 + 48·63.
TEST(EntityUniform, HoldsAtMostSixtyFourBoxes) {
    std::vector<Entity> entities;
    for (int i = 0; i < 70; ++i)
        entities.push_back({{float(i), 1, 2}, {0.42f, 0.85f, 0.42f}, {255, 0, static_cast<std::uint8_t>(i)}});
    const EntityUniform u = pack_entity_uniform(entities);
    EXPECT_EQ(sizeof(EntityUniform), 3088u);
    EXPECT_EQ(vec4_at(u, 0), (F4{64, 0, 0, 0}));
    EXPECT_EQ(vec4_at(u, 16), (F4{0, 1, 2, 0}));
    EXPECT_EQ(vec4_at(u, 32), (F4{0.42f, 0.85f, 0.42f, 0}));
    EXPECT_EQ(vec4_at(u, 48), (F4{1, 0, 0, 0}));
    EXPECT_EQ(vec4_at(u, 16 + 48 * 63), (F4{63, 1, 2, 0}));
    EXPECT_EQ(vec4_at(u, 48 + 48 * 63), (F4{1, 0, 63 / 255.0f, 0}));

    const EntityUniform three = pack_entity_uniform(std::span(entities).first(3));
    EXPECT_EQ(three.at(0), 3.0f);
    // With three entities, everything from the fourth slot on (word 40) is zero; an empty span
    // equals a default-constructed block.
    for (std::size_t k = (16 + 48 * 3) / 4; k < three.words.size(); ++k)
        ASSERT_EQ(three.words[k], 0.0f) << "byte " << 4 * k;
    EXPECT_EQ(pack_entity_uniform({}), EntityUniform{});
}

}  // namespace
}  // namespace vossmer::v3d
