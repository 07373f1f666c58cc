#pragma once
// The pointer on the main window: left presses and releases with their
// clicks, taps, long presses, ripples, selections and drags; pointer moves
// with hover, cursor, drag movement and pointer-move handlers; right and
// middle presses; pinch and rotation; the end of a drag when the window
// loses the focus. Every lookup runs on the trees of the last frame (the hit
// cache), the overlay's alone while one is shown; only presses and releases
// rebuild a dropped cache. Messages go through the one procedure of
// `apply_handler_message` unless a step says otherwise.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/apply.hpp>
#include <vossmer-ui/diagnostics/switches.hpp>
#include <vossmer-ui/diagnostics/vigia.hpp>
#include <vossmer-ui/eventloop/window_event.hpp>
#include <vossmer-ui/handle.hpp>
#include <vossmer-ui/input/hit_cache.hpp>
#include <vossmer-ui/input/pointer_rules.hpp>
#include <vossmer-ui/input/pointer_state.hpp>
#include <vossmer-ui/redraw/frame.hpp>
#include <vossmer-ui/redraw/layout_builders.hpp>
#include <vossmer-ui/windows/runtime_state.hpp>

#include <vossmer-compositor/hit.hpp>
#include <vossmer-hal/aviso.hpp>
#include <vossmer-layout/tree.hpp>
#include <vossmer-motion/tween.hpp>
#include <vossmer-text/layout.hpp>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vossmer::ui {

namespace pointer_detail {

using compositor::hit::HitQuery;

// `update` with the message, the render cache kept (drag moves and drops).
template <App A>
void update_keeping_cache(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                          std::optional<typename A::Msg> message,
                          std::source_location where = std::source_location::current()) {
    if (!message) return;
    typename A::Model model = std::move(*state.model);
    state.model.reset();
    state.model.emplace(vigia::aplicar_update<A>(std::move(model), std::move(*message), handle, where));
}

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
// handler's message; none otherwise. Main and secondary windows alike.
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
// first; a plain drag; a positional click; a plain click. The main window and
// the secondary windows share the rule and apply the outcome each its own way.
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

// Notes the drop target at the pointer in the cache; true when it changed.
template <typename Msg>
bool track_drop_target(RenderCache<Msg>& cache, const PointerPosition& pointer) {
    const auto target = drop_target_at(cache, pointer);
    if (target == cache.drag_target) return false;
    cache.drag_target = target;
    return true;
}

template <App A>
void write_click_diag(const RuntimeState<A>& state, bool cache_existed) {
    const float x = static_cast<float>(state.pointer.x);
    const float y = static_cast<float>(state.pointer.y);
    const TreeRef<typename A::Msg> top = top_tree(*state.render_cache);
    std::optional<ClickDiagHit> found;
    if (const auto index =
            compositor::hit::hit_test_pred(top.mounted.nodes, top.layout, HitQuery::any_press, x, y)) {
        const auto& node = top.mounted.nodes[*index];
        found = ClickDiagHit{*index, top.layout.get(node.layout_node), node.on_click.has_value(),
                             node.input.on_click_rect != nullptr};
    }
    for (const std::string& line :
         click_diag_lines(state.pointer.x, state.pointer.y, cache_existed,
                          compositor::BaseNodes(top.mounted.nodes), &top.layout, found))
        hal::aviso::escribir_linea(line);
}

// The press's target on views built afresh and thrown away: the overlay's
// when the application shows one, else the main view's (memoised subtrees
// spliced in).
template <App A>
std::optional<ClickHit<typename A::Msg>> fresh_click_hit(RuntimeState<A>& state, float x, float y) {
    using Msg = typename A::Msg;
    const PhysicalSize size = state.surface->configured_size();
    const float width = static_cast<float>(size.width);
    const float height = static_cast<float>(size.height);
    FrameViews<Msg> views = main_window_views(state, width, height);
    layout::LayoutTree tree;
    if (views.overlay) {
        const compositor::LaidOut<Msg> overlay =
            compositor::lay_out(tree, std::move(*views.overlay), width, height, state.typesetter);
        return lookup_click_hit(overlay.mounted, overlay.layout, x, y);
    }
    // No overlay: its tree is never touched.
    const BuiltFrame<Msg> built =
        build_frame(FramePlace<Msg>{tree, tree, state.typesetter, &state.memos, width, height, state.pointer},
                    std::move(views), FrameStorage<Msg>{});
    return lookup_click_hit(built.main.mounted, built.layout, x, y);
}

// How a press delivers the message its click produced: dropped when the
// press completed a double tap on a node that defers single taps, held back
// (until the tap deadline, or the release without one) when a deadline was
// set or the caller asks, applied at once otherwise.
struct ClickTiming {
    bool double_tapped_deferring = false;
    std::optional<Instant> tap_deadline;
};

template <App A>
void click_rule(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                std::optional<typename A::Msg> message, const ClickTiming& timing, bool hold_back) {
    if (!message || timing.double_tapped_deferring) return;
    if (timing.tap_deadline || hold_back) {
        state.pending_tap.reset();
        state.pending_tap.emplace(
            PendingTap<typename A::Msg>{timing.tap_deadline, std::move(*message), state.pointer, false});
        return;
    }
    apply_handler_message(state, handle, std::move(*message));
}

template <App A>
void start_drag(RuntimeState<A>& state, const ClickHit<typename A::Msg>& hit,
                DragHandlerKind<typename A::Msg> kind) {
    state.drag.reset();
    state.drag.emplace(DragState<typename A::Msg>{hit.payload, {}, std::move(kind), state.pointer});
}

// The first rule that applies to the node a press found (`press_outcome`):
// a drag starts (an anchored one after its click), a click is delivered by
// the click rule (a plain click always waits for the release or the tap
// deadline).
template <App A>
void deliver_click_hit(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                       const ClickHit<typename A::Msg>& hit, const ClickTiming& timing) {
    using Outcome = PressOutcome<typename A::Msg>;
    Outcome outcome =
        press_outcome(hit, static_cast<float>(state.pointer.x), static_cast<float>(state.pointer.y));
    switch (outcome.kind) {
        case Outcome::Kind::velocity_drag:
            start_drag(state, hit, std::move(*outcome.drag));
            state.window.request_redraw();
            return;
        case Outcome::Kind::anchored_drag:
            click_rule(state, handle, std::move(outcome.message), timing, hit.payload.has_value());
            start_drag(state, hit, std::move(*outcome.drag));
            state.window.request_redraw();
            return;
        case Outcome::Kind::plain_drag:
            start_drag(state, hit, std::move(*outcome.drag));
            if (hit.payload && state.render_cache && track_drop_target(*state.render_cache, state.pointer))
                state.window.request_redraw();
            return;
        case Outcome::Kind::positional_click:
            click_rule(state, handle, std::move(outcome.message), timing, false);
            return;
        case Outcome::Kind::plain_click:
            click_rule(state, handle, std::move(outcome.message), timing, true);
            return;
        case Outcome::Kind::none:
            return;
    }
}

// Hover: the node with a hover background under the pointer (`found`, from
// a walk of the top tree at the pointer) changed; the old one's leave message
// goes before the new one's enter message. False when the hover stayed, which
// leaves the cache untouched.
template <App A>
bool update_hover(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                  std::optional<std::size_t> found) {
    using Msg = typename A::Msg;
    if (!state.render_cache) return false;
    if (found == state.hovered) return false;
    const float x = static_cast<float>(state.pointer.x);
    const float y = static_cast<float>(state.pointer.y);
    const TreeRef<Msg> top = top_tree(*state.render_cache);
    std::optional<Msg> leave;
    if (state.hovered && *state.hovered < top.mounted.nodes.size())
        leave = top.mounted.nodes[*state.hovered].input.on_pointer_leave;
    std::optional<Msg> enter;
    if (found) enter = top.mounted.nodes[*found].input.on_pointer_enter;
    state.window.set_cursor(
        cursor_icon_of(compositor::hit::hit_test_cursor(top.mounted.nodes, top.layout, x, y)));
    state.hovered = found;
    state.invalidar_render();
    state.window.request_redraw();
    apply_handler_message(state, handle, std::move(leave));
    apply_handler_message(state, handle, std::move(enter));
    return true;
}

// A drag follows the pointer: the movement since the previous move, no
// threshold. Its message keeps the cache (the frame rebuilds while a drag
// lasts anyway), so that the drop-target lookup still has a tree.
template <App A>
void move_drag(RuntimeState<A>& state, const Handle<typename A::Msg>& handle, Instant now) {
    DragState<typename A::Msg>& drag = *state.drag;
    std::optional<typename A::Msg> message = follow_drag(drag, state.pointer, now);
    const bool has_payload = drag.payload.has_value();
    const bool applied = message.has_value();
    update_keeping_cache(state, handle, std::move(message));
    const bool target_changed =
        has_payload && state.render_cache && track_drop_target(*state.render_cache, state.pointer);
    if (applied || target_changed) state.window.request_redraw();
}

// The pointer-move handler of node `at` of the top tree (found under the
// pointer), when it has one and a rectangle.
template <App A>
void call_pointer_move_at(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                          std::optional<std::size_t> at) {
    if (!state.render_cache || !at) return;
    const TreeRef<typename A::Msg> top = top_tree(*state.render_cache);
    if (*at >= top.mounted.nodes.size()) return;
    const auto& node = top.mounted.nodes[*at];
    if (!node.input.on_pointer_move) return;
    const auto rect = top.layout.get(node.layout_node);
    if (!rect) return;
    const float x = static_cast<float>(state.pointer.x);
    const float y = static_cast<float>(state.pointer.y);
    const auto handler = node.input.on_pointer_move;
    apply_handler_message(state, handle, (*handler)(x - rect->x, y - rect->y, rect->w, rect->h));
}

// The pointer-move handler of the node under the pointer, when it has a rectangle.
template <App A>
void call_pointer_move(RuntimeState<A>& state, const Handle<typename A::Msg>& handle) {
    if (!state.render_cache) return;
    const TreeRef<typename A::Msg> top = top_tree(*state.render_cache);
    call_pointer_move_at(state, handle,
                         compositor::hit::hit_test_pred(top.mounted.nodes, top.layout, HitQuery::pointer_move,
                                                        static_cast<float>(state.pointer.x),
                                                        static_cast<float>(state.pointer.y)));
}

// Hover, then the pointer-move handler, both found by one walk of the top
// tree. A hover change drops the cache, and with it the trees the handler
// was found in, so the handler is then not called.
template <App A>
void hover_and_pointer_move(RuntimeState<A>& state, const Handle<typename A::Msg>& handle) {
    if (!state.render_cache) return;
    const TreeRef<typename A::Msg> top = top_tree(*state.render_cache);
    constexpr std::array queries = {HitQuery::hover, HitQuery::pointer_move};
    std::array<std::optional<std::size_t>, queries.size()> found;
    compositor::hit::hit_test_preds(top.mounted.nodes, top.layout, queries,
                                    static_cast<float>(state.pointer.x), static_cast<float>(state.pointer.y),
                                    found);
    if (!update_hover(state, handle, found[0])) call_pointer_move_at(state, handle, found[1]);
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

// A left press at the pointer. Builds a dropped hit cache first. A node with
// `on_click_rect` takes the press alone. Otherwise the press may move the
// focus, start or clear a selection, complete or note a double tap, arm a
// long press and start a ripple (these last three only while the cache is
// still there: a changed focus or selection or an applied message drops it),
// and then delivers its click or starts a drag on the node found, in the
// cache or on views built afresh when the cache is gone.
template <App A>
void handle_left_press(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                       Instant now = motion::Clock::now()) {
    using namespace pointer_detail;
    using Msg = typename A::Msg;
    const bool cache_existed = state.render_cache.has_value();
    ensure_hit_cache(state);
    if (click_diag_enabled()) write_click_diag(state, cache_existed);
    const float x = static_cast<float>(state.pointer.x);
    const float y = static_cast<float>(state.pointer.y);

    // Screen click: nothing else happens for this press.
    std::optional<ClickHit<Msg>> hit;
    {
        const TreeRef<Msg> top = top_tree(*state.render_cache);
        hit = lookup_click_hit(top.mounted, top.layout, x, y);
        if (hit && hit->on_click_rect) {
            const auto handler = hit->on_click_rect;
            const compositor::Rect at = click_rect_arguments(hit->rect, x, y);
            apply_handler_message(state, handle, (*handler)(at.x, at.y, at.w, at.h));
            return;
        }
        // Focus.
        const auto focus_id = compositor::hit::hit_test_focusable(top.mounted.nodes, top.layout, x, y);
        if (focus_id && focus_id != state.focus) {
            state.focus = focus_id;
            state.invalidar_render();
        }
    }

    // Selection: a press on selectable text starts one, elsewhere clears it.
    std::optional<SelectableHit> selectable;
    if (state.render_cache) selectable = selectable_hit_from_cache(*state.render_cache, x, y);
    if (selectable) {
        const text::Layout laid_out =
            build_selectable_layout(state.typesetter, selectable->text, selectable->rect);
        const text::Cursor at =
            text::Cursor::from_point(laid_out, x - selectable->rect.x, y - selectable->rect.y);
        state.selection = TextSelection{text::Selection{at, at}, selectable->id, true};
        state.invalidar_render();
        state.window.request_redraw();
    } else if (state.selection) {
        state.selection.reset();
        state.invalidar_render();
        state.window.request_redraw();
    }

    ClickTiming timing;
    if (state.render_cache) {
        if (auto double_tap = double_tap_hit_from_cache(*state.render_cache, x, y)) {
            if (double_tap_qualifies(state.last_tap, now, state.pointer.x, state.pointer.y)) {
                state.last_tap.reset();
                if (double_tap->defers_click) {
                    state.pending_tap.reset();
                    timing.double_tapped_deferring = true;
                }
                apply_handler_message(state, handle, double_tap->resolved.run());
            } else {
                state.last_tap = LastTap{now, state.pointer};
                if (double_tap->defers_click) timing.tap_deadline = now + kTapHoldBack;
            }
        }
    }
    if (state.render_cache) {
        if (auto resolved = long_press_hit_from_cache(*state.render_cache, x, y)) {
            state.long_press.reset();
            state.long_press.emplace(
                PendingLongPress<Msg>{state.pointer, std::move(*resolved), now + kLongPressDelay});
        }
    }
    if (state.render_cache) {
        if (const auto ripple = ripple_hit_from_cache(*state.render_cache, x, y)) {
            state.ripples.trigger(ripple->spec.key, ripple->at.x, ripple->at.y, ripple->spec.colour,
                                  ripple->spec.duration, now);
            state.invalidar_render();
            state.window.request_redraw();
        }
    }

    // The click target: the cache's answer still holds while the cache does.
    if (!state.render_cache) hit = fresh_click_hit(state, x, y);
    if (hit) deliver_click_hit(state, handle, *hit, timing);
}

// The left release: cancels the long press, delivers or releases the held
// click, ends a selection drag, and ends the drag in progress: its payload is
// offered to the drop node under the pointer (the cache rebuilt for it when
// needed), then its handler is called as ended.
template <App A>
void handle_left_release(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                         Instant now = motion::Clock::now()) {
    using namespace pointer_detail;
    state.long_press.reset();
    if (state.pending_tap) {
        PendingTap<typename A::Msg> tap = std::move(*state.pending_tap);
        state.pending_tap.reset();
        if (!tap.deadline || *tap.deadline <= now) {
            apply_handler_message(state, handle, std::move(tap.message));
        } else {
            tap.released = true;
            state.pending_tap.emplace(std::move(tap));
        }
    }
    if (state.selection) state.selection->dragging = false;
    if (!state.drag) return;
    DragState<typename A::Msg> drag = std::move(*state.drag);
    state.drag.reset();
    const decltype(compositor::MessageSlots<typename A::Msg>::on_drop)* on_drop = nullptr;
    if (drag.payload) {
        RenderCache<typename A::Msg>& cache = ensure_hit_cache(state);
        if (const auto target = drop_target_at(cache, state.pointer))
            on_drop = &cache.mounted.nodes[*target].input.on_drop;
    }
    DragEnd<typename A::Msg> end = finish_drag(drag, on_drop, now);
    update_keeping_cache(state, handle, std::move(end.drop));
    update_keeping_cache(state, handle, std::move(end.ended));
    state.invalidar_render();
    state.window.request_redraw();
}

// A pointer move to (x, y): extends a selection drag, cancels a long press or
// held click the pointer left, then hovers (no drag) or moves the drag, and
// calls the pointer-move handler under the pointer. Without a cache only the
// position, the slops and the drag's own calls run.
template <App A>
void handle_pointer_move(RuntimeState<A>& state, const Handle<typename A::Msg>& handle, double x, double y,
                         Instant now = motion::Clock::now()) {
    using namespace pointer_detail;
    state.pointer = PointerPosition{x, y};
    if (state.selection && state.selection->dragging && state.render_cache) {
        if (const auto node = selectable_by_key(*state.render_cache, state.selection->selectable)) {
            const text::Layout laid_out = build_selectable_layout(state.typesetter, *node->text, node->rect);
            state.selection->range = state.selection->range.extend_to_point(
                laid_out, static_cast<float>(x) - node->rect.x, static_cast<float>(y) - node->rect.y);
            state.invalidar_render();
            state.window.request_redraw();
        }
    }
    if (state.long_press && beyond(state.long_press->position, x, y, kLongPressSlop))
        state.long_press.reset();
    // The tap slop only applies while the button is down: a released tap held
    // back for the double-tap window is a finished click, and moving away
    // before its deadline must not lose it.
    if (state.pending_tap && !state.pending_tap->released &&
        beyond(state.pending_tap->position, x, y, kTapSlop))
        state.pending_tap.reset();
    if (!state.drag) {
        hover_and_pointer_move(state, handle);
        return;
    }
    move_drag(state, handle, now);
    call_pointer_move(state, handle);
}

// The right press: `on_right_click_screen` of the node found, else its
// `on_right_click_at`, else its right-click message.
template <App A>
void handle_right_press(RuntimeState<A>& state, const Handle<typename A::Msg>& handle) {
    RenderCache<typename A::Msg>& cache = ensure_hit_cache(state);
    const float x = static_cast<float>(state.pointer.x);
    const float y = static_cast<float>(state.pointer.y);
    const TreeRef<typename A::Msg> top = top_tree(cache);
    const auto at = hit_point(top.mounted.nodes, top.layout, compositor::hit::HitQuery::right_click, x, y);
    if (!at) return;
    const auto& input = top.mounted.nodes[at->index].input;
    std::optional<typename A::Msg> message;
    if (const auto screen = input.on_right_click_screen)
        message = (*screen)(x, y, at->width, at->height);
    else if (const auto local = input.on_right_click_at)
        message = (*local)(at->x, at->y, at->width, at->height);
    else
        message = input.on_right_click;
    apply_handler_message(state, handle, std::move(message));
}

// The middle press: the middle-click message of the node found.
template <App A>
void handle_middle_press(RuntimeState<A>& state, const Handle<typename A::Msg>& handle) {
    RenderCache<typename A::Msg>& cache = ensure_hit_cache(state);
    const TreeRef<typename A::Msg> top = top_tree(cache);
    const auto at = hit_point(top.mounted.nodes, top.layout, compositor::hit::HitQuery::middle_click,
                              static_cast<float>(state.pointer.x), static_cast<float>(state.pointer.y));
    if (!at) return;
    std::optional<typename A::Msg> message = top.mounted.nodes[at->index].input.on_middle_click;
    apply_handler_message(state, handle, std::move(message));
}

// A pinch at the pointer: factor 1 at the start and the end, 1 + delta while
// it changes (1 for a delta that is not finite). Needs the cache.
template <App A>
void handle_pinch(RuntimeState<A>& state, const Handle<typename A::Msg>& handle, const PinchGesture& pinch) {
    const compositor::GesturePhase phase = pointer_detail::gesture_phase(pinch.phase);
    float factor = 1.0f;
    if (phase == compositor::GesturePhase::changed && std::isfinite(pinch.delta))
        factor = static_cast<float>(1.0 + pinch.delta);
    if (!state.render_cache) return;
    const auto hit = scale_hit_from_cache(*state.render_cache, static_cast<float>(state.pointer.x),
                                          static_cast<float>(state.pointer.y));
    if (!hit || !hit->handler) return;
    apply_handler_message(state, handle, (*hit->handler)(phase, factor, hit->at.x, hit->at.y));
}

// A rotation at the pointer: the platform's degrees in radians while it
// changes (0 for a delta that is not finite), 0 at the start and the end.
template <App A>
void handle_rotation(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                     const RotationGesture& rotation) {
    const compositor::GesturePhase phase = pointer_detail::gesture_phase(rotation.phase);
    float angle = 0.0f;
    if (phase == compositor::GesturePhase::changed && std::isfinite(rotation.delta))
        angle = rotation.delta * 0.017453292f;
    if (!state.render_cache) return;
    const auto hit = rotate_hit_from_cache(*state.render_cache, static_cast<float>(state.pointer.x),
                                           static_cast<float>(state.pointer.y));
    if (!hit || !hit->handler) return;
    apply_handler_message(state, handle, (*hit->handler)(phase, angle, hit->at.x, hit->at.y));
}

// The window lost the keyboard focus: a drag in progress ends with its end
// call (no velocity, no drop). Held clicks and long presses stay.
template <App A>
void end_drag_on_focus_loss(RuntimeState<A>& state, const Handle<typename A::Msg>& handle) {
    if (!state.drag) return;
    DragState<typename A::Msg> drag = std::move(*state.drag);
    state.drag.reset();
    apply_handler_message(state, handle,
                          pointer_detail::call_drag(drag.handler, true, 0.0f, 0.0f, DragVelocity{}));
    state.invalidar_render();
    state.window.request_redraw();
}

}  // namespace vossmer::ui
