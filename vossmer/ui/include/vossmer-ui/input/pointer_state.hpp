#pragma once
// The pointer's records in the runtime state: where the pointer is, the
// selectable-text selection, a drag in progress and an armed long press. The
// pointer code fills them; the redraw road reads them (a drag or a long press
// keeps frames off the fast path, a drag with a payload asks for a drop
// target, a selection is highlighted).

#include <vossmer-compositor/handlers.hpp>
#include <vossmer-text/layout.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <variant>

namespace vossmer::ui {

using Instant = std::chrono::steady_clock::time_point;

// The last pointer position, in physical pixels of the window.
struct PointerPosition {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const PointerPosition&) const = default;
};

// What a double tap or a long press runs: a message (a copy is applied), or a
// positional closure with the press point relative to the node and the node's
// size (calling it gives an optional message).
template <typename Msg>
struct GestureResolved {
    using Positional = compositor::Handler<std::optional<Msg>(float x, float y, float w, float h)>;
    struct Closure {
        Positional handler;
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };
    std::variant<Msg, Closure> action;

    // The message to apply: the copy, or what the closure gives.
    std::optional<Msg> run() const {
        if (const Msg* message = std::get_if<Msg>(&action)) return *message;
        const Closure& closure = std::get<Closure>(action);
        if (!closure.handler) return std::nullopt;
        return (*closure.handler)(closure.x, closure.y, closure.width, closure.height);
    }
};

// The handler a drag calls as the pointer moves and at the release: plain
// (ended, dx, dy), anchored (also the press point relative to the node), or
// velocity (also the velocity, zero while moving).
template <typename Msg>
struct DragHandlerKind {
    struct Plain {
        compositor::Handler<std::optional<Msg>(bool ended, float dx, float dy)> handler;
    };
    struct Anchored {
        float press_x = 0.0f;
        float press_y = 0.0f;
        compositor::Handler<std::optional<Msg>(bool ended, float dx, float dy, float press_x, float press_y)>
            handler;
    };
    struct Velocity {
        compositor::Handler<std::optional<Msg>(bool ended, float dx, float dy, float velocity_x,
                                               float velocity_y)>
            handler;
    };
    std::variant<Plain, Anchored, Velocity> kind;
};

// One pointer movement of a drag, for the release velocity.
struct DragSample {
    Instant at;
    double dx = 0.0;
    double dy = 0.0;
    bool operator==(const DragSample&) const = default;
};

// A drag in progress on the main window.
template <typename Msg>
struct DragState {
    static constexpr std::size_t max_samples = 8;
    // The pressed node's drag payload: with one, the frame looks for a drop target.
    std::optional<std::uint64_t> payload;
    // The velocity kind's recent movements, oldest first, at most `max_samples`.
    std::deque<DragSample> samples;
    DragHandlerKind<Msg> handler;
    PointerPosition last;
};

// A long press armed by a press, fired at `deadline` unless cancelled.
template <typename Msg>
struct PendingLongPress {
    PointerPosition position;
    GestureResolved<Msg> resolved;
    Instant deadline;
};

// The active selection of a selectable text: the range in the node's laid-out
// text, the node's selectable-text id, and whether the pointer still drags it.
struct TextSelection {
    text::Selection range;
    std::uint64_t selectable = 0;
    bool dragging = false;
    bool operator==(const TextSelection&) const = default;
};

}  // namespace vossmer::ui
