// The 3D pane's GPU painter on the software adapter, called as the runtime
// calls it: it draws the shared view inside the pane, and nothing once the
// view's mutex is broken.

#include <florvane-app/panes.hpp>
#include <florvane-app/start.hpp>
#include <florvane-core/worldgen.hpp>
#include <florvane-voxel/view3d.hpp>
#include <vossmer-clipboard/clipboard.hpp>

#include "gpu_fixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace florvane {
namespace {

namespace gpu = vossmer::gpu;

class Pane3dGpuTest : public gpu::testing::GpuTest {
  protected:
    // Whether the pane's painter left a magenta 64 × 64 target as it was.
    bool draws_nothing(const Model& model) {
        const AppView pane = canvas_pane_3d(model);
        const AppView& content = pane.child_views.at(0);
        EXPECT_TRUE(content.rare && content.rare->gpu_painter);
        if (!content.rare || !content.rare->gpu_painter) return false;
        const gpu::Texture target = gpu::testing::cleared_target(device, queue, 64, 64, {1, 0, 1, 1});
        gpu::CommandEncoder encoder = device.create_command_encoder();
        (*content.rare->gpu_painter)(device, queue, encoder, target.create_view(), {0, 0, 64, 64}, 64, 64);
        queue.submit(encoder.finish());
        const auto pixels = gpu::read_texture(device, queue, target);
        EXPECT_TRUE(pixels) << pixels.error();
        if (!pixels) return false;
        for (std::uint32_t y = 0; y < 64; ++y)
            for (std::uint32_t x = 0; x < 64; ++x)
                if (pixels->rgba8(x, y) != std::array<std::uint8_t, 4>{255, 0, 255, 255}) return false;
        return true;
    }
};

TEST_F(Pane3dGpuTest, ABrokenViewMutexMakesThePainterDrawNothing) {
    Model model = first_model(std::make_unique<vossmer::clipboard::MemClipboard>());
    model.view3d = std::make_shared<View3dMutex>(View3d::create(24, 24, 48));
    revoxelize_world(*model.view3d, worldgen::seed(0xF10A, 24, 30, {}), Palette{});
    model.cam_distance = 40.0f;
    EXPECT_FALSE(draws_nothing(model)) << "the whole view on screen draws";

    try {
        const auto lock = model.view3d->lock();
        throw std::runtime_error("a painter failed");
    } catch (const std::runtime_error&) {
    }
    ASSERT_TRUE(model.view3d->is_broken());
    EXPECT_TRUE(draws_nothing(model));
}

}  // namespace
}  // namespace florvane
