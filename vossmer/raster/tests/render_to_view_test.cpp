// Rendering into GPU textures on the software adapter, checked by reading back.

#include <gtest/gtest.h>

#include "vossmer-gpu/gpu.hpp"
#include "vossmer-gpu/readback.hpp"
#include "vossmer-raster/renderer.hpp"

namespace vossmer::raster {
namespace {

// Fixture that gives each test a new Vulkan instance, device and queue. At teardown it fails the
// test if the device reported any uncaptured error or the instance counted any validation message.
class RenderToView : public ::testing::Test {
  protected:
    void SetUp() override {
        instance = gpu::Instance::create(gpu::InstanceDescriptor::from_build_config(gpu::Backends::vulkan));
        auto adapter = instance.request_adapter({gpu::PowerPreference::HighPerformance});
        // When no adapter is found, this ASSERT ends SetUp before the test body runs. TearDown
        // still runs afterwards, which is why it checks `device` before using it.
        ASSERT_TRUE(adapter) << "no Vulkan adapter (is VK_ICD_FILENAMES pointing at lavapipe?)";
        auto created = adapter->request_device({"vossmer-raster-test-device", gpu::Limits{}, {}});
        ASSERT_TRUE(created) << created.error();
        device = created->first;
        queue = created->second;
        // Errors are collected here rather than asserted on the spot, because the callback can
        // fire outside test code. TearDown looks at the list once the device is idle.
        device.on_uncaptured_error([this](const gpu::Error& e) { errors.push_back(e.message); });
    }
    void TearDown() override {
        // Waiting for idle first lets late errors reach `errors` before they are checked. A device
        // left default by a failed SetUp is skipped.
        if (device) device.wait_idle();
        // The streamed message is built only when the expectation fails, so `front()` is read only
        // when the list is non-empty.
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_EQ(instance.validation_messages(), 0u);
    }

    // Makes a w×h 2D texture usable both as a render attachment, for the renderer's draw, and as a
    // copy source, for read_texture's copy back to the CPU.
    gpu::Texture target(std::uint32_t w, std::uint32_t h,
                        gpu::TextureFormat format = gpu::TextureFormat::Rgba8Unorm) {
        return device.create_texture({"vossmer-raster-test-target",
                                      {w, h, 1},
                                      1,
                                      1,
                                      gpu::TextureDimension::D2,
                                      format,
                                      gpu::TextureUsages::render_attachment | gpu::TextureUsages::copy_src});
    }

    gpu::Instance instance;
    gpu::Device device;
    gpu::Queue queue;
    std::vector<std::string> errors;
};

// Builds a 16×8 scene: opaque red from x = 0 to `split`, and half-transparent blue from `split` to
// 16. Columns left of the split read red and the rest blue; with halves(5), for example, column 6
// is blue.
Scene halves(double split) {
    Scene s;
    s.fill(FillRule::non_zero, Affine{}, Color{1, 0, 0, 1}, std::nullopt, Rect{0, 0, split, 8});
    s.fill(FillRule::non_zero, Affine{}, Color{0, 0, 1, 0.5f}, std::nullopt, Rect{split, 0, 16, 8});
    return s;
}

TEST_F(RenderToView, TargetGetsPremultipliedRgbaInItsChannelOrder) {
    auto renderer = Renderer::create(device);
    ASSERT_TRUE(renderer) << to_string(renderer.error());
    const gpu::Texture rgba = target(16, 8);
    ASSERT_TRUE(
        renderer->render_to_view(device, queue, halves(8), rgba.create_view(), 16, 8, Color{0, 0, 0, 0}));
    auto back = gpu::read_texture(device, queue, rgba);
    ASSERT_TRUE(back) << back.error();
    // Pixel (2, 4) lies inside the red half, which is opaque, so it comes back unchanged.
    EXPECT_EQ(back->rgba8(2, 4), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    const auto blue = back->rgba8(12, 4);
    EXPECT_EQ(blue[0], 0);
    EXPECT_EQ(blue[1], 0);
    // Blue at alpha 0.5 over a transparent clear gives premultiplied blue of 0.5 × 255 = 127.5.
    // Both the blue channel and alpha therefore land within one step of 128.
    EXPECT_NEAR(blue[2], 128, 1);
    EXPECT_NEAR(blue[3], 128, 1);

    // A BGRA target holds the same colours with blue first in memory.
    const gpu::Texture bgra = target(16, 8, gpu::TextureFormat::Bgra8Unorm);
    ASSERT_TRUE(
        renderer->render_to_view(device, queue, halves(8), bgra.create_view(), 16, 8, Color{0, 0, 0, 0}));
    back = gpu::read_texture(device, queue, bgra);
    ASSERT_TRUE(back);
    // rgba8 returns bytes in memory order, so the same red pixel reads 0, 0, 255, 255 from a BGRA
    // texture.
    EXPECT_EQ(back->rgba8(2, 4), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
}

TEST_F(RenderToView, BaseColourIsPremultipliedBeforeClearing) {
    auto renderer = Renderer::create(device);
    ASSERT_TRUE(renderer);
    const gpu::Texture t = target(4, 4);
    ASSERT_TRUE(
        renderer->render_to_view(device, queue, Scene{}, t.create_view(), 4, 4, Color{1, 0.5f, 0, 0.5f}));
    auto back = gpu::read_texture(device, queue, t);
    ASSERT_TRUE(back);
    const auto p = back->rgba8(1, 1);
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_NEAR(p[1], 64, 1);
    EXPECT_EQ(p[2], 0);
    EXPECT_NEAR(p[3], 128, 1);
}

TEST_F(RenderToView, SmallChangesUploadedInPlaceMatchAFullRender) {
    auto renderer = Renderer::create(device);
    ASSERT_TRUE(renderer);
    const gpu::Texture t = target(16, 8);
    const gpu::TextureView view = t.create_view();
    // The repeated 8.0 renders an identical scene into the same view again. The values 5 and 11
    // then move the edge to the left and to the right of it.
    for (double split : {8.0, 8.0, 5.0, 11.0}) {
        SCOPED_TRACE(split);
        ASSERT_TRUE(renderer->render_to_view(device, queue, halves(split), view, 16, 8, Color{1, 1, 1, 1}));
        // A default-constructed Renderer renders without a device and serves as the reference
        // picture.
        Renderer cpu;
        const auto expected = cpu.render_to_pixels(halves(split), 16, 8, Color{1, 1, 1, 1});
        auto back = gpu::read_texture(device, queue, t);
        ASSERT_TRUE(back && expected);
        int differing = 0;
        for (std::uint32_t y = 0; y < 8; ++y)
            for (std::uint32_t x = 0; x < 16; ++x)
                differing += back->rgba8(x, y) != expected->rgba(x, y);
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(RenderToView, EachTargetIsComparedWithItsOwnLastPicture) {
    auto renderer = Renderer::create(device);
    ASSERT_TRUE(renderer);
    const gpu::Texture main = target(16, 8), overlay = target(16, 8);
    const gpu::TextureView overlay_view = overlay.create_view();
    const Scene a = halves(4), b = halves(12);
    const Color clear{0, 0, 0, 0};
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        // A view made anew each frame still finds its texture's picture.
        ASSERT_TRUE(renderer->render_to_view(device, queue, a, main.create_view(), 16, 8, clear));
        // On frame 0 neither target has a previous picture, so both are drawn. From frame 1 on,
        // each target's scene equals the one last drawn into that texture, so the render is
        // skipped. This holds even though the renderer alternates between the two targets.
        EXPECT_EQ(renderer->last_render_skipped(), frame > 0);
        ASSERT_TRUE(renderer->render_to_view(device, queue, b, overlay_view, 16, 8, clear));
        EXPECT_EQ(renderer->last_render_skipped(), frame > 0);
    }
    auto back_main = gpu::read_texture(device, queue, main);
    auto back_overlay = gpu::read_texture(device, queue, overlay);
    ASSERT_TRUE(back_main && back_overlay);
    // Column 6 lies right of split 4 in `a`, so `main` holds blue (red byte 0). It lies left of
    // split 12 in `b`, so `overlay` holds red.
    EXPECT_EQ(back_main->rgba8(6, 2)[0], 0);       // blue half of `a`
    EXPECT_EQ(back_overlay->rgba8(6, 2)[0], 255);  // red half of `b`
}

TEST_F(RenderToView, AnUntouchedTargetHoldingThePictureGetsNothing) {
    auto renderer = Renderer::create(device);
    auto other = Renderer::create(device);
    ASSERT_TRUE(renderer && other);
    const gpu::Texture t = target(16, 8), second = target(16, 8);
    const gpu::TextureView view = t.create_view();
    const Color clear{0, 0, 0, 0};
    const auto red_at = [&](const gpu::Texture& texture, std::uint32_t x) {
        auto back = gpu::read_texture(device, queue, texture);
        return back && back->rgba8(x, 4)[0] == 255;
    };
    // As the rows below check, `untouched` lets an identical scene skip the upload, while
    // `unknown` uploads even when nothing changed.
    constexpr auto untouched = TargetPixels::untouched;
    constexpr auto unknown = TargetPixels::unknown;
    ASSERT_TRUE(renderer->render_to_view(device, queue, halves(8), view, 16, 8, clear, untouched));
    EXPECT_FALSE(renderer->last_upload_skipped()) << "the first picture is always drawn";

    const struct {
        const char* name;
        double split;
        TargetPixels pixels;
        bool skipped;
    } rows[] = {
        {"same scene, untouched", 8, untouched, true},     {"same scene, unknown", 8, unknown, false},
        {"changed scene, untouched", 4, untouched, false}, {"changed back, untouched", 8, untouched, false},
        {"same again, untouched", 8, untouched, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(
            renderer->render_to_view(device, queue, halves(row.split), view, 16, 8, clear, row.pixels));
        EXPECT_EQ(renderer->last_upload_skipped(), row.skipped);
        // Column 6 is red exactly when the split is past 6. Rows with split 8 give red and the row
        // with split 4 gives blue.
        EXPECT_TRUE(red_at(t, 6) == (row.split > 6));
    }

    // Another texture of the same size has a picture of its own.
    ASSERT_TRUE(
        renderer->render_to_view(device, queue, halves(8), second.create_view(), 16, 8, clear, untouched));
    // The picture record belongs to each texture, so this fresh texture is drawn even though the
    // scene matches.
    EXPECT_FALSE(renderer->last_upload_skipped());

    // Drawn over by someone else, the target is restored when the caller says so.
    ASSERT_TRUE(other->render_to_view(device, queue, halves(2), view, 16, 8, clear));
    ASSERT_FALSE(red_at(t, 6));
    // The scene matches the record, so the replay is skipped. `unknown` still forces the upload,
    // which brings red back.
    ASSERT_TRUE(renderer->render_to_view(device, queue, halves(8), view, 16, 8, clear, unknown));
    EXPECT_TRUE(renderer->last_render_skipped()) << "the picture itself is unchanged";
    EXPECT_FALSE(renderer->last_upload_skipped());
    EXPECT_TRUE(red_at(t, 6));
}

TEST_F(RenderToView, FailuresAreRenderErrors) {
    Renderer cpu_only;
    const gpu::Texture t = target(4, 4);
    // A Renderer built without a device cannot render to a view and reports a render error.
    const auto no_device = cpu_only.render_to_view(device, queue, Scene{}, t.create_view(), 4, 4, Color{});
    ASSERT_FALSE(no_device);
    EXPECT_EQ(no_device.error().kind, RasterError::Kind::render);

    auto renderer = Renderer::create(device);
    ASSERT_TRUE(renderer);
    const auto zero = renderer->render_to_view(device, queue, Scene{}, t.create_view(), 0, 4, Color{});
    ASSERT_FALSE(zero);
    EXPECT_EQ(zero.error().kind, RasterError::Kind::render);

    // Renderer::create rejects a default-constructed device.
    EXPECT_FALSE(Renderer::create(gpu::Device{}));
}

}  // namespace
}  // namespace vossmer::raster
