// The blur, colour-filter and overlay passes, checked pixel by pixel on the
// software adapter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <suite-testing/log_capture.hpp>
#include <suite-testing/temp_env.hpp>
#include "vossmer-gpu/gpu.hpp"
#include "vossmer-gpu/readback.hpp"
#include "vossmer-hal/compositor_blur.hpp"
#include "vossmer-hal/compositor_color_filter.hpp"
#include "vossmer-hal/compositor_common.hpp"
#include "vossmer-hal/compositor_overlay.hpp"

namespace vossmer::hal {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// Opens a Vulkan device for each test and gathers its uncaptured errors, so TearDown fails any
// test that caused a GPU error or a validation message.
class CompositorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        instance = gpu::Instance::create(gpu::InstanceDescriptor::from_build_config(gpu::Backends::vulkan));
        auto adapter = instance.request_adapter({gpu::PowerPreference::HighPerformance});
        // An ASSERT in SetUp ends the test before the body runs when no adapter is found.
        ASSERT_TRUE(adapter) << "no Vulkan adapter (is VK_ICD_FILENAMES pointing at lavapipe?)";
        auto created = adapter->request_device({"vossmer-compositor-test", gpu::Limits{}});
        ASSERT_TRUE(created) << created.error();
        device = created->first;
        queue = created->second;
        // Errors are stored rather than failed at once, because they can arrive from inside the
        // GPU library; TearDown reports them.
        device.on_uncaptured_error([this](const gpu::Error& e) { errors.push_back(e); });
    }

    void TearDown() override {
        // Waits for submitted work first, and skips the wait when SetUp stopped before a device
        // existed.
        if (device) device.wait_idle();
        // The message after << is only evaluated when the check fails, and then errors is not
        // empty.
        EXPECT_TRUE(errors.empty()) << errors.size() << " GPU errors, the first: " << errors.front().message;
        EXPECT_EQ(instance.validation_messages(), 0u) << "the validation layer complained (see stderr)";
    }

    // An RGBA8 texture usable by every pass, filled by `fill(x, y)`.
    template <class Fill>
    gpu::Texture texture(std::uint32_t w, std::uint32_t h, Fill fill) {
        // The usages let the texture be sampled, rendered to, uploaded into and read back.
        gpu::Texture t = device.create_texture(
            {"vossmer-test-texture",
             {w, h, 1},
             1,
             1,
             gpu::TextureDimension::D2,
             gpu::TextureFormat::Rgba8Unorm,
             gpu::TextureUsages::texture_binding | gpu::TextureUsages::render_attachment |
                 gpu::TextureUsages::copy_dst | gpu::TextureUsages::copy_src});
        // Tightly packed, 4 bytes per pixel; size_t keeps the product from overflowing 32 bits. A
        // 64 × 48 texture needs 12288 bytes.
        std::vector<std::uint8_t> bytes(std::size_t{w} * h * 4);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                const Rgba c = fill(x, y);
                // Pixel (3, 2) in a texture 16 wide starts at byte (2 × 16 + 3) × 4 = 140.
                std::copy(c.begin(), c.end(), bytes.begin() + (std::size_t{y} * w + x) * 4);
            }
        // Each row is w × 4 bytes and there are h rows, which matches the packed buffer above.
        queue.write_texture({t}, bytes, {0, w * 4, h}, {w, h, 1});
        return t;
    }

    gpu::TextureData read(const gpu::Texture& t) {
        auto data = gpu::read_texture(device, queue, t);
        EXPECT_TRUE(data) << data.error();
        // After a failed read the failure is already recorded, and an empty TextureData is
        // returned.
        return data ? *data : gpu::TextureData{};
    }

    // Records through record, then submits the finished encoder once; every pass recorded in one
    // call shares that submission.
    template <class Record>
    void run(Record record) {
        gpu::CommandEncoder encoder = device.create_command_encoder({"vossmer-test-encoder"});
        record(encoder);
        queue.submit(encoder.finish());
    }

    gpu::Instance instance;
    gpu::Device device;
    gpu::Queue queue;
    std::vector<gpu::Error> errors;
};

// Compares channel by channel, so a failure names the channel together with the trace text.
void expect_rgba(Rgba got, Rgba want, int tolerance, const std::string& where) {
    SCOPED_TRACE(where);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(got[c], want[c], tolerance) << "channel " << c;
}

// ---------------------------------------------------------------------------
// Rectangle arithmetic

TEST(CompositorRect, PixelRectangleTable) {
    // Rectangles are clipped to a 100 × 50 target and the end is exclusive. For example, (2.7,
    // 3.2) with size 4 × 5 covers columns 2 to 6 and rows 3 to 8, and (90, 40) with size 50 × 50
    // is cut at 100 and 50.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Rect rect;
        std::optional<PixelRect> want;
    };
    const std::vector<Case> cases{
        {"inside", {2.7f, 3.2f, 4.0f, 5.0f}, PixelRect{2, 3, 6, 8}},
        {"partly outside right and below", {90, 40, 50, 50}, PixelRect{90, 40, 100, 50}},
        {"negative x starts at column 0", {-5, 0, 10, 10}, PixelRect{0, 0, 5, 10}},
        {"entirely left", {-20, 0, 20, 10}, std::nullopt},
        {"entirely above", {0, -20, 10, 5}, std::nullopt},
        {"beyond the right edge", {100, 0, 10, 10}, std::nullopt},
        {"zero width", {5, 5, 0, 10}, std::nullopt},
        {"NaN origin counts as 0", {nan, 0, 10, 10}, std::nullopt},
        {"huge", {0, 0, 1e30f, 1e30f}, PixelRect{0, 0, 100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pixel_rect(c.rect, 100, 50), c.want);
    }
    // Grows by 5 on each side and clamps to the target: 10−5=5, 2−5 clamps to 0, 20+5=25, 48+5=53
    // clamps to 50.
    EXPECT_EQ(widen({10, 2, 20, 48}, 5, 100, 50), (PixelRect{5, 0, 25, 50}));
}

// The radius is three sigma, at least 1 and at most 32: 2 gives 6, 0.2 gives 0.6 raised to 1, and
// 20 gives 60 capped at 32.
TEST(CompositorRect, BlurRadiusIsCappedAt32) {
    EXPECT_EQ(BlurCompositor::radius_for(20.0f), 32.0f);
    EXPECT_EQ(BlurCompositor::radius_for(0.2f), 1.0f);
    EXPECT_EQ(BlurCompositor::radius_for(2.0f), 6.0f);
}

TEST(CompositorRect, OverlayRectanglesInDeviceCoordinates) {
    // The x axis maps 0..100 to −1..1 and y maps 0..50 to 1..−1, so (0, 0, 50, 25) becomes left
    // −1, top 1, right 0, bottom 0.
    EXPECT_EQ(ndc_of({0, 0, 50, 25}, 100, 50), (NdcRect{-1, 1, 0, 0}));
    // A target of 0 × 0 counts as 1 × 1.
    EXPECT_EQ(ndc_of({0, 0, 1, 1}, 0, 0), (NdcRect{-1, 1, 1, -1}));
}

// ---------------------------------------------------------------------------
// Blur

TEST_F(CompositorTest, BlurWithoutPositiveSigmaLeavesTheTextureAlone) {
    // Every pixel gets its own colour, so any change to any pixel is caught.
    auto pattern = [](std::uint32_t x, std::uint32_t y) {
        return Rgba{static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16), 7, 255};
    };
    gpu::Texture t = texture(16, 16, pattern);
    BlurCompositor blur(device);
    // Zero, negative and NaN sigma must each turn the call into a no-op.
    for (float sigma : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()})
        run([&](gpu::CommandEncoder& e) {
            blur.blur(device, queue, e, t.create_view(), 16, 16, {0, 0, 16, 16}, sigma);
        });
    // When nothing is blurred, no scratch texture is ever created.
    EXPECT_FALSE(blur.scratch().has_value());
    auto img = read(t);
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 16; ++x)
            ASSERT_EQ(img.rgba8(x, y), pattern(x, y)) << x << "," << y;
}

TEST_F(CompositorTest, BlurOfAFlatColourHasNoEdgeGarbage) {
    // The first blur leaves red in the scratch outside its rectangle; the
    // second, on a flat colour, must not mix any of it (nor of a fresh
    // scratch) into the rows near its edges.
    gpu::Texture red = texture(64, 48, [](auto, auto) { return Rgba{255, 0, 0, 255}; });
    gpu::Texture flat = texture(64, 48, [](auto, auto) { return Rgba{40, 120, 200, 255}; });
    BlurCompositor blur(device);
    run([&](gpu::CommandEncoder& e) {
        // All three blurs share one encoder and one scratch; the middle one fills the scratch with
        // red over the whole texture.
        blur.blur(device, queue, e, flat.create_view(), 64, 48, {10, 10, 30, 20}, 3.0f);
        blur.blur(device, queue, e, red.create_view(), 64, 48, {0, 0, 64, 48}, 1.0f);
        blur.blur(device, queue, e, flat.create_view(), 64, 48, {20, 5, 30, 30}, 4.0f);
    });
    auto img = read(flat);
    for (std::uint32_t y = 0; y < 48; ++y)
        for (std::uint32_t x = 0; x < 64; ++x) {
            const Rgba got = img.rgba8(x, y);
            // A tolerance of 1 allows for rounding in the weighted sums; a flat colour must
            // otherwise stay as it is.
            ASSERT_NEAR(got[0], 40, 1) << x << "," << y;
            ASSERT_NEAR(got[1], 120, 1) << x << "," << y;
            ASSERT_NEAR(got[2], 200, 1) << x << "," << y;
            ASSERT_EQ(got[3], 255) << x << "," << y;
        }
}

TEST_F(CompositorTest, BlurStaysInsideTheClippedRectangle) {
    // Black before column (or row) 16, white after it; the rectangle starts
    // before the texture and ends at 18 along the axis across the edge.
    struct Case {
        const char* name;
        bool across_rows;
    };
    for (const Case c : {Case{"edge between columns", false}, Case{"edge between rows", true}}) {
        SCOPED_TRACE(c.name);
        // Maps a position along the edge axis and across it to (x, y), so one set of checks covers
        // both orientations.
        auto at = [&](std::uint32_t along, std::uint32_t across) {
            return c.across_rows ? std::pair{across, along} : std::pair{along, across};
        };
        gpu::Texture t = texture(32, 32, [&](std::uint32_t x, std::uint32_t y) {
            const std::uint8_t v = (c.across_rows ? y : x) < 16 ? 0 : 255;
            return Rgba{v, v, v, 255};
        });
        // The rectangle starts at −10 and is 28 long on the axis across the edge, so after
        // clipping it covers 0 to 17 and column or row 18 lies just outside.
        const Rect rect = c.across_rows ? Rect{-5, -10, 100, 28} : Rect{-10, -5, 28, 100};
        BlurCompositor blur(device);
        run([&](gpu::CommandEncoder& e) {
            blur.blur(device, queue, e, t.create_view(), 32, 32, rect, 2.0f);
        });
        auto img = read(t);
        auto px = [&](std::uint32_t along, std::uint32_t across) {
            const auto [x, y] = at(along, across);
            return img.rgba8(x, y);
        };
        // Repeats the checks at the first, a middle and the last position along the edge.
        for (std::uint32_t across : {0u, 8u, 31u}) {
            expect_rgba(px(0, across), {0, 0, 0, 255}, 1, "far before the edge stays black");
            EXPECT_GT(px(15, across)[0], 60) << "black next to the edge turns grey";
            EXPECT_LT(px(16, across)[0], 195) << "white next to the edge turns grey";
            EXPECT_GT(px(15, across)[0], px(13, across)[0]) << "a smooth ramp";
            EXPECT_LT(px(17, across)[0], 252) << "last pixel of the rectangle, still near the edge";
            // Pixel 18 is outside the rectangle, so it must stay exactly white even though the
            // edge lies within the blur radius.
            expect_rgba(px(18, across), {255, 255, 255, 255}, 0, "outside the rectangle, near the edge");
        }
    }
}

// A single scratch is kept: it is reused for a texture of the same size and replaced whenever the
// size changes, even when going back to an earlier size.
TEST_F(CompositorTest, BlurScratchFollowsTheTextureSize) {
    gpu::Texture a = texture(16, 16, [](auto, auto) { return Rgba{1, 2, 3, 4}; });
    gpu::Texture b = texture(24, 8, [](auto, auto) { return Rgba{1, 2, 3, 4}; });
    BlurCompositor blur(device);
    auto blur_on = [&](const gpu::Texture& t) {
        run([&](gpu::CommandEncoder& e) {
            blur.blur(device, queue, e, t.create_view(), t.width(), t.height(), {0, 0, 4, 4}, 1.0f);
        });
        // Returns the scratch texture the call just used, for comparison by identity.
        return blur.scratch()->texture;
    };
    const gpu::Texture first = blur_on(a);
    EXPECT_EQ(blur_on(a), first) << "same size: reused";
    const gpu::Texture other = blur_on(b);
    EXPECT_FALSE(other == first);
    EXPECT_EQ(other.width(), 24u);
    EXPECT_EQ(other.height(), 8u);
    EXPECT_FALSE(blur_on(a) == other) << "back to the first size: made again";
}

// ---------------------------------------------------------------------------
// Colour filter

TEST_F(CompositorTest, ColorMatrixTable) {
    struct Case {
        const char* name;
        ColorMatrix matrix;
        // The matrix is four rows of five: weights for the input R, G, B and A, then an offset in
        // 0..1 units.
        Rgba want;  // for the input (200, 100, 50, 128)
    };
    const std::vector<Case> cases{
        {"identity", identity_color_matrix, {200, 100, 50, 128}},
        {"brighten keeps alpha",
         {1, 0, 0, 0, 0.5f, 0, 1, 0, 0, 0.5f, 0, 0, 1, 0, 0.5f, 0, 0, 0, 1, 0},
         {255, 228, 178, 128}},
        {"rows produce red, green, blue, alpha from the input's channels",
         {0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0},
         {100, 50, 128, 200}},
        {"negative results clamp to zero",
         {-1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0},
         {0, 100, 50, 128}},
    };
    ColorFilterCompositor filter(device);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gpu::Texture t = texture(16, 8, [](auto, auto) { return Rgba{200, 100, 50, 128}; });
        run([&](gpu::CommandEncoder& e) {
            // The rectangle (4, 2) with size 8 × 4 covers columns 4 to 11 and rows 2 to 5, which
            // the checks below probe just inside and just outside.
            filter.apply(device, queue, e, t.create_view(), 16, 8, {4, 2, 8, 4}, c.matrix);
        });
        auto img = read(t);
        expect_rgba(img.rgba8(4, 2), c.want, 1, "first pixel of the rectangle");
        expect_rgba(img.rgba8(11, 5), c.want, 1, "last pixel of the rectangle");
        expect_rgba(img.rgba8(3, 2), {200, 100, 50, 128}, 0, "left of the rectangle");
        expect_rgba(img.rgba8(12, 5), {200, 100, 50, 128}, 0, "right of the rectangle");
        expect_rgba(img.rgba8(4, 6), {200, 100, 50, 128}, 0, "below the rectangle");
    }
}

// ---------------------------------------------------------------------------
// Overlay

using suite::testing::ScopedEnv;

TEST(CompositorOverlayBlend, EnvironmentSwitchTable) {
    struct Case {
        std::optional<std::string> value;
        OverlayBlend want;
    };
    // Only "straight" chooses straight blending, after surrounding whitespace is trimmed and in
    // any letter case; anything else, or the variable being unset, falls back to premultiplied.
    const std::vector<Case> cases{
        {std::nullopt, OverlayBlend::Premultiplied},    {"straight", OverlayBlend::Straight},
        {"  Straight \t", OverlayBlend::Straight},      {"STRAIGHT", OverlayBlend::Straight},
        {"straight!", OverlayBlend::Premultiplied},     {"stra ight", OverlayBlend::Premultiplied},
        {"premultiplied", OverlayBlend::Premultiplied}, {"", OverlayBlend::Premultiplied},
        {"\xff straight", OverlayBlend::Premultiplied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("<unset>"));
        // Sets or removes the variable for this case only; the destructor puts back the earlier
        // state.
        ScopedEnv env("VOSSMER_OVERLAY_BLEND", c.value);
        EXPECT_EQ(overlay_blend_from_env(), c.want);
    }
}

TEST_F(CompositorTest, OverlayStraightAgainstPremultiplied) {
    struct Case {
        std::optional<std::string> env;
        Rgba want;
    };
    // Half-transparent red stored straight (255, 0, 0, 128) over opaque black.
    const std::vector<Case> cases{
        {" Straight ", {128, 0, 0, 255}},  // scaled by its alpha
        {std::nullopt, {255, 0, 0, 255}},  // taken as premultiplied: added unscaled
    };
    gpu::Texture source = texture(4, 4, [](auto, auto) { return Rgba{255, 0, 0, 128}; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env.value_or("<unset>"));
        ScopedEnv env("VOSSMER_OVERLAY_BLEND", c.env);
        // Built after the variable is set, so the constructor without a blend argument picks up
        // this case's mode.
        OverlayCompositor overlay(device);
        gpu::Texture target = texture(8, 8, [](auto, auto) { return Rgba{0, 0, 0, 255}; });
        run([&](gpu::CommandEncoder& e) {
            overlay.composite(device, queue, e, target.create_view(), source.create_view());
        });
        auto img = read(target);
        expect_rgba(img.rgba8(0, 0), c.want, 1, "top-left");
        expect_rgba(img.rgba8(7, 7), c.want, 1, "bottom-right");
    }
}

TEST_F(CompositorTest, TwoCompositesInOneEncoderKeepTheirRectangles) {
    // The blend mode is passed explicitly here, so VOSSMER_OVERLAY_BLEND has no effect.
    OverlayCompositor overlay(device, OverlayBlend::Premultiplied);
    gpu::Texture red = texture(2, 2, [](auto, auto) { return Rgba{255, 0, 0, 255}; });
    gpu::Texture green = texture(2, 2, [](auto, auto) { return Rgba{0, 128, 0, 128}; });
    gpu::Texture target = texture(32, 32, [](auto, auto) { return Rgba{0, 0, 0, 255}; });
    run([&](gpu::CommandEncoder& e) {
        // The 2 × 2 red source is stretched over the rectangle (4, 8) with size 8 × 4, which
        // covers columns 4 to 11 and rows 8 to 11.
        overlay.composite_rect(device, queue, e, target.create_view(), red.create_view(), {4, 8, 8, 4}, 32,
                               32);
        overlay.composite(device, queue, e, target.create_view(), green.create_view());
    });
    auto img = read(target);
    // The premultiplied green (0, 128, 0, 128) over red keeps 255 × (1 − 128/255) ≈ 127 of the red
    // and adds 128 green.
    expect_rgba(img.rgba8(4, 8), {127, 128, 0, 255}, 2, "red rectangle under green");
    expect_rgba(img.rgba8(11, 11), {127, 128, 0, 255}, 2, "last pixel of the red rectangle");
    expect_rgba(img.rgba8(12, 11), {0, 128, 0, 255}, 2, "right of the red rectangle");
    expect_rgba(img.rgba8(4, 12), {0, 128, 0, 255}, 2, "below the red rectangle");
    // Outside the red rectangle the green lands on opaque black and gives (0, 128, 0, 255).
    expect_rgba(img.rgba8(31, 0), {0, 128, 0, 255}, 2, "far corner");
}

}  // namespace
}  // namespace vossmer::hal
