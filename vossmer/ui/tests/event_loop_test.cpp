// The event loop on the scripted fake back end: the order of one pass, redraw
// requests, the three control flows on the virtual clock, exit, suspend and
// resume, and what the fake windows record.
#include <gtest/gtest.h>

#include <vossmer-ui/eventloop/event_loop.hpp>
#include <vossmer-ui/eventloop/fake_backend.hpp>
#include <vossmer-ui/eventloop/fold.hpp>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vossmer::ui {
namespace {

using namespace std::chrono_literals;

// Short label per event kind, with the key's debug form and the cursor x truncated to int; kinds
// not listed read as event.
std::string describe(const WindowEvent& event) {
    if (std::holds_alternative<RedrawRequested>(event)) return "redraw";
    if (const auto* key = std::get_if<KeyboardInput>(&event)) return "key " + debug_form(key->key);
    if (const auto* moved = std::get_if<CursorMoved>(&event))
        return "moved " + std::to_string(static_cast<int>(moved->x));
    if (std::holds_alternative<CloseRequested>(event)) return "close";
    return "event";
}

// Writes every callback into `log`; the hooks let a test act inside them.
struct Recorder : ApplicationHandler<int> {
    // Every callback appends one entry, window events as id: label.
    std::vector<std::string> log;
    std::optional<Window> window;
    // Title, logical size 200x100 and false, which the fake records as hidden; at scale factor 2
    // the size becomes 400x200.
    WindowAttributes attributes{"prueba", {200, 100}, false};
    // Hooks run after the entry is logged, so a test can act inside the callback.
    std::function<void(ActiveEventLoop&, const WindowEvent&)> on_event;
    std::function<void(ActiveEventLoop&)> on_wait;

    void resumed(ActiveEventLoop& loop) override {
        log.push_back("resumed");
        // Only the first resume, or the first after a suspend dropped the window, creates one;
        // ASSERT_TRUE here ends just this callback on failure.
        if (window) return;
        auto created = loop.create_window(attributes);
        ASSERT_TRUE(created) << created.error();
        window = *created;
    }
    void suspended(ActiveEventLoop&) override {
        log.push_back("suspended");
        // Dropping the window lets the next resume create a new one, which gets a new id.
        window.reset();
    }
    void user_event(ActiveEventLoop&, UserEvent<int> event) override {
        // The int payload is read from the first alternative of the user event.
        log.push_back("user " + std::to_string(std::get<0>(event).message));
    }
    void window_event(ActiveEventLoop& loop, WindowId id, WindowEvent event) override {
        log.push_back(std::to_string(id.value) + ": " + describe(event));
        if (on_event) on_event(loop, event);
    }
    void about_to_wait(ActiveEventLoop& loop) override {
        log.push_back("about_to_wait");
        if (on_wait) on_wait(loop);
    }
};

KeyboardInput key_a() {
    return KeyboardInput{CharacterKey{"a"}, "a", ElementState::Pressed, false};
}

struct Fixture : ::testing::Test {
    // Tests script the fake through fake before run moves owned into the loop; the loop then owns
    // the object fake still refers to.
    std::unique_ptr<FakeBackend> owned = std::make_unique<FakeBackend>();
    FakeBackend& fake = *owned;
    std::optional<EventLoop<int>> loop;
    Recorder app;

    // Moves owned away, so each fixture can run once.
    std::expected<void, std::string> run() {
        loop.emplace(std::move(owned));
        return loop->run(app);
    }
};

using EventLoopTest = Fixture;

TEST_F(EventLoopTest, OnePassHandsEventsThenServesRedrawsOnceThenWaits) {
    const WindowId w{1};
    fake.push(w, key_a()).push(w, CursorMoved{7, 3}).push(w, RedrawRequested{});
    // Requests during the key and move add no second redraw: they and the scripted RedrawRequested
    // are served once, after the pass's events.
    app.on_event = [&](ActiveEventLoop&, const WindowEvent& event) {
        if (!std::holds_alternative<RedrawRequested>(event)) app.window->request_redraw();
    };
    ASSERT_TRUE(run());
    // The first about_to_wait comes right after resumed, before the scripted events are handed in.
    EXPECT_EQ(app.log, (std::vector<std::string>{"resumed", "about_to_wait", "1: key Character(a)",
                                                 "1: moved 7", "1: redraw", "about_to_wait"}));
}

TEST_F(EventLoopTest, ARedrawRequestedWhileServingIsServedInTheNextPassWithoutWaiting) {
    int redraws = 0;
    app.on_event = [&](ActiveEventLoop&, const WindowEvent& event) {
        if (std::holds_alternative<RedrawRequested>(event) && ++redraws < 3) app.window->request_redraw();
    };
    app.on_wait = [&](ActiveEventLoop& loop) {
        // Log size 2 means resumed plus the first about_to_wait.
        if (app.log.size() == 2) app.window->request_redraw();  // after the first pass
        (void)loop;
    };
    ASSERT_TRUE(run());
    // The on_wait request gives redraw 1, which requests redraw 2, which requests redraw 3; at 3
    // the count check stops the chain.
    EXPECT_EQ(redraws, 3);
    // Each pending redraw turns the wait into a poll, the last wait is the handler's.
    ASSERT_EQ(fake.waits().size(), 4u);
    EXPECT_EQ(fake.waits()[0], ControlFlow::poll());
    EXPECT_EQ(fake.waits()[2], ControlFlow::poll());
    EXPECT_EQ(fake.waits()[3], ControlFlow::wait());
}

TEST_F(EventLoopTest, ControlFlowsMoveTheVirtualClockOnlyWhenTheLoopSleeps) {
    struct Case {
        const char* name;
        std::optional<std::chrono::milliseconds> sleep;  // wait-until now + sleep; none: wait
        std::vector<std::chrono::milliseconds> passes;   // the clock at each about_to_wait
    };
    // A key is scripted 50 ms after the start.
    const Case cases[] = {
        {"wait sleeps to the next batch", std::nullopt, {0ms, 50ms}},
        {"wait-until before the batch wakes at its instant", 20ms, {0ms, 20ms, 40ms, 50ms}},
        {"wait-until after the batch wakes at the batch", 80ms, {0ms, 50ms}},
    };
    // With sleep 20 ms the loop wakes at 20 and 40, then its wait until 60 is cut by the batch at
    // 50, where the key arrives; with 80 ms the batch at 50 comes first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto backend = std::make_unique<FakeBackend>();
        const auto t0 = backend->start();
        backend->after(50ms).push(WindowId{1}, key_a());
        Recorder r;
        std::vector<std::chrono::milliseconds> passes;
        std::optional<std::chrono::milliseconds> key_at;
        // Milliseconds of the loop's virtual clock since the back end's start.
        const auto since_start = [t0](ActiveEventLoop& l) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(l.now() - t0);
        };
        r.on_event = [&](ActiveEventLoop& l, const WindowEvent&) { key_at = since_start(l); };
        r.on_wait = [&](ActiveEventLoop& l) {
            passes.push_back(since_start(l));
            // Exit in the first about_to_wait after the key, so the last pass recorded is the
            // key's.
            if (key_at) l.exit();
            if (c.sleep) l.set_control_flow(ControlFlow::wait_until(l.now() + *c.sleep));
        };
        EventLoop<int> loop(std::move(backend));
        ASSERT_TRUE(loop.run(r));
        EXPECT_EQ(key_at, 50ms);
        EXPECT_EQ(passes, c.passes);
    }
}

TEST_F(EventLoopTest, PollRunsPassesWithoutMovingTheClockAndWaitEndsAnIdleScript) {
    int polls = 0;
    app.on_wait = [&](ActiveEventLoop& loop) {
        // Four passes poll and the fifth waits; with nothing scripted that wait ends the run, and
        // the clock never left start.
        loop.set_control_flow(++polls < 5 ? ControlFlow::poll() : ControlFlow::wait());
    };
    ASSERT_TRUE(run());
    EXPECT_EQ(polls, 5);
    EXPECT_EQ(fake.now(), fake.start());
    EXPECT_EQ(fake.waits().back(), ControlFlow::wait());
}

TEST_F(EventLoopTest, ExitFromAHandlerEndsTheLoopAtOnce) {
    const WindowId w{1};
    // Close and a key in one pass, another key in the next pass.
    fake.push(w, CloseRequested{}).push(w, key_a()).next_pass().push(w, key_a());
    app.on_event = [&](ActiveEventLoop& loop, const WindowEvent& event) {
        if (std::holds_alternative<CloseRequested>(event)) loop.exit();
        app.window->request_redraw();
    };
    ASSERT_TRUE(run());
    // Exit during close stops the loop before the key in the same pass, its redraw request and any
    // further about_to_wait.
    EXPECT_EQ(app.log, (std::vector<std::string>{"resumed", "about_to_wait", "1: close"}));
}

TEST_F(EventLoopTest, AFailedWaitOrATooLongLoopEndsTheLoopWithAnError) {
    {
        // The back end's wait error text comes back unchanged as run's error.
        fake.fail_next_wait("espera rota");
        const auto result = run();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "espera rota");
    }
    auto backend = std::make_unique<FakeBackend>();
    // With only polls the loop never idles, so the fake ends it after 3 passes with its own error.
    backend->set_pass_limit(3);
    Recorder spinning;
    spinning.on_wait = [](ActiveEventLoop& loop) { loop.set_control_flow(ControlFlow::poll()); };
    const auto result = EventLoop<int>(std::move(backend)).run(spinning);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "fake: demasiadas pasadas del loop");
}

TEST_F(EventLoopTest, SuspendAndResumeReachTheHandlerAndEventsOfReleasedWindowsAreDropped) {
    // Window 1 gets a key, then the loop suspends; the second key for window 1 arrives after its
    // release and is dropped; after resume the new window 2 gets its key.
    fake.push(WindowId{1}, key_a())
        .suspend()
        .push(WindowId{1}, key_a())
        .next_pass()
        .resume()
        .push(WindowId{2}, key_a());
    ASSERT_TRUE(run());
    EXPECT_EQ(app.log,
              (std::vector<std::string>{"resumed", "about_to_wait", "1: key Character(a)", "suspended",
                                        "about_to_wait", "resumed", "2: key Character(a)", "about_to_wait"}));
    EXPECT_FALSE(fake.window(WindowId{1}).open);
    EXPECT_TRUE(fake.window(WindowId{2}).open);
}

TEST_F(EventLoopTest, WindowOperationsAreRecordedAndResizesChangeThePhysicalSize) {
    // Scale 2 turns the logical 200x100 attributes into the 400x200 create record; the Resized
    // event gives the physical size directly.
    fake.set_scale_factor(2);
    fake.push(WindowId{1}, Resized{{300, 140}});
    app.on_event = [&](ActiveEventLoop&, const WindowEvent&) {
        Window& w = *app.window;
        EXPECT_EQ(w.physical_size(), (PhysicalSize{300, 140}));
        w.set_visible(true);
        w.set_title("otro");
        w.set_minimized(true);
        w.set_minimized(false);
        w.set_fullscreen(true);
        w.set_fullscreen(false);
        w.focus();
        w.set_cursor(CursorIcon::Text);
        // ventana() gives null on the fake.
        EXPECT_EQ(w.ventana(), nullptr);
    };
    ASSERT_TRUE(run());
    // Each window call leaves one operation string in call order, after the create.
    EXPECT_EQ(fake.operations(),
              (std::vector<std::string>{"create 1 \"prueba\" 400x200 hidden", "show 1", "title 1 \"otro\"",
                                        "minimize 1", "restore 1", "fullscreen 1", "windowed 1", "focus 1",
                                        "cursor 1 2"}));
    const auto& state = fake.window(WindowId{1});
    EXPECT_TRUE(state.visible);
    EXPECT_EQ(state.title, "otro");
    EXPECT_EQ(state.cursor, CursorIcon::Text);
}

TEST_F(EventLoopTest, AFailedWindowCreationGivesTheBackEndsText) {
    fake.fail_next_window("sin pantalla");
    EventLoop<int> l(std::move(owned));
    // Windows can be created through active() without running the loop.
    auto created = l.active().create_window({});
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error(), "sin pantalla");
    // Only the failed creation was affected; the next one succeeds.
    EXPECT_TRUE(l.active().create_window({}));
}

// One line a loop event, for the folding table.
std::string line_of(const LoopEvent& event) {
    // Non-window events all print as wake; wheel steps print their unit and integer deltas.
    const auto* for_window = std::get_if<WindowEventFor>(&event);
    if (!for_window) return "wake";
    const std::string window = "w" + std::to_string(for_window->window.value) + " ";
    if (const auto* wheel = std::get_if<MouseWheel>(&for_window->event))
        return window + (wheel->unit == ScrollUnit::Lines ? "lines " : "pixels ") +
               std::to_string(static_cast<int>(wheel->x)) + "," + std::to_string(static_cast<int>(wheel->y));
    return window + describe(for_window->event);
}

TEST(FoldPointerMotionTest, RunsOfMovesKeepTheLastAndRunsOfWheelStepsAddUp) {
    const auto on = [](std::uint64_t window, WindowEvent event) -> LoopEvent {
        return WindowEventFor{WindowId{window}, std::move(event)};
    };
    const LoopEvent press = on(1, MouseInput{ElementState::Pressed, MouseButton::Left});
    const LoopEvent release = on(1, MouseInput{ElementState::Released, MouseButton::Left});
    struct Row {
        const char* name;
        std::vector<LoopEvent> batch;
        std::vector<std::string> folded;
    };
    // Adjacent moves of one window keep only the last; adjacent wheel steps of one window and unit
    // add up, so (0,1)+(1,2) gives 1,3; any other event, a wake, another window or another unit
    // ends a run.
    const Row rows[] = {
        {"moves of a drag",
         {press, on(1, CursorMoved{1, 0}), on(1, CursorMoved{5, 0}), on(1, CursorMoved{9, 0}), release},
         {"w1 event", "w1 moved 9", "w1 event"}},
        {"a release between moves",
         {on(1, CursorMoved{1, 0}), release, on(1, CursorMoved{2, 0})},
         {"w1 moved 1", "w1 event", "w1 moved 2"}},
        {"moves of two windows",
         {on(1, CursorMoved{1, 0}), on(2, CursorMoved{2, 0}), on(2, CursorMoved{3, 0})},
         {"w1 moved 1", "w2 moved 3"}},
        {"wheel steps",
         {on(1, MouseWheel{ScrollUnit::Lines, 0, 1}), on(1, MouseWheel{ScrollUnit::Lines, 1, 2})},
         {"w1 lines 1,3"}},
        {"lines then pixels",
         {on(1, MouseWheel{ScrollUnit::Lines, 0, 1}), on(1, MouseWheel{ScrollUnit::Pixels, 0, 40})},
         {"w1 lines 0,1", "w1 pixels 0,40"}},
        {"a wake between steps",
         {on(1, MouseWheel{ScrollUnit::Lines, 0, 1}), WakeUp{}, on(1, MouseWheel{ScrollUnit::Lines, 0, 1})},
         {"w1 lines 0,1", "wake", "w1 lines 0,1"}},
        {"a key between moves",
         {on(1, CursorMoved{1, 0}), on(1, KeyboardInput{}), on(1, CursorMoved{2, 0})},
         {"w1 moved 1", "w1 key " + debug_form(PlatformKey{}), "w1 moved 2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<LoopEvent> batch = row.batch;
        // Folds in place, so the copy keeps the table row intact.
        fold_pointer_motion(batch);
        std::vector<std::string> lines;
        for (const LoopEvent& event : batch)
            lines.push_back(line_of(event));
        EXPECT_EQ(lines, row.folded);
    }
}

TEST(ControlFlowTest, TimeoutsRoundUpToWholeMilliseconds) {
    const motion::Clock::time_point now(std::chrono::seconds(5));
    struct Case {
        ControlFlow flow;
        int expected;
    };
    // wait gives -1, poll and past or present instants give 0, any leftover nanosecond rounds up
    // to a whole millisecond, and time_point::max clamps to INT_MAX.
    const Case cases[] = {
        {ControlFlow::wait(), -1},
        {ControlFlow::poll(), 0},
        {ControlFlow::wait_until(now - 1ms), 0},
        {ControlFlow::wait_until(now), 0},
        {ControlFlow::wait_until(now + 1ns), 1},
        {ControlFlow::wait_until(now + 16ms), 16},
        {ControlFlow::wait_until(now + 16ms + 1ns), 17},
        {ControlFlow::wait_until(motion::Clock::time_point::max()), INT_MAX},
    };
    for (const Case& c : cases) {
        // Traces the clock ticks from now to the flow's until.
        SCOPED_TRACE(testing::PrintToString((c.flow.until - now).count()));
        EXPECT_EQ(timeout_ms(c.flow, now), c.expected);
    }
}

TEST(PlatformKeyTest, DebugFormsAndTheRuntimesKey) {
    struct Case {
        PlatformKey key;
        const char* debug;
        input::Key runtime;
    };
    // Named and character keys keep their identity in the runtime's key; the other platform keys,
    // and the named Other, map to NamedKey::Other; a dead key prints None without a character.
    const Case cases[] = {
        {NamedPlatformKey{input::NamedKey::Enter, "Enter"}, "Named(Enter)", input::NamedKey::Enter},
        {NamedPlatformKey{input::NamedKey::Other, "AltGraph"}, "Named(AltGraph)", input::NamedKey::Other},
        {CharacterKey{"ñ"}, "Character(ñ)", input::Key::character("ñ")},
        {UnidentifiedKey{42}, "Unidentified(42)", input::NamedKey::Other},
        {DeadKey{}, "Dead(None)", input::NamedKey::Other},
        {DeadKey{U'^'}, "Dead(^)", input::NamedKey::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.debug);
        EXPECT_EQ(debug_form(c.key), c.debug);
        EXPECT_EQ(tecla_de_ventana(c.key), c.runtime);
    }
}

}  // namespace
}  // namespace vossmer::ui
