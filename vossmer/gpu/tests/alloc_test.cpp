// A warm frame makes no heap allocation in the layer. The global allocation
// functions are replaced here to count the allocations of the calling thread
// while a test asks for it (the driver's own threads are not the layer's).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "gpu_fixture.hpp"
#include "vossmer-gpu-tests/shaders.hpp"
#include "warm_frame.hpp"

namespace {

thread_local bool counting = false;
std::atomic<std::uint64_t> counted{0};

void* allocate(std::size_t n, std::size_t alignment = 0) {
    if (counting) counted.fetch_add(1, std::memory_order_relaxed);
    if (n == 0) n = 1;
    void* p = nullptr;
    if (alignment > alignof(std::max_align_t)) {
        if (posix_memalign(&p, alignment, n) != 0) p = nullptr;
    } else {
        p = std::malloc(n);
    }
    return p;
}

void* allocate_or_throw(std::size_t n, std::size_t alignment = 0) {
    if (void* p = allocate(n, alignment)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) {
    return allocate_or_throw(n);
}
void* operator new[](std::size_t n) {
    return allocate_or_throw(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return allocate_or_throw(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return allocate_or_throw(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}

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
    counting = true;
    frame.run(0);
    counting = false;
    EXPECT_GT(counted, 0u);
    for (std::uint32_t k = 1; k < 4; ++k)
        frame.run(k);

    std::array<std::uint64_t, 3> per_frame{};
    for (std::uint32_t i = 0; i < per_frame.size(); ++i) {
        counted = 0;
        counting = true;
        frame.run(4 + i);
        counting = false;
        per_frame[i] = counted;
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
