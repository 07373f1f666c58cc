// The voxel renderer on the software adapter: its objects, its bookkeeping of
// bricks and slots, and pixels read back from small targets.
#include <vossmer-3d/voxel_renderer.hpp>

#include <vossmer-raster-golden/golden.hpp>

#include "gpu_fixture.hpp"

namespace vossmer::v3d {
namespace {

class VoxelRendererTest : public gpu::testing::GpuTest {
  protected:
    VoxelRenderer make(const VoxelGrid& grid) {
        auto made = VoxelRenderer::create(device, queue, gpu::TextureFormat::Rgba8Unorm, grid);
        if (!made) ADD_FAILURE() << describe(made.error());
        return std::move(*made);
    }
};

TEST_F(VoxelRendererTest, EmptyGridHas64FreeSlotsLowestFirst) {
    const VoxelGrid grid({20, 9, 17});
    const VoxelRenderer r = make(grid);
    EXPECT_EQ(r.cdim, (UVec3{3, 2, 3}));
    EXPECT_EQ(r.atlas, (UVec3{4, 4, 4}));
    EXPECT_EQ(r.free_slots.size(), 64u);
    EXPECT_EQ(r.free_slots.back(), 0u);
    EXPECT_EQ(r.free_slots.front(), 63u);
    EXPECT_EQ(r.indirection, std::vector<std::uint32_t>(18, 0));
    EXPECT_EQ(r.brick_usage(), (BrickUsage{0, 18}));
}

}  // namespace
}  // namespace vossmer::v3d
