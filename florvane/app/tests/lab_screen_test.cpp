// The Lab tab on screen: the screen fixture as a child process on SDL under
// the X server of `./dev test`, on the software adapter, with only the
// embedded fonts and a configuration folder of its own, the side panel's
// rectangle against golden pictures: the tab empty, full at scroll offsets
// that together show every row, and with a sweep running. Closing the window
// while the ensemble's actor runs ends the program with status 0. Every test
// reads the screen and holds its resource lock.

#include "on_screen.hpp"
#include "screen_fixture.hpp"

#include <suite-testing/temp_env.hpp>
#include <vossmer-raster-golden/golden.hpp>
#include <vossmer-ui-testing/child_process.hpp>
#include <vossmer-ui-testing/screenshot.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace florvane {
namespace {

using namespace std::chrono_literals;
namespace uitest = vossmer::ui::testing;
namespace golden = vossmer::raster::golden;
using testing::has_display;
using testing::OnScreen;
using testing::settled_shot;

const golden::GoldenFolder kGoldens{FLORVANE_SCREEN_GOLDEN_DIR, golden::update_requested(),
                                    "vossmer/raster/testing/update-goldens.sh "
                                    "florvane/app/florvane-app-lab-screen-tests 'LabOnScreen.*'"};

// The side panel: right of the map pane, under the status bar, to the
// window's bottom.
constexpr std::uint32_t kPanelX = 880, kPanelY = 64, kPanelW = 240, kPanelH = 656;

vossmer::raster::PixelsView panel_of(const uitest::Screenshot& shot) {
    const vossmer::raster::PixelsView all = shot.pixels();
    return {all.data + std::size_t(kPanelY) * std::size_t(all.stride) + std::size_t(kPanelX) * 4, all.stride,
            kPanelW, kPanelH};
}

// The Lab tab full: the loop closed (its target line on the population
// chart), the ensemble on with a band of 200 samples, 200 history samples, and
// a finished 10 × 10 diagram shown as its difference to a compatible baseline
// (the second sweep with the live concepts).
constexpr std::string_view kFullLab =
    "msg SelectPanelTab 3\n"
    "msg RunPhaseSweep\n"
    "wait phase_lab.progress\n"
    "msg FreezeBaseline\n"
    "msg TogglePhaseConceptos\n"
    "msg RunPhaseSweep\n"
    "wait phase_lab.progress\n"
    "msg TogglePhaseView\n"
    "msg ToggleStability\n"
    "msg ToggleEnsemble\n"
    "set lab 200\n"
    "set band 200\n";

TEST(LabOnScreen, TheTabEmptyAndFullMatchesItsGoldens) {
    if (!has_display()) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";
    struct Case {
        std::string name;
        std::string script;
    };
    // The panel is 656 px high and a step of the scroll 28 px: the four
    // offsets overlap and reach the tab's last row.
    const std::vector<Case> cases{
        // Scrolled to the two hints.
        {"screen_lab_empty", "msg SelectPanelTab 3\nmsg ScrollPanel 12\n"},
        {"screen_lab_full_0", std::string(kFullLab)},
        {"screen_lab_full_1", std::string(kFullLab) + "msg ScrollPanel 20\n"},
        {"screen_lab_full_2", std::string(kFullLab) + "msg ScrollPanel 40\n"},
        {"screen_lab_full_3", std::string(kFullLab) + "msg ScrollPanel 60\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shot = settled_shot(c.name, c.script);
        ASSERT_TRUE(shot) << shot.error();
        ASSERT_EQ(shot->width, 1120u);
        ASSERT_EQ(shot->height, 720u);
        EXPECT_TRUE(golden::matches_golden(kGoldens, c.name, panel_of(*shot)));
    }
}

TEST(LabOnScreen, ASweepInProgressMatchesItsGoldens) {
    if (!has_display()) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";
    for (const char* done : {"40", "100"}) {
        const std::string name = std::string("screen_lab_sweep_") + done;
        SCOPED_TRACE(name);
        // Scrolled so that the progress label and its bar show.
        const auto shot = settled_shot(name, "msg SelectPanelTab 3\nset phase_lab.progress " +
                                                 std::string(done) + " 100\nmsg ScrollPanel 8\n");
        ASSERT_TRUE(shot) << shot.error();
        EXPECT_TRUE(golden::matches_golden(kGoldens, name, panel_of(*shot)));
    }
}

// The window closed while the ensemble's actor steps its replicas: the model
// and its actor are dropped, the detached actor thread finishes its queued
// steps on its own, and the program still ends with status 0.
TEST(LabOnScreen, ClosingWithTheEnsembleOnEndsCleanly) {
    if (!has_display()) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";
    std::string script = "msg SelectPanelTab 3\nmsg ToggleEnsemble\n";
    for (int i = 0; i < 3; ++i)
        script += "msg Tick\n";
    // The first sample has come; the ticks after it leave steps queued.
    script += "wait band\nmsg Tick\nmsg Tick\n";
    OnScreen screen({{"FLORVANE_FIXTURE_SCRIPT", script}});
    ASSERT_TRUE(screen.rested_after(testing::kScriptDoneMilestone));
    EXPECT_EQ(screen.close(), 0) << screen.err();
}

}  // namespace
}  // namespace florvane
