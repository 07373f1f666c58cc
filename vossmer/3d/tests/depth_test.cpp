// The depth buffer follows the target size and the device, nothing else.
#include <vossmer-3d/depth.hpp>

#include "gpu_fixture.hpp"

namespace vossmer::v3d {
namespace {

using DepthTest = gpu::testing::GpuTest;

// One optional slot is reused across every call. The same size keeps the texture, a change from 24
// to 25 rows replaces it, and a second device replaces it again, so each check compares with the
// handle taken before that call.
TEST_F(DepthTest, MadeOnceForASizeAgainForAResizeOrAnotherDevice) {
    std::optional<DepthBuffer> slot;
    ensure_depth(slot, device, 32, 24);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->texture.label(), "vossmer-3d-depth");
    EXPECT_EQ(slot->texture.format(), gpu::TextureFormat::Depth32Float);
    EXPECT_EQ(slot->texture.usage(), gpu::TextureUsages::render_attachment);
    EXPECT_EQ(slot->texture.dimension(), gpu::TextureDimension::D2);
    EXPECT_EQ(slot->texture.size(), (gpu::Extent3d{32, 24, 1}));
    const gpu::Texture first = slot->texture;

    ensure_depth(slot, device, 32, 24);
    EXPECT_EQ(slot->texture, first) << "a second frame of the same size makes no texture";

    ensure_depth(slot, device, 32, 25);
    EXPECT_NE(slot->texture, first);
    EXPECT_EQ(slot->height, 25u);
    const gpu::Texture resized = slot->texture;

    auto other =
        adapter.request_device({"vossmer-3d-second-device", gpu::Limits{}, gpu::MemoryHints::Performance});
    ASSERT_TRUE(other) << other.error();
    ensure_depth(slot, other->first, 32, 25);
    EXPECT_NE(slot->texture, resized) << "another device gets its own texture";
    EXPECT_TRUE(slot->device == other->first);
    // The slot is emptied first so that the second device's texture is let go before that device
    // is waited on.
    slot.reset();
    other->first.wait_idle();
}

}  // namespace
}  // namespace vossmer::v3d
