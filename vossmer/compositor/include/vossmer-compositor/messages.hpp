#pragma once
// The slots of a node that produce application messages: six optional
// messages and the handlers that return one. They are the only part of a
// node that depends on the message type; `SlotSet` records which are set so
// that code compiled once (hit testing, painting) can ask without it.

#include <cstdint>
#include <optional>

#include "vossmer-compositor/handlers.hpp"

namespace vossmer::compositor {

enum class Slot : std::uint8_t {
    on_click,
    on_right_click,
    on_middle_click,
    on_pointer_enter,
    on_pointer_leave,
    on_double_tap,
    on_long_press,
    on_click_at,
    on_click_rect,
    on_right_click_at,
    on_right_click_screen,
    on_drag,
    on_drag_at,
    on_drag_fling,
    on_drop,
    on_pointer_move,
    on_scroll,
    on_scroll_consume,
    on_scale,
    on_rotate,
    on_double_tap_at,
    on_long_press_at,
};

struct SlotSet {
    std::uint32_t bits = 0;
    constexpr bool has(Slot s) const { return (bits >> static_cast<unsigned>(s) & 1u) != 0; }
    constexpr void set(Slot s, bool on = true) {
        const std::uint32_t bit = 1u << static_cast<unsigned>(s);
        bits = on ? bits | bit : bits & ~bit;
    }
    friend constexpr bool operator==(SlotSet, SlotSet) = default;
};

// What a consuming scroll handler gives back: maybe a message, and the part of
// the movement it did not use, which goes on to the next scroller outward.
template <typename Msg>
struct ScrollUse {
    std::optional<Msg> message;
    float rest_x = 0.0f;
    float rest_y = 0.0f;
};

// Positional handlers get (x, y, w, h): the pointer relative to the node and
// the node's size, unless the slot says otherwise.
template <typename Msg>
struct MessageSlots {
    using Positional = Handler<std::optional<Msg>(float x, float y, float w, float h)>;

    std::optional<Msg> on_right_click;
    std::optional<Msg> on_middle_click;
    std::optional<Msg> on_pointer_enter;
    std::optional<Msg> on_pointer_leave;
    std::optional<Msg> on_double_tap;
    std::optional<Msg> on_long_press;

    Positional on_click_at;
    // The node rect in window pixels (the pointer and a zero size when the
    // node has no rect wider than 0.5).
    Positional on_click_rect;
    Positional on_right_click_at;
    Positional on_right_click_screen;  // window x, y; node w, h
    // (ended, dx, dy since the press).
    Handler<std::optional<Msg>(bool ended, float dx, float dy)> on_drag;
    Handler<std::optional<Msg>(bool ended, float dx, float dy, float press_x, float press_y)> on_drag_at;
    // Velocities are zero while moving and the release velocity at the end.
    Handler<std::optional<Msg>(bool ended, float dx, float dy, float velocity_x, float velocity_y)>
        on_drag_fling;
    Handler<std::optional<Msg>(std::uint64_t payload)> on_drop;
    Positional on_pointer_move;
    // A message consumes all remaining scroll.
    Handler<std::optional<Msg>(float dx, float dy)> on_scroll;
    Handler<ScrollUse<Msg>(float dx, float dy)> on_scroll_consume;
    Handler<std::optional<Msg>(GesturePhase phase, float scale, float x, float y)> on_scale;
    Handler<std::optional<Msg>(GesturePhase phase, float radians, float x, float y)> on_rotate;
    Positional on_double_tap_at;
    Positional on_long_press_at;

    // Which slots are set, the click message given apart (it lives in the view).
    SlotSet set_slots(bool has_click) const {
        SlotSet s;
        s.set(Slot::on_click, has_click);
        s.set(Slot::on_right_click, on_right_click.has_value());
        s.set(Slot::on_middle_click, on_middle_click.has_value());
        s.set(Slot::on_pointer_enter, on_pointer_enter.has_value());
        s.set(Slot::on_pointer_leave, on_pointer_leave.has_value());
        s.set(Slot::on_double_tap, on_double_tap.has_value());
        s.set(Slot::on_long_press, on_long_press.has_value());
        s.set(Slot::on_click_at, on_click_at != nullptr);
        s.set(Slot::on_click_rect, on_click_rect != nullptr);
        s.set(Slot::on_right_click_at, on_right_click_at != nullptr);
        s.set(Slot::on_right_click_screen, on_right_click_screen != nullptr);
        s.set(Slot::on_drag, on_drag != nullptr);
        s.set(Slot::on_drag_at, on_drag_at != nullptr);
        s.set(Slot::on_drag_fling, on_drag_fling != nullptr);
        s.set(Slot::on_drop, on_drop != nullptr);
        s.set(Slot::on_pointer_move, on_pointer_move != nullptr);
        s.set(Slot::on_scroll, on_scroll != nullptr);
        s.set(Slot::on_scroll_consume, on_scroll_consume != nullptr);
        s.set(Slot::on_scale, on_scale != nullptr);
        s.set(Slot::on_rotate, on_rotate != nullptr);
        s.set(Slot::on_double_tap_at, on_double_tap_at != nullptr);
        s.set(Slot::on_long_press_at, on_long_press_at != nullptr);
        return s;
    }
};

}  // namespace vossmer::compositor
