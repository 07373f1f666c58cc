// A warm frame makes no heap allocation in the layer: the allocations of the
// calling thread are counted (the driver's own threads are not the layer's).
#include <gtest/gtest.h>

#include "gpu_fixture.hpp"
#include "suite-base/alloc_counter.hpp"
#include "vossmer-gpu-tests/shaders.hpp"
#include "warm_frame.hpp"

namespace vossmer::gpu {
namespace {

namespace sh = vossmer_gpu_tests_shaders;

class WarmFrameTest : public testing::GpuTest {
  protected:
    WarmFrameTest() { without_validation = true; }
};

TEST_F(WarmFrameTest, AWarmFrameAllocatesNothing) {
    testing::WarmFrame frame(device, queue, sh::quads_vert, sh::tinted_frag);
    ASSERT_TRUE(frame.valid());
    // The first frame sets up what later ones reuse (and shows that the
    // counter sees the layer's allocations).
    const std::uint64_t before_first = suite::testing::thread_allocations();
    frame.run(0);
    EXPECT_GT(suite::testing::thread_allocations(), before_first);
    for (std::uint32_t k = 1; k < 4; ++k)
        frame.run(k);

    std::array<std::uint64_t, 3> per_frame{};
    for (std::uint32_t i = 0; i < per_frame.size(); ++i) {
        const std::uint64_t before = suite::testing::thread_allocations();
        frame.run(4 + i);
        per_frame[i] = suite::testing::thread_allocations() - before;
    }
    EXPECT_EQ(per_frame, (std::array<std::uint64_t, 3>{}));

    // The frames did their work: the last one's writes reached both targets,
    // inside the scissor only.
    const auto in = testing::WarmFrame::inputs(4 + per_frame.size() - 1);
    const std::array<int, 4> want{static_cast<int>(in.instance_red * 255 + 0.5f),
                                  static_cast<int>(in.tint_green * 255 + 0.5f), in.texel_blue, 255};
    for (const Texture* target : {&frame.resolved, &frame.plain}) {
        SCOPED_TRACE(target->label());
        auto img = read_texture(device, queue, *target);
        ASSERT_TRUE(img) << img.error();
        const auto inside = img->rgba8(2, 9);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(inside[c], want[c], 2) << "channel " << c;
        EXPECT_EQ(img->rgba8(testing::WarmFrame::side - 2, 9), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    }
}

}  // namespace
}  // namespace vossmer::gpu
