// The main window's input headless: the fake windowing back end with its
// virtual clock, the test GPU stack, and an application whose views the tests
// set. Keys run through whole loop passes; the hit cache and wheel are also
// driven directly on the state a run leaves behind.

#include "input_app.hpp"

#include <vossmer-ui/diagnostics/perf.hpp>
#include <vossmer-ui/diagnostics/switches.hpp>
#include <vossmer-ui/eventloop/fake_backend.hpp>
#include <vossmer-ui/eventloop/loop_timers.hpp>
#include <vossmer-ui/input/hit_cache.hpp>
#include <vossmer-ui/input/wheel.hpp>
#include <vossmer-ui/redraw/gpu_stack_fake.hpp>
#include <vossmer-ui/redraw/redraw.hpp>
#include <vossmer-ui/runtime.hpp>

#include <gtest/gtest.h>

#include <suite-testing/log_capture.hpp>
#include <suite-testing/temp_env.hpp>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossmer::ui {
namespace {

using namespace std::chrono_literals;
using input::NamedKey;
using input_test::box;
using input_test::InputApp;
using input_test::InputMsg;
using input_test::InputView;
using input_test::root;
using State = RuntimeState<InputApp>;

constexpr WindowId kWindow{1};

// One runtime of the input application over a fake back end; its frames are
// drawn on the test GPU stack and leave their hit cache behind.
struct InputHarness {
    // Declared before `fake` and `loop` on purpose: members start in declaration order, so `fake`
    // binds to the back end before `loop` takes ownership of it. Moving the unique_ptr does not
    // move the object, so `fake` stays valid for the harness's whole life.
    std::unique_ptr<FakeBackend> owned = std::make_unique<FakeBackend>();
    FakeBackend& fake = *owned;
    // Each frame the runtime draws goes to this stack, which writes its GPU steps into `steps`
    // once the constructor connects them.
    FakeGpuStack gpu;
    std::vector<std::string> steps;
    std::vector<std::string> copies;
    // Called with the state before the runtime handles each main-window event.
    std::function<void(State&, const WindowEvent&)> before_event;
    // Takes the back end out of `owned`. From here on the harness reaches it only through `fake`.
    EventLoop<InputMsg> loop{std::move(owned)};
    // Held by pointer so it can be built after the probe is wired and destroyed on purpose before
    // the static application state is cleared.
    std::unique_ptr<Runtime<InputApp>> runtime;

    // Clears InputApp's static record from any earlier harness, then points the application's
    // clock at the fake back end's virtual clock. Times in the key log are therefore milliseconds
    // from `fake.start()`.
    InputHarness() {
        InputApp::reset();
        InputApp::clock = [this] { return fake.now(); };
        InputApp::start = fake.start();
        gpu.record_into(steps);
        RuntimeProbe probe;
        // The probe is called only while the loop runs, and by then `runtime` has been set, so
        // dereferencing it here does not race the constructor.
        probe.primary_event = [this](const WindowEvent& event) {
            if (before_event) before_event(*runtime->state(), event);
        };
        probe.copied = [this](std::string_view text) { copies.emplace_back(text); };
        runtime = std::make_unique<Runtime<InputApp>>(loop.create_proxy(), gpu, std::move(probe));
    }
    // The runtime goes first, then the shared statics. A runtime torn down after the reset could
    // write into the freshly cleared InputApp record.
    ~InputHarness() {
        runtime.reset();
        InputApp::reset();
    }

    // Runs the loop until the fake back end runs out of scripted passes. The state stays
    // afterwards, so tests can inspect it or drive it further.
    void run() { ASSERT_TRUE(loop.run(*runtime)); }
    State& state() { return *runtime->state(); }
};

// A script step: events delivered together, `after` the previous timed step.
struct Batch {
    std::chrono::milliseconds after{0};
    std::vector<WindowEvent> events;
};

// A first pass (so that the first frame is served before the script's
// events), then the batches.
void script(FakeBackend& fake, const std::vector<Batch>& batches) {
    // The opening event gives the loop a pass that draws the first frame before any scripted input
    // arrives.
    fake.push(kWindow, OtherWindowEvent{});
    for (const Batch& batch : batches) {
        if (batch.after > 0ms)
            fake.after(batch.after);
        else
            fake.next_pass();
        for (const WindowEvent& event : batch.events)
            fake.push(kWindow, event);
    }
}

// The last field is the platform's own repeat flag. Scripted presses leave it false, so any repeat
// the log shows comes from the runtime's synthetic timer.
KeyboardInput press(PlatformKey key, std::optional<std::string> text = std::nullopt) {
    return KeyboardInput{std::move(key), std::move(text), ElementState::Pressed, false};
}
KeyboardInput release(PlatformKey key) {
    return KeyboardInput{std::move(key), std::nullopt, ElementState::Released, false};
}
// Pairs the key enum with the name string the platform would report for it.
PlatformKey named(NamedKey key, std::string_view name) {
    return NamedPlatformKey{key, name};
}
const PlatformKey kBackspace = named(NamedKey::Backspace, "Backspace");
const PlatformKey kArrowLeft = named(NamedKey::ArrowLeft, "ArrowLeft");
const PlatformKey kTab = named(NamedKey::Tab, "Tab");

// "600 Backspace repeat shift": when `on_key` saw the key and how.
std::string describe(const input_test::SeenKey& seen) {
    const input::KeyEvent& k = seen.key;
    std::string text = std::to_string(seen.at.count()) + " ";
    text +=
        k.key.character() ? "'" + *k.key.character() + "'" : std::string(input::to_string(*k.key.named()));
    if (k.text) text += " text=" + *k.text;
    if (k.released) text += " released";
    if (k.repeat) text += " repeat";
    if (k.shift) text += " shift";
    if (k.ctrl) text += " ctrl";
    if (k.meta) text += " meta";
    return text;
}

std::vector<std::string> seen_keys() {
    std::vector<std::string> out;
    for (const auto& seen : InputApp::keys)
        out.push_back(describe(seen));
    return out;
}

// The log shows the timing the runtime uses: first repeat 600 ms after the press, then one every
// 40 ms. Each repeat takes the modifiers current when it fires. In the first row the repeats come
// at 600 and 640, Shift arrives at 650, so the repeat at 680 and the release at 700 carry it.
TEST(KeyboardPipeline, SyntheticRepeatOnAPlatformThatNeverRepeats) {
    const Modifiers shift{.shift = true};
    const Modifiers ctrl{.ctrl = true};
    struct Row {
        const char* name;
        std::vector<Batch> batches;
        std::vector<std::string> expected;
    };
    // Row three: the platform's own repeat at 100 stops the synthetic one. The Backspace held from
    // 1000 to 1900 afterwards gets no synthetic repeats either. Row five: ArrowLeft pressed at 100
    // takes over the timer, so its repeats start at 100+600=700. Releasing Backspace at 200 does
    // not stop them.
    const Row rows[] = {
        {"held Backspace, Shift midway",
         {{0ms, {press(kBackspace)}}, {650ms, {ModifiersChanged{shift}}}, {50ms, {release(kBackspace)}}},
         {"0 Backspace", "600 Backspace repeat", "640 Backspace repeat", "680 Backspace repeat shift",
          "700 Backspace released shift"}},
        {"held letter keeps the text of the press",
         {{0ms, {press(CharacterKey{"a"}, "a")}},
          {620ms, {ModifiersChanged{shift}}},
          {30ms, {release(CharacterKey{"a"})}}},
         {"0 'a' text=a", "600 'a' text=a repeat", "640 'a' text=a repeat shift", "650 'a' released shift"}},
        {"the first platform repeat ends the synthetic one",
         {{0ms, {press(CharacterKey{"a"}, "a")}},
          {100ms, {KeyboardInput{CharacterKey{"a"}, "a", ElementState::Pressed, true}}},
          {900ms, {release(CharacterKey{"a"})}},
          {0ms, {press(kBackspace)}},
          {900ms, {release(kBackspace)}}},
         {"0 'a' text=a", "100 'a' text=a repeat", "1000 'a' released", "1000 Backspace",
          "1900 Backspace released"}},
        {"ctrl+letter arms none",
         {{0ms, {ModifiersChanged{ctrl}, press(CharacterKey{"a"})}}, {900ms, {release(CharacterKey{"a"})}}},
         {"0 'a' ctrl", "900 'a' released ctrl"}},
        {"a second key replaces the held repeat",
         {{0ms, {press(kBackspace)}},
          {100ms, {press(kArrowLeft)}},
          {100ms, {release(kBackspace)}},
          {550ms, {release(kArrowLeft)}}},
         {"0 Backspace", "100 ArrowLeft", "200 Backspace released", "700 ArrowLeft repeat",
          "740 ArrowLeft repeat", "750 ArrowLeft released"}},
    };
    // A fresh harness for each row resets InputApp's key log and the virtual clock, so rows cannot
    // see each other's keys.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InputHarness h;
        script(h.fake, row.batches);
        h.run();
        EXPECT_EQ(seen_keys(), row.expected);
    }
}

// The press at 0 arms the repeat. The loop sleeps until 600, polls once right after the timer
// fires and re-arms, then sleeps until 640. The release at 650 clears the timer, so the last wait
// has no deadline.
TEST(LoopTimers, PollRightAfterArmingThenWaitForTheNextRepeat) {
    InputHarness h;
    script(h.fake, {{0ms, {press(kBackspace)}}, {650ms, {release(kBackspace)}}});
    h.run();
    const auto t0 = h.fake.start();
    // The first waits: until the first deadline, poll once armed, until the next deadline.
    std::vector<ControlFlow> waits = h.fake.waits();
    // Searching for the 600 ms wait skips the waits of the first frame's pass.
    const auto first = std::find(waits.begin(), waits.end(), ControlFlow::wait_until(t0 + 600ms));
    ASSERT_NE(first, waits.end());
    // At least the 600 ms wait plus the two that follow it must exist before they are indexed.
    ASSERT_GE(waits.end() - first, 3);
    EXPECT_EQ(first[1], ControlFlow::poll());
    EXPECT_EQ(first[2], ControlFlow::wait_until(t0 + 640ms));
    // After the release nothing is pending: the loop waits for an event.
    EXPECT_EQ(waits.back(), ControlFlow::wait());
}

// Each row sets its timers on the Backspace press at 0, next to the repeat timer at 600. The first
// timed wait is whichever deadline comes earliest: long press at 300, a released tap at 400, or
// only the repeat at 600 when the tap is still held down. Updates are logged as
// "message@milliseconds".
TEST(LoopTimers, LongPressesTapsAndRepeatsFireAtTheirDeadlines) {
    struct Row {
        const char* name;
        bool long_press;
        std::optional<bool> tap_released;
        std::vector<std::string> updates;
        std::chrono::milliseconds first_wait;
    };
    const Row rows[] = {
        // Armed with the press: the long press (300 ms) comes before the repeat (600 ms).
        {"long press and key repeat", true, std::nullopt, {"long@300"}, 300ms},
        {"released tap", false, true, {"tap@400"}, 400ms},
        {"tap still pressed", false, false, {}, 600ms},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InputHarness h;
        const auto t0 = h.fake.start();
        // Only the one press in the script arms anything, so each timer is installed once.
        h.before_event = [&](State& state, const WindowEvent& event) {
            const auto* key = std::get_if<KeyboardInput>(&event);
            if (!key || key->state != ElementState::Pressed) return;
            if (row.long_press)
                state.long_press = PendingLongPress<InputMsg>{{}, {InputMsg{"long"}}, t0 + 300ms};
            if (row.tap_released)
                state.pending_tap = PendingTap<InputMsg>{t0 + 400ms, InputMsg{"tap"}, {}, *row.tap_released};
        };
        script(h.fake, {{0ms, {press(kBackspace)}}, {700ms, {release(kBackspace)}}});
        h.run();
        EXPECT_EQ(InputApp::updates, row.updates);
        const auto& waits = h.fake.waits();
        const auto first = std::find_if(waits.begin(), waits.end(), [](const ControlFlow& flow) {
            return flow.kind == ControlFlow::Kind::WaitUntil;
        });
        ASSERT_NE(first, waits.end());
        EXPECT_EQ(first->until, t0 + row.first_wait);
        // An unreleased tap stays for its release.
        EXPECT_EQ(h.state().pending_tap.has_value(), row.tap_released == false);
    }
}

// With a null state, `about_to_wait` must leave the control flow set earlier, here poll, as it is.
TEST(LoopTimers, APassWithoutAStateLeavesTheControlFlowAlone) {
    ActiveEventLoop loop(std::make_unique<FakeBackend>());
    loop.set_control_flow(ControlFlow::poll());
    about_to_wait<InputApp>(nullptr, Handle<InputMsg>::detached(), loop);
    EXPECT_EQ(loop.control_flow(), ControlFlow::poll());
}

// A 20×20 box at `x` that Tab can focus under `id`.
InputView focusable(float x, std::uint64_t id) {
    InputView view = box(x, 0, 20, 20);
    view.rare_attrs_mut().focus_id = id;
    return view;
}

// Focus ids 7, 8 and 9 sit left to right. Tab moves forward and wraps from 9 back to 7. Shift+Tab
// moves back, and from nothing focused it lands on the last one, 9. The runtime takes Tab for
// focus and `on_key` does not see it, except when nothing can be focused; then Tab reaches the
// application as a plain key.
TEST(KeyboardPipeline, TabAndShiftTabCycleTheFocus) {
    const ModifiersChanged shift{{.shift = true}};
    const ModifiersChanged none{{}};
    struct Row {
        const char* name;
        bool focusable_nodes;
        std::vector<Batch> batches;
        std::vector<std::optional<std::uint64_t>> focus_after;
        std::vector<std::string> keys;
    };
    const Row rows[] = {
        {"tab, tab, shift+tab, tab round",
         true,
         {{0ms, {press(kTab)}},
          {0ms, {press(kTab)}},
          {0ms, {shift, press(kTab)}},
          {0ms, {none, press(kTab)}},
          {0ms, {press(kTab)}},
          {0ms, {press(kTab)}}},
         {7, 8, 7, 8, 9, 7},
         {}},
        {"shift+tab with nothing focused takes the last", true, {{0ms, {shift, press(kTab)}}}, {9}, {}},
        {"no focusable node", false, {{0ms, {press(kTab)}}}, {std::nullopt}, {"0 Tab"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InputHarness h;
        InputApp::main_view = [&](const auto&) {
            if (!row.focusable_nodes) return root(box(0, 0, 20, 20));
            return root(focusable(0, 7), focusable(30, 8), focusable(60, 9));
        };
        std::vector<std::optional<std::uint64_t>> focus_after;
        bool keyed = false;
        // Focus is read at the event after each key, because the key is handled after this
        // callback. Modifier events in the same batch also count as "the next event", so each Tab
        // is recorded exactly once.
        h.before_event = [&](State& state, const WindowEvent& event) {
            if (keyed) focus_after.push_back(state.focus);
            keyed = std::holds_alternative<KeyboardInput>(event);
        };
        script(h.fake, row.batches);
        // One more pass after the script lets the focus set by the last Tab get read.
        h.fake.next_pass().push(kWindow, OtherWindowEvent{});
        h.run();
        EXPECT_EQ(focus_after, row.focus_after);
        EXPECT_EQ(seen_keys(), row.keys);
    }
}

// A selectable text of id 5 holding "añ€x".
InputView selectable_text(bool coloured) {
    InputView view = box(0, 0, 200, 30);
    view.attrs.text = compositor::text_aligned_spec("añ€x", 14, {}, text::TextAlignment::Start);
    if (coloured) view.attrs.text->runs = std::vector<text::ColoredRun>{{0, 1, {}}};
    view.rare_attrs_mut().selectable_id = 5;
    return view;
}

// Offsets are UTF-8 bytes: 'a' 0–1, 'ñ' 1–3, '€' 3–6, 'x' 6–7. So {1,6} copies "ñ€", and {6,1}
// gives the same in reverse order. {1,2} ends inside 'ñ', and there, as for an empty, missing or
// coloured selection, nothing is copied and the key goes on to `on_key`. A key that copies is
// consumed.
TEST(KeyboardPipeline, CtrlOrMetaCCopiesWholeCharactersOfTheSelection) {
    // Without a display the system clipboard copies nothing; the copy is
    // seen through the runtime's probe.
    suite::testing::ScopedEnv no_display("DISPLAY", std::nullopt);
    const Modifiers ctrl{.ctrl = true};
    const Modifiers ctrl_shift{.shift = true, .ctrl = true};
    const Modifiers meta{.meta = true};
    struct Row {
        const char* name;
        Modifiers modifiers;
        std::optional<text::TextRange> selected;
        bool coloured = false;
        std::vector<std::string> copies;
        std::size_t keys_seen;
    };
    const Row rows[] = {
        {"ctrl+c", ctrl, text::TextRange{1, 6}, false, {"ñ€"}, 0},
        {"ctrl+shift+c", ctrl_shift, text::TextRange{0, 7}, false, {"añ€x"}, 0},
        {"meta+c", meta, text::TextRange{6, 7}, false, {"x"}, 0},
        {"backwards selection", ctrl, text::TextRange{6, 1}, false, {"ñ€"}, 0},
        {"ends inside a character", ctrl, text::TextRange{1, 2}, false, {}, 1},
        {"empty selection", ctrl, text::TextRange{3, 3}, false, {}, 1},
        {"no selection", ctrl, std::nullopt, false, {}, 1},
        {"plain c", {}, text::TextRange{1, 6}, false, {}, 1},
        {"coloured text", ctrl, text::TextRange{1, 6}, true, {}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InputHarness h;
        InputApp::main_view = [&](const auto&) { return root(selectable_text(row.coloured)); };
        // The selection is planted before every keyboard event, so the press of C always finds it.
        h.before_event = [&](State& state, const WindowEvent& event) {
            if (!std::holds_alternative<KeyboardInput>(event) || !row.selected) return;
            // A selection from its anchor to its focus, as a drag leaves it.
            const text::Selection range{{row.selected->start}, {row.selected->end}};
            state.selection = TextSelection{range, 5, false};
        };
        // The modifiers come in their own pass before the press, the order in which a platform
        // delivers them.
        script(h.fake, {{0ms, {ModifiersChanged{row.modifiers}}}, {0ms, {press(CharacterKey{"c"})}}});
        h.run();
        EXPECT_EQ(h.copies, row.copies);
        EXPECT_EQ(InputApp::keys.size(), row.keys_seen);
    }
}

// The switch is cached the first time it is read, so setting the variable helps only if no earlier
// test in the process read it. Between suspend and resume the press of "q" is neither delivered to
// `on_key` nor logged. After the resume, the "w" events, even on window 2, are both.
TEST(KeyboardPipeline, AKeyWithoutAStateIsDroppedWithoutALine) {
    suite::testing::ScopedEnv debug("VOSSMER_DEBUG_KEY", "1");
    if (!sonda_teclas_activa()) GTEST_SKIP() << "the switch was read before this test (run it alone)";
    suite::testing::StdoutCapture out;
    {
        InputHarness h;
        h.fake.next_pass().suspend();
        h.fake.next_pass().push(kWindow, press(CharacterKey{"q"}, "q"));
        h.fake.next_pass().resume();
        h.fake.next_pass()
            .push(WindowId{2}, press(CharacterKey{"w"}, "w"))
            .push(WindowId{2}, release(CharacterKey{"w"}));
        h.run();
        EXPECT_EQ(seen_keys(), (std::vector<std::string>{"0 'w' text=w", "0 'w' released"}));
    }
    const std::string text = out.text();
    // The press and the release of "w"; nothing of "q".
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    EXPECT_NE(text.find("vossmer-key: t="), std::string::npos) << text;
    EXPECT_NE(
        text.find(" state=Pressed repeat=false logical=Character(1 bytes) text=Some(1 bytes) "
                  "text_all_mods=None mods=Modifiers { shift: false, ctrl: false, alt: false, meta: false }"),
        std::string::npos)
        << text;
}

// A state after one drawn frame of the views the test set, for the tests that
// call the input operations themselves.
struct DrawnState {
    InputHarness h;
    DrawnState() {}
    void draw() {
        h.fake.push(kWindow, OtherWindowEvent{});
        h.run();
    }
    State& state() { return h.state(); }
    const Handle<InputMsg>& handle() { return h.runtime->handle(); }
};

using Scroll = std::optional<InputMsg>(float, float);
using Scale = std::optional<InputMsg>(compositor::GesturePhase, float, float, float);

InputView clickable(float x, float y, float w, float h, std::string what) {
    InputView view = box(x, y, w, h);
    view.click_message = InputMsg{std::move(what)};
    return view;
}

// Invalidating the render stands in for an applied message. The next press must rebuild the hit
// cache without drawing, calling the view once, and later events reuse that cache. The next redraw
// calls the view again and is not counted as retained. A second one with nothing changed is
// counted.
TEST(HitCache, APressWithoutACacheBuildsItOnceAndTheNextFrameIsFull) {
    DrawnState d;
    InputApp::main_view = [](const auto&) { return root(clickable(10, 10, 50, 50, "button")); };
    d.draw();
    State& s = d.state();
    ASSERT_TRUE(s.render_cache);
    s.invalidar_render();  // as an applied message does
    const int views = InputApp::views;
    handle_left_press(s, d.handle());
    ASSERT_TRUE(s.render_cache);
    EXPECT_EQ(s.last_frame.gpu_passes, GpuPasses::not_drawn);
    EXPECT_EQ(InputApp::views, views + 1);
    // Events before the next frame use it.
    handle_right_press(s, d.handle());
    handle_left_release(s, d.handle());
    EXPECT_EQ(InputApp::views, views + 1);
    const auto hit = lookup_click_hit(s.render_cache->mounted, s.render_cache->layout, 20, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->on_click, InputMsg{"button"});
    // The next frame is a full one; the one after it, with nothing changed, is not.
    const auto fast = perf::RETENIDOS.load();
    handle_redraw(s, d.handle(), d.h.fake.now());
    EXPECT_EQ(perf::RETENIDOS.load(), fast);
    EXPECT_EQ(InputApp::views, views + 2);
    handle_redraw(s, d.handle(), d.h.fake.now());
    EXPECT_EQ(perf::RETENIDOS.load(), fast + 1);
}

// A layout builder needs the laid-out size of its node. So building the cache calls the view
// twice, with the builder getting 100×40 in between, and the clickable it returns is what makes
// (5,5) a hit.
TEST(HitCache, AViewWithLayoutBuildersIsBuiltTwice) {
    for (const bool builder : {false, true}) {
        SCOPED_TRACE(builder);
        DrawnState d;
        std::vector<std::pair<float, float>> sizes;
        InputApp::main_view = [&](const auto&) {
            InputView inner = box(0, 0, 100, 40);
            if (builder)
                inner.rare_mut().layout_builder =
                    compositor::make_handler<InputView(float, float)>([&](float w, float h) {
                        sizes.emplace_back(w, h);
                        return clickable(0, 0, 10, 10, "built");
                    });
            return root(std::move(inner));
        };
        d.draw();
        d.state().invalidar_render();
        const int views = InputApp::views;
        sizes.clear();
        build_hit_cache(d.state());
        EXPECT_EQ(InputApp::views, views + (builder ? 2 : 1));
        using Sizes = std::vector<std::pair<float, float>>;
        EXPECT_EQ(sizes, (builder ? Sizes{{100, 40}} : Sizes{}));
        EXPECT_EQ(lookup_click_hit(d.state().render_cache->mounted, d.state().render_cache->layout, 5, 5)
                      .has_value(),
                  builder);
    }
}

// The overlay's builders are expanded as the main view's are: a menu kept
// inside the window is built for the size its full-window node was given.
TEST(HitCache, AnOverlayWithALayoutBuilderIsBuiltForItsNodesSize) {
    // The builder gets 320×240 and puts the corner button at (290,220), 30×20, so the point
    // (310,230) falls inside it.
    DrawnState d;
    std::vector<std::pair<float, float>> sizes;
    int overlays = 0;
    InputApp::main_view = [](const auto&) { return root(clickable(0, 0, 320, 240, "main")); };
    InputApp::overlay_view = [&](const auto&) {
        ++overlays;
        InputView layer = box(0, 0, 320, 240);
        layer.rare_mut().layout_builder =
            compositor::make_handler<InputView(float, float)>([&](float w, float h) {
                sizes.emplace_back(w, h);
                return clickable(w - 30, h - 20, 30, 20, "corner");
            });
        return std::optional<InputView>(std::move(layer));
    };
    d.draw();
    using Sizes = std::vector<std::pair<float, float>>;
    EXPECT_EQ(sizes, (Sizes{{320, 240}}));
    EXPECT_EQ(overlays, 2);
    const TreeRef<InputMsg> top = top_tree(*d.state().render_cache);
    const auto corner = lookup_click_hit(top.mounted, top.layout, 310, 230);
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->on_click, InputMsg{"corner"});
}

// The memo's child sits at (100+20, 100+10), 30×20. So (125,115) hits it, while (105,105) is
// inside the memo box but outside the button, and misses.
TEST(HitCache, APressRightAfterAMessageHitsAButtonInsideAMemoisedSubtree) {
    DrawnState d;
    InputApp::main_view = [](const auto&) {
        InputView memo = box(100, 100, 80, 40);
        memo.rare_mut().memo = compositor::MemoNode<InputMsg>{
            42, 1,
            compositor::make_handler<InputView()>([] { return clickable(20, 10, 30, 20, "memo button"); })};
        return root(std::move(memo));
    };
    d.draw();
    State& s = d.state();
    s.invalidar_render();
    handle_left_press(s, d.handle());
    ASSERT_TRUE(s.render_cache);
    const auto hit = lookup_click_hit(s.render_cache->mounted, s.render_cache->layout, 125, 115);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->on_click, InputMsg{"memo button"});
    EXPECT_FALSE(lookup_click_hit(s.render_cache->mounted, s.render_cache->layout, 105, 105));
}

// The overlay's tree is the top tree. The main button's point (10,10) finds nothing there, either
// as a click or as a scale target. The menu answers (210,205), and its scale point is local (10,5)
// within its 50×30 node. The main tree can still be read directly.
TEST(HitCache, AnOverlayHidesTheMainTreeFromThePointer) {
    DrawnState d;
    int main_scaled = 0;
    InputApp::main_view = [&](const auto&) {
        InputView below = clickable(0, 0, 320, 240, "main");
        below.rare_mut().input.on_scale = compositor::make_handler<Scale>([&](auto, float, float, float) {
            ++main_scaled;
            return std::optional<InputMsg>();
        });
        below.rare_mut().input.on_click_rect =
            compositor::make_handler<std::optional<InputMsg>(float, float, float, float)>(
                [](float, float, float, float) { return std::optional<InputMsg>(); });
        return root(std::move(below));
    };
    InputApp::overlay_view = [](const auto&) {
        InputView menu = clickable(200, 200, 50, 30, "menu");
        menu.rare_mut().input.on_scale = compositor::make_handler<Scale>(
            [](auto, float, float, float) { return std::optional<InputMsg>(InputMsg{"menu scaled"}); });
        return std::optional<InputView>(root(std::move(menu)));
    };
    d.draw();
    const RenderCache<InputMsg>& cache = *d.state().render_cache;
    ASSERT_TRUE(cache.overlay);
    const TreeRef<InputMsg> top = top_tree(cache);
    EXPECT_FALSE(lookup_click_hit(top.mounted, top.layout, 10, 10));
    EXPECT_FALSE(scale_hit_from_cache(cache, 10, 10));
    const auto menu = lookup_click_hit(top.mounted, top.layout, 210, 205);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->on_click, InputMsg{"menu"});
    const auto scale = scale_hit_from_cache(cache, 210, 205);
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->at, (NodePoint{scale->at.index, 10, 5, 50, 30}));
    // Drop targets and Tab order still read the main tree itself.
    EXPECT_TRUE(lookup_click_hit(cache.mounted, cache.layout, 10, 10));
    EXPECT_EQ(main_scaled, 0);
}

// Each lookup answers from the first node it finds and never falls back to another. A coloured
// child over a plain one hides the plain one. A key lookup tries the overlay first. A coloured
// main node gives nothing even when it has the right key.
TEST(HitCache, LookupsAnswerOnlyFromTheNodeFound) {
    DrawnState d;
    InputApp::main_view = [](const auto&) {
        // A plain selectable text with a coloured selectable text over it.
        InputView plain = selectable_text(false);
        InputView coloured = selectable_text(true);
        coloured.rare_attrs_mut().selectable_id = 6;
        plain.child_views.push_back(std::move(coloured));
        // A node with `on_click_rect` alone.
        InputView rect_only = box(0, 100, 40, 40);
        rect_only.rare_mut().input.on_click_rect =
            compositor::make_handler<std::optional<InputMsg>(float, float, float, float)>(
                [](float, float, float, float) { return std::optional<InputMsg>(); });
        return root(std::move(plain), std::move(rect_only));
    };
    InputApp::overlay_view = [](const auto&) {
        InputView text = box(0, 200, 100, 30);
        text.attrs.text = compositor::text_aligned_spec("menú", 14, {}, text::TextAlignment::Start);
        text.rare_attrs_mut().selectable_id = 5;
        return std::optional<InputView>(root(std::move(text)));
    };
    d.draw();
    const RenderCache<InputMsg>& cache = *d.state().render_cache;
    // The coloured node is found first and gives nothing; the plain one below is not tried.
    EXPECT_FALSE(selectable_hit_from_cache(cache, 10, 10));
    // By key: the overlay's node first; a coloured main node gives nothing.
    const auto five = selectable_by_key(cache, 5);
    ASSERT_TRUE(five);
    EXPECT_EQ(five->text->text, "menú");
    EXPECT_FALSE(selectable_by_key(cache, 6));
    const auto main_five = selectable_node_in(cache.mounted.nodes, cache.layout, 5);
    ASSERT_TRUE(main_five);
    EXPECT_EQ(main_five->text->text, "añ€x");
    // `on_click_rect` alone answers a press with that node and nothing else.
    const auto hit = lookup_click_hit(cache.mounted, cache.layout, 10, 110);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->on_click_rect);
    EXPECT_FALSE(hit->on_click || hit->on_click_at || hit->on_drag || hit->on_drag_at || hit->on_drag_fling);
    EXPECT_EQ(hit->rect, (compositor::Rect{0, 100, 40, 40}));
}

// Scroll nodes that note what reaches them.
struct ScrollRecord {
    std::vector<std::string> calls;

    InputView scroller(float x, float y, float w, float h, std::string name) {
        InputView view = box(x, y, w, h);
        view.rare_mut().input.on_scroll = compositor::make_handler<Scroll>([this, name](float dx, float dy) {
            calls.push_back(name + " " + testing::PrintToString(std::pair(dx, dy)));
            return std::optional<InputMsg>(InputMsg{name});
        });
        return view;
    }
};

// The wheel policy for one test; classic afterwards.
struct ScopedPolicy {
    ScopedPolicy(bool mouse, bool touchpad) { input::fijar_politica_rueda(mouse, touchpad); }
    ~ScopedPolicy() { input::fijar_politica_rueda(false, false); }
};

// Lines follow the mouse setting and pixels the touchpad setting, with 20 pixels per unit: 40
// pixels give 2. In classic mode dy is negated, so 1 line gives (0, -1). In natural mode dx is
// negated instead, so 0 becomes -0 and dy stays 1.
TEST(Wheel, EventsReachTheScrollNodeInScrollUnits) {
    struct Row {
        MouseWheel wheel;
        bool mouse_natural;
        bool touchpad_natural;
        std::string call;
    };
    const Row rows[] = {
        {{ScrollUnit::Lines, 0, 1}, false, false, "scroll (0, -1)"},
        {{ScrollUnit::Pixels, 0, 40}, false, false, "scroll (0, -2)"},
        {{ScrollUnit::Lines, 0, 1}, true, false, "scroll (-0, 1)"},
        {{ScrollUnit::Pixels, 0, 40}, false, true, "scroll (-0, 2)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        // Declared before the drawn state, so the policy is reset only after that state and its
        // runtime are gone.
        ScopedPolicy policy(row.mouse_natural, row.touchpad_natural);
        DrawnState d;
        ScrollRecord record;
        InputApp::main_view = [&](const auto&) { return root(record.scroller(0, 0, 100, 100, "scroll")); };
        d.draw();
        // Setting the pointer directly places the wheel over the scroller without sending a motion
        // event.
        d.state().pointer = {50, 50};
        handle_mouse_wheel(d.state(), d.handle(), row.wheel);
        EXPECT_EQ(record.calls, std::vector<std::string>{row.call});
    }
}

// With no cache, wheel movement is not looked up. It is converted and added to the pending total:
// dx 0 + 0.5 = 0.5, dy −1 + −2 = −3. The next frame delivers that total in a single call, clears
// it, and the message is applied once.
TEST(Wheel, MovementWithoutACacheIsSummedAndRunOnceAfterTheNextFrame) {
    DrawnState d;
    ScrollRecord record;
    InputApp::main_view = [&](const auto&) { return root(record.scroller(0, 0, 100, 100, "scroll")); };
    d.draw();
    State& s = d.state();
    s.pointer = {50, 50};
    s.invalidar_render();
    const int views = InputApp::views;
    handle_mouse_wheel(s, d.handle(), {ScrollUnit::Lines, 0, 1});
    handle_mouse_wheel(s, d.handle(), {ScrollUnit::Lines, 0.5, 2});
    EXPECT_EQ(InputApp::views, views);  // no hit cache was built
    EXPECT_EQ(s.pending_wheel, (PendingWheel{0.5f, -3}));
    EXPECT_TRUE(record.calls.empty());
    handle_redraw(s, d.handle(), d.h.fake.now());
    EXPECT_EQ(record.calls, std::vector<std::string>{"scroll (0.5, -3)"});
    EXPECT_FALSE(s.pending_wheel);
    EXPECT_EQ(InputApp::updates, std::vector<std::string>{"scroll@0"});
}

// With Ctrl held, the wheel goes to the pinch handler at the pointer. Here dy = −2 gives a factor
// of 1.1^2 ≈ 1.21, and no scroll happens whether the handler answers or not. Afterwards the cache
// is rebuilt because the zoom's message may have dropped it, and the same wheel without Ctrl
// scrolls once.
TEST(Wheel, CtrlWheelOverAPinchNodeZoomsAndScrollsNothing) {
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers);
        DrawnState d;
        ScrollRecord record;
        std::vector<std::string> pinches;
        InputApp::main_view = [&](const auto&) {
            InputView zoom = record.scroller(0, 0, 200, 200, "scroll");
            zoom.rare_mut().input.on_scale = compositor::make_handler<Scale>(
                [&](compositor::GesturePhase phase, float factor, float x, float y) {
                    pinches.push_back(testing::PrintToString(std::tuple(int(phase), factor, x, y)));
                    return answers ? std::optional<InputMsg>(InputMsg{"zoom"}) : std::nullopt;
                });
            return root(box(0, 0, 1, 1), std::move(zoom));
        };
        d.draw();
        State& s = d.state();
        s.pointer = {30, 40};
        s.modifiers.ctrl = true;
        handle_mouse_wheel(s, d.handle(), {ScrollUnit::Lines, 0, 2});  // dy = -2
        EXPECT_EQ(pinches, std::vector<std::string>{
                               testing::PrintToString(std::tuple(1, std::pow(1.1f, 2.0f), 30.0f, 40.0f))});
        EXPECT_TRUE(record.calls.empty());
        EXPECT_EQ(InputApp::updates,
                  answers ? std::vector<std::string>{"zoom@0"} : std::vector<std::string>{});
        // Without Ctrl the same wheel scrolls (on a cache built again after the zoom's message).
        s.modifiers.ctrl = false;
        ensure_hit_cache(s);
        handle_mouse_wheel(s, d.handle(), {ScrollUnit::Lines, 0, 2});
        EXPECT_EQ(record.calls.size(), 1u);
    }
}

// `process_wheel` takes amounts that are already converted. The inner consumer gets −4 and passes
// on the dy/2 = −2 it returns as left over, so the outer node gets −2. Both messages are applied
// in that order, and applying them drops the hit cache.
TEST(Wheel, NestedScrollNodesApplyTheirMessagesWithOneHandOver) {
    DrawnState d;
    std::vector<std::string> calls;
    InputApp::main_view = [&](const auto&) {
        InputView outer = box(0, 0, 200, 200);
        outer.rare_mut().input.on_scroll = compositor::make_handler<Scroll>([&](float, float dy) {
            calls.push_back("outer " + testing::PrintToString(dy));
            return std::optional<InputMsg>(InputMsg{"outer"});
        });
        InputView inner = box(10, 10, 100, 100);
        inner.rare_mut().input.on_scroll_consume =
            compositor::make_handler<compositor::ScrollUse<InputMsg>(float, float)>([&](float, float dy) {
                calls.push_back("inner " + testing::PrintToString(dy));
                return compositor::ScrollUse<InputMsg>{InputMsg{"inner"}, 0, dy / 2};
            });
        outer.child_views.push_back(std::move(inner));
        return root(std::move(outer));
    };
    d.draw();
    State& s = d.state();
    s.pointer = {50, 50};
    process_wheel(s, d.handle(), 0, -4);
    EXPECT_EQ(calls, (std::vector<std::string>{"inner -4", "outer -2"}));
    EXPECT_EQ(InputApp::updates, (std::vector<std::string>{"inner@0", "outer@0"}));
    EXPECT_FALSE(s.render_cache);
}

// When an overlay is shown, only the overlay's scroll chain is searched, so the main scroller
// under the same point gets nothing.
TEST(Wheel, WithAnOverlayTheOverlaysChainScrolls) {
    DrawnState d;
    ScrollRecord record;
    InputApp::main_view = [&](const auto&) { return root(record.scroller(0, 0, 320, 240, "main")); };
    InputApp::overlay_view = [&](const auto&) {
        return std::optional<InputView>(root(record.scroller(0, 0, 100, 100, "overlay")));
    };
    d.draw();
    State& s = d.state();
    s.pointer = {50, 50};
    process_wheel(s, d.handle(), 0, 1);
    EXPECT_EQ(record.calls, std::vector<std::string>{"overlay (0, 1)"});
}

}  // namespace
}  // namespace vossmer::ui
