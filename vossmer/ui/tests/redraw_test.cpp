// The redraw road headless: which frames take the fast path, what failed
// acquires do, render errors, the overlay and the selection highlight.

#include "road_harness.hpp"

#include <vossmer-ui/redraw/redraw.hpp>

#include <gtest/gtest.h>

#include <suite-testing/log_capture.hpp>
#include <suite-testing/temp_env.hpp>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace vossmer::ui::road {
namespace {

using namespace std::chrono_literals;

// Opaque fills that the pixel checks compare against: grey is the screen background, and red and
// blue fill boxes, so expected pixels are these channels with alpha 255.
const raster::Color grey = rgb(40, 40, 40);
const raster::Color red = rgb(255, 0, 0);
const raster::Color blue = rgb(0, 0, 255);

using suite::testing::lines_of;

// Each row changes exactly one input from the all-clear row, so a false verdict shows that this
// single condition is enough to force the full path.
TEST(RedrawFastPath, TakenOnlyWhenNothingCouldHaveChangedThePicture) {
    // A 100 × 80 frame with nothing live and no GPU passes. With a cache, no gesture and a surface
    // of the same size, this is the only combination expected to allow the fast path.
    const LastFrame plain{.width = 100,
                          .height = 80,
                          .anims_live = false,
                          .ripples_live = false,
                          .overlay_shown = false,
                          .gpu_passes = GpuPasses::none};
    // Copies the baseline and applies one change, so every derived row differs from plain in a
    // single field.
    const auto with = [&](auto change) {
        LastFrame frame = plain;
        change(frame);
        return frame;
    };
    // Columns: render cache present, drag active, long press pending, the previous frame, the
    // current surface size, and the expected verdict.
    const struct {
        const char* name;
        bool cache, drag, long_press;
        LastFrame last;
        PhysicalSize surface;
        bool fast;
    } rows[] = {
        {"all clear", true, false, false, plain, {100, 80}, true},
        {"no render cache", false, false, false, plain, {100, 80}, false},
        {"a drag", true, true, false, plain, {100, 80}, false},
        {"a long press", true, false, true, plain, {100, 80}, false},
        {"animations", true, false, false, with([](LastFrame& f) { f.anims_live = true; }), {100, 80}, false},
        {"ripples", true, false, false, with([](LastFrame& f) { f.ripples_live = true; }), {100, 80}, false},
        {"overlay", true, false, false, with([](LastFrame& f) { f.overlay_shown = true; }), {100, 80}, false},
        {"GPU passes",
         true,
         false,
         false,
         with([](LastFrame& f) { f.gpu_passes = GpuPasses::recorded; }),
         {100, 80},
         false},
        {"not drawn",
         true,
         false,
         false,
         with([](LastFrame& f) { f.gpu_passes = GpuPasses::not_drawn; }),
         {100, 80},
         false},
        {"wider surface", true, false, false, plain, {101, 80}, false},
        {"taller surface", true, false, false, plain, {100, 81}, false},
    };
    for (const auto& row : rows) {
        // Names the failing row in gtest's output.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fast_path_allowed(row.cache, row.drag, row.long_press, row.last, row.surface), row.fast);
    }
}

// Frame 0 runs the application's view. Frame 1 reuses the retained scene, so view is called once,
// yet both frames are presented with the same bytes.
TEST(RedrawFastPath, ASecondRedrawRerendersTheSameSceneWithoutTheApplication) {
    Harness h;
    RoadApp::view_fn = [](const RoadModel&) { return screen(grey, box(10, 10, 30, 20, red)); };
    // No state exists until the loop runs, so the hook only dereferences it from the first redraw
    // on.
    EXPECT_EQ(h.runtime->state(), nullptr);
    std::optional<gpu::TextureData> first;
    std::uint64_t retained_before = 0;
    h.before_redraw = [&](RuntimeState<RoadApp>& state, int n) {
        if (n == 0) {
            // Nothing has been drawn yet, and by the table above not_drawn forbids the fast path,
            // so frame 0 is full.
            EXPECT_EQ(state.last_frame.gpu_passes, GpuPasses::not_drawn);
        }
        if (n == 1) {
            // Taken before redraw 1, so first holds frame 0's pixels and retained_before holds the
            // counter before the fast frame.
            first = h.presented();
            retained_before = perf::RETENIDOS.load();
        }
    };
    h.redraw_after(1ms);
    h.run();
    EXPECT_EQ(h.redraws, 2);
    EXPECT_EQ(RoadApp::view_calls, 1);
    // The retained-scene counter grows by exactly one, during the fast second frame.
    EXPECT_EQ(perf::RETENIDOS.load(), retained_before + 1);
    // Both frames are presented at the 160 × 120 window size that RoadApp::size gives.
    EXPECT_EQ(h.count("present 160x120"), 2u);
    ASSERT_TRUE(first);
    EXPECT_EQ(h.presented().bytes, first->bytes);
    // (20, 20) lies inside the red box spanning 10–40 by 10–30; (100, 100) lies outside it, on the
    // grey screen.
    EXPECT_TRUE(near_pixel(h.pixel(20, 20), {255, 0, 0, 255}));
    EXPECT_TRUE(near_pixel(h.pixel(100, 100), {40, 40, 40, 255}));
    // A fast frame records no GPU passes, which leaves the next frame eligible for the fast path
    // again.
    EXPECT_EQ(h.state().last_frame.gpu_passes, GpuPasses::none);
}

TEST(RedrawFastPath, TheSamePictureIsDrawnAgainOnlyWhenAPassDrewOverIt) {
    Harness h;
    // The first frame's GPU painter covers the whole target with red; the
    // painter is no part of the vector scene, so the second frame's scene is
    // the first one's.
    RoadApp::view_fn = [](const RoadModel& model) {
        // No background: only the painter changes pixels, so the scene is the same with or without
        // it.
        View painted = box(0, 0, 10, 10);
        if (model.version == 0)
            painted = std::move(painted).gpu_paint_with(
                [](const gpu::Device&, const gpu::Queue&, gpu::CommandEncoder& encoder,
                   const gpu::TextureView& target, const compositor::Rect&, std::uint32_t, std::uint32_t) {
                    // One pass whose single attachment clears the whole target to opaque red and
                    // ends at once; nothing is drawn inside it.
                    gpu::RenderPassDescriptor pass;
                    pass.color_attachments.push_back(gpu::RenderPassColorAttachment{
                        target, std::nullopt, {gpu::LoadOp<gpu::Color>::clear(gpu::Color{1, 0, 0, 1})}});
                    encoder.begin_render_pass(pass).end();
                });
        return screen(grey, std::move(painted));
    };
    std::vector<Pixel> seen;
    std::vector<bool> uploads_skipped;
    h.before_redraw = [&](RuntimeState<RoadApp>& state, int n) {
        // Samples are taken before redraws 1–3, that is after frames 0–2; the two pushes after the
        // run add frame 3, so index i is frame i.
        if (n > 0) {
            seen.push_back(h.pixel(100, 100));
            uploads_skipped.push_back(state.renderer.last_upload_skipped());
        }
        // Dispatched before redraw 1. Frame 1's pixels are already grey, so that frame is built
        // from the model without the painter.
        if (n == 1) h.runtime->dispatch_model(RoadMsg{"no painter"});
    };
    h.redraw_after(1ms).redraw_after(1ms);
    h.run();
    ASSERT_EQ(h.redraws, 4);  // the message asks for one more
    seen.push_back(h.pixel(100, 100));
    uploads_skipped.push_back(h.state().renderer.last_upload_skipped());
    // (100, 100) lies outside the 10 × 10 box, yet frame 0 shows red there because the painter
    // cleared the whole target.
    EXPECT_TRUE(near_pixel(seen[0], {255, 0, 0, 255}));
    for (std::size_t i = 1; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(near_pixel(seen[i], {40, 40, 40, 255}));
    }
    // After the painter's frame the picture is drawn again; then the frames
    // of the same scene find the target holding it.
    EXPECT_EQ(uploads_skipped, (std::vector<bool>{false, false, true, true}));
    // Only frames 0 and 1 call view; frames 2 and 3 take the fast path over the unchanged scene.
    EXPECT_EQ(RoadApp::view_calls, 2);
}

// Each row disturbs the state right before the second redraw. One view call means that frame
// stayed fast; two mean it went down the full path.
TEST(RedrawFastPath, EachChangeSendsTheNextFrameDownTheFullPath) {
    using Hook = std::function<void(Harness&, RuntimeState<RoadApp>&)>;
    const struct {
        const char* name;
        Hook before_second;
        int view_calls;
    } rows[] = {
        {"nothing", [](Harness&, RuntimeState<RoadApp>&) {}, 1},
        // The message's own redraw request gives a third, fast, frame.
        {"a message", [](Harness& h, RuntimeState<RoadApp>&) { h.runtime->dispatch_model(RoadMsg{"m"}); }, 2},
        {"a resize", [](Harness&, RuntimeState<RoadApp>& state) { state.surface->resize(120, 90); }, 2},
        {"a drag", [](Harness&, RuntimeState<RoadApp>& state) { state.drag.emplace(); }, 2},
        // Its closure gives no message: when the loop timers fire it, nothing changes.
        {"a long press",
         [](Harness&, RuntimeState<RoadApp>& state) {
             // A pending long press whose closure is empty; its mere presence blocks the fast
             // path.
             state.long_press.emplace(
                 PendingLongPress<RoadMsg>{{}, {GestureResolved<RoadMsg>::Closure{}}, {}});
         },
         2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        // A bare grey screen, so only the row's change can decide the second frame's path.
        RoadApp::view_fn = [](const RoadModel&) { return screen(grey); };
        h.before_redraw = [&](RuntimeState<RoadApp>& state, int n) {
            // Fires before redraw 1 only, so the change lands between the first and second frames.
            if (n == 1) row.before_second(h, state);
        };
        h.redraw_after(1ms);
        h.run();
        EXPECT_EQ(RoadApp::view_calls, row.view_calls);
    }
}

// invalidar_render drops the render cache but keeps the mounted tree and layout aside. The next
// full frame takes them, after which both slots are empty and a new cache stands.
TEST(RedrawFastPath, InvalidarRenderKeepsTheTreeAndLayoutForTheNextMount) {
    Harness h;
    RoadApp::view_fn = [](const RoadModel&) { return screen(grey, box(0, 0, 10, 10, red)); };
    std::optional<bool> recycled;
    h.before_redraw = [&](RuntimeState<RoadApp>& state, int n) {
        if (n != 1) return;
        // Frame 0 was full, so a cache exists to invalidate.
        ASSERT_TRUE(state.render_cache);
        const std::size_t nodes = state.render_cache->mounted.nodes.size();
        // Moves the mounted tree out of the cache into recycled_mounted, keeping its node count.
        state.invalidar_render();
        EXPECT_FALSE(state.render_cache);
        ASSERT_TRUE(state.recycled_mounted);
        EXPECT_EQ(state.recycled_mounted->nodes.size(), nodes);
        // Checked after the run: the layout must be kept aside along with the tree.
        recycled = state.recycled_layout.has_value();
        // A second call finds no cache and leaves the kept tree in place instead of clearing it.
        state.invalidar_render();  // without a cache: nothing
        EXPECT_TRUE(state.recycled_mounted);
    };
    h.redraw_after(1ms);
    h.run();
    EXPECT_EQ(recycled, true);
    // Frame 1 lost its cache and so called view again.
    EXPECT_EQ(RoadApp::view_calls, 2);
    // After that full frame both recycled slots are empty and a fresh cache stands.
    EXPECT_FALSE(h.state().recycled_mounted);
    EXPECT_FALSE(h.state().recycled_layout);
    EXPECT_TRUE(h.state().render_cache);
}

// With an overlay, all three frames are full; without one, frames 1 and 2 are fast. The pointer
// over the target shows the green hover only when there is no overlay.
TEST(RedrawOverlay, AFrameWithAnOverlayIsNeverFollowedByAFastOneAndHidesTheMainHover) {
    const raster::Color hover = rgb(0, 255, 0);
    const struct {
        const char* name;
        bool overlay;
        Pixel under_pointer;
    } rows[] = {
        {"without overlay", false, {0, 255, 0, 255}},
        {"with overlay", true, {255, 0, 0, 255}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        // A red 40 × 40 box at (10, 10) whose hover background is green.
        RoadApp::view_fn = [&](const RoadModel&) {
            View target = box(10, 10, 40, 40, red);
            target.attrs.hover_background = hover;
            return screen(grey, std::move(target));
        };
        if (row.overlay)
            RoadApp::overlay_fn = [](const RoadModel&) -> std::optional<View> {
                return screen(std::nullopt, box(100, 80, 20, 20, blue));
            };
        // Puts the pointer inside the target box before every frame.
        h.before_redraw = [](RuntimeState<RoadApp>& state, int) { state.pointer = {20.0, 20.0}; };
        h.redraw_after(1ms).redraw_after(1ms);
        h.run();
        // Three redraws in all: the loop's first one and the two scripted ones.
        EXPECT_EQ(RoadApp::view_calls, row.overlay ? 3 : 1);
        EXPECT_EQ(h.state().last_frame.overlay_shown, row.overlay);
        EXPECT_TRUE(near_pixel(h.pixel(20, 20), row.under_pointer));
        if (row.overlay) {
            // (110, 90) falls inside the overlay's blue box.
            EXPECT_TRUE(near_pixel(h.pixel(110, 90), {0, 0, 255, 255}));
            // The cache keeps the overlay's scene next to the main one.
            ASSERT_TRUE(h.state().render_cache->overlay);
        }
    }
}

// Drives acquire_failed directly with one running failure count, checking the verdict, the count
// and the printed line after every step.
TEST(RedrawAcquire, FailuresAreCountedLoggedRetriedAndHandedToARebuild) {
    using K = hal::SurfaceErrorKind;
    struct Step {
        hal::SurfaceError error;
        AcquireVerdict verdict;
        std::uint32_t count_after;
        std::optional<std::string> line;
    };
    const AcquireVerdict retry{.request_redraw = true, .rebuild = false};
    const AcquireVerdict rebuild{.request_redraw = false, .rebuild = true};
    const hal::SurfaceError timeout{K::Timeout, {}};
    // Trace: timeout, outdated and other raise the count to 1–3, each printing a line. Occluded
    // neither counts nor asks for anything. Lost, out of memory and timeout bring the count to 6
    // silently. Device lost asks for a rebuild without touching the count. The eighth counted
    // failure asks for a rebuild, prints the summary and resets the count to 0, so the next
    // timeout prints 1/8 again.
    const std::vector<Step> steps = {
        {timeout, retry, 1, "vossmer-ui: acquire falló (Timeout), salteo el frame (1/8)"},
        {{K::Occluded, {}}, {}, 1, std::nullopt},
        {{K::Outdated, {}}, retry, 2, "vossmer-ui: acquire falló (Outdated), salteo el frame (2/8)"},
        {{K::Other, "x"}, retry, 3, "vossmer-ui: acquire falló (Other(x)), salteo el frame (3/8)"},
        {{K::Lost, {}}, retry, 4, std::nullopt},
        {{K::OutOfMemory, {}}, retry, 5, std::nullopt},
        {timeout, retry, 6, std::nullopt},
        {{K::DeviceLost, {}}, rebuild, 6, std::nullopt},
        {timeout, retry, 7, std::nullopt},
        {timeout, rebuild, 0,
         "vossmer-ui: 8 acquire fallidos seguidos (último: Timeout) → rehago el stack GPU"},
        {timeout, retry, 1, "vossmer-ui: acquire falló (Timeout), salteo el frame (1/8)"},
    };
    // Carried across calls, so each step starts from the previous step's count.
    std::uint32_t failures = 0;
    // A process-wide counter, so the check compares against its value at the start.
    const std::uint64_t occluded = perf::OCLUIDOS.load();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        // A fresh capture per step isolates that step's output.
        suite::testing::StdoutCapture out;
        EXPECT_EQ(acquire_failed(steps[i].error, failures), steps[i].verdict);
        EXPECT_EQ(failures, steps[i].count_after);
        // Printed lines end in a newline; silent steps print nothing at all.
        EXPECT_EQ(out.text(), steps[i].line ? *steps[i].line + "\n" : "");
    }
    // Only the single occluded step adds to the counter.
    EXPECT_EQ(perf::OCLUIDOS.load(), occluded + 1);
}

// Three scripted timeouts each print a line and ask for an immediate redraw. The fourth acquire
// succeeds, presents, and resets the count.
TEST(RedrawAcquire, ThreeTimeoutsAreRetriedAtOnceAndASuccessClearsTheCount) {
    Harness h;
    RoadApp::view_fn = [](const RoadModel&) { return screen(grey); };
    for (int i = 0; i < 3; ++i)
        h.gpu.script_acquire(hal::SurfaceError{
            hal::SurfaceErrorKind::Timeout,
        });
    suite::testing::StdoutCapture out;
    h.run();
    EXPECT_EQ(lines_of(out.text()), (std::vector<std::string>{
                                        "vossmer-ui: acquire falló (Timeout), salteo el frame (1/8)",
                                        "vossmer-ui: acquire falló (Timeout), salteo el frame (2/8)",
                                        "vossmer-ui: acquire falló (Timeout), salteo el frame (3/8)",
                                    }));
    // Three failed redraws plus the successful one.
    EXPECT_EQ(h.redraws, 4);
    EXPECT_EQ(h.count("present 160x120"), 1u);
    EXPECT_EQ(h.state().acquire_failures, 0u);
}

// Eight timeouts in a row: the eighth asks for a rebuild. The rebuild runs once and requests the
// single redraw that finally presents.
TEST(RedrawAcquire, EightFailuresRebuildTheStackOnceWithoutAnotherRetry) {
    Harness h;
    for (int i = 0; i < 8; ++i)
        h.gpu.script_acquire(hal::SurfaceError{hal::SurfaceErrorKind::Timeout, {}});
    suite::testing::StdoutCapture out;
    h.run();
    const std::vector<std::string> lines = lines_of(out.text());
    // Lines for failures 1–3, the rebuild notice on the eighth failure, and the rebuild's report;
    // failures 4–7 print nothing.
    ASSERT_EQ(lines.size(), 5u) << out.text();
    EXPECT_EQ(lines[2], "vossmer-ui: acquire falló (Timeout), salteo el frame (3/8)");
    EXPECT_EQ(lines[3], "vossmer-ui: 8 acquire fallidos seguidos (último: Timeout) → rehago el stack GPU");
    EXPECT_EQ(lines[4],
              "vossmer-ui: stack GPU reconstruido tras DeviceLost "
              "(device+surface+renderer+compositores+0 secundaria/s).");
    // Eight failed redraws, then the one the rebuild asked for.
    EXPECT_EQ(h.redraws, 9);
    EXPECT_EQ(h.count("rebuild"), 1u);
    EXPECT_EQ(h.count("present 160x120"), 1u);
    // The rebuild clears both the count and the pending flag.
    EXPECT_EQ(h.state().acquire_failures, 0u);
    EXPECT_FALSE(h.state().rebuild_pending);
}

// The timeout on the first acquire asks for a retry. The occluded second acquire asks for nothing,
// so the loop stops after two redraws with the count still at 1.
TEST(RedrawAcquire, OccludedIsCountedApartAndAsksForNothing) {
    Harness h;
    h.gpu.script_acquire(hal::SurfaceError{hal::SurfaceErrorKind::Timeout, {}});
    h.gpu.script_acquire(hal::SurfaceError{hal::SurfaceErrorKind::Occluded, {}});
    const std::uint64_t occluded = perf::OCLUIDOS.load();
    suite::testing::StdoutCapture out;
    h.run();
    EXPECT_EQ(perf::OCLUIDOS.load(), occluded + 1);
    EXPECT_EQ(h.redraws, 2);
    EXPECT_EQ(h.state().acquire_failures, 1u);
    // Only the timeout printed a line.
    EXPECT_EQ(lines_of(out.text()).size(), 1u);
}

// The loss is scripted right before the first frame (full path) or the second (fast path, after a
// scripted redraw). Either way the stack is released and rebuilt within that redraw.
TEST(RedrawAcquire, DeviceLostOnEitherPathWritesNothingAndRebuildsRightAway) {
    for (const int lost_at : {0, 1}) {
        SCOPED_TRACE(lost_at == 0 ? "full path" : "fast path");
        Harness h;
        RoadApp::view_fn = [](const RoadModel&) { return screen(grey); };
        h.before_redraw = [&](RuntimeState<RoadApp>& state, int n) {
            // Scripted from the hook so that it is the acquire of this very redraw.
            if (n == lost_at) h.gpu.script_acquire(hal::SurfaceError{hal::SurfaceErrorKind::DeviceLost, {}});
            // The frame after a rebuild is a full one.
            if (n == lost_at + 1) {
                EXPECT_EQ(state.last_frame.gpu_passes, GpuPasses::not_drawn);
            }
        };
        if (lost_at == 1) h.redraw_after(1ms);
        suite::testing::StdoutCapture out;
        h.run();
        const std::vector<std::string> lines = lines_of(out.text());
        ASSERT_EQ(lines.size(), 1u) << out.text();
        EXPECT_TRUE(lines[0].starts_with("vossmer-ui: stack GPU reconstruido tras DeviceLost")) << lines[0];
        // In the log, release directly follows a redraw step and rebuild directly follows release,
        // so no other step runs between losing the stack and rebuilding it.
        const auto lost = std::find(h.log.begin(), h.log.end(), "release");
        ASSERT_NE(lost, h.log.end());
        EXPECT_EQ(*std::prev(lost), "redraw");
        // One view call when the first frame is lost, two when the fast second one is.
        EXPECT_EQ(RoadApp::view_calls, lost_at + 1);
        EXPECT_EQ(*std::next(lost), "rebuild");
        // The run ends with the rebuilt stack presenting a frame.
        EXPECT_EQ(h.log.back(), "present 160x120");
        EXPECT_EQ(h.state().last_frame.gpu_passes, GpuPasses::none);
    }
}

// A default renderer swapped in before frame 1 makes its fast render fail. That failure prints
// nothing, and the frame goes down the full path, which calls view and logs its own error. Both
// frames are still presented.
TEST(RedrawRender, AFastPathRenderErrorIsInvisibleAndTheFullPathReportsItsOwn) {
    Harness h;
    RoadApp::view_fn = [](const RoadModel&) { return screen(grey); };
    h.before_redraw = [](RuntimeState<RoadApp>& state, int n) {
        // A renderer for CPU pictures only cannot draw into the frame.
        if (n == 1) state.renderer = raster::Renderer();
    };
    h.redraw_after(1ms);
    suite::testing::StdoutCapture out;
    h.run();
    const std::vector<std::string> lines = lines_of(out.text());
    ASSERT_EQ(lines.size(), 1u) << out.text();
    EXPECT_TRUE(lines[0].starts_with("render error: vossmer-raster render: ")) << lines[0];
    // Two view calls over two redraws: frame 1 fell back to the full path.
    EXPECT_EQ(RoadApp::view_calls, 2);
    EXPECT_EQ(h.count("present 160x120"), 2u);
}

// A GPU painter in the main view plus an overlay, with the default renderer installed before every
// frame. Both renders fail, each printing its own line, and the frame is still presented once.
TEST(RedrawRender, AnOverlayRenderErrorHasItsLineAndTheFrameIsPresented) {
    Harness h;
    RoadApp::view_fn = [](const RoadModel&) {
        return screen(grey,
                      box(0, 0, 10, 10)
                          .gpu_paint_with([](const gpu::Device&, const gpu::Queue&, gpu::CommandEncoder&,
                                             const gpu::TextureView&, const compositor::Rect&, std::uint32_t,
                                             std::uint32_t) {}));
    };
    RoadApp::overlay_fn = [](const RoadModel&) -> std::optional<View> { return screen(std::nullopt); };
    h.before_redraw = [](RuntimeState<RoadApp>& state, int) { state.renderer = raster::Renderer(); };
    suite::testing::StdoutCapture out;
    h.run();
    const std::vector<std::string> lines = lines_of(out.text());
    ASSERT_EQ(lines.size(), 2u) << out.text();
    EXPECT_TRUE(lines[0].starts_with("render error: ")) << lines[0];
    // The overlay's failure is reported under its own prefix, after the main one.
    EXPECT_TRUE(lines[1].starts_with("render overlay error: vossmer-raster render: ")) << lines[1];
    EXPECT_EQ(h.count("present 160x120"), 1u);
}

// The selection covers all nine characters of the label whose selectable id matches, and is
// painted as a highlight over the white background.
TEST(RedrawSelection, TheSelectedTextIsCoveredWithTheHighlight) {
    Harness h;
    RoadApp::view_fn = [](const RoadModel&) {
        View label = box(10, 10, 120, 30, rgb(255, 255, 255));
        label.attrs.text =
            compositor::text_aligned_spec("xxxx xxxx", 20.0f, rgb(0, 0, 0), text::TextAlignment::Start);
        label.rare_attrs_mut().selectable_id = 7;
        return screen(grey, std::move(label));
    };
    h.before_redraw = [](RuntimeState<RoadApp>& state, int) {
        // The range 0–9 covers the whole text, and id 7 matches the label's selectable_id.
        state.selection = TextSelection{text::Selection{{0}, {9}}, 7, false};
    };
    h.run();
    // 80/255 of (86, 148, 246) over white.
    const auto over_white = [](int c) { return std::uint8_t(std::lround(255 - 80.0 * (255 - c) / 255.0)); };
    EXPECT_TRUE(near_pixel(h.pixel(12, 12), {over_white(86), over_white(148), over_white(246), 255}));
    // Outside the selected text's box: untouched.
    EXPECT_TRUE(near_pixel(h.pixel(125, 35), {255, 255, 255, 255}));
}

// A selection highlights a label only when its selectable id matches and the text has no coloured
// runs; either mismatch leaves the pixel white.
TEST(RedrawSelection, ASelectionOfAnotherIdOrOfRichTextDrawsNothing) {
    const struct {
        const char* name;
        std::uint64_t selected;
        bool runs;
    } rows[] = {{"other id", 8, false}, {"coloured runs", 7, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        RoadApp::view_fn = [&](const RoadModel&) {
            View label = box(10, 10, 120, 30, rgb(255, 255, 255));
            label.attrs.text =
                compositor::text_aligned_spec("xxxx", 20.0f, rgb(0, 0, 0), text::TextAlignment::Start);
            // Emplacing runs, even empty ones, is enough to suppress the highlight.
            if (row.runs) label.attrs.text->runs.emplace();
            label.rare_attrs_mut().selectable_id = 7;
            return screen(grey, std::move(label));
        };
        h.before_redraw = [&](RuntimeState<RoadApp>& state, int) {
            state.selection = TextSelection{text::Selection{{0}, {4}}, row.selected, false};
        };
        h.run();
        EXPECT_TRUE(near_pixel(h.pixel(12, 12), {255, 255, 255, 255}));
    }
}

// Each frame moves the fake clock 20 ms, so a 100 ms animation or ripple settles after about five
// frames. Frames keep coming until then and stop once nothing is live.
TEST(RedrawAnimation, FramesKeepComingWhileAnimationsOrRipplesRunAndStopWhenTheySettle) {
    const struct {
        const char* name;
        bool ripple;
    } rows[] = {{"enter animation", false}, {"ripple", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        RoadApp::view_fn = [&](const RoadModel&) {
            View node = box(10, 10, 60, 40, red);
            if (row.ripple)
                node.rare_attrs_mut().ripple = compositor::RippleSpec{blue, 5, 100ms};
            else
                node = std::move(node).animated_enter(5, 100ms);
            return screen(grey, std::move(node));
        };
        h.before_redraw = [&](RuntimeState<RoadApp>& state, int n) {
            // The ripple starts on the first frame at (20, 20), inside the box.
            if (row.ripple && n == 0) state.ripples.trigger(5, 20, 20, blue, 100ms, h.fake.now());
            // Each frame takes 20 ms of the virtual clock.
            h.fake.advance(20ms);
        };
        h.run();
        // The bounds surround the 100 ms / 20 ms = 5 frames the animation needs.
        EXPECT_GE(h.redraws, 5);
        EXPECT_LE(h.redraws, 8);
        // Every frame of a running animation is a full one.
        EXPECT_EQ(RoadApp::view_calls, h.redraws);
        EXPECT_FALSE(h.state().last_frame.anims_live);
        EXPECT_FALSE(h.state().last_frame.ripples_live);
        // (60, 40) lies inside the 60 × 40 box at (10, 10), which shows plain red once everything
        // has settled.
        EXPECT_TRUE(near_pixel(h.pixel(60, 40), {255, 0, 0, 255}));
    }
}

}  // namespace
}  // namespace vossmer::ui::road
