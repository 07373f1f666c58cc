// Secondary windows headless: the fake windowing back end and the test GPU
// stack. Windows are opened by posting `OpenWindow` before the loop runs (the
// first pass opens them and draws their first frames); each scripted pass starts
// with an event to the main window, before which the pass's hook runs, then
// carries the events of the secondary windows. A window's frames are counted
// by the presents of its size.

#include <vossmer-ui/eventloop/fake_backend.hpp>
#include <vossmer-ui/redraw/gpu_stack_fake.hpp>
#include <vossmer-ui/runtime.hpp>
#include <vossmer-ui/windows/secondary.hpp>

#include <suite-testing/log_capture.hpp>
#include <vossmer-compositor/handlers.hpp>
#include <vossmer-compositor/view.hpp>
#include <vossmer-layout/style.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "placed.hpp"

namespace vossmer::ui {
namespace {

// The app's message; the defaulted equality lets tests compare messages directly.
struct SecMsg {
    std::string what;
    bool operator==(const SecMsg&) const = default;
};

// `update` appends each message's text here, so tests read the order of updates from `seen`.
struct SecModel {
    std::vector<std::string> seen;
};

using SecView = compositor::View<SecMsg>;

// The application: its secondary windows show what the test sets; keys,
// handler calls and updates are noted in order in `journal`.
struct SecApp {
    using Model = SecModel;
    using Msg = SecMsg;

    // Static so the app's static functions can reach them. `reset` clears both between tests, and
    // a null `window_view` gives each secondary window an empty view.
    static inline std::function<SecView(std::uint64_t key)> window_view;
    static inline std::vector<std::string> journal;

    // Called when a harness is built and again when it is destroyed, so no view function or
    // journal entry from one test reaches the next.
    static void reset() {
        window_view = nullptr;
        journal.clear();
    }
    static Model init(const Handle<Msg>&) { return Model{}; }
    // Journals the update before applying it, so a handler's `note` line is always followed by its
    // "update" line.
    static Model update(Model model, Msg msg, const Handle<Msg>&) {
        journal.push_back("update " + msg.what);
        model.seen.push_back(std::move(msg.what));
        return model;
    }
    static SecView view(const Model&) { return SecView(); }
    static std::optional<SecView> view_overlay(const Model&) { return std::nullopt; }
    // Notes "key a pressed ctrl"; a press answers the message "key".
    static std::optional<Msg> on_key(const Model&, const input::KeyEvent& key) {
        // Keys with no character are noted as "?".
        const std::string name = key.key.character() ? *key.key.character() : "?";
        journal.push_back(
            fmt::format("key {} {}{}", name, key.released ? "released" : "pressed", key.ctrl ? " ctrl" : ""));
        // Only presses produce a message, so a press/release pair journals a single "update key".
        if (key.released) return std::nullopt;
        return Msg{"key"};
    }
    static SecView view_window(const Model&, std::uint64_t key) {
        return window_view ? window_view(key) : SecView();
    }
    // The main window is 320 × 240, which is how its presents are told apart from a secondary's in
    // `steps`.
    static std::string title() { return "principal"; }
    static std::pair<double, double> window_size() { return {320, 240}; }
};

using State = RuntimeState<SecApp>;
// The main window's id in the fake back end; the secondary windows opened by the tests get 2, 3,
// ... in order of creation (see "create 2" and "close 3").
constexpr WindowId kMain{1};

// A view placed at (x, y) with the size (w, h) inside its parent.
SecView place(float x, float y, float w, float h) {
    return test_views::placed<SecMsg>(x, y, w, h);
}

// The root is 100 × 80 at the origin, the size most tests open windows at, and the children keep
// their argument order, which is the tree order the painters test checks.
template <typename... Views>
SecView screen(Views&&... children) {
    SecView view = place(0, 0, 100, 80);
    (view.child_views.push_back(std::forward<Views>(children)), ...);
    return view;
}

// Journals the text and returns it as a message, so a handler call and its update show up as two
// entries.
std::optional<SecMsg> note(std::string what) {
    SecApp::journal.push_back(what);
    return SecMsg{std::move(what)};
}

using suite::testing::lines_of;

// The title is "ventana " followed by the key, as seen in the fake's "create" operation.
user_event::OpenWindow open(std::uint64_t key, std::uint32_t width, std::uint32_t height) {
    return user_event::OpenWindow{key, fmt::format("ventana {}", key), width, height};
}

struct SecHarness {
    // `fake` must bind to the back end before `loop` takes `owned` from it; member declaration
    // order guarantees this, so these three lines must stay in this order.
    std::unique_ptr<FakeBackend> owned = std::make_unique<FakeBackend>();
    FakeBackend& fake = *owned;
    FakeGpuStack gpu;
    // The GPU stack writes its steps ("surface WxH", "present WxH", "rebuild") here; `count` reads
    // them.
    std::vector<std::string> steps;
    // One hook per pass, indexed by `next_hook`; an empty function stands for a pass without a
    // hook.
    std::vector<std::function<void(State&)>> hooks;
    std::size_t next_hook = 0;
    EventLoop<SecMsg> loop{std::move(owned)};
    EventLoopProxy<SecMsg> proxy = loop.create_proxy();
    std::unique_ptr<Runtime<SecApp>> runtime;

    SecHarness() {
        SecApp::reset();
        gpu.record_into(steps);
        RuntimeProbe probe;
        // Each pass begins with an `OtherWindowEvent` to the main window; that event runs the
        // pass's hook (if any) and advances the index. Other events to the main window do not
        // advance it.
        probe.primary_event = [this](const WindowEvent& event) {
            if (!std::holds_alternative<OtherWindowEvent>(event)) return;
            if (next_hook < hooks.size() && hooks[next_hook]) hooks[next_hook](*runtime->state());
            ++next_hook;
        };
        runtime = std::make_unique<Runtime<SecApp>>(proxy, gpu, std::move(probe));
        // The first pass: the windows posted before the run open and draw
        // their first frames.
        fake.push(kMain, OtherWindowEvent{});
        hooks.emplace_back();
    }
    // The runtime is destroyed before the statics are cleared.
    ~SecHarness() {
        runtime.reset();
        SecApp::reset();
    }

    // Used before `run` or from inside a hook; posts from a hook are handled as the loop goes on,
    // after that hook.
    void post(UserEvent<SecMsg> event) { ASSERT_TRUE(proxy.send_event(std::move(event))); }
    // A new pass, whose hook runs before its events.
    SecHarness& pass(std::function<void(State&)> hook = {}) {
        // The hook is stored next to the pass's main-window event, which runs it before the pass's
        // secondary events.
        fake.next_pass();
        fake.push(kMain, OtherWindowEvent{});
        hooks.push_back(std::move(hook));
        return *this;
    }
    // Adds the event to the current pass, after that pass's main-window event.
    SecHarness& to(std::uint64_t window, WindowEvent event) {
        fake.push(WindowId{window}, std::move(event));
        return *this;
    }
    void run() { ASSERT_TRUE(loop.run(*runtime)); }

    // Keys in the order of the runtime's window list, which the close test checks.
    std::vector<std::uint64_t> keys() {
        std::vector<std::uint64_t> out;
        for (const auto& window : runtime->secondaries().windows)
            out.push_back(window.key);
        return out;
    }
    std::size_t count(std::string_view step) const { return std::ranges::count(steps, step); }
    // Needs an exact match with one entry of the fake's operation log.
    bool operation(std::string_view op) const {
        return std::ranges::find(fake.operations(), op) != fake.operations().end();
    }
    State& state() { return *runtime->state(); }
};

// ------------------------------------------------------- opening and closing

TEST(Secondary, OpeningAKeyTwiceOpensOneWindowAndRaisesIt) {
    // The second open of key 7 creates nothing: the one window (id 2) is focused, and only one
    // surface is made.
    SecHarness h;
    h.post(open(7, 100, 80));
    h.post(open(7, 100, 80));
    h.pass();
    h.run();
    EXPECT_EQ(h.keys(), std::vector<std::uint64_t>{7});
    EXPECT_TRUE(h.operation("create 2 \"ventana 7\" 100x80 visible"));
    EXPECT_TRUE(h.operation("focus 2"));
    EXPECT_EQ(h.count("surface 100x80"), 1u);
    // Its first frame, drawn at its redraw request.
    EXPECT_EQ(h.count("present 100x80"), 1u);
}

// Keys 1, 2, 3 get windows 2, 3, 4. Closing key 2 closes window 3; window 2 stays open, the
// unknown key 9 closes nothing, and no app handler runs.
TEST(Secondary, ClosingKeepsTheOthersInOrderAndAnUnknownKeyDoesNothing) {
    SecHarness h;
    h.post(open(1, 100, 80));
    h.post(open(2, 90, 70));
    h.post(open(3, 80, 60));
    h.pass([&](State&) {
        h.post(user_event::CloseWindow{9});
        h.post(user_event::CloseWindow{2});
    });
    h.pass();
    h.run();
    EXPECT_EQ(h.keys(), (std::vector<std::uint64_t>{1, 3}));
    EXPECT_TRUE(h.operation("close 3"));
    EXPECT_FALSE(h.operation("close 2"));
    EXPECT_FALSE(h.operation("close 4"));
    EXPECT_EQ(SecApp::journal, std::vector<std::string>{});
}

// Each block has its own harness, since stdout is captured per run.
TEST(Secondary, AFailingWindowOrSurfaceWritesItsLineAndLeavesTheList) {
    {
        SecHarness h;
        // The failure is armed in the hook, right before the open it affects.
        h.pass([&](State&) {
            h.fake.fail_next_window("sin display");
            h.post(open(1, 100, 80));
        });
        h.pass();
        suite::testing::StdoutCapture out;
        h.run();
        EXPECT_EQ(lines_of(out.text()),
                  std::vector<std::string>{"open_window: no pude crear la ventana: sin display"});
        EXPECT_TRUE(h.keys().empty());
    }
    {
        SecHarness h;
        // Key 1 opens as window 2; key 2's window, 3, is created before its surface fails.
        h.post(open(1, 100, 80));
        h.pass([&](State&) {
            h.gpu.fail_surface(hal::HalError{hal::HalErrorKind::CreateSurface, "sin surface"});
            h.post(open(2, 90, 70));
        });
        h.pass();
        suite::testing::StdoutCapture out;
        h.run();
        const std::vector<std::string> lines = lines_of(out.text());
        ASSERT_EQ(lines.size(), 1u) << out.text();
        EXPECT_TRUE(lines[0].starts_with("open_window: no pude crear la surface: ")) << lines[0];
        EXPECT_EQ(h.keys(), std::vector<std::uint64_t>{1});
        // The window made for it is released again.
        EXPECT_TRUE(h.operation("close 3"));
    }
}

// The suspend comes after the last pass; windows 2 and 3 both close and the list empties.
TEST(Secondary, ASuspendClosesThemAll) {
    SecHarness h;
    h.post(open(1, 100, 80));
    h.post(open(2, 90, 70));
    h.pass();
    h.fake.suspend();
    h.run();
    EXPECT_TRUE(h.keys().empty());
    EXPECT_TRUE(h.operation("close 2"));
    EXPECT_TRUE(h.operation("close 3"));
}

// ------------------------------------------------------------------ events

TEST(Secondary, KeysReachOnKeyWithTheWindowsModifiers) {
    SecHarness h;
    h.post(open(1, 100, 80));
    h.pass()
        .to(2, ModifiersChanged{Modifiers{.ctrl = true}})
        .to(2, KeyboardInput{CharacterKey{"a"}, "a", ElementState::Pressed, false})
        .to(2, KeyboardInput{CharacterKey{"a"}, std::nullopt, ElementState::Released, false});
    h.run();
    EXPECT_EQ(SecApp::journal,
              (std::vector<std::string>{"key a pressed ctrl", "update key", "key a released ctrl"}));
    EXPECT_FALSE(h.state().modifiers.ctrl);
    // The press's message redrew the window at once (and the main window).
    EXPECT_EQ(h.count("present 100x80"), 2u);
    EXPECT_EQ(h.count("present 320x240"), 2u);
}

// Three frames: the first, entering the hot node at (15, 15) and leaving it at (50, 50). The moves
// to (1, 1) and (16, 16) leave the hovered node as it was.
TEST(Secondary, HoverRedrawsOnlyWhenTheHoveredNodeChanges) {
    SecHarness h;
    SecApp::window_view = [](std::uint64_t) {
        SecView hot = place(10, 10, 20, 20);
        hot.attrs.hover_background = raster::Color{1, 0, 0, 1};
        return screen(std::move(hot));
    };
    h.post(open(1, 100, 80));
    h.pass().to(2, CursorMoved{1, 1});
    h.pass().to(2, CursorMoved{15, 15});
    h.pass().to(2, CursorMoved{16, 16});
    h.pass().to(2, CursorMoved{50, 50});
    h.run();
    EXPECT_EQ(h.count("present 100x80"), 3u);
    EXPECT_EQ(h.runtime->secondaries().windows[0].hover, std::nullopt);
}

// The node sits at (20, 10), so a press at (30, 15) is local (10, 5) on a 40 × 40 node. The move
// to (35, 17) gives the drag delta (5, 2) from the press point; the release ends it with delta 0
// and the same press point.
TEST(Secondary, PressOnAnAnchoredDragWithAClickCallsTheClickThenDrags) {
    SecHarness h;
    SecApp::window_view = [](std::uint64_t) {
        return screen(place(20, 10, 40, 40)
                          .on_click_at([](float x, float y, float w, float h) {
                              return note(fmt::format("click {} {} {} {}", x, y, w, h));
                          })
                          .draggable_at([](bool ended, float dx, float dy, float px, float py) {
                              return note(fmt::format("drag {} {} {} {} {}", ended, dx, dy, px, py));
                          }));
    };
    h.post(open(1, 100, 80));
    h.pass().to(2, CursorMoved{30, 15}).to(2, MouseInput{ElementState::Pressed, MouseButton::Left});
    h.pass().to(2, CursorMoved{30, 15});
    h.pass().to(2, CursorMoved{35, 17});
    h.pass().to(2, MouseInput{ElementState::Released, MouseButton::Left});
    h.pass().to(2, CursorMoved{40, 20});
    h.run();
    EXPECT_EQ(SecApp::journal, (std::vector<std::string>{
                                   "click 10 5 40 40",
                                   "update click 10 5 40 40",
                                   "drag false 5 2 10 5",
                                   "update drag false 5 2 10 5",
                                   "drag true 0 0 10 5",
                                   "update drag true 0 0 10 5",
                               }));
    // First frame, press, the zero move (no handler, still drawn), the move,
    // the release; the move after the drag only hovers nothing.
    EXPECT_EQ(h.count("present 100x80"), 5u);
}

// Right and middle presses start no drag. The left press on the source at (5, 5), a move over the
// target and the release give the drop with the source's payload, then the drag's end.
TEST(Secondary, ReleaseOverADropNodeDropsThenEndsTheDrag) {
    SecHarness h;
    SecApp::window_view = [](std::uint64_t) {
        SecView source = place(0, 0, 20, 20).draggable([](bool ended, float, float) {
            return ended ? note("end") : std::nullopt;
        });
        source.rare_mut().drag_payload = 77;
        SecView target = place(50, 0, 20, 20);
        target.rare_mut().input.on_drop = compositor::make_handler<std::optional<SecMsg>(std::uint64_t)>(
            [](std::uint64_t payload) { return note(fmt::format("drop {}", payload)); });
        return screen(std::move(source), std::move(target));
    };
    h.post(open(1, 100, 80));
    h.pass()
        .to(2, CursorMoved{5, 5})
        .to(2, MouseInput{ElementState::Pressed, MouseButton::Right})
        .to(2, MouseInput{ElementState::Pressed, MouseButton::Middle})
        .to(2, MouseInput{ElementState::Pressed, MouseButton::Left})
        .to(2, CursorMoved{55, 5})
        .to(2, MouseInput{ElementState::Released, MouseButton::Left});
    h.run();
    EXPECT_EQ(h.state().model->seen, (std::vector<std::string>{"drop 77", "end"}));
}

// (20, 20) is over the inner node (10..40) inside the outer one. The inner handler takes the wheel
// first and hands half of the delta on, which then reaches the outer handler.
TEST(Secondary, WheelMessagesGoOutInChainOrder) {
    SecHarness h;
    SecApp::window_view = [](std::uint64_t) {
        SecView inner = place(10, 10, 30, 30);
        inner.rare_mut().input.on_scroll_consume =
            compositor::make_handler<compositor::ScrollUse<SecMsg>(float, float)>([](float dx, float dy) {
                return compositor::ScrollUse<SecMsg>{SecMsg{"inner"}, dx / 2, dy / 2};
            });
        SecView outer =
            place(0, 0, 80, 60).on_scroll([](float, float) { return std::optional(SecMsg{"outer"}); });
        outer.child_views.push_back(std::move(inner));
        return screen(std::move(outer));
    };
    h.post(open(1, 100, 80));
    h.pass().to(2, CursorMoved{20, 20}).to(2, MouseWheel{ScrollUnit::Lines, 0, 2});
    h.run();
    EXPECT_EQ(h.state().model->seen, (std::vector<std::string>{"inner", "outer"}));
    // Each message redraws the window.
    EXPECT_EQ(h.count("present 100x80"), 3u);
}

// A posted message redraws the main window (two presents) but not the secondary window, which
// keeps only its first frame.
TEST(Secondary, AMessageRedrawsOnlyTheMainWindow) {
    SecHarness h;
    h.post(open(1, 100, 80));
    h.pass([&](State&) { h.post(message_event(SecMsg{"hola"})); });
    h.pass();
    h.run();
    EXPECT_EQ(h.state().model->seen, std::vector<std::string>{"hola"});
    EXPECT_EQ(h.count("present 320x240"), 2u);
    EXPECT_EQ(h.count("present 100x80"), 1u);
}

// --------------------------------------------------------------- rendering

TEST(SecondaryRender, AcquireErrors) {
    // `presents` counts the first frame too: 1 means the scripted redraw was skipped, 2 means it
    // was drawn on retry. No row rebuilds the stack.
    struct Row {
        const char* name;
        hal::SurfaceErrorKind error;
        std::size_t presents;
    };
    const Row rows[] = {
        {"occluded: the frame is skipped", hal::SurfaceErrorKind::Occluded, 1},
        {"timeout: drawn again at once", hal::SurfaceErrorKind::Timeout, 2},
        {"outdated: drawn again at once", hal::SurfaceErrorKind::Outdated, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SecHarness h;
        h.post(open(1, 100, 80));
        // Scripted in the hook, so the redraw that follows in the same pass meets the error.
        h.pass([&](State&) {
             h.gpu.script_acquire(hal::SurfaceError{row.error, {}});
         }).to(2, RedrawRequested{});
        h.run();
        EXPECT_EQ(h.count("present 100x80"), row.presents);
        EXPECT_EQ(h.count("rebuild"), 0u);
    }
}

// Keys 1 and 2 are windows 2 and 3, of sizes 100 × 80 and 90 × 70.
TEST(SecondaryRender, ADeviceLossRebuildsThroughTheMainWindow) {
    SecHarness h;
    h.post(open(1, 100, 80));
    h.post(open(2, 90, 70));
    h.pass([&](State&) {
         h.gpu.script_acquire(hal::SurfaceError{hal::SurfaceErrorKind::DeviceLost, {}});
         // The first window's new surface fails, the second's is made.
         h.gpu.fail_surface(hal::HalError{hal::HalErrorKind::CreateSurface, "sin surface"});
     }).to(2, RedrawRequested{});
    suite::testing::StdoutCapture out;
    h.run();
    const std::string success =
        "vossmer-ui: stack GPU reconstruido tras DeviceLost (device+surface+renderer+compositores+2 "
        "secundaria/s).";
    const std::vector<std::string> lines = lines_of(out.text());
    ASSERT_EQ(lines.size(), 3u) << out.text();
    EXPECT_TRUE(lines[0].starts_with(
        "vossmer-ui: no se pudo rehacer la surface de una ventana secundaria tras DeviceLost: "))
        << lines[0];
    EXPECT_EQ(lines[1], success);
    // The first window kept its old, released surface; its pending redraw
    // answered DeviceLost, and the second rebuild gave it a new one.
    EXPECT_EQ(lines[2], success);
    // One rebuild for the scripted loss and one for the loss the first window's stale surface
    // answers.
    EXPECT_EQ(h.count("rebuild"), 2u);
    EXPECT_EQ(h.count("surface 100x80"), 3u);
    EXPECT_EQ(h.count("surface 90x70"), 3u);
    // Each window drawn again on its new surface, its cache dropped and
    // rebuilt.
    EXPECT_EQ(h.count("present 100x80"), 2u);
    // The 90 × 70 window is presented after its first frame and after each rebuild; the 100 × 80
    // window only after its first frame and the second rebuild.
    EXPECT_EQ(h.count("present 90x70"), 3u);
    for (const auto& window : h.runtime->secondaries().windows)
        EXPECT_TRUE(window.cache.has_value());
}

// The hook swaps the renderer before the scripted redraw; the error line is written, but the frame
// is still presented, giving two presents.
TEST(SecondaryRender, ARenderFailureWritesItsLineAndStillPresents) {
    SecHarness h;
    h.post(open(1, 100, 80));
    // A renderer for CPU pictures only cannot draw into the frame.
    h.pass([](State& state) { state.renderer = raster::Renderer(); }).to(2, RedrawRequested{});
    suite::testing::StdoutCapture out;
    h.run();
    const std::vector<std::string> lines = lines_of(out.text());
    ASSERT_EQ(lines.size(), 1u) << out.text();
    EXPECT_TRUE(lines[0].starts_with("render secundario error: ")) << lines[0];
    EXPECT_EQ(h.count("present 100x80"), 2u);
}

TEST(SecondaryRender, GpuPaintersShareOneEncoderInTreeOrder) {
    SecHarness h;
    // Static so the captureless `painter` lambda can append to it; cleared here, since it outlives
    // the test.
    static std::vector<std::string> calls;
    calls.clear();
    const auto painter = [](std::string name) {
        return [name](const gpu::Device&, const gpu::Queue&, gpu::CommandEncoder& encoder,
                      const gpu::TextureView&, const compositor::Rect& rect, std::uint32_t width,
                      std::uint32_t height) {
            // Each call records the node's rect, the target size and the encoder's address, which
            // must be the same for both painters.
            calls.push_back(fmt::format("{} {} {} {} {} {}x{} {}", name, rect.x, rect.y, rect.w, rect.h,
                                        width, height, fmt::ptr(encoder.impl_.get())));
        };
    };
    SecApp::window_view = [&](std::uint64_t) {
        return screen(place(1, 2, 3, 4).gpu_paint_with(painter("a")),
                      place(5, 6, 7, 8).gpu_paint_with(painter("b")));
    };
    h.post(open(1, 100, 80));
    h.pass();
    h.run();
    ASSERT_EQ(calls.size(), 2u);
    // The text after the last space, including that space, is the encoder address; it must match
    // for both calls.
    const std::string encoder = calls[0].substr(calls[0].rfind(' '));
    EXPECT_EQ(calls[0], "a 1 2 3 4 100x80" + encoder);
    EXPECT_EQ(calls[1], "b 5 6 7 8 100x80" + encoder);
}

}  // namespace
}  // namespace vossmer::ui
