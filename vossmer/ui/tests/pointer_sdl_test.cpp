// The pointer on SDL under the X server of `./dev test`, in process: the
// runtime runs the input application on the SDL loop and the real GPU stack
// (the software adapter) while another thread pushes mouse events into SDL's
// queue, as the platform would deliver them. One SDL loop per process: ctest
// runs the test in a process of its own. The cursor is read back from the X
// server (XFixes) with the pointer warped over the node.

#include "input_app.hpp"

#include <vossmer-ui/runtime.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include "sdl_events.hpp"

namespace vossmer::ui {
namespace {

using namespace std::chrono_literals;
using input_test::box;
using input_test::InputApp;
using input_test::InputMsg;
using input_test::InputView;
using input_test::root;
using sdl_test::button;
using sdl_test::motion;
using sdl_test::push;
using sdl_test::wait_for;

// The cursor image the X server shows at the pointer: size, hot spot, pixels.
struct PointerImage {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<unsigned long> pixels;
    bool operator==(const PointerImage&) const = default;
};

std::optional<PointerImage> cursor_at_pointer(Display* display) {
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) return std::nullopt;
    PointerImage shape{
        image->width, image->height, image->xhot, image->yhot,
        std::vector<unsigned long>(image->pixels, image->pixels + image->width * image->height)};
    XFree(image);
    return shape;
}

// The text beam as this process's X library makes it (the same way SDL's X11
// driver does): shown by a small window of our own with the pointer over it.
std::optional<PointerImage> text_beam_shape(Display* display) {
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.cursor = XCreateFontCursor(display, XC_xterm);
    const ::Window probe =
        XCreateWindow(display, RootWindow(display, screen), DisplayWidth(display, screen) - 60,
                      DisplayHeight(display, screen) - 60, 40, 40, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWCursor, &attributes);
    XMapRaised(display, probe);
    XSync(display, False);
    std::optional<PointerImage> shape;
    for (int attempt = 0; attempt < 200 && !shape; ++attempt) {
        XWarpPointer(display, None, probe, 0, 0, 0, 0, 20, 20);
        XSync(display, False);
        std::this_thread::sleep_for(5ms);
        const auto seen = cursor_at_pointer(display);
        if (seen && seen->width > 0) shape = seen;
    }
    XDestroyWindow(display, probe);
    XFreeCursor(display, attributes.cursor);
    XSync(display, False);
    return shape;
}

int count(const std::vector<std::string>& seen, std::string_view prefix) {
    int n = 0;
    for (const std::string& s : seen)
        n += s.starts_with(prefix);
    return n;
}

// The slider's offset: the movements of its drag messages ("drag 5").
float slider_offset(const std::vector<std::string>& seen) {
    float sum = 0.0f;
    for (const std::string& s : seen)
        if (s.starts_with("drag ")) sum += std::stof(s.substr(5));
    return sum;
}

TEST(PointerOnSdl, AClickADragAndTheTextBeam) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    int event_base = 0, error_base = 0;
    if (!XFixesQueryExtension(display, &event_base, &error_base)) {
        XCloseDisplay(display);
        GTEST_SKIP() << "the X server has no XFixes";
    }
    auto backend = create_sdl_backend();
    ASSERT_TRUE(backend) << backend.error();
    EventLoop<InputMsg> loop(std::move(*backend));
    InputApp::reset();

    // Written on the UI thread, read by the pusher.
    std::atomic<int> frames{0};
    std::atomic<int> clicks_drawn{0};
    std::atomic<float> slider_drawn{0.0f};
    std::atomic<bool> text_hovered{false};
    InputApp::main_view = [&](const InputApp::Model& model) {
        ++frames;
        clicks_drawn = count(model.seen, "click");
        const float offset = slider_offset(model.seen);
        slider_drawn = offset;
        text_hovered = !model.seen.empty() && model.seen.back() == "text";
        InputView button_node = box(10, 10, 80, 30);
        button_node.click_message = InputMsg{"click"};
        InputView track = box(10, 60, 300, 20);
        InputView thumb =
            std::move(box(offset, 0, 20, 20)).draggable_at([](bool ended, float dx, float, float, float) {
                if (ended || dx == 0.0f) return std::optional<InputMsg>();
                return std::optional<InputMsg>(InputMsg{"drag " + std::to_string(dx)});
            });
        track.child_views.push_back(std::move(thumb));
        InputView text = box(10, 120, 200, 40);
        text.attrs.hover_background = raster::Color{1, 1, 1, 1};
        text.rare_mut().cursor = compositor::Cursor::text;
        text.rare_mut().input.on_pointer_enter = InputMsg{"text"};
        return root(std::move(button_node), std::move(track), std::move(text));
    };

    std::jthread pusher;
    std::optional<PointerImage> beam;
    std::optional<PointerImage> over_text;
    std::optional<PointerImage> arrow;
    RuntimeProbe probe;
    probe.step = [&](std::string_view step) {
        if (step != "stored") return;
        Uint32 window = 0;
        SDL_Window* sdl_window = nullptr;
        for (Uint32 id = 1; id < 32 && window == 0; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id);
                w && std::strcmp(SDL_GetWindowTitle(w), "vossmer input") == 0) {
                window = id;
                sdl_window = w;
            }
        ASSERT_NE(window, 0u);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(sdl_window, &info)) << SDL_GetError();
        const ::Window x_window = info.info.x11.window;
        pusher = std::jthread([&, window, x_window] {
            EXPECT_TRUE(wait_for([&] { return frames > 0; }));
            // The reference beam first, while the pointer is away from our window.
            beam = text_beam_shape(display);

            push({motion(window, 50, 25), button(window, true, 50, 25), button(window, false, 50, 25)});
            EXPECT_TRUE(wait_for([&] { return clicks_drawn == 1; }));
            push({motion(window, 20, 70), button(window, true, 20, 70)});
            push({motion(window, 35, 70)});
            push({motion(window, 60, 72)});
            push({button(window, false, 60, 72)});
            EXPECT_TRUE(wait_for([&] { return slider_drawn == 40.0f; }));

            // Over the button the window shows the arrow, which is not the beam.
            XWarpPointer(display, None, x_window, 0, 0, 0, 0, 50, 25);
            XSync(display, False);
            wait_for([&] {
                arrow = cursor_at_pointer(display);
                return arrow && arrow->width > 0;
            });
            // The pointer itself over the text node (the X server shows the
            // cursor where the pointer is), and the same move pushed.
            XWarpPointer(display, None, x_window, 0, 0, 0, 0, 100, 140);
            XSync(display, False);
            push({motion(window, 100, 140)});
            EXPECT_TRUE(wait_for([&] { return text_hovered.load(); }));
            wait_for([&] {
                over_text = cursor_at_pointer(display);
                return over_text && beam && *over_text == *beam;
            });

            SDL_Event close{};
            close.window.type = SDL_WINDOWEVENT;
            close.window.windowID = window;
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            push({close});
        });
    };

    Runtime<InputApp> app(loop.create_proxy(), real_gpu_stack(), std::move(probe));
    ASSERT_TRUE(loop.run(app));
    pusher.join();
    XCloseDisplay(display);

    // Once: the frames of the drag and the hover drew the same count.
    EXPECT_EQ(clicks_drawn.load(), 1);
    EXPECT_EQ(slider_drawn.load(), 40.0f);
    ASSERT_TRUE(beam);
    ASSERT_TRUE(over_text);
    EXPECT_EQ(*over_text, *beam);
    ASSERT_TRUE(arrow);
    EXPECT_NE(*arrow, *beam);
    InputApp::reset();
}

}  // namespace
}  // namespace vossmer::ui
