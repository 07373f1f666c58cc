// The mesh renderer and the scene pass on the software adapter.
#include <vossmer-3d/mesh_renderer.hpp>
#include <vossmer-3d/scene3d.hpp>

#include <vossmer-raster-golden/golden.hpp>

#include "scene3d_fixture.hpp"

namespace vossmer::v3d {
namespace {

using testing::kMagenta;
using testing::Pixel;

// Straight at the cube's front face (z = +0.5), which fills the middle of the target.
const Camera3d kFront{.eye = {0, 0, 2}, .target = {0, 0, 0}};

// Draws only this renderer into the target through the fixture's frame helper. The target's own
// width and height are passed, so the viewport always matches the texture.
class Renderer3dTest : public testing::DrawTest {
  protected:
    gpu::TextureData render_alone(Renderer3d& r, const gpu::Texture& t, const Camera3d& camera = kFront) {
        return frame(t, [&](gpu::CommandEncoder& enc, const gpu::TextureView& view) {
            r.render(device, queue, enc, view, t.width(), t.height(), camera);
        });
    }
};

TEST_F(Renderer3dTest, UnlitCubeShowsItsCornerColoursAtFullStrength) {
    Renderer3d r = Renderer3d::create(device, kFormat);
    // The uniform buffer is pinned at 416 bytes, so any change to the uniform layout must change
    // this number too.
    EXPECT_EQ(r.ubuf.size(), 416u);
    EXPECT_EQ(r.vbuf.label(), "vossmer-3d-vbuf");
    EXPECT_EQ(r.ibuf.usage(), gpu::BufferUsages::index);
    const gpu::Texture t = target(64, 64);
    const gpu::TextureData d = render_alone(r, t);
    // Near each front corner its colour, at the centre their mean; the rim untouched.
    struct Row {
        Vec3 at;
        Pixel want;
    };
    // The front corners 4 to 7 all have blue 1, and their red and green are 0 or 1 in equal
    // shares. The centre therefore expects (0.5, 0.5, 1), which is 127.5 and rounds to 128, with
    // blue at 255.
    const Row rows[] = {
        {{-0.45f, 0.45f, 0.5f}, {0, 255, 255, 255}},   // corner 7
        {{0.45f, 0.45f, 0.5f}, {255, 255, 255, 255}},  // corner 6
        {{0.45f, -0.45f, 0.5f}, {255, 0, 255, 255}},   // corner 5
        {{-0.45f, -0.45f, 0.5f}, {0, 0, 255, 255}},    // corner 4
        {{0, 0, 0.5f}, {128, 128, 255, 255}},
    };
    for (const Row& row : rows) {
        // pixel_of projects the world point through the same camera onto the 64 × 64 target, so
        // each row checks the pixel that point lands on.
        const auto [x, y] = pixel_of(kFront, row.at, 64, 64);
        SCOPED_TRACE(::testing::Message() << x << ", " << y);
        // A distance of up to 20 is allowed because the points sit 0.05 inside the true corners,
        // where the colours are already mixing.
        EXPECT_LE(testing::distance(d.rgba8(x, y), row.want), 20);
    }
    // Pixel (0, 0) lies outside the face's projection, so it must still hold the untouched colour.
    EXPECT_EQ(d.rgba8(0, 0), kMagenta);
}

TEST_F(Renderer3dTest, LightsAddWithinTheirRangeOnly) {
    Renderer3d r = Renderer3d::create(device, kFormat);
    // With ambient at zero, any colour at the centre can only come from the lights.
    r.ambient = {0, 0, 0};
    r.lights = {{{0, 0, 1}, {1, 1, 1}, 0.0f, 0.0f}};
    const gpu::Texture t = target(32, 32);
    // A range of 0 gives black rather than magenta: the face is still drawn, it is just unlit.
    EXPECT_EQ(render_alone(r, t).rgba8(16, 16), (Pixel{0, 0, 0, 255})) << "range 0 lights nothing visible";
    r.lights[0].range = 3.0f;
    const Pixel lit = render_alone(r, t).rgba8(16, 16);
    // Only blue is checked because every front corner has full blue.
    EXPECT_GT(lit[2], 60) << "a light in range does";
    // Ten lights, of which the last two would light the face: only 8 count.
    r.lights.assign(8, PointLight{{0, 0, 1}, {0, 0, 0}, 3.0f, 0.0f});
    r.lights.push_back({{0, 0, 1}, {1, 1, 1}, 3.0f, 0.0f});
    r.lights.push_back({{0, 0, 1}, {1, 1, 1}, 3.0f, 0.0f});
    EXPECT_EQ(render_alone(r, t).rgba8(16, 16), (Pixel{0, 0, 0, 255}));
}

TEST_F(Renderer3dTest, ZeroHeightAndEmptyGeometryDrawNothing) {
    Renderer3d r = Renderer3d::create(device, kFormat);
    const gpu::Texture t = target(16, 16);
    EXPECT_TRUE(untouched(frame(t, [&](gpu::CommandEncoder& enc, const gpu::TextureView& view) {
        // A height of 0 must record no pass, which is why no depth buffer gets made.
        r.render(device, queue, enc, view, 16, 0, kFront);
    })));
    EXPECT_FALSE(r.depth) << "no pass, no depth buffer";
    // Empty geometry is accepted and leaves no vertex buffer, and a render with no buffer draws
    // nothing.
    ASSERT_TRUE(r.set_geometry(device, {}, {}));
    EXPECT_FALSE(r.vbuf);
    EXPECT_TRUE(untouched(render_alone(r, t)));
}

TEST_F(Renderer3dTest, RefusedGeometryKeepsTheOldMesh) {
    Renderer3d r = Renderer3d::create(device, kFormat);
    // The vertex buffer handle is kept so the test can prove that a failed call leaves it in
    // place.
    const gpu::Buffer old = r.vbuf;
    // One vertex past kMaxMeshVertices, which the row names as 65,537.
    const std::vector<Vertex3d> many(kMaxMeshVertices + 1);
    const std::vector<Vertex3d> three(3);
    struct Row {
        const char* name;
        std::span<const Vertex3d> vertices;
        std::vector<std::uint16_t> indices;
        Error3d want;
    };
    const Row rows[] = {
        {"65,537 vertices", many, {0, 1, 2}, Error3d::TooManyVertices},
        {"an index equal to the vertex count", three, {0, 1, 3}, Error3d::IndexOutOfRange},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto set = r.set_geometry(device, row.vertices, row.indices);
        ASSERT_FALSE(set);
        EXPECT_EQ(set.error(), row.want);
        EXPECT_TRUE(r.vbuf == old);
        // The default cube's 36 indices survive each refusal, and with_mesh refuses the same input
        // with the same error.
        EXPECT_EQ(r.index_count, 36u);
        const auto made = Renderer3d::with_mesh(device, kFormat, row.vertices, row.indices);
        ASSERT_FALSE(made);
        EXPECT_EQ(made.error(), row.want);
    }
    const std::vector<Vertex3d> exactly(kMaxMeshVertices);
    // Exactly the maximum vertex count, with index 65535 (the largest uint16_t, and the last
    // vertex) is accepted.
    EXPECT_TRUE(r.set_geometry(device, exactly, std::vector<std::uint16_t>{0, 1, 65535}));
}

TEST_F(Renderer3dTest, SphereAndSingleTriangleDraw) {
    Renderer3d r = Renderer3d::create(device, kFormat);
    auto sphere = uv_sphere(12, 16);
    ASSERT_TRUE(sphere);
    // vertices_from_positions gives each sphere point a colour, so the sphere draws without a
    // colour array of its own.
    ASSERT_TRUE(r.set_geometry(device, vertices_from_positions(sphere->positions), sphere->indices));
    const gpu::Texture t = target(32, 32);
    // From a distance of 4 the unit sphere leaves the corners of the view empty, which the check
    // at (1, 1) relies on.
    const Camera3d far{.eye = {0, 0, 4}, .target = {0, 0, 0}};
    gpu::TextureData d = render_alone(r, t, far);
    EXPECT_NE(d.rgba8(16, 16), kMagenta);
    EXPECT_EQ(d.rgba8(1, 1), kMagenta) << "the sphere's silhouette is round";

    // A red triangle in the z = 0 plane, facing the camera on +z.
    const std::vector<Vertex3d> tri{
        {{-1, -1, 0}, {1, 0, 0}}, {{1, -1, 0}, {1, 0, 0}}, {{0, 1, 0}, {1, 0, 0}}};
    ASSERT_TRUE(r.set_geometry(device, tri, std::vector<std::uint16_t>{0, 1, 2}));
    const gpu::Texture t2 = target(32, 32);
    d = render_alone(r, t2, Camera3d{.eye = {0, 0, 3}, .target = {0, 0, 0}});
    // An exact full-strength red is expected near the centre, inside the triangle.
    EXPECT_EQ(d.rgba8(16, 18), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(d.rgba8(1, 1), kMagenta);
}

class Scene3dTest : public testing::DrawTest {};

TEST_F(Scene3dTest, ViewportAndScissorLimitTheDrawing) {
    Renderer3d big = Renderer3d::create(device, kFormat);
    // A scale of 50 makes the cube span ±25, which covers the whole view from a distance of 40.
    big.model.at(0, 0) = big.model.at(1, 1) = big.model.at(2, 2) = 50.0f;  // fills every view
    Renderer3d* meshes[] = {&big};
    Scene3d scene;
    const Camera3d camera{.eye = {0, 0, 40}, .target = {0, 0, 0}};
    // Each call renders into a fresh 64 × 64 target with the given viewport, no voxel renderer and
    // the given mesh list.
    auto draw = [&](Viewport vp, std::span<Renderer3d* const> list) {
        const gpu::Texture t = target(64, 64);
        return frame(t, [&](gpu::CommandEncoder& enc, const gpu::TextureView& view) {
            scene.render_in(device, queue, enc, view, 64, 64, vp, camera, nullptr, list);
        });
    };
    // x = -10 with a width of 100 reaches past both side edges, so columns 0 and 63 are drawn. A
    // height of 50 covers rows 0 to 49, so only rows 50 and below keep magenta.
    const gpu::TextureData d = draw({-10, 0, 100, 50}, meshes);
    for (std::uint32_t y = 0; y < 64; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(d.rgba8(0, y) == kMagenta, y >= 50);
        EXPECT_EQ(d.rgba8(63, y) == kMagenta, y >= 50);
    }
    // The depth buffer takes the target's 64 pixels, not the viewport's 100 × 50.
    EXPECT_EQ(scene.depth->width, 64u) << "the depth buffer has the target's size";

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* name;
        Viewport vp;
    };
    // Each of these viewports must draw nothing: one starts at x = 64, the right edge; one is 0.5
    // pixel wide; one has a NaN width.
    const Row rows[] = {{"right of the target", {64, 0, 20, 20}},
                        {"below a pixel", {0, 0, 0.5f, 64}},
                        {"not finite", {0, 0, nan, 64}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(untouched(draw(row.vp, meshes)));
    }
    // A full viewport with an empty mesh list also leaves the target untouched.
    EXPECT_TRUE(untouched(draw({0, 0, 64, 64}, {})));
}

TEST_F(Scene3dTest, VoxelsAndMeshesHideEachOtherByDepth) {
    // A solid 8 × 8 × 8 block of red voxels.
    VoxelGrid grid({8, 8, 8});
    for (std::uint32_t z = 0; z < 8; ++z)
        for (std::uint32_t y = 0; y < 8; ++y)
            for (std::uint32_t x = 0; x < 8; ++x)
                grid.set(x, y, z, {255, 0, 0});
    auto voxels = VoxelRenderer::create(device, queue, kFormat, grid);
    ASSERT_TRUE(voxels);
    Renderer3d cube_mesh = Renderer3d::create(device, kFormat);
    // A scale of 3 turns the unit cube into a 3-unit cube, and column 3 of row 2 then moves it to
    // z = 6 or z = -6 for the two passes.
    cube_mesh.model.at(0, 0) = cube_mesh.model.at(1, 1) = cube_mesh.model.at(2, 2) = 3.0f;
    Renderer3d* meshes[] = {&cube_mesh};
    Scene3d scene;
    const Camera3d camera{.eye = {0, 0, 20}, .target = {0, 0, 0}};
    for (float z : {6.0f, -6.0f}) {
        SCOPED_TRACE(z);
        cube_mesh.model.at(2, 3) = z;
        const gpu::Texture t = target(32, 32);
        const Pixel centre = frame(t, [&](gpu::CommandEncoder& enc, const gpu::TextureView& view) {
                                 // The same Scene3d, and so its depth buffer, is reused for both
                                 // passes.
                                 scene.render(device, queue, enc, view, 32, 32, camera, &*voxels, meshes);
                             }).rgba8(16, 16);
        if (z > 0) {
            // The cube's front-face corners all have full blue, so blue well above red at the
            // centre means the cube won the depth test.
            EXPECT_GT(centre[2] - centre[0], 80) << "the cube's blue front face in front of the block";
        } else {
            EXPECT_GT(centre[0] - centre[2], 50) << "the red block hides the cube";
        }
    }
}

// A cylindrical sky of vertical blue bands over a lighter horizon.
std::vector<std::uint8_t> sky_image(std::uint32_t w, std::uint32_t h) {
    // For w = 64 and h = 16 this reserves 64 × 16 × 4 = 4096 bytes, one RGBA pixel per texel.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t{w} * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // t ramps from 0 on the top row to 255 on the bottom row. For h = 16 and y = 15 it is
            // 15 × 255 / 15 = 255.
            const auto t = static_cast<std::uint8_t>(y * 255 / (h - 1));
            // Alternate 4-column stripes add 24 to the second channel, which gives the vertical
            // bands.
            const std::uint8_t band = (x / 4) % 2 == 0 ? 0 : 24;
            // On the bottom row this gives (167, 197, 245, 255) outside a band and (167, 221, 245,
            // 255) inside one, always fully opaque.
            for (int c : {40 + t / 2, 70 + t / 2 + band, 160 + t / 3, 255})
                bytes.push_back(static_cast<std::uint8_t>(c));
        }
    return bytes;
}

// 8 × 8: a yellow ring on transparency, for the cut-outs and the glows alike.
std::vector<std::uint8_t> ring_atlas() {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Distance is measured from the 8 × 8 grid's centre at (3.5, 3.5).
            const float dx = float(x) - 3.5f;
            const float dy = float(y) - 3.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Only pixels between 1.5 and 3.6 from the centre are on. Pixel (3, 0) is about 3.54
            // away, so it is on; corner (0, 0) is about 4.95 away, so it is off.
            const bool on = r > 1.5f && r < 3.6f;
            // Off pixels get alpha 0, so only the ring shows; on pixels are (255, 210, 40, 255).
            for (int c : {255, 210, on ? 40 : 0, on ? 255 : 0})
                bytes.push_back(static_cast<std::uint8_t>(c));
        }
    return bytes;
}

// Builds a uniform scale with the translation in column 3, the same slots that at(2, 3) writes in
// the depth test.
Mat4 placed(Vec3 at, float scale) {
    Mat4 m = Mat4::identity();
    m.at(0, 0) = m.at(1, 1) = m.at(2, 2) = scale;
    m.at(0, 3) = at.x;
    m.at(1, 3) = at.y;
    m.at(2, 3) = at.z;
    return m;
}

TEST_F(Scene3dTest, GoldenSceneWithEveryDrawer) {
    constexpr std::uint32_t kSize = 128;
    const Camera3d camera = Camera3d::orbit({0, 2, 0}, 0.6f, 0.45f, 44.0f);

    // Creation can fail, so each maker with an expected result is asserted before it is used.
    auto voxels = VoxelRenderer::create(device, queue, kFormat, VoxelGrid::demo_scene({32, 16, 32}));
    ASSERT_TRUE(voxels);
    Renderer3d cube_mesh = Renderer3d::create(device, kFormat);
    cube_mesh.model = placed({0, 11, 0}, 5.0f);
    Renderer3d ball = Renderer3d::create(device, kFormat);
    auto sphere = uv_sphere(10, 16);
    ASSERT_TRUE(sphere);
    ASSERT_TRUE(ball.set_geometry(device, vertices_from_positions(sphere->positions), sphere->indices));
    ball.model = placed({10, 10, -8}, 3.0f);
    ball.ambient = {0.4f, 0.4f, 0.4f};
    ball.lights = {{{14, 14, 0}, {1.5f, 1.2f, 0.9f}, 14.0f, 0.0f}};
    Renderer3d* meshes[] = {&cube_mesh, &ball};

    SkyBackdrop sky = SkyBackdrop::create(device, kFormat);
    ASSERT_TRUE(sky.set_texture(device, queue, 64, 16, sky_image(64, 16)));
    sky.upload(queue, {.yaw = 0.6f,
                       .pitch = 0.45f,
                       .fov_x = 1.0471976f,
                       .aspect = 1,
                       .wraps = 2,
                       .v_scale = 0.6f,
                       .pitch_scale = 0.3f,
                       .v_offset = 0.2f});
    Billboards cutouts = Billboards::create(device, kFormat);
    ASSERT_TRUE(cutouts.set_atlas(device, queue, 8, 8, ring_atlas()));
    const std::vector<Billboard> rings{{{-12, 12, 6}, {7, 7}, {0, 0}, {1, 1}, {1, 1, 1, 1}}};
    cutouts.set_billboards(device, rings);
    Glows glows = Glows::create(device, kFormat);
    ASSERT_TRUE(glows.set_atlas(device, queue, 8, 8, ring_atlas()));
    const std::vector<Billboard> lamps{{{6, 16, 8}, {6, 6}, {0, 0}, {1, 1}, {0.4f, 0.9f, 1.0f, 0.8f}},
                                       {{-4, 4, 14}, {5, 5}, {0, 0}, {1, 1}, {1.0f, 0.5f, 0.8f, 0.8f}}};
    glows.set_glows(device, lamps);
    Lines3d lines = Lines3d::create(device, kFormat);
    const std::vector<LineVertex> axes{{{0, 9, 0}, {1, 0.2f, 0.2f, 1}}, {{20, 9, 0}, {1, 0.2f, 0.2f, 1}},
                                       {{0, 9, 0}, {0.2f, 1, 0.2f, 1}}, {{0, 24, 0}, {0.2f, 1, 0.2f, 1}},
                                       {{0, 9, 0}, {0.3f, 0.5f, 1, 1}}, {{0, 9, 20}, {0.3f, 0.5f, 1, 1}}};
    lines.set_lines(device, axes);

    Scene3d scene;
    const gpu::Texture t = target(kSize, kSize);
    const gpu::TextureData pixels = frame(t, [&](gpu::CommandEncoder& enc, const gpu::TextureView& view) {
        scene.render(device, queue, enc, view, kSize, kSize, camera, &*voxels, meshes,
                     {.sky = &sky, .billboards = &cutouts, .glows = &glows, .lines = &lines});
    });
    // Row 2 is near the top of a 128-pixel image, where no drawer but the sky is expected.
    EXPECT_NE(pixels.rgba8(64, 2), kMagenta) << "the sky covers the background";

    // Static, so the golden folder is set up once for the whole process.
    static const raster::golden::GoldenFolder folder{
        VOSSMER_3D_GOLDEN_DIR, raster::golden::update_requested(),
        "vossmer/raster/testing/update-goldens.sh vossmer/3d/vossmer-3d-gpu-tests '*Golden*'"};
    // The golden helper reads Cairo's byte order (B, G, R, A).
    std::vector<std::uint8_t> bgra = pixels.bytes;
    // Swapping bytes 0 and 2 of each 4-byte pixel turns RGBA into the B, G, R, A order the helper
    // reads.
    for (std::size_t i = 0; i < bgra.size(); i += 4)
        std::swap(bgra[i], bgra[i + 2]);
    // The row stride is 128 × 4 = 512 bytes, with no padding between rows.
    const raster::PixelsView view{bgra.data(), kSize * 4, kSize, kSize};
    EXPECT_TRUE(raster::golden::matches_golden(folder, "scene3d_every_drawer", view, 4));
}

}  // namespace
}  // namespace vossmer::v3d
