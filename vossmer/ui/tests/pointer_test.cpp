// The pointer gestures headless: the fake windowing back end with its virtual
// clock and the test GPU stack. Scripts run whole loop passes (frames, loop
// timers); the other tests call the gesture operations on the state a first
// frame leaves behind, with instants of their own.

#include "input_app.hpp"

#include <vossmer-ui/eventloop/fake_backend.hpp>
#include <vossmer-ui/input/pointer_gestures.hpp>
#include <vossmer-ui/input/pointer_rules.hpp>
#include <vossmer-ui/redraw/gpu_stack_fake.hpp>
#include <vossmer-ui/runtime.hpp>

#include <gtest/gtest.h>

#include <suite-testing/log_capture.hpp>
#include <suite-testing/temp_env.hpp>

#include <fmt/core.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossmer::ui {
namespace {

using namespace std::chrono_literals;
using input_test::box;
using input_test::InputApp;
using input_test::InputMsg;
using input_test::InputView;
using input_test::root;
using State = RuntimeState<InputApp>;
using Reply = std::optional<InputMsg>;
using Positional = Reply(float, float, float, float);
using Gesture = Reply(compositor::GesturePhase, float, float, float);

// The one window that every scripted event is pushed to, and whose cursor the hover test reads
// back.
constexpr WindowId kWindow{1};

// Wraps a string as a handler's reply, so each lambda below can return a message in one call.
Reply say(std::string what) {
    return InputMsg{std::move(what)};
}

// ---------------------------------------------------------------- rules

TEST(PointerRules, DoubleTapWithin400MsAnd16PixelsBothInclusive) {
    const Instant t0{10s};
    const LastTap last{t0, {100, 100}};
    struct Row {
        const char* name;
        std::optional<LastTap> last;
        std::chrono::nanoseconds after;
        double x, y;
        bool qualifies;
    };
    // Each row gives a previous tap and a second tap `after` it at (x, y). Both bounds are
    // inclusive: 400 ms with x at 116 (16 px) qualifies, but 400 ms + 1 ns does not, and y at
    // 116.01 is just past 16. The diagonal (111, 111) is about 15.56 px away and still qualifies.
    // A second tap 5 ms before the first also qualifies.
    const Row rows[] = {
        {"no last tap", std::nullopt, 10ms, 100, 100, false},
        {"same place at once", last, 0ms, 100, 100, true},
        {"400 ms and 16 px exactly", last, 400ms, 116, 100, true},
        {"one nanosecond late", last, 400ms + 1ns, 100, 100, false},
        {"just beyond 16 px", last, 10ms, 100, 116.01, false},
        {"diagonal within 16 px", last, 10ms, 111, 111, true},
        {"clock went back", last, -5ms, 100, 100, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(double_tap_qualifies(row.last, t0 + row.after, row.x, row.y), row.qualifies);
    }
}

TEST(PointerRules, ReleaseVelocityUsesTheLast100Ms) {
    const Instant now{10s};
    // Builds samples stamped `before` ahead of now. Each moves dx across and -dx/2 down, so the y
    // velocity expected in every row is minus half the x velocity.
    const auto moves = [&](std::vector<std::pair<std::chrono::milliseconds, double>> list) {
        std::deque<DragSample> samples;
        for (const auto& [before, dx] : list)
            samples.push_back(DragSample{now - before, dx, -dx / 2});
        return samples;
    };
    struct Row {
        const char* name;
        std::deque<DragSample> samples;
        DragVelocity expected;
    };
    // The rows trace as the total movement of samples inside the last 100 ms, divided by the time
    // from the oldest of them to now. Four moves of 10 starting 50 ms back give 40 px / 0.05 s =
    // 800, and y gives -20 / 0.05 = -400. The 500 px sample 150 ms back lies outside that window.
    // Samples all older than 100 ms, a single sample at now (zero span) and no samples all give
    // zero.
    const Row rows[] = {
        {"four moves of 10 from 50 ms before",
         moves({{50ms, 10}, {35ms, 10}, {20ms, 10}, {5ms, 10}}),
         {800, -400}},
        {"older moves do not count",
         moves({{150ms, 500}, {50ms, 10}, {35ms, 10}, {20ms, 10}, {5ms, 10}}),
         {800, -400}},
        {"held still for 200 ms", moves({{260ms, 10}, {230ms, 10}, {200ms, 10}}), {0, 0}},
        {"span under a millisecond", moves({{0ms, 10}}), {0, 0}},
        {"no samples", {}, {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Velocities are floats, so each component is compared within 0.01 rather than exactly.
        const DragVelocity v = compute_drag_velocity(row.samples, now);
        EXPECT_NEAR(v.x, row.expected.x, 0.01f);
        EXPECT_NEAR(v.y, row.expected.y, 0.01f);
    }
    // Right after the clock's origin the window reaches back before it.
    EXPECT_EQ(compute_drag_velocity({}, Instant::min()), DragVelocity{});
}

// Each compositor cursor kind maps to one window cursor, and `unset` falls back to the default
// arrow.
TEST(PointerRules, CursorKindsMapToWindowCursors) {
    EXPECT_EQ(cursor_icon_of(compositor::Cursor::default_arrow), CursorIcon::Default);
    EXPECT_EQ(cursor_icon_of(compositor::Cursor::pointing_hand), CursorIcon::Pointer);
    EXPECT_EQ(cursor_icon_of(compositor::Cursor::text), CursorIcon::Text);
    EXPECT_EQ(cursor_icon_of(compositor::Cursor::north_west_south_east_resize), CursorIcon::NwseResize);
    EXPECT_EQ(cursor_icon_of(compositor::Cursor::zoom_out), CursorIcon::ZoomOut);
    EXPECT_EQ(cursor_icon_of(compositor::Cursor::unset), CursorIcon::Default);
}

TEST(PointerRules, AScreenClickGetsTheRectangleOrThePointer) {
    using compositor::Rect;
    struct Row {
        std::optional<Rect> rect;
        Rect expected;
    };
    // A rectangle passes through at width 0.6. At width 0.5 it is replaced by the pointer (1, 2)
    // with zero size, the same result as having no rectangle at all.
    const Row rows[] = {
        {Rect{10, 20, 30, 40}, {10, 20, 30, 40}},
        {Rect{10, 20, 0.6f, 40}, {10, 20, 0.6f, 40}},
        {Rect{10, 20, 0.5f, 40}, {1, 2, 0, 0}},
        {std::nullopt, {1, 2, 0, 0}},
    };
    for (const Row& row : rows) {
        // The trace only tells whether the row had a rectangle; the rows are otherwise unnamed.
        SCOPED_TRACE(testing::PrintToString(row.rect.has_value()));
        EXPECT_EQ(click_rect_arguments(row.rect, 1, 2), row.expected);
    }
}

// ---------------------------------------------------------------- harness

// One runtime of the input application over the fake back end.
struct PointerHarness {
    // `owned` is declared before `fake` and `loop`. So `fake` binds to the backend object before
    // the loop's initializer moves the pointer away. Moving the unique_ptr leaves the object in
    // place, so `fake` stays valid for as long as `loop` owns it.
    std::unique_ptr<FakeBackend> owned = std::make_unique<FakeBackend>();
    FakeBackend& fake = *owned;
    FakeGpuStack gpu;
    EventLoop<InputMsg> loop{std::move(owned)};
    std::unique_ptr<Runtime<InputApp>> runtime;
    // Time of the latest scripted batch, in milliseconds since the start. `at` advances the fake
    // clock only by the part of each new time that lies past this.
    std::chrono::milliseconds last{0};

    // Points InputApp's clock and start at the fake back end, so the times stamped on updates
    // follow virtual time rather than the wall clock.
    PointerHarness() {
        InputApp::reset();
        InputApp::clock = [this] { return fake.now(); };
        InputApp::start = fake.start();
        runtime = std::make_unique<Runtime<InputApp>>(loop.create_proxy(), gpu);
        // A first pass serves the first frame before any scripted event.
        fake.push(kWindow, OtherWindowEvent{});
    }
    // Drops the runtime before clearing InputApp's statics, the reverse of the order the
    // constructor set them up.
    ~PointerHarness() {
        runtime.reset();
        InputApp::reset();
    }

    // Events delivered together at `ms` since the start (not before the last batch).
    void at(int ms, std::vector<WindowEvent> events) {
        // Example: the first `at(0, ...)` finds 0 not past `last` (0), so it only asks for a new
        // pass. A following `at(100, ...)` moves the clock forward 100 ms. A time earlier than
        // `last` neither rewinds the clock nor lowers `last`.
        const std::chrono::milliseconds when{ms};
        if (when > last)
            fake.after(when - last);
        else
            fake.next_pass();
        last = std::max(last, when);
        for (WindowEvent& event : events)
            fake.push(kWindow, std::move(event));
    }
    // In gtest, ASSERT_TRUE inside a void helper returns only from that helper. The test continues
    // and reports the failure.
    void run() { ASSERT_TRUE(loop.run(*runtime)); }
    State& state() { return *runtime->state(); }
    const Handle<InputMsg>& handle() { return runtime->handle(); }
    // The state after the first frame, for direct calls.
    State& drawn() {
        run();
        return state();
    }
    // Instants for direct calls, measured from the fake start. Tests pick 1000 ms and later, well
    // after the first frame.
    Instant t(int ms) const { return fake.start() + std::chrono::milliseconds(ms); }
};

WindowEvent move(double x, double y) {
    return CursorMoved{x, y};
}
// Left-button press and release. The scripts pair them with `move` so that each press lands at a
// known pointer position.
const WindowEvent kPress = MouseInput{ElementState::Pressed, MouseButton::Left};
const WindowEvent kRelease = MouseInput{ElementState::Released, MouseButton::Left};

// The messages the model saw, in order.
std::vector<std::string> seen(State& state) {
    // Returns the raw messages the model received. Unlike `InputApp::updates`, these carry no
    // "@ms" suffix, as the expectations in the direct-call tests show.
    return state.model->seen;
}

using Script = std::vector<std::pair<int, std::vector<WindowEvent>>>;

// ---------------------------------------------------------------- clicks

InputView click_node(float x, float y, std::string what) {
    // A 50 × 50 box that sends a plain click message, with no position arguments.
    InputView view = box(x, y, 50, 50);
    view.click_message = InputMsg{std::move(what)};
    return view;
}

InputView click_at_node(float x, float y) {
    // Reports the press position relative to the node, plus the node's size. A press at (110, 15)
    // on a node at (100, 10) gives "at 10,5 50x50".
    return std::move(box(x, y, 50, 50)).on_click_at([](float px, float py, float w, float h) {
        return say(fmt::format("at {},{} {}x{}", px, py, w, h));
    });
}

TEST(PointerClicks, PlainClicksGoOutAtTheReleaseAndPositionalOnesAtThePress) {
    struct Row {
        const char* name;
        Script script;
        std::vector<std::string> updates;
    };
    // The rows show a 6 px slop. Moving (4, 4), about 5.66 px, still clicks, at the release time
    // 100. A 7 px move drops the click. The positional handler fires at the press (@0), not at the
    // release. A press on empty space sends nothing.
    const Row rows[] = {
        {"click released within 6 px",
         {{0, {move(20, 20), kPress}}, {100, {move(24, 24), kRelease}}},
         {"click@100"}},
        {"click after a move beyond 6 px",
         {{0, {move(20, 20), kPress}}, {50, {move(27, 20)}}, {100, {kRelease}}},
         {}},
        {"on_click_at at the press", {{0, {move(110, 15), kPress}}, {100, {kRelease}}}, {"at 10,5 50x50@0"}},
        {"press on nothing", {{0, {move(300, 200), kPress}}, {100, {kRelease}}}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PointerHarness h;
        // The view is installed after the harness is built but before anything runs. The first
        // frame, queued by the constructor, is only drawn at `run`.
        InputApp::main_view = [](const auto&) {
            return root(click_node(10, 10, "click"), click_at_node(100, 10));
        };
        for (const auto& [ms, events] : row.script)
            h.at(ms, events);
        // One run drains every pass queued by `at`, so all of the row's events are handled before
        // the updates are compared.
        h.run();
        EXPECT_EQ(InputApp::updates, row.updates);
    }
}

TEST(PointerClicks, AScreenClickTakesThePressAlone) {
    struct Row {
        const char* name;
        compositor::Rect node;
        PointerPosition pointer;
        std::string message;
    };
    const Row rows[] = {
        {"the node's rectangle", {10, 10, 50, 40}, {20, 20}, "rect 10,10,50,40"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PointerHarness h;
        // Captures `row` by reference. The view is built inside `drawn`, within this iteration,
        // while `row` is still alive.
        InputApp::main_view = [&](const auto&) {
            InputView view = box(row.node.x, row.node.y, row.node.w, row.node.h);
            view.click_message = InputMsg{"click"};
            // The node also carries a drag, long press, double tap, focus id, selectable id,
            // ripple and text. The expectations below check that the screen-click handler
            // pre-empts every one of them.
            auto& rare = view.rare_mut();
            rare.input.on_click_rect =
                compositor::make_handler<Positional>([](float x, float y, float w, float h) {
                    return say(fmt::format("rect {},{},{},{}", x, y, w, h));
                });
            rare.input.on_drag = compositor::make_handler<Reply(bool, float, float)>(
                [](bool, float, float) { return Reply(); });
            rare.input.on_long_press = InputMsg{"long"};
            rare.input.on_double_tap = InputMsg{"double"};
            rare.focus_id = 3;
            rare.selectable_id = 4;
            rare.ripple = compositor::RippleSpec{{1, 1, 1, 1}, 9, 300ms};
            view.attrs.text = compositor::text_aligned_spec("abc", 14, {}, text::TextAlignment::Start);
            return root(std::move(view));
        };
        State& s = h.drawn();
        // Presets a selection with id 77, so the test can show that the screen click leaves it
        // unchanged.
        const TextSelection before{{}, 77, false};
        s.selection = before;
        s.pointer = row.pointer;
        handle_left_press(s, h.handle(), h.t(1000));
        EXPECT_EQ(seen(s), std::vector<std::string>{row.message});
        EXPECT_EQ(s.focus, std::nullopt);
        EXPECT_EQ(s.selection, before);
        // No drag, long press, last tap or pending tap is recorded after a screen click.
        EXPECT_FALSE(s.drag || s.long_press || s.last_tap || s.pending_tap);
        EXPECT_TRUE(s.ripples.splashes().empty());
    }
}

TEST(PointerClicks, APressThatMovesTheFocusSkipsTheGesturesAndUsesFreshTrees) {
    PointerHarness h;
    InputApp::main_view = [](const auto&) {
        InputView view = click_node(10, 10, "click");
        auto& rare = view.rare_mut();
        rare.focus_id = 4;
        rare.input.on_long_press = InputMsg{"long"};
        rare.input.on_double_tap = InputMsg{"double"};
        rare.ripple = compositor::RippleSpec{{1, 1, 1, 1}, 9, 300ms};
        return root(std::move(view));
    };
    State& s = h.drawn();
    s.pointer = {20, 20};
    // The view count is taken before the press, so the one extra build counted below comes from
    // the press itself.
    const int views = InputApp::views;
    handle_left_press(s, h.handle(), h.t(1000));
    EXPECT_EQ(s.focus, 4u);
    EXPECT_EQ(InputApp::views, views + 1);  // the click's fresh trees, kept nowhere
    // After the focus change no render cache is kept; the next press rebuilds it.
    EXPECT_FALSE(s.render_cache);
    EXPECT_FALSE(s.long_press || s.last_tap);
    EXPECT_TRUE(s.ripples.splashes().empty());
    // The click is held as a pending tap and only reaches the model at the release.
    ASSERT_TRUE(s.pending_tap);
    EXPECT_EQ(s.pending_tap->message, InputMsg{"click"});
    handle_left_release(s, h.handle(), h.t(1050));
    EXPECT_EQ(seen(s), std::vector<std::string>{"click"});

    // The next press keeps the focus: it rebuilds the cache and runs them all.
    handle_left_press(s, h.handle(), h.t(2000));
    EXPECT_TRUE(s.long_press);
    EXPECT_TRUE(s.last_tap);
    EXPECT_EQ(s.ripples.splashes().size(), 1u);
    // The ripple centre is local to the node: the pointer (20, 20) minus the node origin (10, 10).
    EXPECT_EQ(s.ripples.splashes()[0].centre, (compositor::Centre{10, 10}));
}

TEST(PointerClicks, WithAnOverlayOpenAPressFindsNothingOfTheMainTree) {
    PointerHarness h;
    // The main tree's node at (0, 0) sits under the pointer at (10, 10). Nothing is seen from that
    // node while the overlay view is present.
    InputApp::main_view = [](const auto&) { return root(click_at_node(0, 0)); };
    InputApp::overlay_view = [](const auto&) {
        return std::optional<InputView>(root(click_at_node(200, 150)));
    };
    State& s = h.drawn();
    s.pointer = {10, 10};
    handle_left_press(s, h.handle(), h.t(1000));
    handle_left_release(s, h.handle(), h.t(1010));
    EXPECT_TRUE(seen(s).empty());
    s.pointer = {210, 160};
    handle_left_press(s, h.handle(), h.t(2000));
    // The overlay node at (200, 150) gets the press at (210, 160) as local (10, 10), and the
    // message arrives at the press, without waiting for the release.
    EXPECT_EQ(seen(s), std::vector<std::string>{"at 10,10 50x50"});
}

// ---------------------------------------------------------------- taps and long presses

TEST(PointerTaps, ADeferringNodeHoldsItsClickForTheDoubleTapWindow) {
    struct Row {
        const char* name;
        Script script;
        std::vector<std::string> updates;
    };
    // The held click's deadline is 400 ms after the first press. A tap pressed at 0 and released
    // at 50 sends "click@400". At 401 the held click goes out at 400, and the press at 401 opens a
    // new window, giving "click@801". A third tap at 400 likewise sends at 800. Moving to x 36 (16
    // px) at exactly 400 still doubles. A release at 600, past the deadline, sends at once.
    const Row rows[] = {
        {"one tap", {{0, {move(20, 20), kPress}}, {50, {kRelease}}}, {"click@400"}},
        {"two taps",
         {{0, {move(20, 20), kPress}}, {50, {kRelease}}, {300, {kPress}}, {350, {kRelease}}},
         {"double@300"}},
        {"a third tap does not double again",
         {{0, {move(20, 20), kPress}},
          {50, {kRelease}},
          {300, {kPress}},
          {350, {kRelease}},
          {400, {kPress}},
          {450, {kRelease}}},
         {"double@300", "click@800"}},
        {"400 ms and 16 px exactly",
         {{0, {move(20, 20), kPress}}, {50, {kRelease}}, {400, {move(36, 20), kPress}}, {450, {kRelease}}},
         {"double@400"}},
        {"401 ms",
         {{0, {move(20, 20), kPress}}, {50, {kRelease}}, {401, {kPress}}, {450, {kRelease}}},
         {"click@400", "click@801"}},
        {"moving away after the release keeps the held click",
         {{0, {move(20, 20), kPress}}, {50, {kRelease}}, {100, {move(200, 200)}}},
         {"click@400"}},
        {"moving beyond 6 px while held drops it",
         {{0, {move(20, 20), kPress}}, {30, {move(27, 20)}}, {50, {kRelease}}},
         {}},
        {"held past the deadline goes out at the release",
         {{0, {move(20, 20), kPress}}, {600, {kRelease}}},
         {"click@600"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PointerHarness h;
        InputApp::main_view = [](const auto&) {
            InputView view = click_node(10, 10, "click");
            view.rare_mut().input.on_double_tap = InputMsg{"double"};
            // Makes this node hold its click instead of sending it at the release, so that a
            // second tap can turn it into a double tap.
            view.rare_mut().double_tap_defers_click = true;
            return root(std::move(view));
        };
        for (const auto& [ms, events] : row.script)
            h.at(ms, events);
        h.run();
        EXPECT_EQ(InputApp::updates, row.updates);
    }
}

TEST(PointerTaps, ALongPressFiresAt500MsWhileHeldWithin8Pixels) {
    struct Row {
        const char* name;
        Script script;
        std::vector<std::string> updates;
    };
    // The long press fires 500 ms after the press while the button is held. A move of 8 px keeps
    // it, 9 px cancels it, and a release at 300 ms, before the deadline, also cancels it.
    const Row rows[] = {
        {"held", {{0, {move(20, 20), kPress}}, {700, {kRelease}}}, {"long@500"}},
        {"released first", {{0, {move(20, 20), kPress}}, {300, {kRelease}}}, {}},
        {"moved 8 px", {{0, {move(20, 20), kPress}}, {100, {move(28, 20)}}, {700, {kRelease}}}, {"long@500"}},
        {"moved 9 px", {{0, {move(20, 20), kPress}}, {100, {move(29, 20)}}, {700, {kRelease}}}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PointerHarness h;
        InputApp::main_view = [](const auto&) {
            InputView view = box(10, 10, 100, 100);
            view.rare_mut().input.on_long_press_at =
                compositor::make_handler<Positional>([](float, float, float, float) { return say("long"); });
            return root(std::move(view));
        };
        for (const auto& [ms, events] : row.script)
            h.at(ms, events);
        h.run();
        EXPECT_EQ(InputApp::updates, row.updates);
    }
}

// ---------------------------------------------------------------- drags

InputView anchored_node(bool payload) {
    // A 100 × 20 box at (10, 10) that is both click-at and anchored-draggable. `payload`
    // optionally adds a drag payload, which changes when the click is sent.
    InputView view =
        std::move(box(10, 10, 100, 20))
            .on_click_at([](float x, float y, float, float) { return say(fmt::format("at {},{}", x, y)); })
            .draggable_at([](bool ended, float dx, float dy, float px, float py) {
                // `ended` prints as 0 or 1. dx and dy are the movement since the previous report.
                // px and py are the press point, local to the node.
                return say(fmt::format("drag {},{},{},{},{}", int(ended), dx, dy, px, py));
            });
    if (payload) view.rare_mut().drag_payload = 7;
    return view;
}

TEST(PointerDrags, AnAnchoredDragReportsEachMoveSinceThePreviousOne) {
    struct Row {
        const char* name;
        bool payload;
        Script script;
        std::vector<std::string> updates;
    };
    // Without a payload, the click goes out at the press (@0). Each move then reports its delta:
    // 25 - 20 = 5, then 18 - 15 = 3. The end reports (0, 0) with the anchor (10, 5). With a
    // payload, the click waits for the release and comes before the end call. A 7 px move cancels
    // the click.
    const Row rows[] = {
        {"moves",
         false,
         {{0, {move(20, 15), kPress}}, {10, {move(25, 15)}}, {20, {move(25, 18)}}, {30, {kRelease}}},
         {"at 10,5@0", "drag 0,5,0,10,5@10", "drag 0,0,3,10,5@20", "drag 1,0,0,10,5@30"}},
        {"payload, no move: the click before the end",
         true,
         {{0, {move(20, 15), kPress}}, {30, {kRelease}}},
         {"at 10,5@30", "drag 1,0,0,10,5@30"}},
        {"payload, moved beyond 6 px: no click",
         true,
         {{0, {move(20, 15), kPress}}, {10, {move(27, 15)}}, {30, {kRelease}}},
         {"drag 0,7,0,10,5@10", "drag 1,0,0,10,5@30"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PointerHarness h;
        InputApp::main_view = [&](const auto&) { return root(anchored_node(row.payload)); };
        for (const auto& [ms, events] : row.script)
            h.at(ms, events);
        h.run();
        EXPECT_EQ(InputApp::updates, row.updates);
    }
}

TEST(PointerDrags, AVelocityDragEndsWithTheVelocityOfItsLast100Ms) {
    struct Row {
        const char* name;
        Script script;
        DragVelocity expected;
    };
    // Row 1: the move at 20 ms is 180 ms before the release, outside the window. The four 10 px
    // moves from 150 to 195 ms are 50 ms before the release at 200, giving 40 / 0.05 = 800. Row 2:
    // the last move is 200 ms before the release, giving 0.
    const Row rows[] = {
        {"four moves of 10 from 50 ms before the release",
         {{0, {move(20, 20), kPress}},
          {20, {move(120, 20)}},
          {150, {move(130, 20)}},
          {165, {move(140, 20)}},
          {180, {move(150, 20)}},
          {195, {move(160, 20)}},
          {200, {kRelease}}},
         {800, 0}},
        {"held still for 200 ms",
         {{0, {move(20, 20), kPress}}, {20, {move(30, 20)}}, {40, {move(40, 20)}}, {240, {kRelease}}},
         {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PointerHarness h;
        std::vector<DragVelocity> ends;
        int moves = 0;
        InputApp::main_view = [&](const auto&) {
            InputView view = box(0, 0, 100, 100);
            view.rare_mut().input.on_drag_fling =
                compositor::make_handler<Reply(bool, float, float, float, float)>(
                    [&](bool ended, float, float, float vx, float vy) {
                        if (ended)
                            ends.push_back({vx, vy});
                        else
                            ++moves;
                        return Reply();
                    });
            return root(std::move(view));
        };
        for (const auto& [ms, events] : row.script)
            h.at(ms, events);
        h.run();
        // Every entry but the first (move and press) and the last (release) holds one move, and
        // each reports as a non-final drag call. The first entry's move comes before the drag
        // exists.
        EXPECT_EQ(moves, int(row.script.size()) - 2);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_NEAR(ends[0].x, row.expected.x, 0.01f);
        EXPECT_NEAR(ends[0].y, row.expected.y, 0.01f);
        // After the end call no drag state remains.
        EXPECT_FALSE(h.state().drag);
    }
}

InputView payload_drag_node() {
    InputView view = std::move(box(10, 10, 50, 50)).draggable([](bool ended, float, float) {
        // Says "end" only on the final call, so the updates show where the end falls relative to
        // the drop.
        return ended ? say("end") : Reply();
    });
    view.rare_mut().drag_payload = 7;
    return view;
}

InputView drop_node() {
    // A 50 × 50 target at (200, 10) that reports any payload dropped on it.
    InputView view = box(200, 10, 50, 50);
    view.rare_mut().input.on_drop = compositor::make_handler<Reply(std::uint64_t)>(
        [](std::uint64_t payload) { return say("drop " + std::to_string(payload)); });
    return view;
}

TEST(PointerDrags, TheReleaseOffersThePayloadBeforeTheEndCallAndFocusLossOffersNone) {
    struct Row {
        const char* name;
        WindowEvent end;
        std::vector<std::string> updates;
    };
    // The pointer is at (210, 20), inside the drop node. A release offers payload 7 first, then
    // the end call, both at 20 ms. Losing focus sends only the end call.
    const Row rows[] = {
        {"release over the drop node", kRelease, {"drop 7@20", "end@20"}},
        {"focus lost over the drop node", Focused{false}, {"end@20"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PointerHarness h;
        InputApp::main_view = [](const auto&) { return root(payload_drag_node(), drop_node()); };
        h.at(0, {move(20, 20), kPress});
        h.at(10, {move(210, 20)});
        h.at(20, {row.end});
        h.run();
        EXPECT_EQ(InputApp::updates, row.updates);
        EXPECT_FALSE(h.state().drag);
    }
}

TEST(PointerDrags, MovesKeepTheCacheAndANewPressReplacesTheDragWithoutEndingIt) {
    PointerHarness h;
    std::vector<std::string> calls;
    const auto drag_node = [&](float x, std::string name) {
        return std::move(box(x, 10, 50, 50)).draggable([&calls, name](bool ended, float dx, float) {
            // Records each call as name, ended flag and dx, so the order of calls across both
            // nodes can be checked.
            calls.push_back(fmt::format("{} {} {}", name, int(ended), dx));
            return say(name);
        });
    };
    InputApp::main_view = [&](const auto&) { return root(drag_node(10, "a"), drag_node(100, "b")); };
    State& s = h.drawn();
    s.pointer = {20, 20};
    handle_left_press(s, h.handle(), h.t(1000));
    ASSERT_TRUE(s.drag);
    handle_pointer_move(s, h.handle(), 23, 20, h.t(1010));
    // A drag move leaves the render cache in place.
    EXPECT_TRUE(s.render_cache);
    EXPECT_EQ(seen(s), std::vector<std::string>{"a"});
    s.pointer = {110, 20};
    // A new press on b at x 110 replaces a's drag. The `calls` list shows that a never receives an
    // ended call.
    handle_left_press(s, h.handle(), h.t(1020));
    handle_pointer_move(s, h.handle(), 112, 20, h.t(1030));
    handle_left_release(s, h.handle(), h.t(1040));
    // b's move gives 112 - 110 = 2, and b's end gives dx 0.
    EXPECT_EQ(calls, (std::vector<std::string>{"a 0 3", "b 0 2", "b 1 0"}));
}

// ---------------------------------------------------------------- hover and cursor

InputView hover_node(float x, std::string name, compositor::Cursor cursor) {
    InputView view = box(x, 10, 50, 50);
    // Each hover node has a hover background, enter and leave messages, and its own cursor.
    view.attrs.hover_background = raster::Color{1, 1, 1, 1};
    view.rare_mut().input.on_pointer_enter = InputMsg{"enter " + name};
    view.rare_mut().input.on_pointer_leave = InputMsg{"leave " + name};
    view.rare_mut().cursor = cursor;
    return view;
}

TEST(PointerHover, TheOldNodesLeaveGoesBeforeTheNewNodesEnterAndTheCursorFollows) {
    PointerHarness h;
    InputApp::main_view = [](const auto&) {
        return root(hover_node(10, "a", compositor::Cursor::pointing_hand),
                    hover_node(100, "b", compositor::Cursor::text));
    };
    h.at(0, {move(20, 20)});
    // Moving within a, from 20 to 30, sends nothing. Crossing into b at 20 ms sends a's leave
    // before b's enter.
    h.at(10, {move(30, 20)});
    h.at(20, {move(110, 20)});
    h.run();
    EXPECT_EQ(InputApp::updates, (std::vector<std::string>{"enter a@0", "leave a@20", "enter b@20"}));
    EXPECT_EQ(h.fake.window(kWindow).cursor, CursorIcon::Text);
    // b is node 2, after the root and a, and the window shows b's text cursor.
    EXPECT_EQ(h.state().hovered, 2u);
}

TEST(PointerHover, NoHoverWhileDraggingAndNoPointerWorkWithoutACache) {
    PointerHarness h;
    int pointer_moves = 0;
    InputApp::main_view = [&](const auto&) {
        InputView a = hover_node(10, "a", compositor::Cursor::pointing_hand);
        a.rare_mut().input.on_pointer_move =
            compositor::make_handler<Positional>([&](float, float, float, float) {
                ++pointer_moves;
                return Reply();
            });
        return root(std::move(a), hover_node(100, "b", compositor::Cursor::text));
    };
    State& s = h.drawn();
    // A drag in progress: no hover change.
    s.drag = DragState<InputMsg>{std::nullopt, {}, {}, {}};
    handle_pointer_move(s, h.handle(), 20, 20, h.t(1000));
    EXPECT_EQ(s.hovered, std::nullopt);
    // The node's pointer-move handler still ran once during the drag.
    EXPECT_EQ(pointer_moves, 1);
    s.drag.reset();
    // No cache: no hover, no pointer-move handler, no selection drag.
    s.selection = TextSelection{{}, 5, true};
    s.invalidar_render();
    // After `invalidar_render`, the move updates only the stored pointer position: no hover, no
    // handler and no selection change.
    handle_pointer_move(s, h.handle(), 25, 20, h.t(1010));
    EXPECT_EQ(s.hovered, std::nullopt);
    EXPECT_EQ(pointer_moves, 1);
    EXPECT_EQ(s.selection, (TextSelection{{}, 5, true}));
    EXPECT_TRUE(seen(s).empty());
    EXPECT_EQ(s.pointer, (PointerPosition{25, 20}));
}

// ---------------------------------------------------------------- other buttons and gestures

TEST(PointerButtons, RightAndMiddlePressesCallTheFirstHandlerOfTheirNode) {
    PointerHarness h;
    InputApp::main_view = [](const auto&) {
        InputView both = std::move(box(10, 10, 50, 50))
                             .on_right_click_screen([](float x, float y, float w, float h) {
                                 return say(fmt::format("screen {},{},{},{}", x, y, w, h));
                             })
                             .on_right_click_at([](float x, float y, float, float) {
                                 return say(fmt::format("local {},{}", x, y));
                             });
        both.rare_mut().input.on_right_click = InputMsg{"right"};
        InputView local =
            std::move(box(100, 10, 50, 50)).on_right_click_at([](float x, float y, float, float) {
                return say(fmt::format("local {},{}", x, y));
            });
        local.rare_mut().input.on_right_click = InputMsg{"right"};
        InputView message = box(200, 10, 50, 50);
        message.rare_mut().input.on_right_click = InputMsg{"right"};
        message.rare_mut().input.on_middle_click = InputMsg{"middle"};
        return root(std::move(both), std::move(local), std::move(message));
    };
    State& s = h.drawn();
    // The x positions hit, in order: the node with all three right-click forms, the local-only
    // node, the message node, and empty space.
    for (const double x : {20.0, 110.0, 210.0, 300.0}) {
        s.pointer = {x, 20};
        handle_right_press(s, h.handle());
        handle_middle_press(s, h.handle());
    }
    // Each node sends only one right-press message, chosen with priority screen, then local, then
    // plain message. Only the message node has a middle message. x 300 hits nothing.
    EXPECT_EQ(seen(s), (std::vector<std::string>{"screen 20,20,50,50", "local 10,10", "right", "middle"}));
}

TEST(PointerGestures, PinchAndRotationPhasesAndValues) {
    PointerHarness h;
    std::vector<std::string> calls;
    InputApp::main_view = [&](const auto&) {
        InputView view = box(10, 10, 100, 100);
        view.rare_mut().input.on_scale = compositor::make_handler<Gesture>(
            [&](compositor::GesturePhase phase, float factor, float x, float y) {
                calls.push_back(fmt::format("scale {} {:.4f} {},{}", int(phase), factor, x, y));
                return Reply();
            });
        view.rare_mut().input.on_rotate =
            compositor::make_handler<Gesture>([&](compositor::GesturePhase phase, float angle, float, float) {
                calls.push_back(fmt::format("rotate {} {:.4f}", int(phase), angle));
                return Reply();
            });
        return root(std::move(view));
    };
    State& s = h.drawn();
    s.pointer = {30, 40};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const PinchGesture pinch :
         {PinchGesture{TouchPhase::Started, 0.3}, PinchGesture{TouchPhase::Moved, 0.1},
          PinchGesture{TouchPhase::Moved, -0.05}, PinchGesture{TouchPhase::Moved, nan},
          PinchGesture{TouchPhase::Ended, 0.2}, PinchGesture{TouchPhase::Cancelled, 0}})
        handle_pinch(s, h.handle(), pinch);
    const float inf = std::numeric_limits<float>::infinity();
    for (const RotationGesture rotation :
         {RotationGesture{TouchPhase::Started, 5}, RotationGesture{TouchPhase::Moved, 90},
          RotationGesture{TouchPhase::Moved, inf}, RotationGesture{TouchPhase::Ended, 5}})
        handle_rotation(s, h.handle(), rotation);
    // The pinch factor is 1 + delta, so 0.1 gives 1.1 and -0.05 gives 0.95. Started, NaN, Ended
    // and Cancelled all give 1.0, and Cancelled reports the same phase (2) as Ended. The point is
    // local: (30, 40) - (10, 10) = (20, 30). Rotation converts degrees to radians, so 90 gives
    // 1.5708; Started, infinity and Ended give 0.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "scale 0 1.0000 20,30", "scale 1 1.1000 20,30", "scale 1 0.9500 20,30",
                         "scale 1 1.0000 20,30", "scale 2 1.0000 20,30", "scale 2 1.0000 20,30",
                         "rotate 0 0.0000", "rotate 1 1.5708", "rotate 1 0.0000", "rotate 2 0.0000"}));
    // Without a cache gestures find nothing.
    s.invalidar_render();
    handle_pinch(s, h.handle(), PinchGesture{TouchPhase::Started, 0});
    // Still ten calls: the pinch after `invalidar_render` reached no handler.
    EXPECT_EQ(calls.size(), 10u);
}

// ---------------------------------------------------------------- selection

TEST(PointerSelection, APressStartsItMovesExtendItTheReleaseKeepsItAPressElsewhereClearsIt) {
    PointerHarness h;
    InputApp::main_view = [](const auto&) {
        InputView text = box(10, 10, 200, 30);
        // "hello world" has 11 characters, so a selection spanning the whole text covers 0..11.
        text.attrs.text = compositor::text_aligned_spec("hello world", 14, {}, text::TextAlignment::Start);
        text.rare_attrs_mut().selectable_id = 5;
        return root(std::move(text), box(10, 100, 50, 50));
    };
    State& s = h.drawn();
    // One pixel inside the text's left edge, which gives a collapsed selection anchored at index
    // 0.
    s.pointer = {11, 20};
    handle_left_press(s, h.handle(), h.t(1000));
    ASSERT_TRUE(s.selection);
    EXPECT_EQ(s.selection->selectable, 5u);
    EXPECT_TRUE(s.selection->dragging);
    EXPECT_TRUE(s.selection->range.is_collapsed());
    EXPECT_EQ(s.selection->range.anchor.index, 0u);
    // The press dropped the cache: the move finds none and extends nothing.
    handle_pointer_move(s, h.handle(), 150, 20, h.t(1010));
    EXPECT_TRUE(s.selection->range.is_collapsed());
    // Rebuilds the hit cache, so that the next move can extend the selection.
    ensure_hit_cache(s);
    handle_pointer_move(s, h.handle(), 205, 20, h.t(1020));
    // x 205 is near the right edge of the 200-wide box that starts at 10. The selection grows to
    // cover all 11 characters.
    EXPECT_EQ(s.selection->range.text_range(), (text::TextRange{0, 11}));
    handle_left_release(s, h.handle(), h.t(1030));
    ASSERT_TRUE(s.selection);
    EXPECT_FALSE(s.selection->dragging);
    EXPECT_EQ(s.selection->range.text_range(), (text::TextRange{0, 11}));
    s.pointer = {20, 120};
    // A press on the plain box at (10, 100) clears the selection.
    handle_left_press(s, h.handle(), h.t(2000));
    EXPECT_FALSE(s.selection);
}

// ---------------------------------------------------------------- click diagnostics

TEST(ClickDiagnostics, CacheHitMissAndOverLayerLines) {
    PointerHarness h;
    InputApp::main_view = [](const auto&) {
        // A 120 × 100 over-layer at (100, 50), holding the button. The expected rect (110, 60)
        // shows that the child's (10, 10) is offset by the layer's origin.
        InputView layer = box(100, 50, 120, 100);
        layer.attrs.over_layer = true;
        InputView button = click_node(10, 10, "click");
        button.rare_mut().input.on_click_rect =
            compositor::make_handler<Positional>([](float, float, float, float) { return Reply(); });
        layer.child_views.push_back(std::move(button));
        return root(std::move(layer));
    };
    State& s = h.drawn();
    // Builds the hit from `lookup_click_hit` on the top tree, as a press would. `existed` chooses
    // which cache text the header line shows.
    const auto lines_at = [&](double x, double y, bool existed) {
        const TreeRef<InputMsg> top = top_tree(*s.render_cache);
        std::optional<ClickDiagHit> hit;
        if (const auto found = lookup_click_hit(top.mounted, top.layout, float(x), float(y)))
            hit = ClickDiagHit{found->index, found->rect, found->on_click.has_value(),
                               found->on_click_rect != nullptr};
        return click_diag_lines(x, y, existed, compositor::BaseNodes(top.mounted.nodes), &top.layout, hit);
    };
    // The fractional cursor is printed rounded, 5.4 to 5 and 5.6 to 6, and nothing is hit there.
    EXPECT_EQ(lines_at(5.4, 5.6, true),
              (std::vector<std::string>{"[click-diag] handle_left_press cursor=(5,6) cache=vigente",
                                        "[click-diag] cursor=(5,6) sin hit"}));
    EXPECT_EQ(
        lines_at(120, 70, false),
        (std::vector<std::string>{
            "[click-diag] handle_left_press cursor=(120,70) cache=frío→reconstruido",
            "[click-diag] cursor=(120,70) GANA idx=2 rect=Some(Rect { x: 110.0, y: 60.0, w: 50.0, h: 50.0 }) "
            "on_click=true on_click_screen=true over_layer=true",
            "[click-diag]   over idx=1 subtree_end=3 rect=(100,50,120,100) → contiene el cursor"}));
    // With no nodes, no layout and no hit, only the header line is produced.
    EXPECT_EQ(
        click_diag_lines(1, 2, false, std::nullopt, nullptr, std::nullopt),
        std::vector<std::string>{"[click-diag] handle_left_press cursor=(1,2) cache=frío→reconstruido"});
}

TEST(ClickDiagnostics, EveryLeftPressWritesThemWithTheSwitch) {
    suite::testing::ScopedEnv diag("KALDE_CLICK_DIAG", "1");
    // Per the skip message, the switch is read once. If an earlier read found it off, the test is
    // skipped instead of failing.
    if (!click_diag_enabled()) GTEST_SKIP() << "the switch was read before this test (run it alone)";
    PointerHarness h;
    InputApp::main_view = [](const auto&) { return root(click_node(10, 10, "click")); };
    State& s = h.drawn();
    // Output capture starts after the first frame, so only the two presses' lines are compared.
    suite::testing::StdoutCapture out;
    s.pointer = {20, 20};
    handle_left_press(s, h.handle(), h.t(1000));
    // Makes the second press report the other cache state in its header line.
    s.invalidar_render();
    s.pointer = {200, 200};
    handle_left_press(s, h.handle(), h.t(2000));
    EXPECT_EQ(out.text(),
              "[click-diag] handle_left_press cursor=(20,20) cache=vigente\n"
              "[click-diag] cursor=(20,20) GANA idx=1 rect=Some(Rect { x: 10.0, y: 10.0, w: 50.0, h: 50.0 }) "
              "on_click=true on_click_screen=false over_layer=false\n"
              "[click-diag] handle_left_press cursor=(200,200) cache=frío→reconstruido\n"
              "[click-diag] cursor=(200,200) sin hit\n");
}

}  // namespace
}  // namespace vossmer::ui
