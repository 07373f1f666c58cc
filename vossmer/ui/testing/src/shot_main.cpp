// vossmer-ui-shot <title> <pid> <file.png>: one screenshot of a running
// program's window on the X server in DISPLAY, then the window's close
// request. Exits 0 once the PNG is written.

#include <vossmer-ui-testing/screenshot.hpp>

#include <sys/types.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string_view>
#include <thread>

namespace {

namespace testing = vossmer::ui::testing;

int fail(std::string_view what) {
    std::fprintf(stderr, "vossmer-ui-shot: %.*s\n", static_cast<int>(what.size()), what.data());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return fail("usage: vossmer-ui-shot <title> <pid> <file.png>");
    const std::string_view title = argv[1];
    const std::string_view pid_text = argv[2];
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
    if (error != std::errc{} || end != pid_text.data() + pid_text.size() || pid <= 0)
        return fail("the process id is not a number");

    std::optional<testing::XConnection> connection = testing::XConnection::open();
    if (!connection) return fail("no X display answers (DISPLAY)");
    const std::optional<testing::XWindow> window =
        testing::wait_for_window(connection->display(), title, pid, std::chrono::seconds(30));
    if (!window) return fail("no window with that title and process");
    testing::place_for_screenshot(connection->display(), *window);
    // Placing asks the window to draw itself again.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto shot = testing::grab(connection->display(), *window);
    if (!shot) return fail(shot.error());
    if (auto written = testing::write_png(*shot, argv[3]); !written) return fail(written.error());
    testing::send_close(connection->display(), *window);
    return 0;
}
