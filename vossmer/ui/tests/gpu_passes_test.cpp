// The GPU passes of a full frame: the over-layer clip and its lines, the
// scratch texture's cache, blurs and filters, GPU painters, the overlay's own
// texture. Switches are read once per process, and ctest runs every test in a
// process of its own, so a test sets the switches it needs first.

#include "road_harness.hpp"

#include <vossmer-ui/redraw/gpu_passes.hpp>

#include <gtest/gtest.h>

#include <suite-testing/log_capture.hpp>
#include <suite-testing/temp_env.hpp>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace vossmer::ui::road {
namespace {

using namespace std::chrono_literals;

const raster::Color black = rgb(0, 0, 0);
const raster::Color white = rgb(255, 255, 255);
const raster::Color blue = rgb(0, 0, 255);
const raster::Color green = rgb(0, 255, 0);

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Splits the text on newlines and keeps, in order, each line that begins with the prefix. Empty
// text yields no lines.
std::vector<std::string> lines_with(const std::string& text, std::string_view prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix)) lines.push_back(line);
    return lines;
}

TEST(OverClip, TheBoxSnapsOutToThe32PixelGridInsideTheFrame) {
    // Each clip row holds x, y, width, height and a last flag. The flag is true for the rows with
    // no box, with the switch, with a box lying right of the frame, or with an infinite near or
    // far edge that empties the box. It is false for NaN far edges and the infinite box, whose
    // full-frame result covers the frame.
    const struct {
        const char* name;
        std::optional<raster::Rect> box;
        bool fullframe;
        OverClip clip;
    } rows[] = {
        {"small box", raster::Rect{10, 10, 50, 20}, false, {0, 0, 64, 32, false}},
        {"inner box", raster::Rect{40, 70, 100, 90}, false, {32, 64, 96, 32, false}},
        {"past the far edges", raster::Rect{700, 500, 900, 700}, false, {672, 480, 128, 120, false}},
        {"right of the frame", raster::Rect{900, 10, 950, 20}, false, {0, 0, 800, 600, true}},
        {"no box", std::nullopt, false, {0, 0, 800, 600, true}},
        {"switch", raster::Rect{10, 10, 50, 20}, true, {0, 0, 800, 600, true}},
        {"NaN near edges", raster::Rect{nan, nan, 50, 20}, false, {0, 0, 64, 32, false}},
        {"NaN far edges", raster::Rect{10, 10, nan, nan}, false, {0, 0, 800, 600, false}},
        {"all NaN", raster::Rect{nan, nan, nan, nan}, false, {0, 0, 800, 600, false}},
        {"infinite box", raster::Rect{-inf, -inf, inf, inf}, false, {0, 0, 800, 600, false}},
        {"infinite near edge", raster::Rect{inf, 10, 50, 20}, false, {0, 0, 800, 600, true}},
        {"infinite far edge", raster::Rect{10, 10, -inf, 20}, false, {0, 0, 800, 600, true}},
    };
    // Small box {10,10,50,20}: 10 snaps down to 0 and 50 up to 64 across, and 10 to 0 and 20 to 32
    // down, giving 64x32 at (0,0). Past the far edges: 700 becomes 672 and 500 becomes 480, with
    // 900 and 700 clamped to 800 and 600, giving 128x120.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(over_clip(row.box, 800, 600, row.fullframe), row.clip);
    }
}

TEST(OverClip, DebugLines) {
    // 64×32 = 2048 pixels of 800×600 = 480000 is 0.43%, printed with one decimal as 0.4%. In the
    // second case 96×32 = 3072 of 19200 is exactly 16.0%.
    EXPECT_EQ(over_clip_line({0, 0, 64, 32, false}, 800, 600),
              "[over] recorte 64x32 en (0,0) — 0.4% del frame 800x600");
    EXPECT_EQ(over_clip_line({32, 64, 96, 32, false}, 160, 120),
              "[over] recorte 96x32 en (32,64) — 16.0% del frame 160x120");

    const std::vector<std::string> none;
    const std::vector<std::string> streams = {"path_data", "draw_data"};
    const std::vector<std::string> coordinates = {"[0] 1→2", "[3] NaN→0.5"};
    // "falla" is padded with spaces to the width of "ACIERTO". Changed streams are joined by
    // commas, or shown as "nada" when there are none. Coordinate changes follow " | ", separated
    // by spaces.
    EXPECT_EQ(over_scratch_line(false, 64, 32, false, none, none),
              "[over] falla   scratch 64x32 reusa=false cambió: nada | ");
    EXPECT_EQ(over_scratch_line(true, 64, 32, true, streams, coordinates),
              "[over] ACIERTO scratch 64x32 reusa=true cambió: path_data,draw_data | [0] 1→2 [3] NaN→0.5");

    EXPECT_EQ(decimal_corto(0.1f), "0.1");
    EXPECT_EQ(decimal_corto(64.0f), "64");
    EXPECT_EQ(decimal_corto(-inf), "-inf");
    // Only indices present in both vectors are compared, so the trailing 5 is not reported. A NaN
    // pair is listed because NaN never equals itself. Ten differing zeros and ones give six
    // entries, so the list is capped.
    EXPECT_EQ(coord_changes(std::vector<float>{1, 2, nan, 4}, std::vector<float>{1, 3, nan, 4, 5}),
              (std::vector<std::string>{"[1] 2→3", "[2] NaN→NaN"}));
    const std::vector<float> zeros(10, 0.0f);
    const std::vector<float> ones(10, 1.0f);
    EXPECT_EQ(coord_changes(zeros, ones).size(), 6u);
}

// A GPU painter that writes opaque `color` into its node's rectangle (at most
// 64 pixels wide) with a copy.
compositor::GpuPainter solid_gpu_painter(std::array<std::uint8_t, 4> color) {
    return compositor::make_handler<compositor::GpuPainterFn>(
        [color](const gpu::Device& device, const gpu::Queue&, gpu::CommandEncoder& encoder,
                const gpu::TextureView& target, const compositor::Rect& rect, std::uint32_t, std::uint32_t) {
            const std::uint32_t width = static_cast<std::uint32_t>(rect.w);
            const std::uint32_t height = static_cast<std::uint32_t>(rect.h);
            // Each row is 256 bytes, which is 64 RGBA pixels; this is where the 64-pixel width
            // limit comes from. Each 4-byte group is filled with the color.
            std::vector<std::uint8_t> bytes(256u * height);
            for (std::size_t i = 0; i < bytes.size(); i += 4)
                std::copy(color.begin(), color.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i));
            gpu::Buffer buffer =
                device.create_buffer_init("test-painter", gpu::BufferUsages::copy_src, bytes);
            gpu::ImageCopyTexture to;
            to.texture = target.texture();
            // The copy lands at the node's rectangle origin. Position and size are truncated to
            // whole pixels.
            to.origin = {static_cast<std::uint32_t>(rect.x), static_cast<std::uint32_t>(rect.y), 0};
            encoder.copy_buffer_to_texture({buffer, {0, 256, height}}, to, {width, height, 1});
        });
}

View gpu_painted(float x, float y, float w, float h, std::array<std::uint8_t, 4> color) {
    View v = box(x, y, w, h);
    v.rare_attrs_mut().gpu_painter = solid_gpu_painter(color);
    return v;
}

// A coloured box flagged as an over-layer, which the passes draw in their own clipped texture.
View over_layer(float x, float y, float w, float h, raster::Color color) {
    View v = box(x, y, w, h, color);
    v.attrs.over_layer = true;
    return v;
}

// (60, 20) lies in both the red painter (10..74) and the green badge (50..90 × 10..30). (20, 45)
// lies in the red and in the blue overlay (10..110 × 40..70). The expectations set the layer
// order.
TEST(GpuPasses, OverLayersLieAboveGpuPaintersAndTheOverlayTextureAboveBoth) {
    Harness h;
    // GPU red at 10..74 × 10..50; an over-layer badge across its right part; an
    // overlay box across its bottom part.
    RoadApp::view_fn = [](const RoadModel&) {
        return screen(black, gpu_painted(10, 10, 64, 40, {255, 0, 0, 255}),
                      over_layer(50, 10, 40, 20, green));
    };
    RoadApp::overlay_fn = [](const RoadModel&) -> std::optional<View> {
        return screen(std::nullopt, box(10, 40, 100, 30, blue));
    };
    h.run();
    const gpu::TextureData frame = h.presented();
    EXPECT_TRUE(near_pixel(frame.rgba8(20, 20), {255, 0, 0, 255}));   // GPU painter
    EXPECT_TRUE(near_pixel(frame.rgba8(60, 20), {0, 255, 0, 255}));   // over-layer above it
    EXPECT_TRUE(near_pixel(frame.rgba8(20, 45), {0, 0, 255, 255}));   // overlay above both
    EXPECT_TRUE(near_pixel(frame.rgba8(100, 60), {0, 0, 255, 255}));  // overlay over the background
    EXPECT_TRUE(near_pixel(frame.rgba8(140, 100), {0, 0, 0, 255}));   // untouched
    EXPECT_EQ(h.state().last_frame.gpu_passes, GpuPasses::recorded);
}

TEST(GpuPasses, WithoutAGpuPainterTheOverlayIsPaintedIntoTheMainScene) {
    Harness h;
    // The green over-layer spans 0..40 and the blue overlay 20..60. (30, 30) is covered by both
    // and (50, 50) by the overlay alone.
    RoadApp::view_fn = [](const RoadModel&) { return screen(black, over_layer(0, 0, 40, 40, green)); };
    RoadApp::overlay_fn = [](const RoadModel&) -> std::optional<View> {
        return screen(std::nullopt, box(20, 20, 40, 40, blue));
    };
    h.run();
    // The over-layer is composited after the main scene, which holds the overlay.
    EXPECT_TRUE(near_pixel(h.pixel(30, 30), {0, 255, 0, 255}));
    EXPECT_TRUE(near_pixel(h.pixel(50, 50), {0, 0, 255, 255}));
}

TEST(GpuPasses, OverOffDrawsNoOverLayer) {
    // Set before the harness is built, so the run reads the switch.
    suite::testing::ScopedEnv off("VOSSMER_OVER_OFF", std::string("1"));
    Harness h;
    RoadApp::view_fn = [](const RoadModel&) {
        View painted =
            box(60, 60, 20, 20)
                .paint_over([](raster::Scene& scene, text::Typesetter&, const compositor::Rect& r) {
                    scene.fill(raster::FillRule::non_zero, raster::Affine::identity(),
                               raster::Brush(raster::Color{1, 1, 1, 1}), std::nullopt,
                               raster::Shape(raster::Rect::from_xywh(r.x, r.y, r.w, r.h)));
                });
        return screen(black, over_layer(0, 0, 40, 40, green), std::move(painted));
    };
    h.run();
    // Neither the green over-layer nor the white paint_over box appears, so both points stay black
    // and no GPU pass is recorded.
    EXPECT_TRUE(near_pixel(h.pixel(20, 20), {0, 0, 0, 255}));
    EXPECT_TRUE(near_pixel(h.pixel(70, 70), {0, 0, 0, 255}));
    EXPECT_EQ(h.state().last_frame.gpu_passes, GpuPasses::none);
}

TEST(GpuPasses, OverPaintersDrawShiftedByTheClipOrigin) {
    Harness h;
    RoadApp::view_fn = [](const RoadModel&) {
        View painted =
            box(70, 40, 20, 20)
                .paint_over([](raster::Scene& scene, text::Typesetter&, const compositor::Rect& r) {
                    scene.fill(raster::FillRule::non_zero, raster::Affine::identity(),
                               raster::Brush(raster::Color{1, 1, 1, 1}), std::nullopt,
                               raster::Shape(raster::Rect::from_xywh(r.x, r.y, r.w, r.h)));
                });
        return screen(black, std::move(painted));
    };
    h.run();
    // (80, 50) is the centre of the white 70..90 × 40..60 box. (65, 50) and (80, 35) lie just
    // outside it.
    EXPECT_TRUE(near_pixel(h.pixel(80, 50), {255, 255, 255, 255}));
    EXPECT_TRUE(near_pixel(h.pixel(65, 50), {0, 0, 0, 255}));
    EXPECT_TRUE(near_pixel(h.pixel(80, 35), {0, 0, 0, 255}));
    ASSERT_TRUE(h.state().over_scratch);
    // Box (62, 32)–(98, 68) snapped out: (32, 32)–(128, 96).
    EXPECT_EQ(h.state().over_scratch->width, 96u);
    EXPECT_EQ(h.state().over_scratch->height, 64u);
}

TEST(GpuPasses, TheSameOverLayerTwiceIsACacheHitAndAResizeReplacesTheScratch) {
    suite::testing::ScopedEnv debug("VOSSMER_DEBUG_OVER", std::string("1"));
    Harness h;
    RoadApp::view_fn = [](const RoadModel& model) {
        // The badge is 40 wide while model.version is 0 and 100 wide afterwards.
        return screen(black, over_layer(10, 10, model.version == 0 ? 40 : 100, 10, green));
    };
    h.before_redraw = [&](RuntimeState<RoadApp>&, int n) {
        // Dispatching here changes the model, and so the badge width, partway through the run.
        if (n == 2) h.runtime->dispatch_model(RoadMsg{"wider"});
    };
    h.redraw_after(1ms).redraw_after(1ms);
    suite::testing::StdoutCapture out;
    h.run();
    const std::vector<std::string> lines = lines_with(out.text(), "[over]");
    // Lines come in pairs, a clip line then a scratch line. Indices 0–3 are for the narrow badge
    // and 4–7 for the wide one.
    ASSERT_EQ(lines.size(), 8u) << out.text();
    // A badge at 10..50 × 10..20 snaps to 64x32, and 2048 / 19200 is 10.7%. The 10..110 badge
    // snaps to 128x32, and 4096 / 19200 is 21.3%.
    EXPECT_EQ(lines[0], "[over] recorte 64x32 en (0,0) — 10.7% del frame 160x120");
    EXPECT_TRUE(lines[1].starts_with("[over] falla   scratch 64x32 reusa=false cambió: path_tags,"))
        << lines[1];
    EXPECT_EQ(lines[3], "[over] ACIERTO scratch 64x32 reusa=true cambió: nada | ");
    // The wider badge needs a wider texture: replaced, rendered.
    EXPECT_EQ(lines[4], "[over] recorte 128x32 en (0,0) — 21.3% del frame 160x120");
    EXPECT_TRUE(lines[5].starts_with("[over] falla   scratch 128x32 reusa=false cambió: path_data | "))
        << lines[5];
    EXPECT_EQ(lines[7], "[over] ACIERTO scratch 128x32 reusa=true cambió: nada | ");
    ASSERT_TRUE(h.state().over_scratch);
    EXPECT_EQ(h.state().over_scratch->width, 128u);
}

TEST(GpuPasses, WithNoCacheEveryFrameRendersTheOverLayer) {
    suite::testing::ScopedEnv debug("VOSSMER_DEBUG_OVER", std::string("1"));
    suite::testing::ScopedEnv nocache("VOSSMER_OVER_NOCACHE", std::string("1"));
    Harness h;
    RoadApp::view_fn = [](const RoadModel&) { return screen(black, over_layer(10, 10, 40, 10, green)); };
    h.redraw_after(1ms);
    suite::testing::StdoutCapture out;
    h.run();
    const std::vector<std::string> lines = lines_with(out.text(), "[over] falla");
    ASSERT_EQ(lines.size(), 2u) << out.text();
    // With the cache off each frame misses, yet the scratch texture of the same size is reused,
    // and no fingerprint is kept.
    EXPECT_TRUE(lines[1].starts_with("[over] falla   scratch 64x32 reusa=true cambió: nada")) << lines[1];
    EXPECT_FALSE(h.state().over_huella);
}

TEST(GpuPasses, ARenderErrorIntoTheScratchIsWrittenCompositedAndRenderedAgain) {
    suite::testing::ScopedEnv debug("VOSSMER_DEBUG_OVER", std::string("1"));
    Harness h;
    RoadApp::view_fn = [](const RoadModel&) { return screen(black, over_layer(10, 10, 40, 10, green)); };
    std::optional<raster::Renderer> working;
    // The first redraw runs with a default-constructed renderer, whose render fails as the
    // expected error line shows. The second redraw gets the saved renderer back.
    h.before_redraw = [&](RuntimeState<RoadApp>& state, int n) {
        if (n == 0) working.emplace(std::exchange(state.renderer, raster::Renderer()));
        if (n == 1) state.renderer = std::move(*working);
    };
    h.redraw_after(1ms);
    suite::testing::StdoutCapture out;
    h.run();
    const std::string text = out.text();
    EXPECT_EQ(lines_with(text, "render over-layer error: vossmer-raster render: ").size(), 1u) << text;
    const std::vector<std::string> misses = lines_with(text, "[over] falla");
    // Both frames miss, the failed one and the one after it. The badge still ends up green on
    // screen.
    EXPECT_EQ(misses.size(), 2u) << text;
    EXPECT_EQ(h.state().last_frame.gpu_passes, GpuPasses::recorded);
    EXPECT_TRUE(near_pixel(h.pixel(20, 15), {0, 255, 0, 255}));
}

TEST(GpuPasses, OnlyTheOutermostBackdropBlurIsApplied) {
    const struct {
        const char* name;
        bool nested;
        bool sharp;
    } rows[] = {{"inner blur alone", false, false}, {"inside a blur-free backdrop", true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        RoadApp::view_fn = [&](const RoadModel&) {
            View inner = box(20, 20, 60, 60);
            inner.rare_attrs_mut().backdrop_blur = 6.0f;
            // The white edge covers x 0..50. The inner blur box spans 20..80, so the edge at x =
            // 50 lies under it.
            View edge = box(0, 0, 50, 120, white);
            View content = screen(black, std::move(edge));
            if (!row.nested) return screen(black, std::move(content), std::move(inner));
            // A backdrop blur of 0 changes nothing but hides the inner one.
            View outer = box(0, 0, 160, 120);
            outer.rare_attrs_mut().backdrop_blur = 0.0f;
            outer.child_views.push_back(std::move(inner));
            return screen(black, std::move(content), std::move(outer));
        };
        h.run();
        const gpu::TextureData frame = h.presented();
        // Pixels 48 and 52 sit two pixels either side of the edge. Pure white on the left and pure
        // black on the right means nothing blurred the edge.
        EXPECT_EQ(frame.rgba8(48, 50)[0] == 255 && frame.rgba8(52, 50)[0] == 0, row.sharp);
    }
}

TEST(GpuPasses, FiltersRunInTheirOrder) {
    // Scales by 4 and subtracts 1.5: a threshold that keeps black and white.
    const std::array<float, 20> threshold{4, 0, 0, 0, -1.5f,  //
                                          0, 4, 0, 0, -1.5f,  //
                                          0, 0, 4, 0, -1.5f,  //
                                          0, 0, 0, 1, 0};
    using E = compositor::Effect;
    // Through the threshold, 0 maps to −1.5 and 1 maps to 2.5, and both clamp back to 0 and 1. So
    // the threshold alone leaves black and white unchanged, and only a threshold after the blur
    // changes the blurred grey.
    const struct {
        const char* name;
        std::vector<E> effects;
        bool saturated;
    } rows[] = {
        {"blur alone", {E{E::Blur{4.0f}}}, false},
        {"blur then threshold", {E{E::Blur{4.0f}}, E{E::ColorFilter{threshold}}}, true},
        {"threshold then blur", {E{E::ColorFilter{threshold}}, E{E::Blur{4.0f}}}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        RoadApp::view_fn = [&](const RoadModel&) {
            View filtered = box(0, 0, 160, 120);
            filtered.rare_attrs_mut().effects = row.effects;
            filtered.child_views.push_back(box(80, 0, 80, 120, white));
            return screen(black, std::move(filtered));
        };
        h.run();
        // Two pixels into the white half: about 0.7 after the blur.
        const std::uint8_t value = h.pixel(82, 60)[0];
        // After the blur, 0.7 × 4 − 1.5 = 1.3, which clamps to 1 (255) only when the threshold
        // comes second. The value stays above 100 in every order.
        EXPECT_EQ(value >= 250, row.saturated) << int(value);
        EXPECT_GT(value, 100);
    }
}

}  // namespace
}  // namespace vossmer::ui::road
