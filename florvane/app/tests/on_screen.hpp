#pragma once
// The screen fixture as a child process on the X server of `./dev test`, for
// the screen tests: its window found, placed and grabbed once the program says
// its UI loop has come to rest after the script.

#include "screen_fixture.hpp"

#include <suite-testing/temp_env.hpp>
#include <vossmer-ui-testing/child_process.hpp>
#include <vossmer-ui-testing/screenshot.hpp>
#include <vossmer-ui/diagnostics/timing.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace florvane::testing {

// Two equal grabs this far apart make a steady picture. The pictures are
// taken only once the program says its loop has come to rest after the script,
// so this only covers the way from the presented frame to the X server.
inline constexpr std::chrono::milliseconds kSteadyInterval{250};

// One run of the fixture program, with a configuration folder of its own and
// the timing milestones on.
class OnScreen {
  public:
    explicit OnScreen(std::vector<vossmer::ui::testing::EnvChange> options)
        : x_(vossmer::ui::testing::XConnection::open()) {
        options.emplace_back("XDG_CONFIG_HOME", dir_.file("config").string());
        options.emplace_back("VOSSMER_TIMING", "1");
        app_.emplace(FLORVANE_FIXTURE_PATH, dir_, options);
        if (!x_) return;
        window_ = vossmer::ui::testing::wait_for_window(x_->display(), Florvane::title(), app_->pid(),
                                                        std::chrono::seconds(60));
    }

    // Whether the window is there and the output has shown `milestone`
    // within a minute.
    ::testing::AssertionResult reached(std::string_view milestone) {
        if (!window_) return ::testing::AssertionFailure() << "no window\n" << app_->err();
        const std::string line = "[vossmer-timing] " + std::string(milestone);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (app_->out().find(line) == std::string::npos && app_->running() &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (app_->out().find(line) != std::string::npos) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no " << milestone << "\n" << app_->out() << app_->err();
    }

    // Whether the UI loop came to rest, within `limit`, after the output
    // showed `milestone`: the window then shows the model as it stood then.
    ::testing::AssertionResult rested_after(std::string_view milestone,
                                            std::chrono::seconds limit = std::chrono::seconds(120)) {
        if (!window_) return ::testing::AssertionFailure() << "no window\n" << app_->err();
        const std::string seen = "[vossmer-timing] " + std::string(milestone);
        const std::string rest = "[vossmer-timing] " + std::string(vossmer::ui::rest_milestone);
        const auto rested = [&] {
            const std::string out = app_->out();
            const std::size_t at = out.find(seen);
            return at != std::string::npos && out.find(rest, at) != std::string::npos;
        };
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!rested() && app_->running() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (rested()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no rest after " << milestone << "\n"
                                             << app_->out() << app_->err();
    }

    // Once two grabs `kSteadyInterval` apart are equal; also written to the
    // test's folder as <name>.png.
    std::expected<vossmer::ui::testing::Screenshot, std::string> steady(const std::string& name) {
        auto shot = vossmer::ui::testing::grab_steady(x_->display(), *window_, std::chrono::seconds(20),
                                                      kSteadyInterval);
        if (shot) (void)vossmer::ui::testing::write_png(*shot, dir_.file(name + ".png"));
        return shot;
    }
    std::expected<vossmer::ui::testing::Screenshot, std::string> now() {
        return vossmer::ui::testing::grab(x_->display(), *window_);
    }
    void place() {
        if (window_) vossmer::ui::testing::place_for_screenshot(x_->display(), *window_);
    }

    // The exit status after a close request.
    int close() {
        vossmer::ui::testing::send_close(x_->display(), *window_);
        return app_->wait(std::chrono::seconds(60));
    }
    std::string out() const { return app_->out(); }
    std::string err() const { return app_->err(); }
    bool running() { return app_->running(); }

  private:
    suite::testing::TempDir dir_;
    std::optional<vossmer::ui::testing::ChildProcess> app_;
    std::optional<vossmer::ui::testing::XConnection> x_;
    std::optional<vossmer::ui::testing::XWindow> window_;
};

// The steady picture of the fixture once `script` has run, closed afterwards.
inline std::expected<vossmer::ui::testing::Screenshot, std::string> settled_shot(
    const std::string& name, std::string script, std::vector<vossmer::ui::testing::EnvChange> options = {}) {
    options.emplace_back("FLORVANE_FIXTURE_SCRIPT", std::move(script));
    OnScreen screen(std::move(options));
    // Placed first: the redraw that placing asks for comes long before the
    // loop's rest after the script.
    screen.place();
    if (auto rested = screen.rested_after(kScriptDoneMilestone); !rested)
        return std::unexpected(rested.message());
    auto shot = screen.steady(name);
    const int status = screen.close();
    if (shot && status != 0)
        return std::unexpected("exit status " + std::to_string(status) + "\n" + screen.err());
    return shot;
}

inline bool has_display() {
    return std::getenv("DISPLAY") != nullptr;
}

}  // namespace florvane::testing
