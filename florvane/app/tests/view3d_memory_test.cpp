// The 3D view's memory through the runtime's headless frame road, with the
// real 3D painter on the software adapter: frames in 3D mode and switches
// between the modes leave the process's resident memory where it settled.
// The window is small (320 × 200) so that the ray marcher's pixels stay few.

#include "headless_window.hpp"

#include <suite-testing/temp_env.hpp>

#include <gtest/gtest.h>

namespace florvane::testing {
namespace {

// How far the resident memory may drift: allocator noise, not a frame's worth
// of a leak (which was 10–20 MB a frame).
constexpr double kDriftMb = 8.0;

// AddressSanitizer's allocator keeps much of what is freed (its quarantine,
// its size classes), so there the frames run for their errors and the memory
// is not weighed.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryWeighed = false;
#else
constexpr bool kMemoryWeighed = true;
#endif

FixtureOptions few_ticks() {
    FixtureOptions options;
    options.ticks = 12;
    return options;
}

TEST(View3dMemory, FramesIn3dModeKeepTheMemoryTheyHadAfterThirty) {
    const suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    HeadlessWindow window(settled_model(few_ticks()), 320, 200);
    window.dispatch(msg::ToggleMode3d{});
    ASSERT_TRUE(window.model().mode_3d);
    double after_30 = 0.0;
    for (int frame = 1; frame <= 150; ++frame) {
        // The camera moves every frame, as under an orbit drag.
        window.dispatch(msg::Orbit3d{3.0f, frame % 2 == 0 ? 1.0f : -1.0f});
        window.frame();
        if (frame == 30) after_30 = resident_mb();
    }
    if (kMemoryWeighed) {
        EXPECT_LT(resident_mb() - after_30, kDriftMb) << "frame 30: " << after_30 << " MB";
    }
}

TEST(View3dMemory, SwitchingBetween2dAnd3dEndsWhereItStarted) {
    const suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    HeadlessWindow window(settled_model(few_ticks()), 320, 200);
    double after_first = 0.0;
    for (int switch_ = 1; switch_ <= 20; ++switch_) {
        window.dispatch(msg::ToggleMode3d{});
        window.dispatch(msg::Orbit3d{5.0f, 0.0f});
        window.frame();
        window.frame();
        if (switch_ == 2) after_first = resident_mb();
    }
    EXPECT_FALSE(window.model().mode_3d);
    EXPECT_LT(resident_mb() - after_first, kDriftMb)
        << "after the first round trip: " << after_first << " MB";
}

}  // namespace
}  // namespace florvane::testing
