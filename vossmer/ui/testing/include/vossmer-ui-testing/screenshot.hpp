#pragma once
// Screenshots of a running program's window on the X server of the tests
// (the private Xvfb of `./dev test`): find the window by its title (and the
// process that made it), move it to the screen's bottom-right corner, where
// no test window opens, raise it, and read its pixels with XGetImage. Tests
// that read the screen hold the ctest resource lock `screen_lock`, so that
// no two of them place windows in that corner at once.

#include <vossmer-raster/renderer.hpp>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _XDisplay;

namespace vossmer::ui::testing {

// An X window id.
using XWindow = unsigned long;

// The ctest RESOURCE_LOCK of the tests that read the screen.
inline constexpr std::string_view screen_lock = "x-screen";

// A connection to the server named by DISPLAY. While it is open, X errors
// (from windows other tests destroy while this one walks the tree) are
// ignored: they only mean "not this window".
class XConnection {
  public:
    // Empty without DISPLAY or when the server does not answer.
    static std::optional<XConnection> open();
    ~XConnection();
    XConnection(XConnection&& other) noexcept;
    XConnection& operator=(XConnection&&) = delete;
    XConnection(const XConnection&) = delete;

    _XDisplay* display() const { return display_; }

  private:
    explicit XConnection(_XDisplay* display) : display_(display) {}
    _XDisplay* display_ = nullptr;
};

// The viewable window titled `title` (made by process `owner` when given,
// from the _NET_WM_PID property SDL sets).
std::optional<XWindow> find_window(_XDisplay* display, std::string_view title, std::optional<pid_t> owner);
// The same, asked every 50 ms until `limit`.
std::optional<XWindow> wait_for_window(_XDisplay* display, std::string_view title, std::optional<pid_t> owner,
                                       std::chrono::milliseconds limit);
// Asks the window to close as a window manager would.
void send_close(_XDisplay* display, XWindow window);

// A window's pixels: premultiplied BGRA bytes (opaque), `width` × 4 per row.
struct Screenshot {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bgra;

    // For the golden-image checks of vossmer-raster-golden.
    raster::PixelsView pixels() const;
};

// Moves the window so that its bottom-right corner is the screen's, raises
// it, moves the pointer to the screen's top-left corner, off the window, and
// asks it to draw itself again (an Expose event).
void place_for_screenshot(_XDisplay* display, XWindow window);
// The window's pixels now.
[[nodiscard]] std::expected<Screenshot, std::string> grab(_XDisplay* display, XWindow window);
// Grabs every `interval` until two grabs in a row are equal (the program has
// drawn what it shows for good) and not of one colour, within `limit`: a
// window that was just moved or mapped is cleared by the X server until the
// program draws it again, and on a loaded machine two grabs can both fall in
// that gap.
[[nodiscard]] std::expected<Screenshot, std::string> grab_steady(
    _XDisplay* display, XWindow window, std::chrono::milliseconds limit,
    std::chrono::milliseconds interval = std::chrono::milliseconds(300));
// Writes the screenshot as a PNG file.
[[nodiscard]] std::expected<void, std::string> write_png(const Screenshot& shot,
                                                         const std::filesystem::path& path);

}  // namespace vossmer::ui::testing
