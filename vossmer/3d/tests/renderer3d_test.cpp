// The mesh renderer and the scene pass on the software adapter.
#include <vossmer-3d/renderer3d.hpp>
#include <vossmer-3d/scene3d.hpp>

#include "scene3d_fixture.hpp"

namespace vossmer::v3d {
namespace {

using testing::kMagenta;
using testing::Pixel;

// Straight at the cube's front face (z = +0.5), which fills the middle of the target.
const Camera3d kFront{.eye = {0, 0, 2}, .target = {0, 0, 0}};

class Renderer3dTest : public testing::DrawTest {
  protected:
    // Renders only r into t, passing t's own size so the viewport fills the texture.
    gpu::TextureData render_alone(Renderer3d& r, const gpu::Texture& t, const Camera3d& camera = kFront) {
        return frame(t, [&](gpu::CommandEncoder& enc, const gpu::TextureView& view) {
            r.render(device, queue, enc, view, t.width(), t.height(), camera);
        });
    }
};

TEST_F(Renderer3dTest, UnlitCubeShowsItsCornerColoursAtFullStrength) {
    Renderer3d r = Renderer3d::create(device, kFormat);
    // 416 bytes is the uniform buffer size the test requires; any change to the uniform layout
    // shows up here.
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
    const Row rows[] = {
        {{-0.45f, 0.45f, 0.5f}, {0, 255, 255, 255}},   // corner 7
        {{0.45f, 0.45f, 0.5f}, {255, 255, 255, 255}},  // corner 6
        {{0.45f, -0.45f, 0.5f}, {255, 0, 255, 255}},   // corner 5
        {{-0.45f, -0.45f, 0.5f}, {0, 0, 255, 255}},    // corner 4
        {{0, 0, 0.5f}, {128, 128, 255, 255}},
    };
    for (const Row& row : rows) {
        // The point is projected with the same camera, so the pixel read is the one the point
        // lands on.
        const auto [x, y] = pixel_of(kFront, row.at, 64, 64);
        SCOPED_TRACE(::testing::Message() << x << ", " << y);
        // A tolerance of 20 allows for the blending at points set 0.05 inside each corner.
        EXPECT_LE(testing::distance(d.rgba8(x, y), row.want), 20);
    }
    EXPECT_EQ(d.rgba8(0, 0), kMagenta);
}

TEST_F(Renderer3dTest, LightsAddWithinTheirRangeOnly) {
    Renderer3d r = Renderer3d::create(device, kFormat);
    // Zero ambient leaves the lights as the only source of colour.
    r.ambient = {0, 0, 0};
    r.lights = {{{0, 0, 1}, {1, 1, 1}, 0.0f, 0.0f}};
    const gpu::Texture t = target(32, 32);
    // Black rather than magenta means the face was drawn but got no light.
    EXPECT_EQ(render_alone(r, t).rgba8(16, 16), (Pixel{0, 0, 0, 255})) << "range 0 lights nothing visible";
    r.lights[0].range = 3.0f;
    const Pixel lit = render_alone(r, t).rgba8(16, 16);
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
        // Zero height must skip the pass, so no depth buffer is created.
        r.render(device, queue, enc, view, 16, 0, kFront);
    })));
    EXPECT_FALSE(r.depth) << "no pass, no depth buffer";
    ASSERT_TRUE(r.set_geometry(device, {}, {}));
    // Empty geometry is accepted and drops the vertex buffer, after which nothing is drawn.
    EXPECT_FALSE(r.vbuf);
    EXPECT_TRUE(untouched(render_alone(r, t)));
}

TEST_F(Renderer3dTest, RefusedGeometryKeepsTheOldMesh) {
    Renderer3d r = Renderer3d::create(device, kFormat);
    const gpu::Buffer old = r.vbuf;
    const std::vector<Vertex3d> many(kMaxMeshVertices + 1);
    const std::vector<Vertex3d> three(3);
    struct Row {
        const char* name;
        std::span<const Vertex3d> vertices;
        std::vector<std::uint16_t> indices;
        Error3d want;
    };
    // These rows cover both refusal paths: too many vertices, and an index that equals the vertex
    // count.
    const Row rows[] = {
        {"65,537 vertices", many, {0, 1, 2}, Error3d::TooManyVertices},
        {"an index equal to the vertex count", three, {0, 1, 3}, Error3d::IndexOutOfRange},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto set = r.set_geometry(device, row.vertices, row.indices);
        ASSERT_FALSE(set);
        EXPECT_EQ(set.error(), row.want);
        // After each refusal the old buffer and the default cube's 36 indices must still be in
        // place.
        EXPECT_TRUE(r.vbuf == old);
        EXPECT_EQ(r.index_count, 36u);
        const auto made = Renderer3d::with_mesh(device, kFormat, row.vertices, row.indices);
        ASSERT_FALSE(made);
        EXPECT_EQ(made.error(), row.want);
    }
    const std::vector<Vertex3d> exactly(kMaxMeshVertices);
    // 65535 is both the top uint16_t value and the last valid index for kMaxMeshVertices vertices.
    EXPECT_TRUE(r.set_geometry(device, exactly, std::vector<std::uint16_t>{0, 1, 65535}));
}

TEST_F(Renderer3dTest, SphereAndSingleTriangleDraw) {
    Renderer3d r = Renderer3d::create(device, kFormat);
    auto sphere = uv_sphere(12, 16);
    ASSERT_TRUE(sphere);
    ASSERT_TRUE(r.set_geometry(device, vertices_from_positions(sphere->positions), sphere->indices));
    const gpu::Texture t = target(32, 32);
    const Camera3d far{.eye = {0, 0, 4}, .target = {0, 0, 0}};
    // At distance 4 the unit sphere covers the centre but leaves the corner at (1, 1) empty.
    gpu::TextureData d = render_alone(r, t, far);
    EXPECT_NE(d.rgba8(16, 16), kMagenta);
    EXPECT_EQ(d.rgba8(1, 1), kMagenta) << "the sphere's silhouette is round";

    const std::vector<Vertex3d> tri{
        {{-1, -1, 0}, {1, 0, 0}}, {{1, -1, 0}, {1, 0, 0}}, {{0, 1, 0}, {1, 0, 0}}};
    ASSERT_TRUE(r.set_geometry(device, tri, std::vector<std::uint16_t>{0, 1, 2}));
    const gpu::Texture t2 = target(32, 32);
    d = render_alone(r, t2, Camera3d{.eye = {0, 0, 3}, .target = {0, 0, 0}});
    // A pixel near the centre falls inside the red triangle and must be exact full red.
    EXPECT_EQ(d.rgba8(16, 18), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(d.rgba8(1, 1), kMagenta);
}

class Scene3dTest : public testing::DrawTest {};

TEST_F(Scene3dTest, ViewportAndScissorLimitTheDrawing) {
    Renderer3d big = Renderer3d::create(device, kFormat);
    // The ±25 cube covers everything the camera at z = 40 sees.
    big.model.at(0, 0) = big.model.at(1, 1) = big.model.at(2, 2) = 50.0f;  // fills every view
    Renderer3d* meshes[] = {&big};
    Scene3d scene;
    const Camera3d camera{.eye = {0, 0, 40}, .target = {0, 0, 0}};
    auto draw = [&](Viewport vp, std::span<Renderer3d* const> list) {
        const gpu::Texture t = target(64, 64);
        return frame(t, [&](gpu::CommandEncoder& enc, const gpu::TextureView& view) {
            scene.render_in(device, queue, enc, view, 64, 64, vp, camera, nullptr, list);
        });
    };
    // The viewport spans x from -10 to 90, past both edges, and y from 0 to 50, so only rows 50 to
    // 63 stay magenta in the edge columns.
    const gpu::TextureData d = draw({-10, 0, 100, 50}, meshes);
    for (std::uint32_t y = 0; y < 64; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(d.rgba8(0, y) == kMagenta, y >= 50);
        EXPECT_EQ(d.rgba8(63, y) == kMagenta, y >= 50);
    }
    // The depth buffer matches the 64-pixel target, not the viewport.
    EXPECT_EQ(scene.depth->width, 64u) << "the depth buffer has the target's size";

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* name;
        Viewport vp;
    };
    // A start at the right edge, a width under one pixel, and a NaN width must each leave the
    // target untouched.
    const Row rows[] = {{"right of the target", {64, 0, 20, 20}},
                        {"below a pixel", {0, 0, 0.5f, 64}},
                        {"not finite", {0, 0, nan, 64}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(untouched(draw(row.vp, meshes)));
    }
    EXPECT_TRUE(untouched(draw({0, 0, 64, 64}, {})));
}

TEST_F(Scene3dTest, VoxelsAndMeshesHideEachOtherByDepth) {
    VoxelGrid grid({8, 8, 8});
    for (std::uint32_t z = 0; z < 8; ++z)
        for (std::uint32_t y = 0; y < 8; ++y)
            for (std::uint32_t x = 0; x < 8; ++x)
                grid.set(x, y, z, {255, 0, 0});
    auto voxels = VoxelRenderer::create(device, queue, kFormat, grid);
    ASSERT_TRUE(voxels);
    Renderer3d cube_mesh = Renderer3d::create(device, kFormat);
    cube_mesh.model.at(0, 0) = cube_mesh.model.at(1, 1) = cube_mesh.model.at(2, 2) = 3.0f;
    Renderer3d* meshes[] = {&cube_mesh};
    Scene3d scene;
    const Camera3d camera{.eye = {0, 0, 20}, .target = {0, 0, 0}};
    // The cube is moved to z = 6, then z = -6, with the same scene and camera at z = 20.
    for (float z : {6.0f, -6.0f}) {
        SCOPED_TRACE(z);
        cube_mesh.model.at(2, 3) = z;
        const gpu::Texture t = target(32, 32);
        const Pixel centre = frame(t, [&](gpu::CommandEncoder& enc, const gpu::TextureView& view) {
                                 scene.render(device, queue, enc, view, 32, 32, camera, &*voxels, meshes);
                             }).rgba8(16, 16);
        if (z > 0) {
            // Blue beating red by more than 80 means the cube's blue-cornered front face passed
            // the depth test.
            EXPECT_GT(centre[2] - centre[0], 80) << "the cube's blue front face in front of the block";
        } else {
            // Red beating blue by more than 50 means the voxel block is in front.
            EXPECT_GT(centre[0] - centre[2], 50) << "the red block hides the cube";
        }
    }
}

}  // namespace
}  // namespace vossmer::v3d
