// The demo application as a child process on SDL under the X server of
// `./dev test`, with the GPU on the software adapter: how it starts, how it
// ends, and its exit statuses.

#include <vossmer-ui-testing/child_process.hpp>
#include <vossmer-ui-testing/screenshot.hpp>

#include <gtest/gtest.h>

#include <suite-testing/temp_env.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using vossmer::ui::testing::EnvChange;

bool has_display() {
    return std::getenv("DISPLAY") != nullptr;
}

// The demo started with the environment changed as asked.
struct Demo : vossmer::ui::testing::ChildProcess {
    Demo(const suite::testing::TempDir& dir, const std::vector<EnvChange>& changes)
        : ChildProcess(VOSSMER_DEMO_PATH, dir, changes) {}
};

TEST(RuntimeOnSdl, TheWindowIsShownAndACloseRequestEndsTheDemoWithZero) {
    if (!has_display()) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";
    const struct {
        const char* name;
        std::vector<EnvChange> env;
    } rows[] = {
        {"plain", {}},
        // A periodic thread and a job still asleep when `run` returns.
        {"threads", {{"VOSSMER_DEMO_HILOS", "1"}}},
    };
    auto x = vossmer::ui::testing::XConnection::open();
    ASSERT_TRUE(x);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        suite::testing::TempDir dir;
        Demo demo(dir, row.env);
        // By title and process: a demo of another test, or the previous demo
        // of this one whose window the server has not destroyed yet, can
        // carry the same title.
        const auto window =
            vossmer::ui::testing::wait_for_window(x->display(), "vossmer demo", demo.pid(), 60s);
        ASSERT_TRUE(window) << demo.err();
        vossmer::ui::testing::send_close(x->display(), *window);
        EXPECT_EQ(demo.wait(60s), 0) << demo.err();
        EXPECT_NE(demo.out().find("demo: run returned\n"), std::string::npos) << demo.err();
    }
}

TEST(RuntimeOnSdl, WithoutALoopTheDemoSaysSoAndExitsWithThree) {
    const std::string prefix = "vossmer-ui · no pude crear el event loop (";
    const std::string suffix = "): no hay compositor/display accesible. Salgo sin panichear.\n";
    const struct {
        const char* name;
        std::vector<EnvChange> env;
    } rows[] = {
        {"no display", {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}}},
        {"second loop", {{"VOSSMER_DEMO_DOBLE", "1"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (std::string(row.name) == "second loop" && !has_display()) continue;
        suite::testing::TempDir dir;
        Demo demo(dir, row.env);
        EXPECT_EQ(demo.wait(60s), 3) << demo.err();
        const std::string out = demo.out();
        EXPECT_TRUE(out.starts_with(prefix)) << out;
        EXPECT_TRUE(out.ends_with(suffix)) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
}

TEST(RuntimeOnSdl, AnOpenGlRequestFindsNoAdapterAndExitsWith101) {
    if (!has_display()) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";
    suite::testing::TempDir dir;
    Demo demo(dir, {{"VOSSMER_GPU_BACKEND", "gl"}});
    EXPECT_EQ(demo.wait(60s), 101);
    const std::string err = demo.err();
    EXPECT_NE(err.find("hal: NoAdapter\n"), std::string::npos) << err;
    EXPECT_EQ(demo.out().find("demo: run returned"), std::string::npos);
}

}  // namespace
