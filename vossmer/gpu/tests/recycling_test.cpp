// Reuse across frames: staging memory for queue writes, and what submissions
// keep alive (held while pending or in flight, let go once done).
#include <gtest/gtest.h>

#include <cstring>

#include "gpu_fixture.hpp"

namespace vossmer::gpu {
namespace {

using testing::GpuTest;

std::vector<std::uint32_t> words_of(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

TEST_F(GpuTest, BigAndSmallWritesReuseStagingMemory) {
    constexpr std::uint64_t big_size = 14'000'000;
    const auto usage = BufferUsages::copy_src | BufferUsages::copy_dst;
    Buffer big = device.create_buffer({"big", big_size, usage});
    Buffer small = device.create_buffer({"small", 256, usage});
    Texture texture =
        make_texture({8, 4, 1}, TextureFormat::Rgba8Unorm, TextureUsages::copy_src | TextureUsages::copy_dst);
    std::vector<std::uint32_t> big_words(big_size / 4);
    std::vector<std::uint32_t> small_words(16);
    std::vector<std::uint8_t> texels(4 * 4 * 4);

    std::size_t blocks = 0;
    for (std::uint32_t frame = 0; frame < 20; ++frame) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        if (frame % 4 == 0) {
            big_words.front() = big_words.back() = frame + 1;
            queue.write_buffer(big, 0, bytes_of(big_words));
        }
        for (std::uint32_t j = 0; j < 4; ++j) {
            std::fill(small_words.begin(), small_words.end(), frame * 4 + j);
            queue.write_buffer(small, j * 64, bytes_of(small_words));
        }
        std::fill(texels.begin(), texels.end(), static_cast<std::uint8_t>(frame));
        queue.write_texture({texture, 0, {frame % 2 * 4, 0, 0}}, texels, {0, 16, 4}, {4, 4, 1});
        queue.submit(device.create_command_encoder().finish());
        device.wait_idle();
        if (frame == 0)
            blocks = device.memory_allocations();
        else
            EXPECT_EQ(device.memory_allocations(), blocks);
    }

    // The writes landed in order: the last big write, the last small ones and
    // the last write to each half of the texture.
    auto got_big = read_buffer(device, queue, big, 0, big_size);
    ASSERT_TRUE(got_big) << got_big.error();
    auto big_back = words_of(*got_big);
    EXPECT_EQ(big_back.front(), 17u);
    EXPECT_EQ(big_back.back(), 17u);
    auto got_small = read_buffer(device, queue, small, 0, 256);
    ASSERT_TRUE(got_small) << got_small.error();
    auto small_back = words_of(*got_small);
    for (std::uint32_t j = 0; j < 4; ++j)
        EXPECT_EQ(small_back[j * 16 + 15], 19 * 4 + j) << "range " << j;
    auto img = read_texture(device, queue, texture);
    ASSERT_TRUE(img) << img.error();
    EXPECT_EQ(img->rgba8(0, 0)[0], 18);
    EXPECT_EQ(img->rgba8(7, 3)[0], 19);
}

TEST_F(GpuTest, StagedWritesInFlightAreNotOverwrittenByLaterOnes) {
    constexpr std::uint32_t frames = 8;
    // Small writes share staging chunks; large ones get chunks of their own.
    for (std::uint64_t size : {std::uint64_t{64}, std::uint64_t{5} << 20}) {
        SCOPED_TRACE(::testing::Message() << size << " bytes");
        const auto usage = BufferUsages::copy_src | BufferUsages::copy_dst;
        Buffer src = device.create_buffer({"src", size, usage});
        Buffer result = device.create_buffer({"result", frames * 4, usage});
        std::vector<std::uint32_t> words(size / 4);
        // No waiting between frames: every write's staging range is still
        // to be read when the next write fills its own.
        for (std::uint32_t k = 0; k < frames; ++k) {
            std::fill(words.begin(), words.end(), k + 1);
            queue.write_buffer(src, 0, bytes_of(words));
            CommandEncoder enc = device.create_command_encoder();
            enc.copy_buffer_to_buffer(src, size - 4, result, k * 4, 4);
            queue.submit(enc.finish());
        }
        auto got = read_buffer(device, queue, result, 0, frames * 4);
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(words_of(*got), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    }
}

TEST_F(GpuTest, IdleStagingMemoryIsReleasedBeyondACapOrAfterAWhile) {
    // Writes just over 32 MiB: each gets a 64 MiB staging chunk, a device
    // allocation of its own.
    constexpr std::uint64_t size = (32u << 20) + 4;
    Buffer big = device.create_buffer({"big", size, BufferUsages::copy_dst});
    std::vector<std::uint8_t> bytes(size, 1);
    auto flush = [&] { queue.submit(std::vector<CommandBuffer>{}); };
    flush();
    device.wait_idle();
    const std::size_t before = device.memory_allocations();

    // Two writes pending together need two chunks.
    queue.write_buffer(big, 0, bytes);
    queue.write_buffer(big, 0, bytes);
    flush();
    device.wait_idle();
    EXPECT_EQ(device.memory_allocations(), before + 2);
    // Once both are idle, 128 MiB is over the cap: one goes.
    flush();
    EXPECT_EQ(device.memory_allocations(), before + 1);
    // The other goes when it has been unused for long enough.
    for (int i = 0; i < 125; ++i)
        flush();
    device.wait_idle();
    flush();
    EXPECT_EQ(device.memory_allocations(), before);
}

TEST_F(GpuTest, SubmissionsHoldWhatTheyUseUntilTheGpuIsDone) {
    const auto usage = BufferUsages::copy_src | BufferUsages::copy_dst;
    Buffer a = device.create_buffer({"a", 64, usage});
    Buffer b = device.create_buffer({"b", 64, usage});
    Buffer c = device.create_buffer({"c", 64, usage});
    queue.submit(std::vector<CommandBuffer>{});
    device.wait_idle();
    auto only_ours = [&] {
        return a.impl_.use_count() == 1 && b.impl_.use_count() == 1 && c.impl_.use_count() == 1;
    };
    ASSERT_TRUE(only_ours());

    // An encoder dropped without being submitted lets go at once.
    {
        CommandEncoder enc = device.create_command_encoder();
        enc.copy_buffer_to_buffer(a, 0, b, 0, 64);
        EXPECT_GT(a.impl_.use_count(), 1);
    }
    EXPECT_TRUE(only_ours());

    // Recycled encoders and submissions behave the same frame after frame.
    for (std::uint32_t frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        std::vector<std::uint32_t> words(16, frame + 7);
        queue.write_buffer(a, 0, bytes_of(words));
        EXPECT_GT(a.impl_.use_count(), 1) << "a pending write";
        CommandEncoder first = device.create_command_encoder();
        first.copy_buffer_to_buffer(a, 0, b, 0, 64);
        CommandEncoder second = device.create_command_encoder();
        second.copy_buffer_to_buffer(b, 0, c, 0, 64);
        std::vector<CommandBuffer> both{first.finish(), second.finish()};
        EXPECT_GT(b.impl_.use_count(), 1) << "recorded";
        queue.submit(both);
        EXPECT_GT(a.impl_.use_count(), 1) << "in flight";
        EXPECT_GT(c.impl_.use_count(), 1) << "in flight";
        device.wait_idle();
        EXPECT_TRUE(only_ours()) << "done";
        auto got = read_buffer(device, queue, c, 0, 64);
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(words_of(*got), words);
    }
}

}  // namespace
}  // namespace vossmer::gpu
