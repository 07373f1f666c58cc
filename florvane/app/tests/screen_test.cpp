// The program as a child process on SDL under the X server of `./dev test`,
// with the GPU on the software adapter and a configuration folder of its own:
// its window, a few seconds of ticks and plan jobs without a diagnostic line,
// and a clean exit at a close request. It grabs the window to read its size, so
// it holds the screen's resource lock.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <suite-testing/temp_env.hpp>
#include <vossmer-ui-testing/child_process.hpp>
#include <vossmer-ui-testing/screenshot.hpp>

namespace florvane {
namespace {

// A guard against a close that hangs, not a speed: the exit takes about half
// a second on an idle machine, but its teardown (the GPU stack, the rewind
// ring's worlds, under the sanitizers the leak check over that heap) can take
// seconds on a busy one. The time is printed.
constexpr auto kCloseBound = std::chrono::seconds(30);

using namespace std::chrono_literals;
namespace uitest = vossmer::ui::testing;

TEST(FlorvaneOnScreen, RunsAndClosesCleanly) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";
    suite::testing::TempDir dir;
    uitest::ChildProcess app(FLORVANE_PROGRAM_PATH, dir,
                             {{"XDG_CONFIG_HOME", dir.file("config").string()}, {"VOSSMER_TIMING", "1"}});
    std::optional<uitest::XConnection> x = uitest::XConnection::open();
    ASSERT_TRUE(x);
    const std::optional<uitest::XWindow> window =
        uitest::wait_for_window(x->display(), "florvane · campo medio (vossmer)", app.pid(), 60s);
    ASSERT_TRUE(window) << app.err();

    const auto shot = uitest::grab(x->display(), *window);
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_EQ(shot->width, 1120u);
    EXPECT_EQ(shot->height, 720u);

    // The first frame, then three seconds of ticks, each followed by a plan job.
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (app.out().find("primer-present") == std::string::npos && app.running() &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    ASSERT_NE(app.out().find("primer-present"), std::string::npos) << app.out() << app.err();
    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(app.running()) << app.err();
    EXPECT_EQ(app.err().find("florvane · "), std::string::npos) << app.err();

    // Closing waits on no job or timer: the plan jobs and the tick timer run
    // on detached threads the exit does not join.
    uitest::send_close(x->display(), *window);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(app.wait(60s), 0) << app.err();
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    std::printf("closed in %lld ms\n", static_cast<long long>(took.count()));
    EXPECT_LT(took, kCloseBound) << app.err();
}

}  // namespace
}  // namespace florvane
