// The voxel renderer on the software adapter: its objects, its bookkeeping of
// bricks and slots, and pixels read back from small targets.
#include <vossmer-3d/voxel_renderer.hpp>

#include <vossmer-raster-golden/golden.hpp>

#include <cstdlib>

#include "gpu_fixture.hpp"

namespace vossmer::v3d {
namespace {

using Pixel = std::array<std::uint8_t, 4>;
// The cleared target's colour {1, 0, 1, 1} as bytes, so a pixel still equal to it was never
// written by the renderer.
constexpr Pixel kMagenta{255, 0, 255, 255};
// A light fog, used wherever a ray that hits nothing must still paint sky rather than leave the
// target as it was.
constexpr VoxelLook kFog{.fog_density = 0.004f};

// Largest per-channel difference over all four channels. For example, {10, 20, 30, 255} against
// {12, 15, 30, 255} gives max(2, 5, 0, 0) = 5, so one bad channel decides the result.
int distance(Pixel a, Pixel b) {
    int worst = 0;
    for (int i = 0; i < 4; ++i)
        worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
    return worst;
}

// The fixture's device, queue and adapter come from GpuTest; every helper here renders through
// them.
class VoxelRendererTest : public gpu::testing::GpuTest {
  protected:
    // Builds a renderer for Rgba8Unorm targets from the grid, then sets the look on the created
    // object, so the look never affects creation.
    VoxelRenderer make(const VoxelGrid& grid, VoxelLook look = {}) {
        auto made = VoxelRenderer::create(device, queue, gpu::TextureFormat::Rgba8Unorm, grid);
        if (!made) {
            // Records the error text, then stops the process, because every caller goes on to use
            // the renderer.
            ADD_FAILURE() << describe(made.error());
            std::abort();
        }
        made->look = look;
        return std::move(*made);
    }

    // A target filled with magenta.
    gpu::Texture target(std::uint32_t w, std::uint32_t h) {
        return gpu::testing::cleared_target(device, queue, w, h, {1, 0, 1, 1});
    }

    // Records a whole-target render, or a render_in into the viewport when one is given, into a
    // fresh encoder. It then submits and reads the target back.
    gpu::TextureData frame(VoxelRenderer& r, const gpu::Texture& t, const Camera3d& camera,
                           std::optional<Viewport> viewport = std::nullopt) {
        gpu::CommandEncoder enc = device.create_command_encoder();
        if (viewport)
            r.render_in(device, queue, enc, t.create_view(), t.width(), t.height(), *viewport, camera);
        else
            r.render(device, queue, enc, t.create_view(), t.width(), t.height(), camera);
        // The submit must come before the read, or the readback would see only the magenta clear.
        queue.submit(enc.finish());
        auto data = gpu::read_texture(device, queue, t);
        if (!data) ADD_FAILURE() << data.error();
        return std::move(*data);
    }

    // The pixel where a voxel-space point lands.
    static std::array<std::uint32_t, 2> pixel_of(const Camera3d& camera, const VoxelGrid& grid, Vec3 voxel,
                                                 std::uint32_t w, std::uint32_t h) {
        // Grid voxels are centred on the world origin, so a voxel point is shifted by half the
        // dims before projection. In a 24×12×24 grid, voxel (12, 1, 12) becomes world (0, −5, 0).
        const Vec3 half = 0.5f * Vec3{float(grid.dims.x), float(grid.dims.y), float(grid.dims.z)};
        const Vec3 p = voxel - half;
        // The aspect passed to view_proj is the target's w/h, so it must match what render used
        // for the same target.
        const Vec4 clip = camera.view_proj(float(w) / float(h)) * Vec4{p.x, p.y, p.z, 1.0f};
        const float nx = clip.x / clip.w;
        const float ny = clip.y / clip.w;
        // NDC x in [−1, 1] maps to [0, w], and y is flipped because pixel rows grow downward. At
        // 64×64, NDC (0, 0) gives pixel (32, 32), and NDC (0.5, 0.5) gives (48, 16). The casts
        // truncate toward zero.
        return {static_cast<std::uint32_t>((nx + 1.0f) * 0.5f * float(w)),
                static_cast<std::uint32_t>((1.0f - ny) * 0.5f * float(h))};
    }

    static Camera3d looking_at(const VoxelGrid& grid, Vec3 voxel, float yaw, float pitch, float distance) {
        // The same half-dims shift as pixel_of, so the orbit target can be given in voxel
        // coordinates.
        const Vec3 half = 0.5f * Vec3{float(grid.dims.x), float(grid.dims.y), float(grid.dims.z)};
        return Camera3d::orbit(voxel - half, yaw, pitch, distance);
    }
};

// A white floor one voxel thick over the whole grid.
VoxelGrid floor_grid(UVec3 dims) {
    // Fills only the y = 0 layer. The dirty box is cleared afterwards, so a later sync has nothing
    // pending. Renderer creation reads the grid itself, as the edge-brick test shows.
    VoxelGrid g(dims);
    for (std::uint32_t z = 0; z < dims.z; ++z)
        for (std::uint32_t x = 0; x < dims.x; ++x)
            g.set(x, 0, z, {255, 255, 255});
    g.dirty.reset();
    return g;
}

TEST_F(VoxelRendererTest, EmptyGridHas64FreeSlotsLowestFirst) {
    // Bricks are 8 voxels on a side, rounded up. 20×9×17 gives 3×2×3 = 18 bricks, none of them
    // resident.
    const VoxelGrid grid({20, 9, 17});
    const VoxelRenderer r = make(grid);
    EXPECT_EQ(r.cdim, (UVec3{3, 2, 3}));
    // The starting atlas holds 4×4×4 = 64 slots whatever the grid's size.
    EXPECT_EQ(r.atlas, (UVec3{4, 4, 4}));
    EXPECT_EQ(r.free_slots.size(), 64u);
    // free_slots is used as a stack. Slot 0 sits at the back, so the first slot taken is the
    // lowest.
    EXPECT_EQ(r.free_slots.back(), 0u);
    EXPECT_EQ(r.free_slots.front(), 63u);
    // An indirection entry of 0 means no resident brick. A resident brick stores its slot plus
    // one, as the sync test below shows.
    EXPECT_EQ(r.indirection, std::vector<std::uint32_t>(18, 0));
    EXPECT_EQ(r.brick_usage(), (BrickUsage{0, 18}));
    // The second figure is four bytes per voxel: 20·9·17·4 = 12240.
    EXPECT_EQ(r.memory_bytes(), (MemoryBytes{0, 20u * 9 * 17 * 4}));
}

TEST_F(VoxelRendererTest, ObjectsCarryTheirLabelsSizesAndFormats) {
    const VoxelRenderer r = make(VoxelGrid({20, 9, 17}));
    // Each row holds a reference into r, which outlives the loop.
    struct Row {
        const gpu::Texture& texture;
        const char* label;
        gpu::Extent3d size;
        gpu::TextureFormat format;
        gpu::TextureUsages usage;
    };
    const auto pool_usage =
        gpu::TextureUsages::copy_src | gpu::TextureUsages::copy_dst | gpu::TextureUsages::texture_binding;
    const Row rows[] = {
        {r.pool, "vossmer-3d-voxel-pool", {32, 32, 32}, gpu::TextureFormat::Rgba8Unorm, pool_usage},
        {r.dpool, "vossmer-3d-voxel-dpool", {32, 32, 32}, gpu::TextureFormat::Rg8Uint, pool_usage},
        {r.indir,
         "vossmer-3d-voxel-indir",
         {3, 2, 3},
         gpu::TextureFormat::R32Uint,
         gpu::TextureUsages::copy_dst | gpu::TextureUsages::texture_binding},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.texture.label(), row.label);
        EXPECT_EQ(row.texture.size(), row.size);
        EXPECT_EQ(row.texture.format(), row.format);
        EXPECT_EQ(row.texture.usage(), row.usage);
        EXPECT_EQ(row.texture.dimension(), gpu::TextureDimension::D3);
    }
    EXPECT_EQ(r.ubuf.label(), "vossmer-3d-voxel-ubuf");
    // The exact buffer sizes are pinned here, so changing a uniform or storage layout shows up in
    // this test.
    EXPECT_EQ(r.ubuf.size(), 400u);
    EXPECT_EQ(r.ubuf_ent.label(), "vossmer-3d-voxel-ubuf-ent");
    EXPECT_EQ(r.ubuf_ent.size(), 3088u);
    EXPECT_EQ(r.ubuf_ser.label(), "vossmer-3d-voxel-ubuf-ser");
    EXPECT_EQ(r.ubuf_ser.size(), 42896u);
    EXPECT_EQ(r.ubuf_ser.usage(), gpu::BufferUsages::storage | gpu::BufferUsages::copy_dst);
}

TEST_F(VoxelRendererTest, RefusesAZeroDimensionAndSmallDevices) {
    // Any single zero dimension is refused with EmptyGrid before any GPU object is made.
    for (UVec3 dims : {UVec3{0, 8, 8}, UVec3{8, 0, 8}, UVec3{8, 8, 0}}) {
        SCOPED_TRACE(::testing::Message() << dims.x << "×" << dims.y << "×" << dims.z);
        auto made = VoxelRenderer::create(device, queue, gpu::TextureFormat::Rgba8Unorm, VoxelGrid(dims));
        ASSERT_FALSE(made);
        EXPECT_EQ(made.error(), Error3d::EmptyGrid);
    }
    struct Row {
        const char* name;
        gpu::Limits limits;
        UVec3 dims;
        Error3d want;
    };
    gpu::Limits small_block;
    // 16 << 10 = 16384 bytes, below the 42896-byte ubuf_ser checked above.
    small_block.max_storage_buffer_binding_size = 16 << 10;
    gpu::Limits small_3d;
    // With a 3D texture limit of 16, the 32-deep pool already fails. A grid 136 voxels wide has 17
    // bricks across, so its indirection texture fails too.
    small_3d.max_texture_dimension_3d = 16;
    const Row rows[] = {
        {"16 KiB storage bindings", small_block, {8, 8, 8}, Error3d::CreatureBlockTooLarge},
        {"indirection wider than the 3D limit", small_3d, {8 * 17, 8, 8}, Error3d::TextureTooLarge},
        {"pool deeper than the 3D limit", small_3d, {8, 8, 8}, Error3d::TextureTooLarge},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto other =
            adapter.request_device({"vossmer-3d-small-device", row.limits, gpu::MemoryHints::Performance});
        ASSERT_TRUE(other) << other.error();
        auto made = VoxelRenderer::create(other->first, other->second, gpu::TextureFormat::Rgba8Unorm,
                                          VoxelGrid(row.dims));
        ASSERT_FALSE(made);
        EXPECT_EQ(made.error(), row.want);
    }
}

TEST_F(VoxelRendererTest, DemoSceneMatchesItsGolden) {
    // The demo scene is centred on the world origin, which the orbit camera looks at from a
    // distance of 44.
    const VoxelGrid grid = VoxelGrid::demo_scene({32, 16, 32});
    VoxelRenderer r = make(grid, kFog);
    const gpu::Texture t = target(128, 128);
    const gpu::TextureData pixels = frame(r, t, Camera3d::orbit({0, 0, 0}, 0.6f, 0.45f, 44.0f));

    // Sky at the top, ground at the bottom.
    const Pixel top = pixels.rgba8(64, 2);
    // Row 2 lies in the sky, and row 125 lies on the ground near the bottom edge. The ground pixel
    // must differ from the sky and be fully opaque.
    EXPECT_GT(top[2], top[0]) << "sky is blue";
    EXPECT_NE(pixels.rgba8(64, 125), top);
    EXPECT_EQ(pixels.rgba8(64, 125)[3], 255);

    static const raster::golden::GoldenFolder folder{
        VOSSMER_3D_GOLDEN_DIR, raster::golden::update_requested(),
        "vossmer/raster/testing/update-goldens.sh vossmer/3d/vossmer-3d-gpu-tests '*Golden*'"};
    // The golden helper reads Cairo's byte order (B, G, R, A).
    std::vector<std::uint8_t> bgra = pixels.bytes;
    for (std::size_t i = 0; i < bgra.size(); i += 4)
        std::swap(bgra[i], bgra[i + 2]);
    const raster::PixelsView view{bgra.data(), 128 * 4, 128, 128};
    EXPECT_TRUE(raster::golden::matches_golden(folder, "demo_scene", view, 4));
}

TEST_F(VoxelRendererTest, MissesKeepTheTargetWithoutFogAndShowSkyWithIt) {
    // An empty grid, so every ray misses. The centre pixel shows whether a miss writes anything.
    const VoxelGrid grid({16, 8, 16});
    const Camera3d camera = Camera3d::orbit({0, 0, 0}, 0.3f, 0.4f, 40.0f);
    for (const bool fog : {false, true}) {
        SCOPED_TRACE(fog ? "fog" : "no fog");
        VoxelRenderer r = make(grid, fog ? kFog : VoxelLook{});
        const gpu::Texture t = target(32, 32);
        const gpu::TextureData pixels = frame(r, t, camera);
        // With fog, a miss paints sky, so at least one channel moves more than 60 away from
        // magenta. Without fog, the target is left as it was.
        if (fog)
            EXPECT_GT(distance(pixels.rgba8(16, 16), kMagenta), 60);
        else
            EXPECT_EQ(pixels.rgba8(16, 16), kMagenta);
    }
}

TEST_F(VoxelRendererTest, RenderInDrawsOnlyInsideThePane) {
    // Fog is on, so even misses inside the pane write a colour. Every inside pixel must therefore
    // differ from magenta.
    VoxelRenderer r = make(VoxelGrid::demo_scene({16, 8, 16}), kFog);
    const gpu::Texture t = target(64, 64);
    const gpu::TextureData pixels =
        frame(r, t, Camera3d::orbit({0, 0, 0}, 0.6f, 0.45f, 30.0f), Viewport{16, 16, 32, 32});
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x) {
            // The viewport {16, 16, 32, 32} covers x and y in [16, 48). ASSERT stops at the first
            // wrong pixel instead of reporting thousands.
            const bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
            if (inside)
                ASSERT_NE(pixels.rgba8(x, y), kMagenta) << x << ", " << y;
            else
                ASSERT_EQ(pixels.rgba8(x, y), kMagenta) << x << ", " << y;
        }
}

TEST_F(VoxelRendererTest, NothingIsRecordedForAnEmptyTargetOrViewport) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    VoxelRenderer r = make(VoxelGrid::demo_scene({16, 8, 16}), kFog);
    const Camera3d camera = Camera3d::orbit({0, 0, 0}, 0.6f, 0.45f, 30.0f);
    const gpu::Texture t = target(32, 32);
    {
        gpu::CommandEncoder enc = device.create_command_encoder();
        // A zero width, then a zero height, are both submitted from one encoder and must leave the
        // target untouched.
        r.render(device, queue, enc, t.create_view(), 0, 32, camera);
        r.render(device, queue, enc, t.create_view(), 32, 0, camera);
        queue.submit(enc.finish());
    }
    // The degenerate viewports are zero width, a half-pixel height, NaN x, NaN height, x = 40
    // (past the 32-wide target) and y = 32 (on the bottom edge). None may draw.
    const Viewport empty[] = {{0, 0, 0, 32},   {0, 0, 32, 0.5f}, {nan, 0, 32, 32},
                              {0, 0, 32, nan}, {40, 0, 32, 32},  {0, 32, 32, 32}};
    for (const Viewport& v : empty) {
        SCOPED_TRACE(::testing::Message() << v.x << ", " << v.y << ", " << v.width << ", " << v.height);
        const gpu::TextureData pixels = frame(r, t, camera, v);
        for (std::uint32_t y = 0; y < 32; ++y)
            for (std::uint32_t x = 0; x < 32; ++x)
                ASSERT_EQ(pixels.rgba8(x, y), kMagenta);
    }
    // The depth texture is still unset, which shows that no pass was begun for any of these calls.
    EXPECT_FALSE(r.depth) << "no pass was begun";
}

// Every gated part of the marcher runs and still draws the scene's centre.
TEST_F(VoxelRendererTest, EveryShadingPathDraws) {
    struct Row {
        const char* name;
        VoxelLook look;
        std::vector<PointLight> lights;
    };
    // Each row switches on one optional shading feature. The sun direction in the god-ray row
    // tilts toward −z.
    const std::vector<Row> rows = {
        {"bevel", {.bevel = 0.6f}, {}},
        {"bevel with material silhouettes", {.bevel = 0.6f, .material_silhouette = true}, {}},
        {"roughness", {.roughness = 1.0f}, {}},
        {"god rays in fog", {.fog_density = 0.01f, .god_rays = 1.0f, .sun_dir = {0.0f, 0.3f, -1.0f}}, {}},
        {"soft point light", {}, {PointLight{{16, 12, 16}, {1, 0.8f, 0.6f}, 30, 2}}},
        {"hard point light without shadows",
         {.shadows = false},
         {PointLight{{16, 12, 16}, {1, 1, 1}, 30, 0}}},
    };
    VoxelGrid grid = VoxelGrid::demo_scene({32, 16, 32});
    // One detail voxel at the top layer (y = 15 of 16), so the detail path has authored data to
    // read.
    grid.set_detail(16, 15, 16, 1.0f, 1.0f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VoxelRenderer r = make(grid, row.look);
        r.lights = row.lights;
        const gpu::Texture t = target(32, 32);
        // Pixel (16, 20), just below the middle of the 32×32 target, looks at the scene's centre
        // from this camera.
        const Pixel centre = frame(r, t, Camera3d::orbit({0, 0, 0}, 0.6f, 0.45f, 44.0f)).rgba8(16, 20);
        EXPECT_NE(centre, kMagenta);
    }
}

TEST_F(VoxelRendererTest, DebugNormalsPaintATopFace) {
    const VoxelGrid grid = floor_grid({16, 8, 16});
    VoxelRenderer r = make(grid, {.debug_normals = true});
    const gpu::Texture t = target(32, 32);
    // A pitch of 1.5 looks almost straight down, so the centre pixel sees the floor's top face.
    const gpu::TextureData pixels = frame(r, t, Camera3d::orbit({0, 0, 0}, 0.0f, 1.5f, 30.0f));
    // The up normal (0, 1, 0) is shown as half plus half times each component: 0.5·255 ≈ 128 for x
    // and z, and 255 for y. Rounding is allowed 1 of slack.
    EXPECT_LE(distance(pixels.rgba8(16, 16), Pixel{128, 255, 128, 255}), 1);
}

// A flat top of one colour, seen from above with the orbit target at the
// grid's centre, is one smooth colour: no seams along the brick faces below
// the eye (the middle row and column when the camera is axis-aligned), where
// rays cross a brick's face at a grazing angle, and none where a ray passes
// close to an edge of the surface as it enters a brick. The centre lies at
// voxel 48, far enough from 0 for the rounding of a point to matter.
TEST_F(VoxelRendererTest, AFlatTopHasNoSeamsAlongBrickFaces) {
    // Nine filled layers put the top face at y = 9, one voxel into the second brick row rather
    // than on a brick boundary.
    VoxelGrid grid({96, 16, 96});
    for (std::uint32_t z = 0; z < 96; ++z)
        for (std::uint32_t x = 0; x < 96; ++x)
            for (std::uint32_t y = 0; y < 9; ++y)
                grid.set(x, y, z, {120, 170, 90});
    VoxelRenderer r = make(grid);
    struct Row {
        const char* name;
        float yaw, pitch, distance;
    };
    // kMaxPitch gives the straight-down views. The axis-aligned one puts brick faces exactly under
    // the middle row and column.
    const Row rows[] = {
        {"straight down, axis-aligned", 0.0f, kMaxPitch, 12.0f},
        {"straight down, turned", 0.3f, kMaxPitch, 16.0f},
        {"oblique", 0.3f, 1.1f, 12.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const gpu::Texture t = target(64, 64);
        const gpu::TextureData pixels =
            frame(r, t, Camera3d::orbit({0, 0, 0}, row.yaw, row.pitch, row.distance));
        std::vector<std::array<std::uint32_t, 2>> seams;
        // The outermost pixels are skipped, and x and y stop at 61, so the right and lower
        // neighbours stay inside the 64×64 target.
        for (std::uint32_t y = 1; y < 62; ++y)
            for (std::uint32_t x = 1; x < 62; ++x) {
                const Pixel p = pixels.rgba8(x, y);
                if (distance(p, pixels.rgba8(x + 1, y)) > 2 || distance(p, pixels.rgba8(x, y + 1)) > 2)
                    seams.push_back({x, y});
            }
        // The message is built only when the check fails, so seams[0] exists whenever it is read.
        EXPECT_TRUE(seams.empty()) << seams.size() << " pixels differ from a neighbour, the first at "
                                   << seams[0][0] << ", " << seams[0][1];
    }
}

TEST_F(VoxelRendererTest, AlphaByte128IsSolidAnd127IsNot) {
    // One floor layer at alpha 127, then at 128. Without fog, a miss leaves magenta, so the centre
    // pixel shows whether the floor counted as solid.
    for (const std::uint8_t alpha : {std::uint8_t{127}, std::uint8_t{128}}) {
        SCOPED_TRACE(int{alpha});
        VoxelGrid grid({16, 8, 16});
        for (std::uint32_t z = 0; z < 16; ++z)
            for (std::uint32_t x = 0; x < 16; ++x)
                grid.set_rgba(x, 0, z, {200, 200, 200}, alpha);
        VoxelRenderer r = make(grid);
        const gpu::Texture t = target(32, 32);
        const gpu::TextureData pixels = frame(r, t, Camera3d::orbit({0, 0, 0}, 0.0f, 1.2f, 30.0f));
        EXPECT_EQ(pixels.rgba8(16, 16) == kMagenta, alpha == 127);
    }
}

// The bytes of one slot's brick in a pool read back, x fastest.
std::vector<std::uint8_t> slot_texels(const gpu::TextureData& pool, UVec3 atlas, std::uint32_t slot) {
    // A slot index maps to atlas cell (slot % ax, slot / ax % ay, slot / (ax·ay)), times 8 texels.
    // With a 4×4×4 atlas, slot 21 gives cell (1, 1, 1), so the brick starts at texel (8, 8, 8).
    const std::uint32_t ox = slot % atlas.x * 8, oy = slot / atlas.x % atlas.y * 8,
                        oz = slot / (atlas.x * atlas.y) * 8;
    std::vector<std::uint8_t> out;
    // The loops run z, then y, then x, so x varies fastest. This is the order the extract_brick
    // comparisons below expect.
    for (std::uint32_t z = 0; z < 8; ++z)
        for (std::uint32_t y = 0; y < 8; ++y)
            for (std::uint32_t x = 0; x < 8; ++x) {
                const auto t = pool.texel(ox + x, oy + y, oz + z);
                out.insert(out.end(), t.begin(), t.end());
            }
    return out;
}

TEST_F(VoxelRendererTest, SyncHandsOutTheLowestSlotAndTakesItBack) {
    VoxelGrid grid({16, 8, 16});
    VoxelRenderer r = make(grid);
    // A freshly built renderer has consumed nothing, and nothing has been set since, so sync
    // uploads 0 bytes.
    EXPECT_EQ(r.sync(device, queue, grid), 0u) << "no dirty box";

    grid.set(9, 1, 3, {10, 20, 30});  // brick (1, 0, 0)
    // The brick costs 8³ texels × (4 bytes of Rgba8 + 2 bytes of Rg8) = 2048 + 1024 = 3072 bytes.
    // One 4-byte R32 indirection entry comes on top.
    EXPECT_EQ(r.sync(device, queue, grid), 3072u + 4u);
    EXPECT_FALSE(grid.dirty) << "the dirty box was taken";
    // In a 2×1×2 brick grid, brick (1, 0, 0) is entry 1. Its value 1 means slot 0, the lowest free
    // slot.
    EXPECT_EQ(r.indirection[1], 1u) << "slot 0";
    EXPECT_EQ(r.free_slots.size(), 63u);
    auto pool = gpu::read_texture(device, queue, r.pool);
    ASSERT_TRUE(pool) << pool.error();
    // Slot 0 starts at texel (0, 0, 0), so voxel (9, 1, 3) lands at brick-local (1, 1, 3). Set
    // gives full alpha.
    EXPECT_EQ(pool->rgba8(1, 1, 3), (Pixel{10, 20, 30, 255}));

    grid.clear(9, 1, 3);
    // Emptying the brick writes only its 4-byte indirection entry. No texels are uploaded.
    EXPECT_EQ(r.sync(device, queue, grid), 4u);
    EXPECT_EQ(r.indirection[1], 0u);
    EXPECT_EQ(r.free_slots.back(), 0u) << "the slot went back on top";

    // Entry 2 is x + cdim.x·z = 0 + 2·1 for brick (0, 0, 1). It gets slot 0 back from the top of
    // the stack.
    grid.set(2, 9 - 9, 12, {1, 2, 3});  // brick (0, 0, 1)
    r.sync(device, queue, grid);
    EXPECT_EQ(r.indirection[2], 1u) << "the freed slot is reused";
}

TEST_F(VoxelRendererTest, BricksAtTheGridsEdgesAreUploadedWhole) {
    // 12×10×9 gives 2×2×2 bricks. Only brick (0, 0, 0) lies wholly inside the grid.
    VoxelGrid grid({12, 10, 9});  // every brick but the first is cut by the grid
    for (std::uint32_t z = 0; z < 9; ++z)
        for (std::uint32_t y = 0; y < 10; ++y)
            for (std::uint32_t x = 0; x < 12; ++x) {
                // Leaves about a quarter of the voxels empty, and varies colour, alpha and detail
                // per voxel, so a shifted or cropped copy would not match.
                if ((x * 7 + y * 3 + z) % 4 == 0) continue;
                grid.set_detail_brush(0.1f * float(x % 5), 0.1f * float(z % 7));
                grid.set_rgba(x, y, z, {std::uint8_t(x * 20), std::uint8_t(y * 20), std::uint8_t(z * 20)},
                              std::uint8_t(100 + x + y + z));
            }
    const VoxelRenderer r = make(grid);
    const auto pool = gpu::read_texture(device, queue, r.pool);
    const auto dpool = gpu::read_texture(device, queue, r.dpool);
    ASSERT_TRUE(pool && dpool);
    std::size_t i = 0;
    for (std::uint32_t bz = 0; bz < r.cdim.z; ++bz)
        for (std::uint32_t by = 0; by < r.cdim.y; ++by)
            for (std::uint32_t bx = 0; bx < r.cdim.x; ++bx, ++i) {
                SCOPED_TRACE(::testing::Message() << "brick " << bx << ", " << by << ", " << bz);
                // ASSERT, because the next lines subtract 1 from the entry to get the slot.
                ASSERT_NE(r.indirection[i], 0u);
                // Each slot must hold the full 8³ brick as extract_brick builds it, including the
                // part beyond the grid's edge.
                EXPECT_EQ(slot_texels(*pool, r.atlas, r.indirection[i] - 1),
                          grid.extract_brick(8, bx, by, bz));
                EXPECT_EQ(slot_texels(*dpool, r.atlas, r.indirection[i] - 1),
                          grid.extract_brick_detail(8, bx, by, bz));
            }
}

TEST_F(VoxelRendererTest, SyncMovesOnlyTheDirtyBricks) {
    VoxelGrid grid({16, 8, 8});
    grid.set(1, 1, 1, {50, 60, 70});    // brick 0
    grid.set(12, 2, 3, {80, 90, 100});  // brick 1
    // The renderer's creation uploads both bricks, getting slots 0 and 1, and leaves no dirty box
    // behind.
    grid.dirty.reset();
    VoxelRenderer r = make(grid);
    ASSERT_EQ(r.indirection, (std::vector<std::uint32_t>{1, 2}));
    const auto before = gpu::read_texture(device, queue, r.pool);
    ASSERT_TRUE(before);

    grid.set(13, 2, 3, {1, 1, 1});
    // Only brick 1 is dirty, so exactly one brick and one entry are uploaded: 3072 + 4 bytes.
    EXPECT_EQ(r.sync(device, queue, grid), 3072u + 4u);
    const auto after = gpu::read_texture(device, queue, r.pool);
    ASSERT_TRUE(after);
    EXPECT_EQ(slot_texels(*after, r.atlas, 0), slot_texels(*before, r.atlas, 0));
    // Slot 1 starts at texel x = 8. Voxel (13, 2, 3) is brick-local (5, 2, 3), and the neighbour
    // at local x = 4 survives because the whole brick is re-uploaded from the grid.
    EXPECT_EQ(after->rgba8(8 + 5, 2, 3), (Pixel{1, 1, 1, 255}));
    EXPECT_EQ(after->rgba8(8 + 4, 2, 3), (Pixel{80, 90, 100, 255}));
}

TEST_F(VoxelRendererTest, ReusedSlotGetsTheNewBricksDetail) {
    VoxelGrid grid({16, 8, 8});
    VoxelRenderer r = make(grid);
    // The brush applies to the voxels set while it is active. Resetting it leaves the next brick
    // unauthored.
    grid.set_detail_brush(1.5f, 1.0f);
    grid.set(2, 2, 2, {9, 9, 9});  // brick 0, authored
    grid.detail_brush.reset();
    r.sync(device, queue, grid);
    auto dpool = gpu::read_texture(device, queue, r.dpool);
    ASSERT_TRUE(dpool);
    EXPECT_EQ(dpool->texel(2, 2, 2)[0], 255);

    grid.clear(2, 2, 2);
    r.sync(device, queue, grid);
    // Clearing brick 0 returned slot 0 to the stack, so brick 1 is handed that same slot.
    grid.set(10, 2, 2, {9, 9, 9});  // brick 1 takes slot 0, unauthored
    r.sync(device, queue, grid);
    ASSERT_EQ(r.indirection[1], 1u);
    dpool = gpu::read_texture(device, queue, r.dpool);
    ASSERT_TRUE(dpool);
    // Texel (2, 2, 2) of slot 0 is now brick 1's local voxel (2, 2, 2). Both detail channels must
    // read 0, not the 255 that brick 0 left there.
    EXPECT_EQ(dpool->texel(2, 2, 2)[0], 0);
    EXPECT_EQ(dpool->texel(2, 2, 2)[1], 0);
}

TEST_F(VoxelRendererTest, SyncGrowsThePoolAndKeepsEarlierBricks) {
    // 11×1×10 = 110 bricks against the starting 64 slots.
    VoxelGrid grid({88, 8, 80});  // 11 × 1 × 10 bricks
    VoxelRenderer r = make(grid);
    grid.set_detail_brush(0.6f, 0.4f);
    // Brick 10 lies at x = 80..87. The later edits reach only x = 73, so brick 10 is not
    // re-uploaded, and it keeps its data only if growth copies the old pool.
    grid.set(84, 3, 4, {200, 100, 50});  // brick (10, 0, 0), outside the next dirty box
    grid.detail_brush.reset();
    r.sync(device, queue, grid);
    const std::uint32_t early = r.indirection[10] - 1;
    const auto pool_before = gpu::read_texture(device, queue, r.pool);
    const auto detail_before = gpu::read_texture(device, queue, r.dpool);
    ASSERT_TRUE(pool_before && detail_before);

    for (std::uint32_t z = 0; z < 80; z += 8)
        for (std::uint32_t x = 0; x < 80; x += 8)
            grid.set(x + 1, 1, z + 1, {1, 2, 3});
    // One voxel in each brick with x below 80 makes 10×10 dirty bricks: 100 bricks and 100
    // entries.
    EXPECT_EQ(r.sync(device, queue, grid), 100u * 3072 + 100u * 4);
    // 101 resident bricks exceed 64 slots. The atlas grows in z to 4×4×12 = 192 slots, so the
    // pools become 96 texels deep.
    EXPECT_EQ(r.atlas, (UVec3{4, 4, 12}));
    EXPECT_EQ(r.pool.size(), (gpu::Extent3d{32, 32, 96}));
    EXPECT_EQ(r.dpool.size(), (gpu::Extent3d{32, 32, 96}));
    EXPECT_EQ(r.brick_usage().resident, 101u);
    EXPECT_EQ(r.free_slots.size(), 192u - 101u);
    const auto pool_after = gpu::read_texture(device, queue, r.pool);
    const auto detail_after = gpu::read_texture(device, queue, r.dpool);
    ASSERT_TRUE(pool_after && detail_after);
    // The old contents are read with the old 4×4×4 atlas. Since x and y are unchanged, the early
    // slot keeps the same texel origin in both.
    EXPECT_EQ(slot_texels(*pool_after, r.atlas, early), slot_texels(*pool_before, {4, 4, 4}, early));
    EXPECT_EQ(slot_texels(*detail_after, r.atlas, early), slot_texels(*detail_before, {4, 4, 4}, early));
}

TEST_F(VoxelRendererTest, ScrollGrowsByEightAndKeepsResidentBricks) {
    // 2×1×64 = 128 bricks, twice the 64 starting slots.
    VoxelGrid grid({16, 8, 512});  // 2 × 1 × 64 bricks
    VoxelRenderer r = make(grid);
    // Per the message, the brick origin stays 0 for an offset of −7, so scrolling moves nothing
    // and uploads 0 bytes.
    EXPECT_EQ(r.scroll_to(device, queue, {-7, 0, 0}, grid), 0u) << "brick origin still 0";
    for (std::uint32_t z = 0; z < 40; ++z)
        grid.set(9, 0, z * 8, {static_cast<std::uint8_t>(z), 7, 7});  // 40 bricks at x = 1
    r.sync(device, queue, grid);
    // 40 bricks leave 64 − 40 = 24 slots free.
    ASSERT_EQ(r.free_slots.size(), 24u);
    std::vector<std::uint32_t> slots;
    for (std::uint32_t z = 0; z < 40; ++z)
        slots.push_back(r.indirection[1 + 2 * z] - 1);
    const auto before = gpu::read_texture(device, queue, r.pool);
    ASSERT_TRUE(before);

    // The new window: x = 1 enters with 64 occupied bricks, 40 more than free.
    for (std::uint32_t z = 0; z < 512; z += 8)
        grid.set(8, 0, z, {1, 1, 1});
    // The dirty box is cleared, so the scroll itself must find and upload what the new window
    // needs.
    grid.dirty.reset();
    // 64 bricks are uploaded at 3072 bytes each, and all 128 indirection entries are rewritten at
    // 4 bytes each.
    EXPECT_EQ(r.scroll_to(device, queue, {8, 0, 0}, grid), 64u * 3072 + 128u * 4);
    EXPECT_EQ(r.scroll, (IVec3{1, 0, 0}));
    EXPECT_EQ(r.atlas, (UVec3{4, 4, 12}));
    // 40 staying bricks plus 64 new ones make 104, more than 64 slots, so the atlas grows to 192
    // as in the growth test.
    EXPECT_EQ(r.brick_usage().resident, 104u);
    const auto after = gpu::read_texture(device, queue, r.pool);
    ASSERT_TRUE(after);
    for (std::uint32_t z = 0; z < 40; ++z) {
        SCOPED_TRACE(z);
        EXPECT_EQ(r.indirection[1 + 2 * z] - 1, slots[z]) << "a staying brick keeps its slot";
        EXPECT_EQ(slot_texels(*after, r.atlas, slots[z]), slot_texels(*before, {4, 4, 4}, slots[z]));
    }
}

TEST_F(VoxelRendererTest, AGridOfOtherDimensionsStopsTheProcess) {
    // The threadsafe style re-executes the test binary for the death child instead of forking the
    // running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    VoxelRenderer r = make(VoxelGrid({16, 8, 16}));
    VoxelGrid other({16, 8, 24});
    other.set(1, 1, 1, {1, 1, 1});
    // Both sync and scroll_to must end the process with a message containing "dimensions" when
    // given a 16×8×24 grid for a 16×8×16 renderer.
    EXPECT_DEATH(r.sync(device, queue, other), "dimensions");
    EXPECT_DEATH(r.scroll_to(device, queue, {8, 0, 0}, other), "dimensions");
}

TEST_F(VoxelRendererTest, GlassStopsTheCameraButCastsNoShadow) {
    VoxelGrid grid = floor_grid({24, 12, 24});
    for (std::uint32_t y = 6; y < 8; ++y)
        for (std::uint32_t d = 0; d < 2; ++d)
            for (std::uint32_t e = 0; e < 2; ++e) {
                grid.set(14 + d, y, 6 + e, {40, 40, 40});            // opaque
                // Alpha 153 is 0.6 of 255.
                grid.set_rgba(14 + d, y, 16 + e, {255, 0, 0}, 153);  // glass, alpha 0.6
            }
    // The sun rises one voxel per voxel toward +x. Blocks 5–7 voxels above the floor's top (y = 1)
    // at x 14–16 cast shadow 5–7 voxels toward −x, around x 7–11. The samples at x 8.5 fall inside
    // that band.
    VoxelRenderer r = make(grid, {.sun_dir = {1.0f, 1.0f, 0.0f}});
    const Camera3d camera = looking_at(grid, {12, 1, 12}, 0.0f, 1.5f, 40.0f);
    const gpu::Texture t = target(64, 64);
    const gpu::TextureData pixels = frame(r, t, camera);
    const auto at = [&](Vec3 v) {
        const auto p = pixel_of(camera, grid, v, 64, 64);
        return pixels.rgba8(p[0], p[1]);
    };
    // x 5.5 at z 12.5 is west of both shadows and between their z rows, so the floor there is in
    // full sun.
    const Pixel lit = at({5.5f, 1, 12.5f});
    const Pixel under_opaque = at({8.5f, 1, 7.0f});
    const Pixel under_glass = at({8.5f, 1, 17.0f});
    // The shadow must lower the red channel by more than 40.
    EXPECT_LT(under_opaque[0] + 40, lit[0]) << "the opaque block shades the floor";
    EXPECT_LE(distance(under_glass, lit), 2) << "glass lets the sun through";
    // Voxel (15, 8, 17) is the top face of the glass block, seen from almost straight above.
    const Pixel glass = at({15.0f, 8, 17.0f});
    // The camera ray stops at the glass, whose shine (alpha 0.6) outshines the floor below.
    EXPECT_GT(distance(glass, lit), 30);
}

TEST_F(VoxelRendererTest, EntityOutsideTheGridIsDrawn) {
    const VoxelGrid grid({16, 8, 16});
    VoxelRenderer r = make(grid);
    // The entity sits at x = −12, outside the 16-wide grid, and is coloured mostly red.
    r.entities.push_back({{-12, 4, 8}, {2, 2, 2}, {220, 30, 30}});
    const gpu::Texture t = target(32, 32);
    // Without fog, the centre would stay magenta unless the entity itself is drawn there.
    const gpu::TextureData pixels = frame(r, t, looking_at(grid, {-12, 4, 8}, 0.5f, 0.5f, 20.0f));
    const Pixel centre = pixels.rgba8(16, 16);
    EXPECT_NE(centre, kMagenta);
    EXPECT_GT(centre[0], centre[1] + 60);
}

// 39 decal-only creatures far away, then one whose last primitive (the 640th)
// is a sphere at `pos` when `sphere` is set.
std::vector<SdfSer> forty_creatures(Vec3 pos, bool sphere) {
    // Each creature carries 16 primitives, so 40 creatures give 640. The first 39 sit far away at
    // (500, 500, 500).
    SerPrim decal;
    decal.ra = 1;
    decal.color = {0, 0, 1};
    decal.kind = PrimKind::SphereDecal;
    std::vector<SdfSer> sers(40);
    for (std::size_t i = 0; i < 40; ++i) {
        sers[i].prims.assign(16, decal);
        sers[i].pos = {500, 500, 500};
    }
    sers[39].pos = pos;
    // Only the final primitive of the final creature is swapped for a sphere, so it is drawn only
    // if both limits are reached in full.
    if (sphere) {
        SerPrim& ball = sers[39].prims.back();
        ball.ra = 3;
        ball.color = {1, 0.1f, 0.1f};
        ball.kind = PrimKind::Sphere;
    }
    return sers;
}

TEST_F(VoxelRendererTest, TheLastCreatureAndPrimitiveReachTheShader) {
    const VoxelGrid grid({16, 8, 16});
    const Camera3d camera = looking_at(grid, {8, 4, 8}, 0.5f, 0.5f, 20.0f);
    for (const bool sphere : {true, false}) {
        SCOPED_TRACE(sphere ? "sphere" : "decals only");
        VoxelRenderer r = make(grid);
        r.sers = forty_creatures({8, 4, 8}, sphere);
        // The packed block leads with the creature count as a float.
        ASSERT_EQ(pack_sers(r.sers).at(0), 40.0f);
        const gpu::Texture t = target(32, 32);
        const Pixel centre = frame(r, t, camera).rgba8(16, 16);
        // With the sphere, red must exceed blue by more than 40. With decals only, nothing is
        // drawn over the empty grid, so the centre stays magenta.
        if (sphere)
            EXPECT_GT(centre[0], centre[2] + 40);
        else
            EXPECT_EQ(centre, kMagenta);
    }
}

}  // namespace
}  // namespace vossmer::v3d
