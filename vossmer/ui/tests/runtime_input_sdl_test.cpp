// The runtime's input on SDL under the X server of `./dev test`, in process:
// the runtime runs the input application on the SDL loop and the real GPU
// stack (the software adapter) while another thread pushes events into SDL's
// queue, as the platform would deliver them. One SDL loop per process: ctest
// runs the test in a process of its own. The copy goes to the X clipboard, so
// the test holds the clipboard tests' lock.

#include "input_app.hpp"

#include <vossmer-ui/runtime.hpp>

#include <gtest/gtest.h>

#include <vossmer-clipboard/clipboard.hpp>
#include <vossmer-input/wheel.hpp>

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

#include "sdl_events.hpp"

namespace vossmer::ui {
namespace {

using namespace std::chrono_literals;
using input_test::box;
using input_test::InputApp;
using input_test::InputMsg;
using input_test::InputView;
using input_test::root;
using sdl_test::key_event;
using sdl_test::push;
using sdl_test::text_event;
using sdl_test::wait_for;

std::string describe(const input::KeyEvent& k) {
    std::string text = k.key.character() ? "'" + *k.key.character() + "'" : "named";
    if (k.text) text += " text=" + *k.text;
    if (k.released) text += " released";
    if (k.repeat) text += " repeat";
    if (k.ctrl) text += " ctrl";
    return text;
}

TEST(InputOnSdl, KeysWheelStepsAndACopyReachTheApplication) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";
    auto backend = create_sdl_backend();
    ASSERT_TRUE(backend) << backend.error();
    EventLoop<InputMsg> loop(std::move(*backend));
    input::fijar_politica_rueda(false, false);
    InputApp::reset();

    // Written on the UI thread, read by the pusher.
    std::atomic<int> frames{0};
    std::atomic<int> scrolls{0};
    std::atomic<int> frames_at_scroll{0};
    std::atomic<int> copies{0};
    std::vector<std::string> scroll_calls;
    InputApp::main_view = [&](const auto&) {
        ++frames;
        InputView scroller = box(0, 0, 160, 100);
        scroller.rare_mut().input.on_scroll =
            compositor::make_handler<std::optional<InputMsg>(float, float)>([&](float dx, float dy) {
                scroll_calls.push_back(testing::PrintToString(std::pair(dx, dy)));
                frames_at_scroll = frames.load();
                ++scrolls;
                return std::optional<InputMsg>(InputMsg{"scrolled"});
            });
        InputView text = box(0, 120, 200, 30);
        text.attrs.text = compositor::text_aligned_spec("añ€x", 14, {}, text::TextAlignment::Start);
        text.rare_attrs_mut().selectable_id = 5;
        return root(std::move(scroller), std::move(text));
    };

    Runtime<InputApp>* runtime = nullptr;
    std::jthread pusher;
    std::optional<std::string> clipboard_text;
    RuntimeProbe probe;
    probe.step = [&](std::string_view step) {
        if (step != "stored") return;
        Uint32 window = 0;
        for (Uint32 id = 1; id < 32 && window == 0; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id);
                w && std::strcmp(SDL_GetWindowTitle(w), "vossmer input") == 0)
                window = id;
        ASSERT_NE(window, 0u);
        pusher = std::jthread([&, window] {
            EXPECT_TRUE(wait_for([&] { return frames > 0; }));
            push({key_event(window, SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, 0, false), text_event(window, "a")});
            push({key_event(window, SDL_KEYUP, SDLK_a, SDL_SCANCODE_A, 0, false)});
            push({key_event(window, SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B, 0, true), text_event(window, "b")});
            push({key_event(window, SDL_KEYUP, SDLK_b, SDL_SCANCODE_B, 0, false)});

            SDL_Event move{};
            move.motion.type = SDL_MOUSEMOTION;
            move.motion.windowID = window;
            move.motion.x = 50;
            move.motion.y = 50;
            SDL_Event wheel{};
            wheel.wheel.type = SDL_MOUSEWHEEL;
            wheel.wheel.windowID = window;
            wheel.wheel.y = 1;
            wheel.wheel.preciseY = 1.0f;
            wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            push({move, wheel});
            EXPECT_TRUE(wait_for([&] { return scrolls == 1; }));
            // The policy is read at every wheel event. The pointer is moved
            // again: the window's showing may have moved it meanwhile.
            input::fijar_politica_rueda(true, false);
            push({move, wheel});
            EXPECT_TRUE(wait_for([&] { return scrolls == 2; }));
            // Ctrl+C once a frame has left a hit cache behind again.
            const int after = frames_at_scroll;
            EXPECT_TRUE(wait_for([&] { return frames > after; }));
            push({key_event(window, SDL_KEYDOWN, SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, false)});
            push({key_event(window, SDL_KEYUP, SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, false)});
            EXPECT_TRUE(wait_for([&] { return copies > 0; }));

            SDL_Event close{};
            close.window.type = SDL_WINDOWEVENT;
            close.window.windowID = window;
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            push({close});
        });
    };
    probe.primary_event = [&](const WindowEvent& event) {
        if (const auto* key = std::get_if<KeyboardInput>(&event);
            key && key->key == PlatformKey{CharacterKey{"c"}} && key->state == ElementState::Pressed) {
            // The selection a drag over the text would have left.
            runtime->state()->selection = TextSelection{{{1}, {6}}, 5, false};
        }
        // Read back on the UI thread, while the window that wrote it exists.
        if (std::holds_alternative<CloseRequested>(event))
            clipboard_text = clipboard::SystemClipboard().get();
    };
    probe.copied = [&](std::string_view) { ++copies; };

    Runtime<InputApp> app(loop.create_proxy(), real_gpu_stack(), std::move(probe));
    runtime = &app;
    ASSERT_TRUE(loop.run(app));
    pusher.join();
    input::fijar_politica_rueda(false, false);

    std::vector<std::string> keys;
    for (const auto& seen : InputApp::keys)
        keys.push_back(describe(seen.key));
    EXPECT_EQ(keys, (std::vector<std::string>{"'a' text=a", "'a' released", "'b' text=b repeat",
                                              "'b' released", "'c' released ctrl"}));
    EXPECT_EQ(scroll_calls, (std::vector<std::string>{"(0, -1)", "(-0, 1)"}));
    EXPECT_EQ(clipboard_text, std::optional<std::string>("ñ€"));
    InputApp::reset();
}

}  // namespace
}  // namespace vossmer::ui
