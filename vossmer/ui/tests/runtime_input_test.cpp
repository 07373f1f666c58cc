// The main window's input headless: the fake windowing back end with its
// virtual clock, the test GPU stack, and an application whose views the tests
// set. Keys run through whole loop passes; the hit cache and wheel are also
// driven directly on the state a run leaves behind.

#include "input_app.hpp"

#include <vossmer-ui/eventloop/fake_backend.hpp>
#include <vossmer-ui/gpu_stack_fake.hpp>
#include <vossmer-ui/hit_cache.hpp>
#include <vossmer-ui/loop_timers.hpp>
#include <vossmer-ui/runtime.hpp>
#include <vossmer-ui/scroll.hpp>
#include <vossmer-ui/switches.hpp>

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
    std::unique_ptr<FakeBackend> owned = std::make_unique<FakeBackend>();
    FakeBackend& fake = *owned;
    FakeGpuStack gpu;
    std::vector<std::string> steps;
    std::vector<std::string> copies;
    // Called with the state before the runtime handles each main-window event.
    std::function<void(State&, const WindowEvent&)> before_event;
    EventLoop<InputMsg> loop{std::move(owned)};
    std::unique_ptr<Runtime<InputApp>> runtime;

    InputHarness() {
        InputApp::reset();
        InputApp::clock = [this] { return fake.now(); };
        InputApp::start = fake.start();
        gpu.record_into(steps);
        RuntimeProbe probe;
        probe.primary_event = [this](const WindowEvent& event) {
            if (before_event) before_event(*runtime->state(), event);
        };
        probe.copied = [this](std::string_view text) { copies.emplace_back(text); };
        runtime = std::make_unique<Runtime<InputApp>>(loop.create_proxy(), gpu, std::move(probe));
    }
    ~InputHarness() {
        runtime.reset();
        InputApp::reset();
    }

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

KeyboardInput press(PlatformKey key, std::optional<std::string> text = std::nullopt) {
    return KeyboardInput{std::move(key), std::move(text), ElementState::Pressed, false};
}
KeyboardInput release(PlatformKey key) {
    return KeyboardInput{std::move(key), std::nullopt, ElementState::Released, false};
}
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

TEST(KeyboardPipeline, SyntheticRepeatOnAPlatformThatNeverRepeats) {
    const Modifiers shift{.shift = true};
    const Modifiers ctrl{.ctrl = true};
    struct Row {
        const char* name;
        std::vector<Batch> batches;
        std::vector<std::string> expected;
    };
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
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InputHarness h;
        script(h.fake, row.batches);
        h.run();
        EXPECT_EQ(seen_keys(), row.expected);
    }
}

TEST(LoopTimers, PollRightAfterArmingThenWaitForTheNextRepeat) {
    InputHarness h;
    script(h.fake, {{0ms, {press(kBackspace)}}, {650ms, {release(kBackspace)}}});
    h.run();
    const auto t0 = h.fake.start();
    // The first waits: until the first deadline, poll once armed, until the next deadline.
    std::vector<ControlFlow> waits = h.fake.waits();
    const auto first = std::find(waits.begin(), waits.end(), ControlFlow::wait_until(t0 + 600ms));
    ASSERT_NE(first, waits.end());
    ASSERT_GE(waits.end() - first, 3);
    EXPECT_EQ(first[1], ControlFlow::poll());
    EXPECT_EQ(first[2], ControlFlow::wait_until(t0 + 640ms));
    // After the release nothing is pending: the loop waits for an event.
    EXPECT_EQ(waits.back(), ControlFlow::wait());
}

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

TEST(LoopTimers, APassWithoutAStateLeavesTheControlFlowAlone) {
    ActiveEventLoop loop(std::make_unique<FakeBackend>());
    loop.set_control_flow(ControlFlow::poll());
    about_to_wait<InputApp>(nullptr, Handle<InputMsg>::detached(), loop);
    EXPECT_EQ(loop.control_flow(), ControlFlow::poll());
}

InputView focusable(float x, std::uint64_t id) {
    InputView view = box(x, 0, 20, 20);
    view.rare_attrs_mut().focus_id = id;
    return view;
}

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
        h.before_event = [&](State& state, const WindowEvent& event) {
            if (keyed) focus_after.push_back(state.focus);
            keyed = std::holds_alternative<KeyboardInput>(event);
        };
        script(h.fake, row.batches);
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
        h.before_event = [&](State& state, const WindowEvent& event) {
            if (!std::holds_alternative<KeyboardInput>(event) || !row.selected) return;
            // A selection from its anchor to its focus, as a drag leaves it.
            const text::Selection range{{row.selected->start}, {row.selected->end}};
            state.selection = TextSelection{range, 5, false};
        };
        script(h.fake, {{0ms, {ModifiersChanged{row.modifiers}}}, {0ms, {press(CharacterKey{"c"})}}});
        h.run();
        EXPECT_EQ(h.copies, row.copies);
        EXPECT_EQ(InputApp::keys.size(), row.keys_seen);
    }
}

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

}  // namespace
}  // namespace vossmer::ui
