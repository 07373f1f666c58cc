// The event loop on SDL under an X server (./dev test starts Xvfb). SDL allows
// one event loop per process, and so every test here creates its own: ctest
// runs each test in a process of its own.
#include <gtest/gtest.h>

#include <suite-testing/temp_env.hpp>
#include <vossmer-ui/eventloop/event_loop.hpp>
#include <vossmer-ui/handle.hpp>
#include "eventloop/sdl_translate.hpp"

#include <algorithm>
#include <cstdlib>
#include <future>
#include <map>
#include <set>
#include <thread>
#include <vector>

// Last: Xlib defines macros (None, Always, Bool...) that break later headers.
// clang-format off
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
// clang-format on

namespace vossmer::ui {
namespace {

bool has_display() {
    return std::getenv("DISPLAY") != nullptr;
}

// Set once a test of this process has made its loop: a second one would fail
// by design, so when the whole binary runs in one process the later tests
// skip.
bool loop_made = false;

#define SKIP_WITHOUT_A_FRESH_PROCESS()                                                       \
    do {                                                                                     \
        if (!has_display()) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";         \
        if (loop_made) GTEST_SKIP() << "one SDL loop per process: run this test on its own"; \
        loop_made = true;                                                                    \
    } while (false)

// The window's map state on the X server.
int map_state(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return -1;
    XSync(info.info.x11.display, False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return -1;
    return attributes.map_state;
}

// Drives one hidden window through its operations, one step per loop pass.
struct WindowTour : ApplicationHandler<int> {
    std::optional<Window> window;
    std::vector<std::string> log;
    int step = 0;
    std::jthread pusher;

    void resumed(ActiveEventLoop& loop) override {
        auto created = loop.create_window({"vossmer-ui-sdl", {160, 120}, false});
        ASSERT_TRUE(created) << created.error();
        window = *created;
        EXPECT_EQ(map_state(window->ventana().get()), IsUnmapped);
        window->set_visible(true);
        EXPECT_EQ(map_state(window->ventana().get()), IsViewable);
        window->set_title("otro título");
        EXPECT_STREQ(SDL_GetWindowTitle(window->ventana().get()), "otro título");
        EXPECT_EQ(window->physical_size(), (PhysicalSize{160, 120}));
        window->request_redraw();
        window->request_redraw();
    }

    void window_event(ActiveEventLoop& loop, WindowId id, WindowEvent event) override {
        EXPECT_EQ(id, window->id());
        if (std::holds_alternative<RedrawRequested>(event)) log.push_back("redraw");
        if (const auto* focused = std::get_if<Focused>(&event)) {
            log.push_back(focused->focused ? "focused" : "unfocused");
            if (!focused->focused) loop.exit();
        }
    }

    void user_event(ActiveEventLoop&, UserEvent<int> event) override {
        log.push_back("message " + std::to_string(std::get<0>(event).message));
        // From another thread, a window event pushed straight into SDL.
        const Uint32 sdl_id = static_cast<Uint32>(window->id().value);
        pusher = std::jthread([sdl_id] {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = sdl_id;
            e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            SDL_PushEvent(&e);
        });
    }

    void about_to_wait(ActiveEventLoop& loop) override {
        if (step++ != 0) return;
        SDL_Window* w = window->ventana().get();
        window->set_fullscreen(true);
        EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP);
        window->set_fullscreen(false);
        EXPECT_FALSE(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN);
        // Xvfb runs no window manager: iconifying and raising are asked of it
        // and nothing answers; the calls must still be harmless.
        window->set_minimized(true);
        window->set_minimized(false);
        window->focus();
        // Every kind shows its system cursor; kinds sharing one share the object.
        std::map<SDL_SystemCursor, SDL_Cursor*> made;
        for (int kind = 0; kind < cursor_icon_count; ++kind) {
            window->set_cursor(static_cast<CursorIcon>(kind));
            SDL_Cursor* shown = SDL_GetCursor();
            ASSERT_NE(shown, nullptr);
            EXPECT_NE(shown, SDL_GetDefaultCursor()) << kind;
            const auto [at, fresh] = made.emplace(sdl::system_cursor(static_cast<CursorIcon>(kind)), shown);
            EXPECT_EQ(at->second, shown) << kind;
        }
        std::set<SDL_Cursor*> distinct;
        for (const auto& entry : made)
            distinct.insert(entry.second);
        EXPECT_EQ(distinct.size(), made.size());
        loop.set_control_flow(ControlFlow::wait());
    }
};

TEST(SdlLoopTest, AHiddenWindowIsShownTitledRedrawnAndWokenFromOtherThreads) {
    SKIP_WITHOUT_A_FRESH_PROCESS();
    auto loop = EventLoop<int>::create();
    ASSERT_TRUE(loop) << loop.error();
    const auto proxy = loop->create_proxy();
    std::jthread sender([proxy] { ASSERT_TRUE(proxy.send_event(message_event(7))); });
    WindowTour tour;
    ASSERT_TRUE(loop->run(tour));
    ASSERT_GE(tour.log.size(), 3u);
    // One redraw for the two requests (an expose may add another), then the
    // message, then the pushed focus loss.
    EXPECT_EQ(tour.log.front(), "redraw");
    EXPECT_EQ(std::ranges::count(tour.log, "message 7"), 1);
    EXPECT_EQ(tour.log.back(), "unfocused");
}

struct Post {
    int thread = 0;
    int i = 0;
    std::shared_ptr<int> payload;
};

struct Counter : ApplicationHandler<Post> {
    std::vector<int> next = std::vector<int>(8, 0);
    int received = 0;
    int passes = 0;
    bool in_order = true;
    void resumed(ActiveEventLoop&) override {}
    void window_event(ActiveEventLoop&, WindowId, WindowEvent) override {}
    void user_event(ActiveEventLoop& loop, UserEvent<Post> event) override {
        const Post& post = std::get<0>(event).message;
        in_order = in_order && post.i == next[post.thread];
        next[post.thread] = post.i + 1;
        if (++received == 8000) loop.exit();
    }
    void about_to_wait(ActiveEventLoop&) override { ++passes; }
};

TEST(SdlLoopTest, EightThreadsPostAThousandMessagesEachWhileTheLoopSleeps) {
    SKIP_WITHOUT_A_FRESH_PROCESS();
    auto loop = EventLoop<Post>::create();
    ASSERT_TRUE(loop) << loop.error();
    const auto handle = Handle<Post>::proxy(loop->create_proxy());
    std::vector<std::jthread> senders;
    for (int t = 0; t < 8; ++t)
        senders.emplace_back([t, handle] {
            for (int i = 0; i < 1000; ++i)
                handle.dispatch({t, i, nullptr});
        });
    Counter counter;
    ASSERT_TRUE(loop->run(counter));
    EXPECT_TRUE(counter.in_order);
    EXPECT_EQ(counter.received, 8000);
    // The loop waits without limit: at most one pass per wake, never one
    // without a message.
    EXPECT_LE(counter.passes, 8000);

    // After the loop a post is dropped and its payload released at once.
    auto payload = std::make_shared<int>(1);
    handle.dispatch({0, 0, payload});
    EXPECT_EQ(payload.use_count(), 1);
}

TEST(SdlLoopTest, WithoutADisplayCreationFailsWithSdlsText) {
    if (loop_made) GTEST_SKIP() << "one SDL loop per process: run this test on its own";
    suite::testing::ScopedEnv no_display("DISPLAY", std::nullopt);
    suite::testing::ScopedEnv x11("SDL_VIDEODRIVER", "x11");
    auto loop = EventLoop<int>::create();
    ASSERT_FALSE(loop);
    EXPECT_FALSE(loop.error().empty());
    EXPECT_EQ(loop.error(), SDL_GetError());
}

TEST(SdlLoopTest, ASecondCreationInOneProcessFails) {
    SKIP_WITHOUT_A_FRESH_PROCESS();
    auto first = EventLoop<int>::create();
    ASSERT_TRUE(first) << first.error();
    auto second = EventLoop<int>::create();
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "ya existe un event loop en este proceso");
}

}  // namespace
}  // namespace vossmer::ui
