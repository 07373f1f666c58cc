// The shared 3D view drawn on the software adapter: the first frame, syncing,
// confinement to the pane, the broken mark and a rebuilt device.
#include <florvane-voxel/view3d.hpp>

#include <florvane-core/worldgen.hpp>
#include <vossmer-raster-golden/golden.hpp>

#include "gpu_fixture.hpp"

namespace florvane {
namespace {

namespace gpu = vossmer::gpu;
namespace v3d = vossmer::v3d;
using Pixel = std::array<std::uint8_t, 4>;
constexpr Pixel kMagenta{255, 0, 255, 255};

const v3d::Camera3d kCamera = v3d::Camera3d::orbit({0, 0, 0}, 0.6981317f, 0.5585054f, 40.0f);

class View3dGpuTest : public gpu::testing::GpuTest {
  protected:
    // A target of `on` filled with magenta.
    static gpu::Texture target(const gpu::Device& on, const gpu::Queue& q, std::uint32_t w, std::uint32_t h) {
        return gpu::testing::cleared_target(on, q, w, h, {1, 0, 1, 1});
    }

    static gpu::TextureData paint(View3dMutex& view, const gpu::Device& on, const gpu::Queue& q,
                                  const gpu::Texture& t, v3d::Viewport pane,
                                  const v3d::Camera3d& camera = kCamera) {
        gpu::CommandEncoder enc = on.create_command_encoder();
        paint_view3d(view, on, q, enc, t.create_view(), t.width(), t.height(), pane, camera);
        q.submit(enc.finish());
        auto data = gpu::read_texture(on, q, t);
        if (!data) ADD_FAILURE() << data.error();
        return std::move(*data);
    }

    static v3d::Viewport whole(const gpu::Texture& t) {
        return {0, 0, static_cast<float>(t.width()), static_cast<float>(t.height())};
    }

    static bool all_magenta(const gpu::TextureData& d) {
        for (std::uint32_t y = 0; y < d.size.height; ++y)
            for (std::uint32_t x = 0; x < d.size.width; ++x)
                if (d.rgba8(x, y) != kMagenta) return false;
        return true;
    }

    std::pair<gpu::Device, gpu::Queue> another_device(gpu::Limits limits = {}) {
        auto made =
            adapter.request_device({"florvane-voxel-test-device", limits, gpu::MemoryHints::Performance});
        if (!made) {
            ADD_FAILURE() << made.error();
            std::abort();
        }
        made->first.on_uncaptured_error([this](const gpu::Error& e) { errors.push_back(e); });
        return *made;
    }

    const World world = worldgen::seed(0xF10A, 24, 30, {});
};

TEST_F(View3dGpuTest, FirstFrameBuildsTheRendererFromTheFilledGridAndLaterFramesSync) {
    View3dMutex view(View3d::create(24, 24, 48));
    revoxelize_world(view, world, Palette{});
    const gpu::Texture t = target(device, queue, 32, 32);
    (void)paint(view, device, queue, t, whole(t));
    {
        const auto lock = view.lock();
        ASSERT_TRUE(lock->renderer);
        EXPECT_GT(lock->renderer->brick_usage().resident, 0u);
        EXPECT_FALSE(lock->grid.dirty) << "the new renderer uploaded the whole grid";
        EXPECT_FALSE(lock->dirty);
        EXPECT_EQ(lock->renderer->look, view3d_look());
        EXPECT_EQ(lock->renderer->entities, lock->entities);
    }

    revoxelize_world(view, world, Palette{});
    EXPECT_FALSE(view.lock()->dirty) << "an unchanged world dirties nothing";
    const std::vector<std::uint32_t> free_before = view.lock()->renderer->free_slots;
    (void)paint(view, device, queue, t, whole(t));
    EXPECT_EQ(view.lock()->renderer->free_slots, free_before);

    World eaten = world;
    for (float& m : eaten.grid.materia)
        m = 0;
    revoxelize_world(view, eaten, Palette{});
    EXPECT_TRUE(view.lock()->dirty);
    (void)paint(view, device, queue, t, whole(t));
    const auto lock = view.lock();
    EXPECT_FALSE(lock->dirty);
    EXPECT_FALSE(lock->grid.dirty) << "synced";
}

TEST_F(View3dGpuTest, DrawsOnlyInsideThePane) {
    View3dMutex view(View3d::create(24, 24, 48));
    revoxelize_world(view, world, Palette{});
    const gpu::Texture t = target(device, queue, 64, 64);
    const gpu::TextureData pixels = paint(view, device, queue, t, {16, 16, 32, 32});
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x) {
            const bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
            ASSERT_EQ(pixels.rgba8(x, y) != kMagenta, inside) << x << ", " << y;
        }
}

TEST_F(View3dGpuTest, ABrokenViewDrawsNothing) {
    View3dMutex view(View3d::create(24, 24, 48));
    revoxelize_world(view, world, Palette{});
    try {
        const auto lock = view.lock();
        throw std::runtime_error("painter failed");
    } catch (const std::runtime_error&) {
    }
    ASSERT_TRUE(view.is_broken());
    const gpu::Texture t = target(device, queue, 32, 32);
    EXPECT_TRUE(all_magenta(paint(view, device, queue, t, whole(t))));
    EXPECT_FALSE(view.lock()->renderer);
}

TEST_F(View3dGpuTest, ARebuiltDeviceGetsANewRendererAndTheSameImage) {
    View3dMutex view(View3d::create(24, 24, 48));
    revoxelize_world(view, world, Palette{});
    auto [first, first_queue] = another_device();
    const gpu::Texture t1 = target(first, first_queue, 32, 32);
    const gpu::TextureData before = paint(view, first, first_queue, t1, whole(t1));
    first.wait_idle();
    first.simulate_loss();

    const gpu::Texture t2 = target(device, queue, 32, 32);
    const gpu::TextureData after = paint(view, device, queue, t2, whole(t2));
    const auto lock = view.lock();
    ASSERT_TRUE(lock->renderer);
    EXPECT_TRUE(lock->renderer->device == device);
    EXPECT_TRUE(lock->renderer->depth->device == device);
    EXPECT_EQ(after.bytes, before.bytes);
}

TEST_F(View3dGpuTest, ARefusingDeviceDrawsNothingAndAnotherDeviceStillWorks) {
    View3dMutex view(View3d::create(24, 24, 48));
    revoxelize_world(view, world, Palette{});
    gpu::Limits small;
    small.max_storage_buffer_binding_size = 16 << 10;
    auto [weak, weak_queue] = another_device(small);
    const gpu::Texture t1 = target(weak, weak_queue, 32, 32);
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_TRUE(all_magenta(paint(view, weak, weak_queue, t1, whole(t1))));
    EXPECT_FALSE(view.lock()->renderer);

    const gpu::Texture t2 = target(device, queue, 32, 32);
    EXPECT_FALSE(all_magenta(paint(view, device, queue, t2, whole(t2))));
    weak.wait_idle();
}

TEST_F(View3dGpuTest, GeneratedWorldMatchesItsGolden) {
    const World big = worldgen::seed(0xF10A, 48, 120, {});
    View3dMutex view(View3d::create(48, 48, 48));
    revoxelize_world(view, big, Palette{});
    const gpu::Texture t = target(device, queue, 128, 128);
    const gpu::TextureData pixels = paint(view, device, queue, t, whole(t),
                                          v3d::Camera3d::orbit({0, 0, 0}, 0.6981317f, 0.5585054f, 64.0f));
    EXPECT_FALSE(view.lock()->entities.empty());

    static const vossmer::raster::golden::GoldenFolder folder{
        FLORVANE_VOXEL_GOLDEN_DIR, vossmer::raster::golden::update_requested(),
        "vossmer/raster/testing/update-goldens.sh florvane/voxel/florvane-voxel-gpu-tests '*Golden*'"};
    // The golden helper reads Cairo's byte order (B, G, R, A).
    std::vector<std::uint8_t> bgra = pixels.bytes;
    for (std::size_t i = 0; i < bgra.size(); i += 4)
        std::swap(bgra[i], bgra[i + 2]);
    EXPECT_TRUE(vossmer::raster::golden::matches_golden(folder, "generated_world",
                                                        {bgra.data(), 128 * 4, 128, 128}, 4));
}

}  // namespace
}  // namespace florvane
