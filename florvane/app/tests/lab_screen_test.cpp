// The Lab tab on screen: the screen fixture as a child process on SDL under
// the X server of `./dev test`, on the software adapter, with only the
// embedded fonts and a configuration folder of its own, the side panel's
// rectangle against golden pictures: the tab empty, full at scroll offsets
// that together show every row, and with a sweep running. Closing the window
// while the ensemble's actor runs ends the program with status 0. Every test
// reads the screen and holds its resource lock.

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

constexpr auto kSteadyInterval = 250ms;

// Written by the UI loop each time it comes to rest after drawing.
constexpr std::string_view kRestMilestone = "reposo";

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

// One run of the fixture program: its window found, placed and grabbed.
class OnScreen {
  public:
    explicit OnScreen(std::vector<uitest::EnvChange> options) : x_(uitest::XConnection::open()) {
        options.emplace_back("XDG_CONFIG_HOME", dir_.file("config").string());
        options.emplace_back("VOSSMER_TIMING", "1");
        app_.emplace(FLORVANE_FIXTURE_PATH, dir_, options);
        if (!x_) return;
        window_ = uitest::wait_for_window(x_->display(), Florvane::title(), app_->pid(), 60s);
    }

    // Whether the UI loop came to rest, within `limit`, after the output
    // showed `milestone`: the window then shows the model as it stood then.
    ::testing::AssertionResult rested_after(std::string_view milestone, std::chrono::seconds limit = 120s) {
        if (!window_) return ::testing::AssertionFailure() << "no window\n" << app_->err();
        const std::string seen = "[vossmer-timing] " + std::string(milestone);
        const std::string rest = "[vossmer-timing] " + std::string(kRestMilestone);
        const auto rested = [&] {
            const std::string out = app_->out();
            const std::size_t at = out.find(seen);
            return at != std::string::npos && out.find(rest, at) != std::string::npos;
        };
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!rested() && app_->running() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(50ms);
        if (rested()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no rest after " << milestone << "\n"
                                             << app_->out() << app_->err();
    }

    // Once two grabs `kSteadyInterval` apart are equal; also written to the
    // test's folder as <name>.png.
    std::expected<uitest::Screenshot, std::string> steady(const std::string& name) {
        auto shot = uitest::grab_steady(x_->display(), *window_, 20s, kSteadyInterval);
        if (shot) (void)uitest::write_png(*shot, dir_.file(name + ".png"));
        return shot;
    }
    void place() {
        if (window_) uitest::place_for_screenshot(x_->display(), *window_);
    }
    // The exit status after a close request.
    int close() {
        uitest::send_close(x_->display(), *window_);
        return app_->wait(60s);
    }
    std::string err() const { return app_->err(); }

  private:
    suite::testing::TempDir dir_;
    std::optional<uitest::ChildProcess> app_;
    std::optional<uitest::XConnection> x_;
    std::optional<uitest::XWindow> window_;
};

// The steady picture of the fixture once `script` has run, closed afterwards.
std::expected<uitest::Screenshot, std::string> settled_shot(const std::string& name, std::string script) {
    OnScreen screen({{"FLORVANE_FIXTURE_SCRIPT", std::move(script)}});
    // Placed first: the redraw that placing asks for comes long before the
    // loop's rest after the script.
    screen.place();
    if (auto rested = screen.rested_after(testing::kScriptDoneMilestone); !rested)
        return std::unexpected(rested.message());
    auto shot = screen.steady(name);
    const int status = screen.close();
    if (shot && status != 0)
        return std::unexpected("exit status " + std::to_string(status) + "\n" + screen.err());
    return shot;
}

bool has_display() {
    return std::getenv("DISPLAY") != nullptr;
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
