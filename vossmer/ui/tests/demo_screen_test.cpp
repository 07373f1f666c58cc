// The demo as a child process on SDL under the X server of `./dev test`,
// with the GPU on the software adapter and only the embedded fonts: its
// window on screen against a golden picture, also after device losses.
// Every test here reads the screen and holds its resource lock.

#include <vossmer-ui-testing/child_process.hpp>
#include <vossmer-ui-testing/screenshot.hpp>

#include <vossmer-raster-golden/golden.hpp>

#include <gtest/gtest.h>

#include <suite-testing/temp_env.hpp>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vossmer::ui {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;

const raster::golden::GoldenFolder kGoldens{
    VOSSMER_UI_GOLDEN_DIR, raster::golden::update_requested(),
    "vossmer/raster/testing/update-goldens.sh vossmer/ui/vossmer-ui-screen-tests 'DemoOnScreen.*'"};

std::size_t count_lines(const std::string& text, std::string_view prefix) {
    std::size_t count = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        count += line.starts_with(prefix) ? 1 : 0;
    return count;
}

// The last "demo: cuenta {n}" written, 0 before the first.
std::size_t last_count(const std::string& text) {
    const std::string prefix = "demo: cuenta ";
    const std::size_t at = text.rfind(prefix);
    if (at == std::string::npos) return 0;
    return std::stoul(text.substr(at + prefix.size()));
}

// The demo's window, placed for a screenshot, and its picture once it stays
// the same; the picture also goes to the test's folder as shot.png.
struct OnScreen {
    testing::XConnection x;
    testing::XWindow window = 0;

    // Once the demo has presented its first frame (it runs with VOSSMER_TIMING).
    static std::optional<OnScreen> find(const ChildProcess& demo) {
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (demo.out().find("[vossmer-timing] primer-present ") == std::string::npos &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(50ms);
        auto x = testing::XConnection::open();
        if (!x) return std::nullopt;
        auto window = testing::wait_for_window(x->display(), "vossmer demo", demo.pid(), 60s);
        if (!window) return std::nullopt;
        return OnScreen{std::move(*x), *window};
    }

    std::expected<testing::Screenshot, std::string> shot(const suite::testing::TempDir& dir) {
        testing::place_for_screenshot(x.display(), window);
        auto grabbed = testing::grab_steady(x.display(), window, 30s);
        if (grabbed) static_cast<void>(testing::write_png(*grabbed, dir.file("shot.png")));
        return grabbed;
    }
};

bool has_display() {
    return std::getenv("DISPLAY") != nullptr;
}

TEST(DemoOnScreen, TheWindowShowsTheDemoPicture) {
    if (!has_display()) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";
    suite::testing::TempDir dir;
    ChildProcess demo(VOSSMER_DEMO_PATH, dir, {{"VOSSMER_TIMING", ""}});
    auto screen = OnScreen::find(demo);
    ASSERT_TRUE(screen) << demo.err();
    auto shot = screen->shot(dir);
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_TRUE(raster::golden::matches_golden(kGoldens, "demo", shot->pixels()));
    testing::send_close(screen->x.display(), screen->window);
    EXPECT_EQ(demo.wait(60s), 0) << demo.err();
}

TEST(DemoOnScreen, ItSurvivesRepeatedDeviceLossesAndKeepsCounting) {
    if (!has_display()) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";
    suite::testing::TempDir dir;
    ChildProcess demo(VOSSMER_DEMO_PATH, dir,
                      {{"VOSSMER_SIMULATE_DEVICE_LOSS", "3"}, {"VOSSMER_DEMO_TICK", "1"}});
    auto screen = OnScreen::find(demo);
    ASSERT_TRUE(screen) << demo.err();
    const std::string rebuilt = "vossmer-ui: stack GPU reconstruido tras DeviceLost";
    const auto end = std::chrono::steady_clock::now() + 90s;
    while (count_lines(demo.out(), rebuilt) < 5 && demo.running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(100ms);
    const std::string out = demo.out();
    ASSERT_GE(count_lines(out, rebuilt), 5u) << out << demo.err();
    // The counter goes on after the rebuilds.
    const std::size_t counted = last_count(out);
    EXPECT_GE(counted, 5u);
    const auto later = std::chrono::steady_clock::now() + 30s;
    while (last_count(demo.out()) <= counted && std::chrono::steady_clock::now() < later)
        std::this_thread::sleep_for(100ms);
    EXPECT_GT(last_count(demo.out()), counted);
    auto shot = screen->shot(dir);
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_TRUE(raster::golden::matches_golden(kGoldens, "demo", shot->pixels()));
    testing::send_close(screen->x.display(), screen->window);
    EXPECT_EQ(demo.wait(60s), 0) << demo.err();
}

}  // namespace
}  // namespace vossmer::ui
