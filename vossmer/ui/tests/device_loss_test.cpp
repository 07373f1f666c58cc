// Rebuilding the GPU stack after a device loss, headless: within the redraw
// that met the loss, keeping the model, spacing failed attempts, and the
// start-up milestone of the first present.

#include "road_harness.hpp"

#include <vossmer-ui/redraw/device_loss.hpp>
#include <vossmer-ui/redraw/present.hpp>

#include <gtest/gtest.h>

#include <suite-testing/log_capture.hpp>
#include <suite-testing/temp_env.hpp>

#include <string>
#include <vector>

namespace vossmer::ui::road {
namespace {

using namespace std::chrono_literals;

const raster::Color black = rgb(0, 0, 0);
// The exact stdout line of one successful rebuild; tests compare whole output lines with it, so
// any change to the runtime's wording fails them.
const std::string success_line =
    "vossmer-ui: stack GPU reconstruido tras DeviceLost (device+surface+renderer+compositores+0 "
    "secundaria/s).";

using suite::testing::lines_of;

// Keeps, in order, the lines of text that begin with prefix, moving each out of the vector
// lines_of returned.
std::vector<std::string> lines_with(const std::string& text, std::string_view prefix) {
    std::vector<std::string> out;
    for (std::string& line : lines_of(text))
        if (line.starts_with(prefix)) out.push_back(std::move(line));
    return out;
}

// Makes the fake GPU's next surface acquire answer DeviceLost, the usual way these tests put a
// loss into a redraw.
void script_lost(Harness& h) {
    h.gpu.script_acquire(hal::SurfaceError{hal::SurfaceErrorKind::DeviceLost, {}});
}

// Black screen with a green 40x10 box at (10,10) drawn over_layer, so the runtime holds an
// over-layer scratch texture; pixel (20,15) falls inside the box.
View badge_view(const RoadModel&) {
    View badge = box(10, 10, 40, 10, rgb(0, 255, 0));
    badge.attrs.over_layer = true;
    return screen(black, std::move(badge));
}

TEST(DeviceLoss, TheStackIsRebuiltWithinTheRedrawAndTheNextFrameIsFull) {
    Harness h;
    RoadApp::view_fn = badge_view;
    std::optional<gpu::Texture> old_scratch;
    std::optional<gpu::Device> old_device;
    // Redraw 1 changes the model, saves the scratch texture and device, then scripts the loss it
    // meets; by redraw 2 the rebuilt stack has drawn nothing and holds no scratch or render cache,
    // so that frame must be full.
    h.before_redraw = [&](RuntimeState<RoadApp>& state, int n) {
        if (n == 1) {
            h.runtime->dispatch_model(RoadMsg{"before"});
            old_scratch = state.over_scratch->texture;
            old_device = state.hal.device;
            script_lost(h);
        }
        if (n == 2) {
            EXPECT_EQ(state.last_frame.gpu_passes, GpuPasses::not_drawn);
            EXPECT_FALSE(state.over_scratch);
            EXPECT_FALSE(state.render_cache);
        }
    };
    h.redraw_after(1ms);
    suite::testing::StdoutCapture out;
    h.run();
    EXPECT_EQ(lines_of(out.text()), std::vector<std::string>{success_line});
    // Same redraw: the loss, the release, the rebuild, the renderer.
    const auto release = std::find(h.log.begin(), h.log.end(), "release");
    ASSERT_NE(release, h.log.end());
    EXPECT_EQ(std::vector<std::string>(std::prev(release), std::next(release, 3)),
              (std::vector<std::string>{"redraw", "release", "rebuild", "renderer"}));
    EXPECT_EQ(h.redraws, 3);
    EXPECT_EQ(RoadApp::view_calls, 2);
    // The message dispatched before the loss is still in the model.
    EXPECT_EQ(h.state().model->seen, std::vector<std::string>{"before"});
    ASSERT_TRUE(h.state().over_scratch);
    // Scratch texture and device are both new objects after the rebuild.
    EXPECT_FALSE(h.state().over_scratch->texture == *old_scratch);
    EXPECT_FALSE(h.state().hal.device == *old_device);
    // (20,15) lies inside the box spanning x 10..50 and y 10..20, so green there shows the rebuilt
    // stack drew the badge.
    EXPECT_TRUE(near_pixel(h.pixel(20, 15), {0, 255, 0, 255}));
}

TEST(DeviceLoss, RunningAnimationsGoOnAcrossARebuild) {
    Harness h;
    RoadApp::view_fn = [](const RoadModel&) {
        return screen(black, box(10, 10, 40, 40, rgb(255, 0, 0)).animated_enter(9, 200ms));
    };
    std::optional<compositor::Instant> started;
    // Each redraw moves the fake clock 20 ms; at redraw 2 the entry animation with key 9 is
    // running, its start is saved and the loss is scripted.
    h.before_redraw = [&](RuntimeState<RoadApp>& state, int n) {
        h.fake.advance(20ms);
        if (n != 2) return;
        ASSERT_NE(state.anims.entry(9), nullptr);
        started = state.anims.entry(9)->start;
        script_lost(h);
    };
    h.run();
    EXPECT_EQ(h.count("rebuild"), 1u);
    ASSERT_NE(h.state().anims.entry(9), nullptr);
    // The rebuild kept the animation with its original start instead of restarting it.
    EXPECT_EQ(h.state().anims.entry(9)->start, started);
    EXPECT_FALSE(h.state().last_frame.anims_live);
    // A 200 ms animation at 20 ms a redraw needs at least 10 redraws, so it ran on after the
    // rebuild until no longer live.
    EXPECT_GE(h.redraws, 10);
}

TEST(DeviceLoss, TheDeviceHookCostsOneRebuild) {
    const struct {
        const char* name;
        bool scripted_acquire;  // else the next present meets the loss
        std::size_t dropped;
    } rows[] = {{"acquire answers DeviceLost", true, 0}, {"present takes the loss", false, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        RoadApp::view_fn = [](const RoadModel&) { return screen(black); };
        h.before_redraw = [&](RuntimeState<RoadApp>& state, int n) {
            if (n != 1) return;
            state.hal.device.simulate_loss();
            state.hal.device.wait_idle();  // the next checked call records the loss
            if (row.scripted_acquire) script_lost(h);
        };
        h.redraw_after(1ms).redraw_after(1ms);
        suite::testing::StdoutCapture out;
        h.run();
        // Either way the one loss costs one rebuild and one success line, and the last frame still
        // reaches a 160x120 present.
        EXPECT_EQ(h.count("rebuild"), 1u) << out.text();
        EXPECT_EQ(h.count("present dropped"), row.dropped);
        EXPECT_EQ(lines_with(out.text(), "vossmer-ui: stack GPU reconstruido").size(), 1u);
        EXPECT_EQ(h.log.back(), "present 160x120");
        // The global loss flag is clear again after the rebuild.
        EXPECT_FALSE(hal::DEVICE_PERDIDO.load());
    }
}

TEST(DeviceLoss, FailedRebuildsAreSpacedKeepTheOldStackAndThinTheirLines) {
    Harness h;
    RoadApp::view_fn = [](const RoadModel&) { return screen(black); };
    // The next 5 rebuild attempts fail with this error, so the 6th succeeds.
    h.gpu.fail_rebuild(hal::HalError{hal::HalErrorKind::RequestDevice, "sin dispositivo"}, 5);
    std::optional<gpu::Device> old_device;
    h.before_redraw = [&](RuntimeState<RoadApp>& state, int n) {
        if (n == 1) {
            old_device = state.hal.device;
            script_lost(h);
        }
        // While any failure is counted, the old device stays in place.
        if (state.rebuild_failures > 0) {
            EXPECT_TRUE(state.hal.device == *old_device);
        }
    };
    h.redraw_after(1ms);
    suite::testing::StdoutCapture out;
    h.run();
    const std::string failure =
        "vossmer-ui: rebuild de device tras DeviceLost falló: request_device failed: sin dispositivo; "
        "reintento al próximo frame";
    // Five failures write lines only for failures 1, 2 and 3, since 4 and 5 are neither among the
    // first three nor a multiple of 50; then the success line.
    EXPECT_EQ(lines_of(out.text()), (std::vector<std::string>{failure, failure, failure, success_line}));
    const auto& attempts = h.gpu.rebuild_attempts();
    ASSERT_EQ(attempts.size(), 6u);
    // Every two attempts in a row are at least rebuild_retry_delay apart.
    for (std::size_t i = 1; i < attempts.size(); ++i)
        EXPECT_GE(attempts[i] - attempts[i - 1], rebuild_retry_delay) << i;
    EXPECT_FALSE(h.state().rebuild_pending);
    EXPECT_FALSE(h.state().hal.device == *old_device);
    EXPECT_EQ(h.log.back(), "present 160x120");
    // The loop slept until each retry instant instead of spinning.
    EXPECT_LT(h.fake.passes(), 40u);
}

TEST(DeviceLoss, FailureLinesAreTheFirstThreeThenEveryFiftieth) {
    // Written for the first three failures and then for each multiple of 50.
    for (const std::uint32_t n : {1u, 2u, 3u, 50u, 100u, 150u})
        EXPECT_TRUE(detail::rebuild_failure_is_written(n)) << n;
    for (const std::uint32_t n : {4u, 5u, 49u, 51u, 99u})
        EXPECT_FALSE(detail::rebuild_failure_is_written(n)) << n;
}

TEST(DeviceLoss, ARendererThatFailsIsRetriedWithItsLine) {
    Harness h;
    RoadApp::view_fn = [](const RoadModel&) { return screen(black); };
    h.before_redraw = [&](RuntimeState<RoadApp>&, int n) {
        if (n != 1) return;
        // One failing renderer init makes the first rebuild write its retry line; a second rebuild
        // then succeeds, as the count of 2 below shows.
        h.gpu.fail_renderer(raster::RasterError::init("sin memoria"));
        script_lost(h);
    };
    h.redraw_after(1ms);
    suite::testing::StdoutCapture out;
    h.run();
    EXPECT_EQ(
        lines_of(out.text()),
        (std::vector<std::string>{"vossmer-ui: renderer vossmer-raster no reinicializó tras DeviceLost: "
                                  "vossmer-raster init: sin memoria; reintento al próximo frame",
                                  success_line}));
    EXPECT_EQ(h.count("rebuild"), 2u);
    EXPECT_EQ(h.log.back(), "present 160x120");
}

TEST(DeviceLoss, TheFirstPresentMilestoneIsWrittenOnceAcrossRebuilds) {
    suite::testing::ScopedEnv timing("VOSSMER_TIMING", std::string(""));
    // The milestone flag is process-wide; if an earlier test already wrote it, this run must write
    // none.
    const bool already = primer_present_hecho();
    Harness h;
    RoadApp::view_fn = [](const RoadModel&) { return screen(black); };
    h.before_redraw = [&](RuntimeState<RoadApp>&, int n) {
        // Losses at redraws 1 and 3 give two rebuilds, yet at most one milestone line.
        if (n == 1 || n == 3) script_lost(h);
    };
    h.redraw_after(1ms).redraw_after(1ms).redraw_after(1ms);
    suite::testing::StdoutCapture out;
    h.run();
    EXPECT_EQ(h.count("rebuild"), 2u);
    EXPECT_EQ(lines_with(out.text(), "[vossmer-timing] primer-present ").size(), already ? 0u : 1u);
    EXPECT_TRUE(primer_present_hecho());
}

}  // namespace
}  // namespace vossmer::ui::road
