// The shared 3D view drawn on the software adapter: the first frame, syncing,
// confinement to the pane, the broken mark, a rebuilt device, and the kept
// picture against drawing straight into the target.
#include <florvane-voxel/view3d.hpp>

#include <florvane-core/worldgen.hpp>
#include <vossmer-raster-golden/golden.hpp>

#include <sstream>

#include "gpu_fixture.hpp"

namespace florvane {
namespace {

namespace gpu = vossmer::gpu;
namespace v3d = vossmer::v3d;
using Pixel = std::array<std::uint8_t, 4>;
// The byte form of the {1, 0, 1, 1} clear colour. Any pixel that differs from it was written by
// the view.
constexpr Pixel kMagenta{255, 0, 255, 255};

// The camera for every paint that passes none. The golden test uses a longer orbit distance.
const v3d::Camera3d kCamera = v3d::Camera3d::orbit({0, 0, 0}, 0.6981317f, 0.5585054f, 40.0f);

// Runs against the fixture's adapter, device and queue, and collects uncaptured errors in its
// `errors` list.
class View3dGpuTest : public gpu::testing::GpuTest {
  protected:
    // A target of `on` filled with magenta.
    static gpu::Texture target(const gpu::Device& on, const gpu::Queue& q, std::uint32_t w, std::uint32_t h) {
        return gpu::testing::cleared_target(on, q, w, h, {1, 0, 1, 1});
    }

    // Records one paint_view3d into a new encoder, submits it and reads the whole target back. A
    // failed readback is recorded as a test failure.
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

    // A pane covering the whole texture, as x, y, width and height in pixels.
    static v3d::Viewport whole(const gpu::Texture& t) {
        return {0, 0, static_cast<float>(t.width()), static_cast<float>(t.height())};
    }

    // True when the view left every pixel at the clear colour, and also for a texture of zero
    // size.
    static bool all_magenta(const gpu::TextureData& d) {
        for (std::uint32_t y = 0; y < d.size.height; ++y)
            for (std::uint32_t x = 0; x < d.size.width; ++x)
                if (d.rgba8(x, y) != kMagenta) return false;
        return true;
    }

    // A second device from the same adapter, with optional tighter limits, whose uncaptured errors
    // also go to `errors`. Tests with no device cannot continue, so a refusal aborts.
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

    // Every test that uses it starts from the same generated world.
    const World world = worldgen::seed(0xF10A, 24, 30, {});
};

// A magenta target that can be copied into, as the compositor's is: frames
// into it go through the kept picture.
gpu::Texture copyable_target(const gpu::Device& on, const gpu::Queue& q, std::uint32_t w, std::uint32_t h) {
    // Besides render_attachment it carries copy_src and copy_dst. As the comment above says, a
    // copy_dst target is what sends frames through the kept picture.
    gpu::Texture t = on.create_texture({"florvane-voxel-test-copyable",
                                        {w, h, 1},
                                        1,
                                        1,
                                        gpu::TextureDimension::D2,
                                        gpu::TextureFormat::Rgba8Unorm,
                                        gpu::TextureUsages::render_attachment | gpu::TextureUsages::copy_src |
                                            gpu::TextureUsages::copy_dst});
    gpu::CommandEncoder enc = on.create_command_encoder();
    // The fill is a render pass that does nothing but its clear load op and store, so the extra
    // usages are kept.
    gpu::RenderPass pass =
        enc.begin_render_pass({"fill",
                               {gpu::RenderPassColorAttachment{
                                   t.create_view(),
                                   std::nullopt,
                                   {gpu::LoadOp<gpu::Color>::clear({1, 0, 1, 1}), gpu::StoreOp::Store}}},
                               std::nullopt});
    pass.end();
    q.submit(enc.finish());
    return t;
}

// Empty when equal; else how many pixels differ and the first of them.
std::string differences(const gpu::TextureData& kept, const gpu::TextureData& direct) {
    // Walks kept's size and reads direct at the same coordinates, so direct must be at least as
    // large as kept.
    std::size_t count = 0;
    std::ostringstream first;
    for (std::uint32_t y = 0; y < kept.size.height; ++y)
        for (std::uint32_t x = 0; x < kept.size.width; ++x) {
            const Pixel a = kept.rgba8(x, y), b = direct.rgba8(x, y);
            if (a == b) continue;
            // True only for the first difference, so the message describes just that one.
            if (count++ == 0)
                first << " (the first at " << x << ", " << y << ": " << +a[0] << " " << +a[1] << " " << +a[2]
                      << " " << +a[3] << " against " << +b[0] << " " << +b[1] << " " << +b[2] << " " << +b[3]
                      << ")";
        }
    // Empty exactly when no pixel differs, which the tests compare against "".
    if (count == 0) return {};
    return std::to_string(count) + " pixels differ" + first.str();
}

// The first paint creates the renderer and uploads the whole grid, which clears both dirty flags.
// A revoxelisation of the same world marks nothing. A world with all materia at zero does, and the
// next paint syncs it.
TEST_F(View3dGpuTest, FirstFrameBuildsTheRendererFromTheFilledGridAndLaterFramesSync) {
    View3dMutex view(View3d::create(24, 24, 48));
    revoxelize_world(view, world, Palette{});
    const gpu::Texture t = target(device, queue, 32, 32);
    (void)paint(view, device, queue, t, whole(t));
    {
        const auto lock = view.lock();
        ASSERT_TRUE(lock->renderer);
        // At least one brick resident shows the grid reached the device.
        EXPECT_GT(lock->renderer->brick_usage().resident, 0u);
        EXPECT_FALSE(lock->grid.dirty) << "the new renderer uploaded the whole grid";
        EXPECT_FALSE(lock->dirty);
        EXPECT_EQ(lock->renderer->look, view3d_look());
        EXPECT_EQ(lock->renderer->entities, lock->entities);
    }

    revoxelize_world(view, world, Palette{});
    EXPECT_FALSE(view.lock()->dirty) << "an unchanged world dirties nothing";
    // Copied before the paint; an equal list afterwards shows an unchanged frame freed and took no
    // slots.
    const std::vector<std::uint32_t> free_before = view.lock()->renderer->free_slots;
    (void)paint(view, device, queue, t, whole(t));
    EXPECT_EQ(view.lock()->renderer->free_slots, free_before);

    // Zero materia changes the columns' heights or colours, so the cache rewrites them and marks
    // the view dirty.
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
    // The pane spans x and y 16..47. Every pixel inside must change, and every pixel outside must
    // keep the clear colour.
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
        // Thrown while the lock is held, which is what sets the broken mark.
        throw std::runtime_error("painter failed");
    } catch (const std::runtime_error&) {
    }
    ASSERT_TRUE(view.is_broken());
    const gpu::Texture t = target(device, queue, 32, 32);
    // Once broken, the paint draws nothing and creates no renderer.
    EXPECT_TRUE(all_magenta(paint(view, device, queue, t, whole(t))));
    EXPECT_FALSE(view.lock()->renderer);
}

// The renderer made on a device that is later lost must be replaced on the next device, with its
// depth texture too. The new renderer must draw the same bytes.
TEST_F(View3dGpuTest, ARebuiltDeviceGetsANewRendererAndTheSameImage) {
    View3dMutex view(View3d::create(24, 24, 48));
    revoxelize_world(view, world, Palette{});
    auto [first, first_queue] = another_device();
    const gpu::Texture t1 = target(first, first_queue, 32, 32);
    const gpu::TextureData before = paint(view, first, first_queue, t1, whole(t1));
    // Idled first, so the frame just painted is finished before the device is marked lost.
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
    // 16 << 10 is a binding limit of 16384 bytes, the "small" limit that makes this device refuse
    // the view.
    small.max_storage_buffer_binding_size = 16 << 10;
    auto [weak, weak_queue] = another_device(small);
    const gpu::Texture t1 = target(weak, weak_queue, 32, 32);
    // Both frames must draw nothing and leave no renderer, not only the first.
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_TRUE(all_magenta(paint(view, weak, weak_queue, t1, whole(t1))));
    EXPECT_FALSE(view.lock()->renderer);

    const gpu::Texture t2 = target(device, queue, 32, 32);
    EXPECT_FALSE(all_magenta(paint(view, device, queue, t2, whole(t2))));
    // Idled before `weak` goes out of scope at the end of the test.
    weak.wait_idle();
}

// Two views of the same world and inputs, one painted into copyable targets
// (the kept picture), the other into targets that cannot be copied into (the
// pass straight into the target), each frame into a fresh magenta target of
// 64 × 48. Every frame must match the direct one to the byte, also where the
// pass leaves the target alone. The steps run in order, each on the state the
// one before left.
TEST_F(View3dGpuTest, TheKeptPictureGivesTheDirectDrawsPixels) {
    // The inputs each step may change; the world starts as the fixture's.
    struct Inputs {
        World world;
        v3d::Viewport pane{8, 4, 48, 40};
        v3d::Camera3d camera = kCamera;
        bool rebuilt = false;  // on the fixture's device instead of the first one
    };
    // `change` is a plain function pointer, so the steps' lambdas must capture nothing.
    struct Step {
        const char* name;
        void (*change)(Inputs&, v3d::VoxelLook&);
        bool rewrites_columns;  // what the re-voxelisation must report
        bool kept;              // the frame goes through the kept picture
        bool new_picture;       // the direct draw differs from the step before
    };
    // Each row names its change and what it expects: whether columns are rewritten, whether the
    // kept picture is used, and whether the direct image differs. Rebuilding the device keeps the
    // image, and the half-pixel, fractional and fog-free frames do not go through the kept
    // picture.
    const Step steps[] = {
        {"first frame", [](Inputs&, v3d::VoxelLook&) {}, true, true, true},
        {"nothing changes", [](Inputs&, v3d::VoxelLook&) {}, false, true, false},
        {"the camera moves",
         [](Inputs& in, v3d::VoxelLook&) {
             // Only the first angle changes; the target and distance stay as in kCamera.
             in.camera = v3d::Camera3d::orbit({0, 0, 0}, 1.1f, 0.5585054f, 40.0f);
         },
         false, true, true},
        {"a column rises to the top of the grid",
         [](Inputs& in, v3d::VoxelLook&) { in.world.grid.materia[in.world.grid.index(12, 12)] = 1000.0f; },
         true, true, true},
        {"only the boxes change",
         [](Inputs& in, v3d::VoxelLook&) {
             // Every action moves to the next of six, so box colours change while no column does.
             for (std::uint8_t& action : in.world.lemmings.action)
                 action = static_cast<std::uint8_t>((action + 1) % 6);
         },
         false, true, true},
        {"the pane moves", [](Inputs& in, v3d::VoxelLook&) { in.pane.x = 12; }, false, true, true},
        {"the pane resizes", [](Inputs& in, v3d::VoxelLook&) { in.pane.width = 40; }, false, true, true},
        {"the device is rebuilt", [](Inputs& in, v3d::VoxelLook&) { in.rebuilt = true; }, false, true, false},
        {"the look changes",
         [](Inputs&, v3d::VoxelLook& look) {
             look.sky_zenith = {90, 20, 40};
         },
         false, true, true},
        {"a pane at half pixels",
         [](Inputs& in, v3d::VoxelLook&) {
             // Same size as the default pane, shifted half a pixel.
             in.pane = {0.5f, 0.5f, 48, 40};
         },
         false, false, true},
        {"a pane on fractional pixels",
         [](Inputs& in, v3d::VoxelLook&) {
             in.pane = {2.7f, 1.25f, 45.5f, 38.75f};
         },
         false, false, true},
        {"a pane left of and above the target",
         [](Inputs& in, v3d::VoxelLook&) {
             // The pane starts outside the target, so part of it is cut off at the top left.
             in.pane = {-3, -3, 48, 40};
         },
         false, true, true},
        {"a pane past the right and bottom edges",
         [](Inputs& in, v3d::VoxelLook&) {
             // 24 + 48 and 16 + 40 pass the 64 × 48 target, so the pane is cut off at the right
             // and bottom.
             in.pane = {24, 16, 48, 40};
         },
         false, true, true},
        {"the sky off", [](Inputs&, v3d::VoxelLook& look) { look.fog_density = 0.0f; }, false, false, true},
    };

    // The device every step draws on until "the device is rebuilt" switches to the fixture's.
    auto [first, first_queue] = another_device();
    Inputs in{world};
    View3dMutex kept(View3d::create(24, 24, 48));
    View3dMutex direct(View3d::create(24, 24, 48));
    // Starts empty, so the first frame always counts as a new picture.
    gpu::TextureData before;
    // A default device equals neither real one, so the first frame counts as being on a new
    // device.
    gpu::Device drawn_on;
    gpu::Texture last_picture;  // the kept picture of the frame before
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        v3d::VoxelLook look = view3d_look();
        // The look carries over from step to step through the kept renderer. Before the first
        // paint there is none, so the default look is used.
        if (const auto lock = kept.lock(); lock->renderer) look = lock->renderer->look;
        step.change(in, look);
        revoxelize_world(kept, in.world, Palette{});
        revoxelize_world(direct, in.world, Palette{});
        // Only kept's flag is checked; both views receive the same world.
        EXPECT_EQ(kept.lock()->dirty, step.rewrites_columns);
        for (View3dMutex* view : {&kept, &direct})
            if (const auto lock = view->lock(); lock->renderer) lock->renderer->look = look;
        const gpu::Device& on = in.rebuilt ? device : first;
        const bool new_device = !(on == drawn_on);
        drawn_on = on;
        const gpu::Queue& q = in.rebuilt ? queue : first_queue;

        // Each frame paints into a fresh target, so no pixel is left over from the frame before.
        const gpu::TextureData through_picture =
            paint(kept, on, q, copyable_target(on, q, 64, 48), in.pane, in.camera);
        const gpu::TextureData drawn = paint(direct, on, q, target(on, q, 64, 48), in.pane, in.camera);
        EXPECT_EQ(differences(through_picture, drawn), "");
        if (const auto lock = kept.lock(); lock->picture) {
            // The texture must be reused unless the device changed or there was no picture the
            // frame before.
            EXPECT_EQ(lock->picture->texture == last_picture, !new_device && last_picture)
                << "the picture lives as long as its device";
            last_picture = lock->picture->texture;
        } else {
            // Cleared, so a picture that reappears is expected to be a new texture.
            last_picture = {};
        }
        EXPECT_EQ(kept.lock()->picture.has_value(), step.kept);
        EXPECT_FALSE(direct.lock()->picture) << "a target without copies is drawn into";
        EXPECT_EQ(drawn.bytes != before.bytes, step.new_picture) << "the step shows in the picture";
        before = drawn;
    }
    // Idled before `first` goes out of scope at the end of the test.
    first.wait_idle();
}

// The picture is drawn again only when what it shows changed: a box slipped
// into the view without moving `content` stays out of it until `content` moves.
TEST_F(View3dGpuTest, AFrameThatChangesNothingCopiesTheKeptPicture) {
    View3dMutex view(View3d::create(24, 24, 48));
    revoxelize_world(view, world, Palette{});
    const v3d::Viewport pane{8, 4, 48, 40};
    const gpu::TextureData shown = paint(view, device, queue, copyable_target(device, queue, 64, 48), pane);
    ASSERT_TRUE(view.lock()->picture);
    const gpu::Texture picture = view.lock()->picture->texture;

    // Pushed straight into the view without moving `content`, so the next frame copies the kept
    // picture and the box is missing.
    view.lock()->entities.push_back({{12, 30, 12}, {6, 6, 6}, {255, 255, 0}});
    EXPECT_EQ(differences(paint(view, device, queue, copyable_target(device, queue, 64, 48), pane), shown),
              "");
    EXPECT_TRUE(view.lock()->picture->texture == picture);

    // Moving `content` makes the next frame draw again, and the box appears.
    ++view.lock()->content;
    EXPECT_NE(differences(paint(view, device, queue, copyable_target(device, queue, 64, 48), pane), shown),
              "")
        << "the box is drawn once `content` moves";
}

TEST_F(View3dGpuTest, GeneratedWorldMatchesItsGolden) {
    // A larger generated world, drawn from a farther orbit onto a 128 × 128 target.
    const World big = worldgen::seed(0xF10A, 48, 120, {});
    View3dMutex view(View3d::create(48, 48, 48));
    revoxelize_world(view, big, Palette{});
    const gpu::Texture t = target(device, queue, 128, 128);
    const gpu::TextureData pixels = paint(view, device, queue, t, whole(t),
                                          v3d::Camera3d::orbit({0, 0, 0}, 0.6981317f, 0.5585054f, 64.0f));
    // The picture must include boxes, so the golden covers them too.
    EXPECT_FALSE(view.lock()->entities.empty());

    static const vossmer::raster::golden::GoldenFolder folder{
        FLORVANE_VOXEL_GOLDEN_DIR, vossmer::raster::golden::update_requested(),
        "vossmer/raster/testing/update-goldens.sh florvane/voxel/florvane-voxel-gpu-tests '*Golden*'"};
    // The golden helper reads Cairo's byte order (B, G, R, A).
    std::vector<std::uint8_t> bgra = pixels.bytes;
    // Swaps R and B in every four-byte pixel.
    for (std::size_t i = 0; i < bgra.size(); i += 4)
        std::swap(bgra[i], bgra[i + 2]);
    // The row stride is 128 × 4 bytes.
    EXPECT_TRUE(vossmer::raster::golden::matches_golden(folder, "generated_world",
                                                        {bgra.data(), 128 * 4, 128, 128}, 4));
}

}  // namespace
}  // namespace florvane
