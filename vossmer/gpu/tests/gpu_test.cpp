// Device creation, queue writes, copies, read-back, validation and loss.
#include "vossmer-gpu/gpu.hpp"

#include <gtest/gtest.h>

#include <numeric>

#include "gpu_fixture.hpp"

namespace vossmer::gpu {
namespace {

using testing::GpuTest;

TEST_F(GpuTest, SoftwareAdapterIsAcceptedAndReportsItsLimits) {
    const AdapterInfo info = adapter.info();
    EXPECT_EQ(info.backend, Backend::Vulkan);
    EXPECT_FALSE(info.name.empty());
    EXPECT_GE(adapter.limits().max_texture_dimension_2d, 8192u);
    // The device reports exactly the default limits it was given by the fixture, not the adapter's
    // larger ones that were checked above.
    EXPECT_EQ(device.limits(), Limits{});
    EXPECT_FALSE(device.is_lost());
}

TEST(GpuInstance, BackendSetWithoutVulkanFindsNoAdapter) {
    // Each of these sets, including the empty one, leaves out Vulkan, so no adapter is found and
    // no native instance is made.
    for (Backends set : {Backends::gl, Backends::metal | Backends::dx12, Backends::none}) {
        Instance instance = Instance::create({set, false});
        EXPECT_FALSE(instance.request_adapter({}));
        EXPECT_TRUE(instance.enumerate_adapters().empty());
        EXPECT_EQ(instance.native_handle(), nullptr);
    }
    // Backends::all includes Vulkan, so the same call now yields a native handle; this shows the
    // failures above come from the backend set alone.
    EXPECT_NE(Instance::create({Backends::all, false}).native_handle(), nullptr);
}

TEST_F(GpuTest, RequestDeviceRefusesLimitsBeyondTheAdapter) {
    Limits too_much;
    // Doubling the adapter's own maximum always goes past it. For example, an adapter reporting
    // 8192 leads to a request for 16384.
    too_much.max_texture_dimension_2d = adapter.limits().max_texture_dimension_2d * 2;
    auto created = adapter.request_device({"too-much", too_much, MemoryHints::MemoryUsage});
    ASSERT_FALSE(created);
    // The error text must name the field that was too large, so a caller can tell which limit
    // failed.
    EXPECT_NE(created.error().find("max_texture_dimension_2d"), std::string::npos) << created.error();
}

TEST_F(GpuTest, WrittenTextureCopiesAndReadsBack) {
    const Extent3d size{5, 3, 1};
    auto usage = TextureUsages::copy_src | TextureUsages::copy_dst;
    Texture src = make_texture(size, TextureFormat::Rgba8Unorm, usage);
    Texture dst = make_texture({8, 8, 1}, TextureFormat::Rgba8Unorm, usage);
    // Rows padded to 24 bytes to check the layout is honoured.
    std::vector<std::uint8_t> data(24 * 3, 0xEE);
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 5; ++x)
            for (std::uint32_t c = 0; c < 4; ++c)
                data[y * 24 + x * 4 + c] = static_cast<std::uint8_t>(y * 50 + x * 10 + c);
    // The layout is offset 0, 24 bytes per row and 3 rows per image, so the upload must skip the
    // padding at the end of each row.
    queue.write_texture({src}, data, {0, 24, 3}, size);
    CommandEncoder enc = device.create_command_encoder({"copy"});
    // A 4×2 block starting at source texel (1,1) lands at (2,4) in the 8×8 target. Source columns
    // 1..4 and rows 1..2 become target columns 2..5 and rows 4..5.
    enc.copy_texture_to_texture({src, 0, {1, 1, 0}}, {dst, 0, {2, 4, 0}}, {4, 2, 1});
    queue.submit(enc.finish());

    auto got = read_texture(device, queue, dst);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->size, (Extent3d{8, 8, 1}));
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x) {
            SCOPED_TRACE(::testing::Message() << "texel " << x << "," << y);
            // The texels that were written form the copied block; every other target texel must
            // still read as zero.
            const bool inside = x >= 2 && x < 6 && y >= 4 && y < 6;
            // Target (x,y) comes from source (x−1, y−3). For example, target (5,5) maps to source
            // (4,2), which gives base 2·50 + 4·10 = 140.
            const std::uint8_t base = inside ? static_cast<std::uint8_t>((y - 3) * 50 + (x - 1) * 10) : 0;
            auto t = got->rgba8(x, y);
            EXPECT_EQ(t, (std::array<std::uint8_t, 4>{inside ? base : std::uint8_t{0},
                                                      inside ? std::uint8_t(base + 1) : std::uint8_t{0},
                                                      inside ? std::uint8_t(base + 2) : std::uint8_t{0},
                                                      inside ? std::uint8_t(base + 3) : std::uint8_t{0}}));
        }
}

TEST_F(GpuTest, QueueWritesApplyBeforeTheCommandsOfTheNextSubmit) {
    auto usage = BufferUsages::copy_src | BufferUsages::copy_dst;
    Buffer a = device.create_buffer({"a", 16, usage});
    Buffer b = device.create_buffer({"b", 16, usage});
    std::vector<std::uint32_t> first{1, 2, 3, 4};
    std::vector<std::uint32_t> second{5, 6, 7, 8};
    // Buffer a holds the words {1,2,3,4} before the copy is recorded.
    queue.write_buffer(a, 0, bytes_of(first));
    CommandEncoder enc = device.create_command_encoder();
    enc.copy_buffer_to_buffer(a, 0, b, 0, 16);
    CommandBuffer commands = enc.finish();
    // Written after the copy was recorded, still before it runs.
    queue.write_buffer(a, 8, std::span(bytes_of(second)).subspan(0, 8));
    queue.submit(std::move(commands));

    auto got = read_buffer(device, queue, b, 0, 16);
    ASSERT_TRUE(got) << got.error();
    std::vector<std::uint32_t> words(4);
    std::memcpy(words.data(), got->data(), 16);
    // The copy sees the later write, {1,2,5,6}, because queue writes run before the commands of
    // the submit that follows them.
    EXPECT_EQ(words, (std::vector<std::uint32_t>{1, 2, 5, 6}));
}

TEST_F(GpuTest, HostMappedBuffersStartZeroedAndTheirWritesReachTheGpu) {
    Buffer b = device.create_buffer({"mapped", 64, BufferUsages::vertex | BufferUsages::copy_src});
    std::span<std::uint8_t> mapping = b.host_mapping();
    // Some adapters expose no CPU-visible memory for this usage; in that case an empty span is
    // returned and the test is skipped rather than failed.
    if (mapping.empty()) GTEST_SKIP() << "the adapter's buffers are not visible to the CPU";
    ASSERT_GE(mapping.size(), 64u);
    // A byte sum of zero means every one of the first 64 bytes is zero.
    EXPECT_EQ(std::accumulate(mapping.begin(), mapping.begin() + 64, 0), 0);
    for (std::size_t i = 0; i < 64; ++i)
        mapping[i] = static_cast<std::uint8_t>(i * 3 + 1);
    // No write call or flush is made; the GPU-side copy done by read_buffer must already see the
    // bytes written through the mapping.
    auto got = read_buffer(device, queue, b, 0, 64);
    ASSERT_TRUE(got) << got.error();
    EXPECT_TRUE(std::equal(got->begin(), got->end(), mapping.begin()));
}

TEST_F(GpuTest, NewResourcesStartZeroed) {
    Buffer b = device.create_buffer({"zero", 64, BufferUsages::copy_src | BufferUsages::uniform});
    auto bytes = read_buffer(device, queue, b, 0, 64);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::accumulate(bytes->begin(), bytes->end(), 0), 0);
    Texture t =
        make_texture({4, 4, 4}, TextureFormat::Rg8Uint, TextureUsages::copy_src, TextureDimension::D3);
    auto texels = read_texture(device, queue, t);
    ASSERT_TRUE(texels) << texels.error();
    // The size check shows that read_texture returns tightly packed texels, with no row or slice
    // padding.
    EXPECT_EQ(texels->bytes.size(), 4u * 4 * 4 * 2);
    EXPECT_EQ(std::accumulate(texels->bytes.begin(), texels->bytes.end(), 0), 0);
}

TEST_F(GpuTest, ManySmallResourcesShareDeviceAllocations) {
    // Allocations made by the fixture or by earlier work are excluded, so only the growth caused
    // by this test is measured.
    const std::size_t before = device.memory_allocations();
    std::vector<Buffer> buffers;
    std::vector<Texture> textures;
    for (int i = 0; i < 64; ++i) {
        buffers.push_back(
            device.create_buffer({"small", 256, BufferUsages::uniform | BufferUsages::copy_dst}));
        textures.push_back(
            make_texture({32, 32, 1}, TextureFormat::Rgba8Unorm, TextureUsages::texture_binding));
    }
    // The wait lets any deferred allocation or release finish before the count is read.
    device.wait_idle();
    // One block for the buffers, one for the textures (plus staging-free).
    EXPECT_LE(device.memory_allocations(), before + 2);
    buffers.clear();
    textures.clear();
    device.wait_idle();
    // Dropping every resource must not raise the count either, whether the blocks are freed or
    // kept.
    EXPECT_LE(device.memory_allocations(), before + 2);
}

TEST_F(GpuTest, DroppedResourcesLiveUntilTheGpuIsDone) {
    Texture dst = make_texture({16, 16, 1}, TextureFormat::Rgba8Unorm,
                               TextureUsages::copy_src | TextureUsages::copy_dst);
    {
        Texture src = make_texture({16, 16, 1}, TextureFormat::Rgba8Unorm,
                                   TextureUsages::copy_src | TextureUsages::copy_dst);
        std::vector<std::uint8_t> red(16 * 16 * 4);
        for (std::size_t i = 0; i < red.size(); i += 4)
            red[i] = red[i + 3] = 255;
        // Each row is 16 texels × 4 bytes = 64 bytes, so the rows have no padding.
        queue.write_texture({src}, red, {0, 64, 16}, {16, 16, 1});
        CommandEncoder enc = device.create_command_encoder();
        // With default origins the copy covers the whole 16×16 texture.
        enc.copy_texture_to_texture({src}, {dst}, {16, 16, 1});
        queue.submit(enc.finish());
        // `src` is dropped here, while the copy may still be running.
    }
    auto got = read_texture(device, queue, dst);
    ASSERT_TRUE(got);
    // The last texel proves the entire copy landed, even though the source handle was released
    // before the GPU ran it.
    EXPECT_EQ(got->rgba8(15, 15), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
}

TEST_F(GpuTest, ValidationErrorsReachTheHandlerWithoutStopping) {
    Texture small = make_texture({4, 4, 1}, TextureFormat::Rgba8Unorm, TextureUsages::texture_binding);
    Buffer uniform = device.create_buffer({"u", 16, BufferUsages::uniform});
    std::vector<std::uint8_t> bytes(64);
    // Each case pairs a label for SCOPED_TRACE with an action that must raise a validation error.
    struct Case {
        const char* name;
        std::function<void()> fault;
    };
    const std::vector<Case> cases{
        {"zero-sized texture",
         [&] {
             make_texture({0, 4, 1}, TextureFormat::Rgba8Unorm, TextureUsages::copy_dst);
         }},
        {"texture beyond the limits",
         [&] {
             make_texture({device.limits().max_texture_dimension_2d + 1, 1, 1}, TextureFormat::Rgba8Unorm,
                          TextureUsages::copy_dst);
         }},
        {"write to a texture without copy_dst",
         [&] {
             queue.write_texture({small}, bytes, {0, 16, 4}, {4, 4, 1});
         }},
        {"write to a buffer without copy_dst",
         [&] { queue.write_buffer(uniform, 0, std::span(bytes).subspan(0, 16)); }},
        {"write past the end of a buffer",
         [&] {
             Buffer b = device.create_buffer({"b", 16, BufferUsages::copy_dst});
             // Writing 16 bytes at offset 8 reaches byte 24 of a 16-byte buffer.
             queue.write_buffer(b, 8, std::span(bytes).subspan(0, 16));
         }},
        {"copy from a texture without copy_src",
         [&] {
             Texture dst = make_texture({4, 4, 1}, TextureFormat::Rgba8Unorm, TextureUsages::copy_dst);
             CommandEncoder enc = device.create_command_encoder();
             enc.copy_texture_to_texture({small}, {dst}, {4, 4, 1});
             queue.submit(enc.finish());
         }},
        {"render into a texture without render_attachment",
         [&] {
             CommandEncoder enc = device.create_command_encoder();
             // The texture named small was made with texture_binding only, so it cannot be a
             // render attachment.
             RenderPass pass = enc.begin_render_pass({"p", {RenderPassColorAttachment{small.create_view()}}});
             pass.end();
             queue.submit(enc.finish());
         }},
        {"commands on a pass that a newer pass ended",
         [&] {
             Texture t = make_texture({4, 4, 1}, TextureFormat::Rgba8Unorm, TextureUsages::render_attachment);
             CommandEncoder enc = device.create_command_encoder();
             RenderPass first =
                 enc.begin_render_pass({"first", {RenderPassColorAttachment{t.create_view()}}});
             // The second pass begins while the first is still open on the same encoder.
             RenderPass second =
                 enc.begin_render_pass({"second", {RenderPassColorAttachment{t.create_view()}}});
             first.draw(3);  // reported; must not land in (or end) the second pass
             first.end();
             second.set_viewport(0, 0, 4, 4, 0, 1);
             second.end();
             queue.submit(enc.finish());
         }},
        {"view of an invalid texture",
         [&] {
             // The zero-sized texture already reports an error, so errors.front() may be that
             // error rather than the one from create_view.
             make_texture({0, 0, 0}, TextureFormat::Rgba8Unorm, TextureUsages::copy_dst).create_view();
         }},
    };
    // The cases run one after another on the same device, so each must report its own error
    // without stopping the cases that follow.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is cleared per case so that front() belongs to the current fault.
        errors.clear();
        c.fault();
        ASSERT_GE(errors.size(), 1u);
        EXPECT_EQ(errors.front().type, ErrorFilter::Validation);
        EXPECT_FALSE(errors.front().message.empty());
    }
    errors.clear();

    // A scope catches the error instead of the handler; the innermost one first.
    device.push_error_scope(ErrorFilter::Validation);
    // The innermost scope filters for OutOfMemory, so the validation error passes through it to
    // the outer Validation scope.
    device.push_error_scope(ErrorFilter::OutOfMemory);
    make_texture({0, 1, 1}, TextureFormat::Rgba8Unorm, TextureUsages::copy_dst);
    // The inner scope pops empty; the error was not taken by the scope that does not match.
    EXPECT_FALSE(device.pop_error_scope());
    auto caught = device.pop_error_scope();
    ASSERT_TRUE(caught);
    EXPECT_EQ(caught->type, ErrorFilter::Validation);
    // A scope that catches an error keeps it from reaching the handler.
    EXPECT_TRUE(errors.empty());
    // The device still works afterwards.
    Texture ok = make_texture({2, 2, 1}, TextureFormat::Rgba8Unorm, TextureUsages::copy_src);
    EXPECT_TRUE(read_texture(device, queue, ok));
}

TEST_F(GpuTest, DeviceLostCallbackRunsOncePerDeviceAndNeverOnPurposefulRelease) {
    int lost = 0;
    std::string message;
    device.set_device_lost_callback([&](DeviceLostReason reason, const std::string& m) {
        // A simulated loss reports the reason Unknown.
        EXPECT_EQ(reason, DeviceLostReason::Unknown);
        ++lost;
        message = m;
    });
    // The three submits after the loss must not fire the callback again.
    device.simulate_loss();
    for (int i = 0; i < 3; ++i) {
        CommandEncoder enc = device.create_command_encoder();
        queue.submit(enc.finish());
    }
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(device.is_lost());
    // The message carries the Vulkan result name, so logs show the driver-level cause.
    EXPECT_NE(message.find("VK_ERROR_DEVICE_LOST"), std::string::npos);
    // Work on a lost device is dropped quietly; read-backs say why they fail.
    Texture t = make_texture({2, 2, 1}, TextureFormat::Rgba8Unorm, TextureUsages::copy_src);
    EXPECT_FALSE(read_texture(device, queue, t));

    // A second device has its own callback; releasing it never calls it.
    int second_lost = 0;
    {
        // A new device from the same adapter works even though the first device is lost.
        auto created = adapter.request_device({"second", Limits{}, MemoryHints::MemoryUsage});
        ASSERT_TRUE(created);
        // d2 and q2 live only until the closing brace; their release is the purposeful one that
        // must stay silent.
        auto [d2, q2] = *created;
        d2.set_device_lost_callback([&](DeviceLostReason, const std::string&) { ++second_lost; });
        Texture t2 = d2.create_texture({"t2",
                                        {8, 8, 1},
                                        1,
                                        1,
                                        TextureDimension::D2,
                                        TextureFormat::Rgba8Unorm,
                                        TextureUsages::copy_src});
        EXPECT_TRUE(read_texture(d2, q2, t2));
    }
    EXPECT_EQ(second_lost, 0);
    // The first device's count is still one; neither the second device's work nor its release
    // fired the first callback.
    EXPECT_EQ(lost, 1);
}

}  // namespace
}  // namespace vossmer::gpu
