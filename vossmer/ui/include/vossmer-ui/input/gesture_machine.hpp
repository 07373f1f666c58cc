#pragma once
// The pointer gestures as one state machine over the message type: the
// records a window keeps of its pointer (position, hover, drag, selection,
// long press, held click, last tap) and the operations that advance them on a
// press, a release, a move, a pinch, a rotation or a focus loss. An operation
// reads the window's hit cache (the trees of its last frame) and the clock's
// `now`, and returns its effects (messages in order, a redraw, a dropped
// cache, a cursor, a focus, a ripple, a drop target); the runtime applies
// them for the main window and for each secondary window alike. The machine
// never sees the model or the runtime's state.

#include <vossmer-ui/eventloop/wait.hpp>
#include <vossmer-ui/eventloop/window_event.hpp>
#include <vossmer-ui/input/hit_cache.hpp>
#include <vossmer-ui/input/pointer_rules.hpp>
#include <vossmer-ui/input/pointer_state.hpp>
#include <vossmer-ui/redraw/layout_builders.hpp>
#include <vossmer-ui/redraw/render_cache.hpp>

#include <vossmer-compositor/hit.hpp>
#include <vossmer-text/layout.hpp>
#include <vossmer-text/typesetter.hpp>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vossmer::ui {

// What one gesture step asks of the window and the model. `messages` go to
// `update` in order; one that does not keep the cache drops it and asks for
// a redraw as it is applied (the drag's moves and ends keep it, so that the
// drop-target lookup still has a tree).
template <typename Msg>
struct GestureEffects {
    struct Message {
        Msg message;
        bool keeps_cache = false;
    };
    std::vector<Message> messages;
    bool redraw = false;
    bool drop_cache = false;
    // The window's cursor, when the hovered node changed.
    std::optional<CursorIcon> cursor;
    // The keyboard focus moved to this focus id.
    std::optional<std::uint64_t> focus;
    // A press ripple to start, at `now`.
    std::optional<RippleHit> ripple;
    // The drop target to note in the cache (absent: leave it).
    std::optional<std::optional<std::size_t>> drop_target;

    void apply(std::optional<Msg> message) {
        if (message) messages.push_back(Message{std::move(*message), false});
    }
    void keep(std::optional<Msg> message) {
        if (message) messages.push_back(Message{std::move(*message), true});
    }
    // Whether a step of these effects dropped the cache.
    bool cache_dropped() const {
        if (drop_cache) return true;
        for (const Message& message : messages)
            if (!message.keeps_cache) return true;
        return false;
    }
};

namespace pointer_detail {

using compositor::hit::HitQuery;

template <typename Msg>
std::optional<Msg> call_drag(const DragHandlerKind<Msg>& kind, bool ended, float dx, float dy,
                             DragVelocity velocity) {
    return std::visit(
        [&](const auto& handler) -> std::optional<Msg> {
            using Kind = std::remove_cvref_t<decltype(handler)>;
            if (!handler.handler) return std::nullopt;
            if constexpr (std::is_same_v<Kind, typename DragHandlerKind<Msg>::Plain>)
                return (*handler.handler)(ended, dx, dy);
            else if constexpr (std::is_same_v<Kind, typename DragHandlerKind<Msg>::Anchored>)
                return (*handler.handler)(ended, dx, dy, handler.press_x, handler.press_y);
            else
                return (*handler.handler)(ended, dx, dy, velocity.x, velocity.y);
        },
        kind.kind);
}

// A drag follows the pointer to `to`: the movement since its last position,
// no threshold. A movement that is not zero is kept as a velocity sample (for
// a velocity drag, at most `max_samples`, in double precision) and gives the
// handler's message; none otherwise.
template <typename Msg>
std::optional<Msg> follow_drag(DragState<Msg>& drag, PointerPosition to, Instant now) {
    const double ddx = to.x - drag.last.x;
    const double ddy = to.y - drag.last.y;
    drag.last = to;
    const float dx = static_cast<float>(ddx);
    const float dy = static_cast<float>(ddy);
    if (dx == 0.0f && dy == 0.0f) return std::nullopt;
    if (std::holds_alternative<typename DragHandlerKind<Msg>::Velocity>(drag.handler.kind)) {
        drag.samples.push_back(DragSample{now, ddx, ddy});
        while (drag.samples.size() > DragState<Msg>::max_samples)
            drag.samples.pop_front();
    }
    return call_drag(drag.handler, false, dx, dy, DragVelocity{});
}

// What a press on a node does, by the first rule that applies to the node
// found: a velocity drag; an anchored drag, its positional click's message
// first; a plain drag; a positional click; a plain click.
template <typename Msg>
struct PressOutcome {
    enum class Kind : std::uint8_t {
        none,
        velocity_drag,
        anchored_drag,
        plain_drag,
        positional_click,
        plain_click
    };
    Kind kind = Kind::none;
    // The handler of the drag the press starts.
    std::optional<DragHandlerKind<Msg>> drag;
    // The click's message.
    std::optional<Msg> message;
};

// The outcome of a press at (x, y) on `hit`. A positional handler needs the
// node's rectangle; without one its rule does not apply.
template <typename Msg>
PressOutcome<Msg> press_outcome(const ClickHit<Msg>& hit, float x, float y) {
    using Kind = DragHandlerKind<Msg>;
    using Outcome = PressOutcome<Msg>;
    if (hit.on_drag_fling)
        return {Outcome::Kind::velocity_drag, Kind{typename Kind::Velocity{hit.on_drag_fling}}, std::nullopt};
    if (hit.on_drag_at && hit.rect) {
        const float press_x = x - hit.rect->x;
        const float press_y = y - hit.rect->y;
        std::optional<Msg> click;
        if (hit.on_click_at) click = (*hit.on_click_at)(press_x, press_y, hit.rect->w, hit.rect->h);
        return {Outcome::Kind::anchored_drag, Kind{typename Kind::Anchored{press_x, press_y, hit.on_drag_at}},
                std::move(click)};
    }
    if (hit.on_drag)
        return {Outcome::Kind::plain_drag, Kind{typename Kind::Plain{hit.on_drag}}, std::nullopt};
    if (hit.on_click_at && hit.rect)
        return {Outcome::Kind::positional_click, std::nullopt,
                (*hit.on_click_at)(x - hit.rect->x, y - hit.rect->y, hit.rect->w, hit.rect->h)};
    if (hit.on_click) return {Outcome::Kind::plain_click, std::nullopt, *hit.on_click};
    return {};
}

// The messages that end a drag on release, in order: the drop node's answer
// to the payload (when the drag has one and `on_drop` is the handler of the
// node under the pointer), then the drag handler's end call with the release
// velocity.
template <typename Msg>
struct DragEnd {
    std::optional<Msg> drop;
    std::optional<Msg> ended;
};

template <typename Msg>
DragEnd<Msg> finish_drag(const DragState<Msg>& drag,
                         const decltype(compositor::MessageSlots<Msg>::on_drop)* on_drop, Instant now) {
    DragEnd<Msg> out;
    if (drag.payload && on_drop && *on_drop) out.drop = (**on_drop)(*drag.payload);
    out.ended = call_drag(drag.handler, true, 0.0f, 0.0f, compute_drag_velocity(drag.samples, now));
    return out;
}

// The main-tree node that would take the drop at the pointer.
template <typename Msg>
std::optional<std::size_t> drop_target_at(const RenderCache<Msg>& cache, const PointerPosition& pointer) {
    return compositor::hit::hit_test_pred(cache.mounted.nodes, cache.layout, HitQuery::drop_target,
                                          static_cast<float>(pointer.x), static_cast<float>(pointer.y));
}

inline compositor::GesturePhase gesture_phase(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Started:
            return compositor::GesturePhase::started;
        case TouchPhase::Moved:
            return compositor::GesturePhase::changed;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
            break;
    }
    return compositor::GesturePhase::ended;
}

}  // namespace pointer_detail

// How a press delivers the message its click produced: dropped when the
// press completed a double tap on a node that defers single taps, held back
// (until the tap deadline, or the release without one) when a deadline was
// set or the caller asks, applied at once otherwise.
struct ClickTiming {
    bool double_tapped_deferring = false;
    std::optional<Instant> tap_deadline;
};

// The first part of a left press: its effects, and the node it found while
// the cache still held (`hit`). When the effects drop the cache (`fresh`),
// the window finds the click target again on views built after the effects
// are applied, and hands it to `deliver_press` with `timing`; `done` when the
// press is over (a screen click).
template <typename Msg>
struct PressStep {
    GestureEffects<Msg> effects;
    std::optional<ClickHit<Msg>> hit;
    ClickTiming timing;
    bool fresh = false;
    bool done = false;
};

// The machine: the window's pointer records, by reference, and the gestures
// over them. Every lookup runs on the hit cache given, the overlay's tree
// alone while one is shown; a cache that a step of the same operation dropped
// is not read again.
template <typename Msg>
struct PointerGestures {
    PointerPosition& pointer;
    std::optional<std::size_t>& hovered;
    std::optional<DragState<Msg>>& drag;
    std::optional<TextSelection>& selection;
    std::optional<PendingLongPress<Msg>>& long_press;
    std::optional<PendingTap<Msg>>& pending_tap;
    std::optional<LastTap>& last_tap;

    // A left press at the pointer on `cache` (built if it was dropped), with
    // the window's keyboard focus `focus`. A
    // node with `on_click_rect` takes the press alone. Otherwise the press
    // may move the focus, start or clear a selection, complete or note a
    // double tap, arm a long press and start a ripple (these last three only
    // while the cache is still there: a changed focus or selection or an
    // applied message drops it); its click or drag follows in
    // `deliver_press`.
    PressStep<Msg> press(const RenderCache<Msg>& cache, std::optional<std::uint64_t> focus,
                         text::Typesetter& typesetter, Instant now) {
        PressStep<Msg> step;
        GestureEffects<Msg>& out = step.effects;
        const float x = static_cast<float>(pointer.x);
        const float y = static_cast<float>(pointer.y);
        const TreeRef<Msg> top = top_tree(cache);
        step.hit = lookup_click_hit(top.mounted, top.layout, x, y);
        if (step.hit && step.hit->on_click_rect) {
            const compositor::Rect at = click_rect_arguments(step.hit->rect, x, y);
            out.apply((*step.hit->on_click_rect)(at.x, at.y, at.w, at.h));
            step.done = true;
            return step;
        }
        const auto focus_id = compositor::hit::hit_test_focusable(top.mounted.nodes, top.layout, x, y);
        if (focus_id && focus_id != focus) {
            out.focus = focus_id;
            out.drop_cache = true;
        }
        const auto alive = [&] { return !out.cache_dropped(); };

        // Selection: a press on selectable text starts one, elsewhere clears it.
        std::optional<SelectableHit> selectable;
        if (alive()) selectable = selectable_hit_from_cache(cache, x, y);
        if (selectable) {
            const text::Layout laid_out =
                build_selectable_layout(typesetter, selectable->text, selectable->rect);
            const text::Cursor at =
                text::Cursor::from_point(laid_out, x - selectable->rect.x, y - selectable->rect.y);
            selection = TextSelection{text::Selection{at, at}, selectable->id, true};
            out.drop_cache = true;
            out.redraw = true;
        } else if (selection) {
            selection.reset();
            out.drop_cache = true;
            out.redraw = true;
        }

        if (alive()) {
            if (auto double_tap = double_tap_hit_from_cache(cache, x, y)) {
                if (double_tap_qualifies(last_tap, now, pointer.x, pointer.y)) {
                    last_tap.reset();
                    if (double_tap->defers_click) {
                        pending_tap.reset();
                        step.timing.double_tapped_deferring = true;
                    }
                    out.apply(double_tap->resolved.run());
                } else {
                    last_tap = LastTap{now, pointer};
                    if (double_tap->defers_click) step.timing.tap_deadline = now + kTapHoldBack;
                }
            }
        }
        if (alive()) {
            if (auto resolved = long_press_hit_from_cache(cache, x, y)) {
                long_press.reset();
                long_press.emplace(
                    PendingLongPress<Msg>{pointer, std::move(*resolved), now + kLongPressDelay});
            }
        }
        if (alive()) {
            if (auto ripple = ripple_hit_from_cache(cache, x, y)) {
                out.ripple = std::move(*ripple);
                out.drop_cache = true;
                out.redraw = true;
            }
        }
        // The click target: the cache's answer still holds while the cache does.
        step.fresh = !alive();
        if (step.fresh) step.hit.reset();
        return step;
    }

    // The rest of a left press on the node it found (`press_outcome`): a drag
    // starts (an anchored one after its click), a click is delivered by the
    // click rule (a plain click always waits for the release or the tap
    // deadline). `cache` is the window's cache if it still has one.
    GestureEffects<Msg> deliver_press(const ClickHit<Msg>& hit, const ClickTiming& timing,
                                      const RenderCache<Msg>* cache) {
        using Outcome = pointer_detail::PressOutcome<Msg>;
        GestureEffects<Msg> out;
        Outcome outcome =
            pointer_detail::press_outcome(hit, static_cast<float>(pointer.x), static_cast<float>(pointer.y));
        switch (outcome.kind) {
            case Outcome::Kind::velocity_drag:
                start_drag(hit, std::move(*outcome.drag));
                out.redraw = true;
                break;
            case Outcome::Kind::anchored_drag:
                click_rule(out, std::move(outcome.message), timing, hit.payload.has_value());
                start_drag(hit, std::move(*outcome.drag));
                out.redraw = true;
                break;
            case Outcome::Kind::plain_drag:
                start_drag(hit, std::move(*outcome.drag));
                if (hit.payload && cache) {
                    const auto target = pointer_detail::drop_target_at(*cache, pointer);
                    if (target != cache->drag_target) {
                        out.drop_target = target;
                        out.redraw = true;
                    }
                }
                break;
            case Outcome::Kind::positional_click:
                click_rule(out, std::move(outcome.message), timing, false);
                break;
            case Outcome::Kind::plain_click:
                click_rule(out, std::move(outcome.message), timing, true);
                break;
            case Outcome::Kind::none:
                break;
        }
        return out;
    }

    // A press whose click goes out at once and whose drag starts at once,
    // without focus, selection, double tap, long press or ripple: the rule of
    // the secondary windows. Redraws after a drag starts.
    GestureEffects<Msg> press_at_once(const RenderCache<Msg>& cache) {
        using Outcome = pointer_detail::PressOutcome<Msg>;
        GestureEffects<Msg> out;
        const float x = static_cast<float>(pointer.x);
        const float y = static_cast<float>(pointer.y);
        const std::optional<ClickHit<Msg>> hit = lookup_click_hit(cache.mounted, cache.layout, x, y);
        if (!hit) return out;
        Outcome outcome = pointer_detail::press_outcome(*hit, x, y);
        switch (outcome.kind) {
            case Outcome::Kind::velocity_drag:
            case Outcome::Kind::plain_drag:
                start_drag(*hit, std::move(*outcome.drag));
                out.redraw = true;
                break;
            case Outcome::Kind::anchored_drag:
                out.apply(std::move(outcome.message));
                start_drag(*hit, std::move(*outcome.drag));
                out.redraw = true;
                break;
            case Outcome::Kind::positional_click:
            case Outcome::Kind::plain_click:
                out.apply(std::move(outcome.message));
                break;
            case Outcome::Kind::none:
                break;
        }
        return out;
    }

    // The left release, first its click: cancels the long press, delivers or
    // releases the held click and ends a selection drag. The drag in progress
    // ends in `end_drag`, after these effects are applied.
    GestureEffects<Msg> release(Instant now) {
        GestureEffects<Msg> out;
        long_press.reset();
        if (pending_tap) {
            PendingTap<Msg> tap = std::move(*pending_tap);
            pending_tap.reset();
            if (!tap.deadline || *tap.deadline <= now) {
                out.apply(std::move(tap.message));
            } else {
                tap.released = true;
                pending_tap.emplace(std::move(tap));
            }
        }
        if (selection) selection->dragging = false;
        return out;
    }

    // The end of the drag in progress at the release: its payload is offered
    // to the drop node under the pointer in `cache` (which the window rebuilds
    // for a drag with a payload when it can), then its handler is called as
    // ended; both messages keep the cache, which then drops.
    GestureEffects<Msg> end_drag(const RenderCache<Msg>* cache, Instant now) {
        GestureEffects<Msg> out;
        if (!drag) return out;
        DragState<Msg> ending = std::move(*drag);
        drag.reset();
        const decltype(compositor::MessageSlots<Msg>::on_drop)* on_drop = nullptr;
        if (ending.payload && cache) {
            if (const auto target = pointer_detail::drop_target_at(*cache, pointer))
                on_drop = &cache->mounted.nodes[*target].input.on_drop;
        }
        pointer_detail::DragEnd<Msg> end = pointer_detail::finish_drag(ending, on_drop, now);
        out.keep(std::move(end.drop));
        out.keep(std::move(end.ended));
        out.drop_cache = true;
        out.redraw = true;
        return out;
    }

    // A pointer move to (x, y): extends a selection drag, cancels a long
    // press or held click the pointer left, then hovers (no drag) or moves the
    // drag, and calls the pointer-move handler under the pointer. Without a
    // cache only the position, the slops and the drag's own calls run.
    GestureEffects<Msg> move(double x, double y, const RenderCache<Msg>* cache, text::Typesetter& typesetter,
                             Instant now) {
        GestureEffects<Msg> out;
        pointer = PointerPosition{x, y};
        if (selection && selection->dragging && cache) {
            if (const auto node = selectable_by_key(*cache, selection->selectable)) {
                const text::Layout laid_out = build_selectable_layout(typesetter, *node->text, node->rect);
                selection->range = selection->range.extend_to_point(
                    laid_out, static_cast<float>(x) - node->rect.x, static_cast<float>(y) - node->rect.y);
                out.drop_cache = true;
                out.redraw = true;
            }
        }
        if (out.cache_dropped()) cache = nullptr;
        if (long_press && beyond(long_press->position, x, y, kLongPressSlop)) long_press.reset();
        // The tap slop only applies while the button is down: a released tap
        // held back for the double-tap window is a finished click, and moving
        // away before its deadline must not lose it.
        if (pending_tap && !pending_tap->released && beyond(pending_tap->position, x, y, kTapSlop))
            pending_tap.reset();
        if (!drag) {
            hover_and_pointer_move(out, cache);
            return out;
        }
        // The drag's message keeps the cache (the frame rebuilds while a drag
        // lasts anyway), so that the drop-target lookup still has a tree.
        std::optional<Msg> message = pointer_detail::follow_drag(*drag, pointer, now);
        const bool applied = message.has_value();
        out.keep(std::move(message));
        bool target_changed = false;
        if (drag->payload && cache) {
            const auto target = pointer_detail::drop_target_at(*cache, pointer);
            if (target != cache->drag_target) {
                out.drop_target = target;
                target_changed = true;
            }
        }
        if (applied || target_changed) out.redraw = true;
        if (cache) pointer_move_at(out, *cache, pointer_move_index(*cache));
        return out;
    }

    // A pointer move in a window of the simpler rule: the position, the drag's
    // own call (and a redraw) during a drag; else the hover kept (a redraw when
    // it changed, no messages, no cursor) and the pointer-move handler under
    // the pointer.
    GestureEffects<Msg> move_plain(double x, double y, const RenderCache<Msg>* cache, Instant now) {
        GestureEffects<Msg> out;
        pointer = PointerPosition{x, y};
        if (drag) {
            out.apply(pointer_detail::follow_drag(*drag, pointer, now));
            out.redraw = true;
            return out;
        }
        std::optional<std::size_t> found;
        if (cache)
            found = compositor::hit::hit_test_pred(cache->mounted.nodes, cache->layout,
                                                   pointer_detail::HitQuery::hover, static_cast<float>(x),
                                                   static_cast<float>(y));
        out.redraw = found != hovered;
        hovered = found;
        if (cache) pointer_move_at(out, *cache, pointer_move_index(*cache));
        return out;
    }

    // The right press: `on_right_click_screen` of the node found, else its
    // `on_right_click_at`, else its right-click message.
    GestureEffects<Msg> right_press(const RenderCache<Msg>& cache) const {
        GestureEffects<Msg> out;
        const float x = static_cast<float>(pointer.x);
        const float y = static_cast<float>(pointer.y);
        const TreeRef<Msg> top = top_tree(cache);
        const auto at =
            hit_point(top.mounted.nodes, top.layout, compositor::hit::HitQuery::right_click, x, y);
        if (!at) return out;
        const auto& input = top.mounted.nodes[at->index].input;
        if (const auto screen = input.on_right_click_screen)
            out.apply((*screen)(x, y, at->width, at->height));
        else if (const auto local = input.on_right_click_at)
            out.apply((*local)(at->x, at->y, at->width, at->height));
        else
            out.apply(input.on_right_click);
        return out;
    }

    // The middle press: the middle-click message of the node found.
    GestureEffects<Msg> middle_press(const RenderCache<Msg>& cache) const {
        GestureEffects<Msg> out;
        const TreeRef<Msg> top = top_tree(cache);
        const auto at = hit_point(top.mounted.nodes, top.layout, compositor::hit::HitQuery::middle_click,
                                  static_cast<float>(pointer.x), static_cast<float>(pointer.y));
        if (at) out.apply(top.mounted.nodes[at->index].input.on_middle_click);
        return out;
    }

    // A pinch at the pointer: factor 1 at the start and the end, 1 + delta
    // while it changes (1 for a delta that is not finite). Needs the cache.
    GestureEffects<Msg> pinch(const PinchGesture& gesture, const RenderCache<Msg>* cache) const {
        GestureEffects<Msg> out;
        const compositor::GesturePhase phase = pointer_detail::gesture_phase(gesture.phase);
        float factor = 1.0f;
        if (phase == compositor::GesturePhase::changed && std::isfinite(gesture.delta))
            factor = static_cast<float>(1.0 + gesture.delta);
        if (!cache) return out;
        const auto hit =
            scale_hit_from_cache(*cache, static_cast<float>(pointer.x), static_cast<float>(pointer.y));
        if (hit && hit->handler) out.apply((*hit->handler)(phase, factor, hit->at.x, hit->at.y));
        return out;
    }

    // A rotation at the pointer: the platform's degrees in radians while it
    // changes (0 for a delta that is not finite), 0 at the start and the end.
    GestureEffects<Msg> rotation(const RotationGesture& gesture, const RenderCache<Msg>* cache) const {
        GestureEffects<Msg> out;
        const compositor::GesturePhase phase = pointer_detail::gesture_phase(gesture.phase);
        float angle = 0.0f;
        if (phase == compositor::GesturePhase::changed && std::isfinite(gesture.delta))
            angle = gesture.delta * 0.017453292f;
        if (!cache) return out;
        const auto hit =
            rotate_hit_from_cache(*cache, static_cast<float>(pointer.x), static_cast<float>(pointer.y));
        if (hit && hit->handler) out.apply((*hit->handler)(phase, angle, hit->at.x, hit->at.y));
        return out;
    }

    // The window lost the keyboard focus: a drag in progress ends with its end
    // call (no velocity, no drop). Held clicks and long presses stay.
    GestureEffects<Msg> focus_lost() {
        GestureEffects<Msg> out;
        if (!drag) return out;
        DragState<Msg> ending = std::move(*drag);
        drag.reset();
        out.apply(pointer_detail::call_drag(ending.handler, true, 0.0f, 0.0f, DragVelocity{}));
        out.drop_cache = true;
        out.redraw = true;
        return out;
    }

  private:
    void start_drag(const ClickHit<Msg>& hit, DragHandlerKind<Msg> kind) {
        drag.reset();
        drag.emplace(DragState<Msg>{hit.payload, {}, std::move(kind), pointer});
    }

    void click_rule(GestureEffects<Msg>& out, std::optional<Msg> message, const ClickTiming& timing,
                    bool hold_back) {
        if (!message || timing.double_tapped_deferring) return;
        if (timing.tap_deadline || hold_back) {
            pending_tap.reset();
            pending_tap.emplace(PendingTap<Msg>{timing.tap_deadline, std::move(*message), pointer, false});
            return;
        }
        out.apply(std::move(message));
    }

    std::optional<std::size_t> pointer_move_index(const RenderCache<Msg>& cache) const {
        const TreeRef<Msg> top = top_tree(cache);
        return compositor::hit::hit_test_pred(top.mounted.nodes, top.layout,
                                              pointer_detail::HitQuery::pointer_move,
                                              static_cast<float>(pointer.x), static_cast<float>(pointer.y));
    }

    // The pointer-move handler of node `at` of the top tree (found under the
    // pointer), when it has one and a rectangle.
    void pointer_move_at(GestureEffects<Msg>& out, const RenderCache<Msg>& cache,
                         std::optional<std::size_t> at) const {
        if (!at) return;
        const TreeRef<Msg> top = top_tree(cache);
        if (*at >= top.mounted.nodes.size()) return;
        const auto& node = top.mounted.nodes[*at];
        if (!node.input.on_pointer_move) return;
        const auto rect = top.layout.get(node.layout_node);
        if (!rect) return;
        const float x = static_cast<float>(pointer.x);
        const float y = static_cast<float>(pointer.y);
        out.apply((*node.input.on_pointer_move)(x - rect->x, y - rect->y, rect->w, rect->h));
    }

    // Hover, then the pointer-move handler, both found by one walk of the top
    // tree. A hover change (the old node's leave message before the new one's
    // enter message, the cursor of the node under the pointer) drops the
    // cache, and with it the trees the handler was found in, so the handler
    // is then not called.
    void hover_and_pointer_move(GestureEffects<Msg>& out, const RenderCache<Msg>* cache) {
        if (!cache) return;
        const TreeRef<Msg> top = top_tree(*cache);
        const float x = static_cast<float>(pointer.x);
        const float y = static_cast<float>(pointer.y);
        constexpr std::array queries = {pointer_detail::HitQuery::hover,
                                        pointer_detail::HitQuery::pointer_move};
        std::array<std::optional<std::size_t>, queries.size()> found;
        compositor::hit::hit_test_preds(top.mounted.nodes, top.layout, queries, x, y, found);
        if (found[0] == hovered) {
            pointer_move_at(out, *cache, found[1]);
            return;
        }
        std::optional<Msg> leave;
        if (hovered && *hovered < top.mounted.nodes.size())
            leave = top.mounted.nodes[*hovered].input.on_pointer_leave;
        std::optional<Msg> enter;
        if (found[0]) enter = top.mounted.nodes[*found[0]].input.on_pointer_enter;
        out.cursor = cursor_icon_of(compositor::hit::hit_test_cursor(top.mounted.nodes, top.layout, x, y));
        hovered = found[0];
        out.drop_cache = true;
        out.redraw = true;
        out.apply(std::move(leave));
        out.apply(std::move(enter));
    }
};

}  // namespace vossmer::ui
