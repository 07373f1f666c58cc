/*
 * X11 helpers for tests that read a program's window. find_window walks the window tree
 * depth-first for a viewable window with the title, checking the _NET_WM_PID owner when one is
 * given. place_for_screenshot moves the window to the bottom-right corner, raises it and sends it
 * an Expose. grab reads the pixels into opaque BGRA, and grab_steady repeats grabs until two in a
 * row match and are not one colour. write_png stores a shot through cairo.
 */
#include "vossmer-ui-testing/screenshot.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace vossmer::ui::testing {
namespace {

// Returning 0 lets Xlib carry on; failed calls then show up only as failed return values.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

// The channel of `pixel` that `mask` selects, shifted down to a byte.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    // A zero mask gives 0. Otherwise the masked bits are shifted down by the mask's trailing
    // zeros: mask 0x00ff0000 on pixel 0x123456 gives 0x12.
    if (mask == 0) return 0;
    return static_cast<std::uint8_t>((pixel & mask) >> __builtin_ctzl(mask));
}

std::optional<pid_t> window_pid(Display* display, Window window) {
    // With only_if_exists, an atom never interned means no window has the property, so nothing is
    // read.
    const Atom property = XInternAtom(display, "_NET_WM_PID", True);
    if (property == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Asks for one 32-bit CARDINAL item at offset 0.
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) != Success)
        return std::nullopt;
    std::optional<pid_t> pid;
    if (data && type == XA_CARDINAL && format == 32 && items == 1)
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

std::optional<Window> find_below(Display* display, Window root, std::string_view title,
                                 std::optional<pid_t> owner) {
    Window parent = 0;
    Window root_return = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root_return, &parent, &children, &count)) return std::nullopt;
    std::optional<Window> found;
    // Depth-first: each child is checked, then its subtree is searched before the next sibling,
    // and the walk stops at the first match.
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            XWindowAttributes attributes{};
            // A window matches on title, on owner when one is given, and on being viewable.
            if (std::string_view(name) == title && (!owner || window_pid(display, children[i]) == owner) &&
                XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
        if (!found) found = find_below(display, children[i], title, owner);
    }
    if (children) XFree(children);
    return found;
}

// Whether every pixel of the shot is the same.
bool one_colour(const Screenshot& shot) {
    const std::vector<std::uint8_t>& p = shot.bgra;
    // Compares every pixel with the first; an empty shot or a single-pixel shot counts as one
    // colour.
    for (std::size_t i = 4; i + 4 <= p.size(); i += 4)
        if (!std::equal(p.begin() + i, p.begin() + i + 4, p.begin())) return false;
    return true;
}

}  // namespace

std::optional<XConnection> XConnection::open() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return std::nullopt;
    // The handler is process-wide and is not restored when the connection closes.
    XSetErrorHandler(ignore_x_error);
    return XConnection(display);
}

XConnection::~XConnection() {
    if (display_) XCloseDisplay(display_);
}

// The moved-from connection is left null, so its destructor does not close the display.
XConnection::XConnection(XConnection&& other) noexcept : display_(std::exchange(other.display_, nullptr)) {}

std::optional<XWindow> find_window(_XDisplay* display, std::string_view title, std::optional<pid_t> owner) {
    return find_below(display, DefaultRootWindow(display), title, owner);
}

std::optional<XWindow> wait_for_window(_XDisplay* display, std::string_view title, std::optional<pid_t> owner,
                                       std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (auto window = find_window(display, title, owner)) return window;
        // The window is looked for at least once, even with a zero limit.
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void send_close(_XDisplay* display, XWindow window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // WM_DELETE_WINDOW in the first data word, with CurrentTime as the timestamp, as the
    // WM_PROTOCOLS convention expects.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

raster::PixelsView Screenshot::pixels() const {
    return {bgra.data(), static_cast<int>(width * 4), width, height};
}

void place_for_screenshot(_XDisplay* display, XWindow window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return;
    const int screen_width = DisplayWidth(display, DefaultScreen(display));
    const int screen_height = DisplayHeight(display, DefaultScreen(display));
    // Screen size minus the window size puts its bottom-right corner on the screen's.
    XMoveWindow(display, window, screen_width - attributes.width, screen_height - attributes.height);
    XRaiseWindow(display, window);
    // The pointer to the screen's top-left corner, off the window now in the
    // bottom-right one: an earlier test on the same server may have left it
    // where this window lies, and the picture would show a hovered row.
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 0, 0);
    XEvent expose{};
    expose.xexpose.type = Expose;
    expose.xexpose.window = window;
    expose.xexpose.width = attributes.width;
    expose.xexpose.height = attributes.height;
    // A synthetic Expose covering the whole window. XSync waits until the server has handled the
    // move, raise, warp and event.
    XSendEvent(display, window, False, ExposureMask, &expose);
    XSync(display, False);
}

std::expected<Screenshot, std::string> grab(_XDisplay* display, XWindow window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return std::unexpected("la ventana ya no existe");
    // Coordinates are relative to the window. A window partly off screen can make this fail.
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return std::unexpected("XGetImage falló (¿ventana fuera de la pantalla?)");
    Screenshot shot;
    shot.width = static_cast<std::uint32_t>(attributes.width);
    shot.height = static_cast<std::uint32_t>(attributes.height);
    shot.bgra.resize(std::size_t(shot.width) * shot.height * 4);
    for (std::uint32_t y = 0; y < shot.height; ++y)
        for (std::uint32_t x = 0; x < shot.width; ++x) {
            // The pixel is read through the image's channel masks, so the visual's layout does not
            // matter.
            const unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
            std::uint8_t* out = &shot.bgra[(std::size_t(y) * shot.width + x) * 4];
            out[0] = channel(pixel, image->blue_mask);
            out[1] = channel(pixel, image->green_mask);
            out[2] = channel(pixel, image->red_mask);
            // Alpha is always 255, so premultiplied and straight values are the same.
            out[3] = 255;
        }
    XDestroyImage(image);
    return shot;
}

std::expected<Screenshot, std::string> grab_steady(_XDisplay* display, XWindow window,
                                                   std::chrono::milliseconds limit,
                                                   std::chrono::milliseconds interval) {
    const auto end = std::chrono::steady_clock::now() + limit;
    auto last = grab(display, window);
    for (;;) {
        // A failed grab ends the wait at once with its error.
        if (!last) return last;
        if (std::chrono::steady_clock::now() >= end) return std::unexpected("la ventana no se quedó quieta");
        std::this_thread::sleep_for(interval);
        auto next = grab(display, window);
        // A failed next grab becomes last and is returned on the next pass. A shot all of one
        // colour never counts as steady, however many times it repeats.
        if (next && next->bgra == last->bgra && !one_colour(*next)) return next;
        last = std::move(next);
    }
}

std::expected<void, std::string> write_png(const Screenshot& shot, const std::filesystem::path& path) {
    // Copied because cairo takes writable data; on little-endian hosts, cairo's ARGB32 is laid out
    // as B, G, R, A bytes in memory.
    std::vector<std::uint8_t> bytes = shot.bgra;
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(bytes.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(shot.width),
                                            static_cast<int>(shot.height), static_cast<int>(shot.width * 4));
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    // cairo's status text becomes the error.
    if (status != CAIRO_STATUS_SUCCESS) return std::unexpected(std::string(cairo_status_to_string(status)));
    return {};
}

}  // namespace vossmer::ui::testing
