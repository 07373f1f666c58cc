// The accessibility tree and secondary windows on SDL under the X server of
// `./dev test`, in process: a small counter application runs on the SDL loop
// and the real GPU stack (the software adapter) while another thread acts as
// an accessibility client or pushes events into SDL's queue, as the platform
// would deliver them. One SDL loop per process: ctest runs each test in a
// process of its own.

#include <vossmer-ui/runtime.hpp>

#include <vossmer-access/adapter.hpp>
#include <vossmer-compositor/view.hpp>
#include <vossmer-layout/style.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "placed.hpp"
#include "sdl_events.hpp"

namespace vossmer::ui {
namespace {

using namespace std::chrono_literals;
using sdl_test::button;
using sdl_test::motion;
using sdl_test::push;
using sdl_test::wait_for;

struct CounterMsg {
    std::string what;
    bool operator==(const CounterMsg&) const = default;
};

struct CounterModel {
    int count = 0;
    std::vector<std::string> seen;
};

using CounterView = compositor::View<CounterMsg>;

CounterView place(float x, float y, float w, float h) {
    CounterView view = test_views::placed<CounterMsg>(x, y, w, h);
    view.attrs.background = raster::Color{0.2f, 0.4f, 0.8f, 1.0f};
    return view;
}

// A counter button in the main window ("contador N", node 1001); each
// secondary window shows one button that sends "sec <key>".
struct CounterApp {
    using Model = CounterModel;
    using Msg = CounterMsg;

    // Updates seen, for the thread that drives the test.
    static inline std::atomic<int> updates{0};

    static Model init(const Handle<Msg>&) { return Model{}; }
    static Model update(Model model, Msg msg, const Handle<Msg>&) {
        if (msg.what == "inc") ++model.count;
        model.seen.push_back(std::move(msg.what));
        ++updates;
        return model;
    }
    static CounterView view(const Model& model) {
        CounterView button = place(10, 10, 100, 30).role(compositor::Role::button);
        button = std::move(button).aria_label(fmt::format("contador {}", model.count)).on_click(Msg{"inc"});
        CounterView root = place(0, 0, 160, 120);
        root.child_views.push_back(std::move(button));
        return root;
    }
    static CounterView view_window(const Model&, std::uint64_t key) {
        CounterView root = place(0, 0, 120, 90);
        root.child_views.push_back(place(20, 20, 60, 40).on_click(Msg{fmt::format("sec {}", key)}));
        return root;
    }
    static std::optional<CounterView> view_overlay(const Model&) { return std::nullopt; }
    static std::optional<Msg> on_key(const Model&, const input::KeyEvent&) { return std::nullopt; }
    static std::string title() { return "vossmer contador"; }
    static std::pair<double, double> window_size() { return {160, 120}; }
};

// The runtime with a look at it after every callback, on the UI thread.
struct Watched final : ApplicationHandler<CounterMsg> {
    Watched(Runtime<CounterApp>& r, std::function<void()> w) : runtime(r), watch(std::move(w)) {}
    void resumed(ActiveEventLoop& loop) override {
        runtime.resumed(loop);
        watch();
    }
    void suspended(ActiveEventLoop& loop) override {
        runtime.suspended(loop);
        watch();
    }
    void user_event(ActiveEventLoop& loop, UserEvent<CounterMsg> event) override {
        runtime.user_event(loop, std::move(event));
        watch();
    }
    void window_event(ActiveEventLoop& loop, WindowId window, WindowEvent event) override {
        runtime.window_event(loop, window, std::move(event));
        watch();
    }
    void about_to_wait(ActiveEventLoop& loop) override {
        runtime.about_to_wait(loop);
        watch();
    }
    Runtime<CounterApp>& runtime;
    std::function<void()> watch;
};

bool has_display() {
    return std::getenv("DISPLAY") != nullptr;
}

TEST(A11yOnSdl, AClientClicksTheCounterButtonAndSeesTheNewLabel) {
    if (!has_display()) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";
    auto backend = create_sdl_backend();
    ASSERT_TRUE(backend) << backend.error();
    EventLoop<CounterMsg> loop(std::move(*backend));
    EventLoopProxy<CounterMsg> proxy = loop.create_proxy();
    CounterApp::updates = 0;

    Runtime<CounterApp>* runtime = nullptr;
    std::jthread client_thread;
    std::vector<std::string> seen_labels;
    bool offered_click = false;
    RuntimeProbe probe;
    probe.step = [&](std::string_view step) {
        if (step != "stored") return;
        // Attached on the UI thread once the adapter exists, used by the client thread.
        auto client = std::make_shared<access::Client>(runtime->state()->adapter.endpoint());
        client_thread = std::jthread([&, client] {
            // The label of the button in the next tree, asking for a tree when
            // none comes (a frame the window was not yet shown for pushes none).
            const auto next_label = [&]() -> std::optional<access::Node> {
                for (int tries = 0; tries < 60; ++tries) {
                    if (auto update = client->wait_update(500ms)) {
                        for (const auto& [id, node] : update->nodes)
                            if (id == 1001) return node;
                        return std::nullopt;
                    }
                    client->request_initial_tree();
                }
                return std::nullopt;
            };
            if (const auto first = next_label()) {
                seen_labels.push_back(first->label.value_or("-"));
                offered_click =
                    std::ranges::find(first->actions, access::Action::Click) != first->actions.end();
                client->request_action(1001, access::Action::Click);
                EXPECT_TRUE(wait_for([] { return CounterApp::updates > 0; }));
                // Trees pushed before the click (an answer to an early request) may
                // still be queued: the first one after it with another label.
                std::optional<std::string> label;
                for (int i = 0; i < 60 && (!label || *label == "contador 0"); ++i)
                    if (const auto next = next_label()) label = next->label.value_or("-");
                if (label) seen_labels.push_back(*label);
            }
            client->detach();
            (void)proxy.send_event(UserEvent<CounterMsg>(user_event::Quit{}));
        });
    };
    Runtime<CounterApp> app(proxy, real_gpu_stack(), std::move(probe));
    runtime = &app;
    ASSERT_TRUE(loop.run(app));
    client_thread.join();

    EXPECT_TRUE(offered_click);
    EXPECT_EQ(seen_labels, (std::vector<std::string>{"contador 0", "contador 1"}));
}

TEST(SecondaryOnSdl, TwoWindowsDrawAClickReachesItsNodeAndACloseClosesOnlyIt) {
    if (!has_display()) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";
    auto backend = create_sdl_backend();
    ASSERT_TRUE(backend) << backend.error();
    EventLoop<CounterMsg> loop(std::move(*backend));
    EventLoopProxy<CounterMsg> proxy = loop.create_proxy();
    CounterApp::updates = 0;

    // Sampled on the UI thread after every callback.
    std::atomic<bool> main_drawn{false};
    std::atomic<int> secondaries_drawn{0};
    std::atomic<int> open{0};
    std::atomic<Uint32> first_window{0};
    std::atomic<Uint32> second_window{0};
    std::vector<std::string> seen;
    std::vector<std::uint64_t> keys_left;

    Runtime<CounterApp> app(proxy, real_gpu_stack());
    const auto watch = [&] {
        RuntimeState<CounterApp>* state = app.state();
        if (!state) return;
        main_drawn = main_drawn || state->last_frame.gpu_passes != GpuPasses::not_drawn;
        const auto& windows = app.secondaries().windows;
        open = static_cast<int>(windows.size());
        int drawn = 0;
        for (const auto& window : windows)
            drawn += window.cache.has_value() ? 1 : 0;
        secondaries_drawn = drawn;
        if (windows.size() == 2) {
            first_window = static_cast<Uint32>(windows[0].window.id().value);
            second_window = static_cast<Uint32>(windows[1].window.id().value);
        }
        seen = state->model->seen;
        keys_left.clear();
        for (const auto& window : windows)
            keys_left.push_back(window.key);
    };
    Watched watched(app, watch);
    ASSERT_TRUE(proxy.send_event(UserEvent<CounterMsg>(user_event::OpenWindow{1, "secundaria 1", 120, 90})));
    ASSERT_TRUE(proxy.send_event(UserEvent<CounterMsg>(user_event::OpenWindow{2, "secundaria 2", 120, 90})));

    std::jthread pusher([&] {
        EXPECT_TRUE(wait_for([&] { return main_drawn && secondaries_drawn == 2; }));
        push({motion(first_window, 50, 40), button(first_window, true, 50, 40),
              button(first_window, false, 50, 40)});
        EXPECT_TRUE(wait_for([] { return CounterApp::updates > 0; }));

        SDL_Event close{};
        close.window.type = SDL_WINDOWEVENT;
        close.window.windowID = second_window;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        push({close});
        EXPECT_TRUE(wait_for([&] { return open == 1; }));
        (void)proxy.send_event(UserEvent<CounterMsg>(user_event::Quit{}));
    });
    ASSERT_TRUE(loop.run(watched));
    pusher.join();

    EXPECT_TRUE(main_drawn);
    EXPECT_EQ(seen, std::vector<std::string>{"sec 1"});
    EXPECT_EQ(keys_left, std::vector<std::uint64_t>{1});
}

}  // namespace
}  // namespace vossmer::ui
