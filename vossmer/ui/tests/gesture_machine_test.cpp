// The gesture machine alone: its records and a hit cache laid out from a view,
// no runtime. The same press, moves and release give the main window's rule
// and the secondary windows' rule their effects.

#include "input_app.hpp"

#include <vossmer-ui/input/gesture_machine.hpp>

#include <vossmer-compositor/lay_out.hpp>
#include <vossmer-layout/tree.hpp>
#include <vossmer-text/typesetter.hpp>

#include <gtest/gtest.h>

#include <fmt/core.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vossmer::ui {
namespace {

using namespace std::chrono_literals;
using input_test::box;
using input_test::InputMsg;
using input_test::InputView;
using input_test::root;
using Reply = std::optional<InputMsg>;

// A node at (10, 10) dragged with payload 7, and a drop node at (200, 10).
InputView drag_and_drop() {
    // The callback formats whether the drag ended (as 0 or 1) and its offsets into the message
    // text, so expectations can compare strings such as "drag 0 190 0" directly.
    InputView drag = std::move(box(10, 10, 50, 50)).draggable([](bool ended, float dx, float dy) {
        return Reply(InputMsg{fmt::format("drag {} {} {}", int(ended), dx, dy)});
    });
    // This payload is what the drop node's handler receives, which is why the end of a drag
    // produces "drop 7".
    drag.rare_mut().drag_payload = 7;
    InputView drop = box(200, 10, 50, 50);
    // The drop handler answers every payload with "drop <payload>", and the tests expect this node
    // to be reported as target 2.
    drop.rare_mut().input.on_drop = compositor::make_handler<Reply(std::uint64_t)>(
        [](std::uint64_t payload) { return Reply(InputMsg{"drop " + std::to_string(payload)}); });
    return root(std::move(drag), std::move(drop));
}

// The machine over records of its own.
struct Machine {
    // These records hold the machine's state between calls. The tests read drag and pending_tap
    // after calling gestures(), so the machine's changes are stored here and not in the returned
    // bundle.
    PointerPosition pointer{};
    std::optional<std::size_t> hovered;
    std::optional<DragState<InputMsg>> drag;
    std::optional<TextSelection> selection;
    std::optional<PendingLongPress<InputMsg>> long_press;
    std::optional<PendingTap<InputMsg>> pending_tap;
    std::optional<LastTap> last_tap;

    // Builds a fresh bundle over the same members on each call, so successive press, move and
    // release calls share one state.
    PointerGestures<InputMsg> gestures() {
        return {pointer, hovered, drag, selection, long_press, pending_tap, last_tap};
    }
};

// A comparable, flattened form of GestureEffects. drop_target is copied as it is, so an empty
// outer optional and an engaged optional holding nullopt compare unequal.
struct Effect {
    std::vector<std::string> messages;  // "what" or "what (kept)"
    bool redraw = false;
    bool drop_cache = false;
    std::optional<std::optional<std::size_t>> drop_target;
    bool operator==(const Effect&) const = default;
};

// Copies the flags and target, then appends " (kept)" to each message whose step keeps the render
// cache.
Effect summary(const GestureEffects<InputMsg>& effects) {
    Effect out{{}, effects.redraw, effects.drop_cache, effects.drop_target};
    for (const auto& step : effects.messages)
        out.messages.push_back(step.message.what + (step.keeps_cache ? " (kept)" : ""));
    return out;
}

// Lays the view out once at 320x240. The typesetter stays a member because press and move take it
// again later.
struct Cache {
    layout::LayoutTree tree;
    text::Typesetter typesetter;
    RenderCache<InputMsg> cache;

    explicit Cache(InputView view) {
        compositor::LaidOut<InputMsg> laid = compositor::lay_out(tree, std::move(view), 320, 240, typesetter);
        // Only the mounted nodes and their layout are filled. The tests write drag_target
        // themselves when they need it.
        cache = RenderCache<InputMsg>{std::nullopt, std::nullopt, std::move(laid.mounted),
                                      std::move(laid.layout)};
    }
};

TEST(GestureMachine, APressDragAndReleaseOnTheMainWindowGiveTheirEffects) {
    Cache c(drag_and_drop());
    Machine m;
    const Instant t0{10s};
    // The point (20, 20) lies inside the draggable box, which spans 10..60 on both axes.
    m.pointer = {20, 20};

    // On the main window a press only hit-tests and reports no effects. Its delivery is a separate
    // call that takes the hit and its timing.
    PressStep<InputMsg> press = m.gestures().press(c.cache, std::nullopt, c.typesetter, t0);
    EXPECT_EQ(summary(press.effects), Effect{});
    ASSERT_TRUE(press.hit);
    EXPECT_FALSE(press.fresh || press.done);
    // A payload drag looks for a drop target at once: none under the press.
    EXPECT_EQ(summary(m.gestures().deliver_press(*press.hit, press.timing, &c.cache)), Effect{});
    ASSERT_TRUE(m.drag);

    // Moving to (210, 20) gives dx = 210 − 20 = 190 and dy = 0. The drop box spans 200..250, so it
    // lies under the pointer and is reported as target 2, with a redraw.
    const auto moved = m.gestures().move(210, 20, &c.cache, c.typesetter, t0 + 10ms);
    EXPECT_EQ(summary(moved), (Effect{{"drag 0 190 0 (kept)"}, true, false, std::optional<std::size_t>(2)}));
    // Once the reported target is stored in the cache, the same still move reports nothing: no
    // message, no redraw and no target.
    c.cache.drag_target = 2;
    EXPECT_EQ(summary(m.gestures().move(210, 20, &c.cache, c.typesetter, t0 + 15ms)), Effect{});

    // While a drag is on, release alone yields nothing. end_drag sends the drop first, then the
    // drag's end with zero offsets, and asks for the cache to be dropped.
    EXPECT_EQ(summary(m.gestures().release(t0 + 20ms)), Effect{});
    EXPECT_EQ(summary(m.gestures().end_drag(&c.cache, t0 + 20ms)),
              (Effect{{"drop 7 (kept)", "drag 1 0 0 (kept)"}, true, true, std::nullopt}));
    EXPECT_FALSE(m.drag);
    // Nothing left to end.
    EXPECT_EQ(summary(m.gestures().end_drag(&c.cache, t0 + 30ms)), Effect{});
}

TEST(GestureMachine, TheSameSequenceOnASecondaryWindowGivesTheSameMessages) {
    Cache c(drag_and_drop());
    Machine m;
    const Instant t0{10s};
    m.pointer = {20, 20};
    // On a secondary window a press is delivered at once. It starts the drag and asks for a
    // redraw.
    EXPECT_EQ(summary(m.gestures().press_at_once(c.cache)), (Effect{{}, true, false, std::nullopt}));
    ASSERT_TRUE(m.drag);
    // Every move of a drag redraws the window, a still one too.
    EXPECT_EQ(summary(m.gestures().move_plain(210, 20, &c.cache, t0 + 10ms)),
              (Effect{{"drag 0 190 0"}, true, false, std::nullopt}));
    // A move to the same point still redraws but sends no message. move_plain reports no drop
    // target here, even over the drop box.
    EXPECT_EQ(summary(m.gestures().move_plain(210, 20, &c.cache, t0 + 15ms)),
              (Effect{{}, true, false, std::nullopt}));
    EXPECT_EQ(summary(m.gestures().end_drag(&c.cache, t0 + 20ms)),
              (Effect{{"drop 7 (kept)", "drag 1 0 0 (kept)"}, true, true, std::nullopt}));
    EXPECT_FALSE(m.drag);
}

TEST(GestureMachine, ClicksWaitForTheReleaseOnTheMainWindowAndGoOutAtOnceOnASecondary) {
    InputView node = box(10, 10, 50, 50);
    node.click_message = InputMsg{"click"};
    Cache c(root(std::move(node)));
    const Instant t0{10s};

    Machine main;
    main.pointer = {20, 20};
    PressStep<InputMsg> press = main.gestures().press(c.cache, std::nullopt, c.typesetter, t0);
    ASSERT_TRUE(press.hit);
    EXPECT_EQ(summary(main.gestures().deliver_press(*press.hit, press.timing, &c.cache)), Effect{});
    ASSERT_TRUE(main.pending_tap);
    // The click waits for the release, sent 50 ms after the press, and leaves the cache as it is.
    EXPECT_EQ(summary(main.gestures().release(t0 + 50ms)), (Effect{{"click"}, false, false, std::nullopt}));
    EXPECT_FALSE(main.pending_tap);

    Machine secondary;
    secondary.pointer = {20, 20};
    // On a secondary window the same press sends the click straight away, so no pending tap is
    // left.
    EXPECT_EQ(summary(secondary.gestures().press_at_once(c.cache)),
              (Effect{{"click"}, false, false, std::nullopt}));
    EXPECT_FALSE(secondary.pending_tap);
}

}  // namespace
}  // namespace vossmer::ui
