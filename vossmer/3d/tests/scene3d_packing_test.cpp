// The bytes the mesh, sprite, sky and line drawers hand to the GPU, and the
// image check of the textured drawers; all without a device.
#include <vossmer-3d/billboards.hpp>
#include <vossmer-3d/lines3d.hpp>
#include <vossmer-3d/mesh_renderer.hpp>
#include <vossmer-3d/scene3d_image.hpp>
#include <vossmer-3d/sky.hpp>

#include <gtest/gtest.h>

#include <cstring>

namespace vossmer::v3d {
namespace {

// Reads four consecutive floats starting at a byte offset, since Uniforms::at is indexed in bytes;
// vec4_at(u, 128) reads bytes 128, 132, 136 and 140.
Vec4 vec4_at(const Uniforms& u, std::size_t offset) {
    return {u.at(offset), u.at(offset + 4), u.at(offset + 8), u.at(offset + 12)};
}

// Copies the bytes into host floats; size / 4 drops any trailing partial float, so a 52-byte
// record gives 13 floats.
std::vector<float> floats_of(const std::vector<std::uint8_t>& bytes) {
    std::vector<float> f(bytes.size() / 4);
    std::memcpy(f.data(), bytes.data(), f.size() * 4);
    return f;
}

// The block holds view_proj at bytes 0..63 and model at 64..127, both column-major. Then come the
// third argument with the light count in w at 128 and the fourth argument at 144. Eight 16-byte
// light slots follow: position with the third field from 160, and colours from 288 (160 + 8·16).
// Slots past the count hold (0, 0, 0, 1) and zeros.
TEST(MeshUniforms, LightsFillTheirSlotsUpToEight) {
    Mat4 vp = Mat4::identity();
    vp.at(0, 3) = 7.0f;
    Mat4 model = Mat4::identity();
    model.at(1, 1) = 3.0f;
    std::vector<PointLight> lights;
    for (int i = 0; i < 10; ++i)
        lights.push_back({{float(i), 1, 2}, {0.5f, 0.25f, float(i)}, 4.0f + float(i), 9.0f});

    struct Row {
        std::size_t lights;
        float count;
    };
    // Ten lights check the cap: only the first eight are packed, and the count in w reads 8, not
    // 10.
    for (Row row : {Row{0, 0}, Row{3, 3}, Row{10, 8}}) {
        SCOPED_TRACE(row.lights);
        const Uniforms u =
            pack_uniforms(vp, model, {1, 2, 3}, {0.1f, 0.2f, 0.3f}, std::span(lights).first(row.lights));
        // Column-major: entry (row 0, column 3) is float 3·4 + 0 = 12, byte 48; model (1, 1) is
        // float 5 of the second matrix, byte 64 + 20.
        EXPECT_EQ(u.at(48), 7.0f);       // view_proj column 3, row 0
        EXPECT_EQ(u.at(64 + 20), 3.0f);  // model (1, 1)
        EXPECT_EQ(vec4_at(u, 128), (Vec4{1, 2, 3, row.count}));
        EXPECT_EQ(vec4_at(u, 144), (Vec4{0.1f, 0.2f, 0.3f, 0}));
        for (std::size_t i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            // Compares an index with the float count, which is exact for counts this small.
            if (i < row.count) {
                EXPECT_EQ(vec4_at(u, 160 + 16 * i), (Vec4{float(i), 1, 2, 4.0f + float(i)}));
                EXPECT_EQ(vec4_at(u, 288 + 16 * i), (Vec4{0.5f, 0.25f, float(i), 0}));
            } else {
                EXPECT_EQ(vec4_at(u, 160 + 16 * i), (Vec4{0, 0, 0, 1}));
                EXPECT_EQ(vec4_at(u, 288 + 16 * i), (Vec4{0, 0, 0, 0}));
            }
        }
    }
}

// Both records append their fields as raw host floats in declaration order with no padding: 13
// floats (52 bytes) for a billboard, 7 floats (28 bytes) for a line vertex.
TEST(DrawerRecords, BillboardsAndLineVerticesSerialiseInOrder) {
    std::vector<std::uint8_t> bytes;
    const Billboard b{{1, 2, 3}, {4, 5}, {0.25f, 0.5f}, {0.75f, 1}, {0.1f, 0.2f, 0.3f, 0.4f}};
    b.write_to(bytes);
    ASSERT_EQ(bytes.size(), 52u);
    EXPECT_EQ(floats_of(bytes),
              (std::vector<float>{1, 2, 3, 4, 5, 0.25f, 0.5f, 0.75f, 1, 0.1f, 0.2f, 0.3f, 0.4f}));

    bytes.clear();
    const LineVertex v{{1, 2, 3}, {0.5f, 0.25f, 0.125f, 1}};
    v.write_to(bytes);
    ASSERT_EQ(bytes.size(), 28u);
    EXPECT_EQ(floats_of(bytes), (std::vector<float>{1, 2, 3, 0.5f, 0.25f, 0.125f, 1}));
}

// The eight numeric SkyParams fields fill words 0..7 in order. Word 8 (byte 32) is the spherical
// flag as 1 or 0, and words 9..11 are zero padding that rounds the block to 48 bytes. The loop
// packs the same params with both flag values, so only byte 32 may differ.
TEST(DrawerRecords, SkyBlockCarriesTheModeAndZeroPadding) {
    SkyParams p{1, 2, 3, 4, 5, 6, 7, 8, false};
    for (bool spherical : {false, true}) {
        SCOPED_TRACE(spherical);
        p.spherical = spherical;
        const SkyU u = pack_sky_uniform(p);
        EXPECT_EQ(sizeof(u.words), 48u);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(u.words[i], float(i + 1));
        EXPECT_EQ(u.at(32), spherical ? 1.0f : 0.0f);
        EXPECT_EQ(u.at(36), 0.0f);
        EXPECT_EQ(u.at(40), 0.0f);
        EXPECT_EQ(u.at(44), 0.0f);
    }
}

// The basis is the camera's right and up vectors; both degenerate rows (eye on the target, or
// looking along the up axis) expect the all-zero default basis. The sprite block holds view_proj
// for aspect 1.5 in bytes 0..63, then right and up with w 0 at 64 and 80.
TEST(DrawerRecords, CameraBasisAndSpriteBlock) {
    struct Row {
        const char* name;
        Camera3d camera;
        CameraBasis want;
    };
    const Row rows[] = {
        {"looking down -z", Camera3d{.eye = {0, 0, 5}, .target = {0, 0, 0}}, {{1, 0, 0}, {0, 1, 0}}},
        {"looking along +x", Camera3d{.eye = {0, 0, 0}, .target = {2, 0, 0}}, {{0, 0, 1}, {0, 1, 0}}},
        {"eye on the target", Camera3d{.eye = {1, 1, 1}, .target = {1, 1, 1}}, {}},
        {"looking along up", Camera3d{.eye = {0, 0, 0}, .target = {0, 3, 0}}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(camera_basis(row.camera), row.want);
        const SpriteUniform u = pack_sprite_uniform(1.5f, row.camera);
        const Mat4 vp = row.camera.view_proj(1.5f);
        // memcmp rather than ==, because the degenerate cameras can put NaN entries in the matrix,
        // and NaN never compares equal to itself.
        EXPECT_EQ(std::memcmp(u.words.data(), vp.m.data(), 64), 0);  // bit for bit, NaNs included
        EXPECT_EQ((Vec4{u.at(64), u.at(68), u.at(72), u.at(76)}),
                  (Vec4{row.want.right.x, row.want.right.y, row.want.right.z, 0}));
        EXPECT_EQ((Vec4{u.at(80), u.at(84), u.at(88), u.at(92)}),
                  (Vec4{row.want.up.x, row.want.up.y, row.want.up.z, 0}));
    }
}

// The rows fix the order of checks. A byte count other than w·h·4 is ImageBytes. A zero side, or a
// side above max_texture_dimension_2d with correct bytes, is ImageSize. The 65536 row fails both
// tests yet reports ImageBytes, so the byte check runs first, and its product 2^34 must not wrap
// to 0.
TEST(DrawerRecords, ImagesMustMatchTheirSizeAndTheDevice) {
    gpu::Limits limits;
    limits.max_texture_dimension_2d = 4096;
    struct Row {
        std::uint32_t w, h;
        std::size_t bytes;
        std::optional<Error3d> want;
    };
    const Row rows[] = {
        {2, 3, 24, std::nullopt},
        {2, 3, 23, Error3d::ImageBytes},
        {2, 3, 25, Error3d::ImageBytes},
        {0, 3, 0, Error3d::ImageSize},
        {3, 0, 0, Error3d::ImageSize},
        {4097, 1, 4097 * 4, Error3d::ImageSize},
        {4096, 4096, 4096u * 4096 * 4, std::nullopt},
        // 2^16 × 2^16 × 4 wraps to 0 in 32 bits.
        {65536, 65536, 0, Error3d::ImageBytes},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.w << "×" << row.h << ", " << row.bytes << " bytes");
        const auto got = check_rgba8_image(limits, row.w, row.h, row.bytes);
        if (row.want) {
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error(), *row.want);
        } else {
            EXPECT_TRUE(got);
        }
    }
    // The text returned for a byte-count refusal.
    EXPECT_EQ(describe(Error3d::ImageBytes), "RGBA8 w*h*4 esperado");
}

}  // namespace
}  // namespace vossmer::v3d
