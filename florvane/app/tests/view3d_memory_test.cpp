// The 3D view's memory through the runtime's headless frame road, with the
// real 3D painter on the software adapter: frames in 3D mode and switches
// between the modes leave the process's resident memory where it settled.
// The window is small (320 × 200) so that the ray marcher's pixels stay few.

#include "headless_window.hpp"

#include <suite-testing/temp_env.hpp>

#include <gtest/gtest.h>

#include <optional>

namespace florvane::testing {
namespace {

// How far the resident memory may drift: allocator noise, not a frame's worth
// of a leak (which was 10–20 MB a frame).
constexpr double kDriftMb = 8.0;

// AddressSanitizer's allocator keeps much of what is freed (its quarantine,
// its size classes), so there the frames run for their errors and the tests
// skip before the memory is weighed.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
constexpr const char* kNotWeighed =
    "AddressSanitizer keeps freed memory in its quarantine: the frames ran, the memory is not weighed";

// The resident memory now within the drift of `before`, taken at `when`; a
// reading that failed fails the test.
void expect_settled(std::optional<double> before, const char* when) {
    const std::optional<double> now = resident_mb();
    ASSERT_TRUE(before && now) << "VmRSS could not be read from /proc/self/status";
    EXPECT_LT(*now - *before, kDriftMb) << when << ": " << *before << " MB";
}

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
    std::optional<double> after_30;
    for (int frame = 1; frame <= 150; ++frame) {
        // The camera moves every frame, as under an orbit drag.
        window.dispatch(msg::Orbit3d{3.0f, frame % 2 == 0 ? 1.0f : -1.0f});
        window.frame();
        if (frame == 30) after_30 = resident_mb();
    }
    if (kAddressSanitizer) GTEST_SKIP() << kNotWeighed;
    expect_settled(after_30, "frame 30");
}

TEST(View3dMemory, SwitchingBetween2dAnd3dEndsWhereItStarted) {
    const suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    HeadlessWindow window(settled_model(few_ticks()), 320, 200);
    std::optional<double> after_first;
    for (int switch_ = 1; switch_ <= 20; ++switch_) {
        window.dispatch(msg::ToggleMode3d{});
        window.dispatch(msg::Orbit3d{5.0f, 0.0f});
        window.frame();
        window.frame();
        if (switch_ == 2) after_first = resident_mb();
    }
    EXPECT_FALSE(window.model().mode_3d);
    if (kAddressSanitizer) GTEST_SKIP() << kNotWeighed;
    expect_settled(after_first, "after the first round trip");
}

}  // namespace
}  // namespace florvane::testing
