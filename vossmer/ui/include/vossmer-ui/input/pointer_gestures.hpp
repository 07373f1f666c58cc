#pragma once
// The pointer on the main window: the gesture machine (`gesture_machine.hpp`)
// over the main window's records, its effects applied to the runtime state.
// Every lookup runs on the trees of the last frame (the hit cache), the
// overlay's alone while one is shown; only presses and releases rebuild a
// dropped cache. Messages go through the one procedure of
// `apply_handler_message`, the drag's moves and ends keeping the cache.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/apply.hpp>
#include <vossmer-ui/diagnostics/switches.hpp>
#include <vossmer-ui/diagnostics/vigia.hpp>
#include <vossmer-ui/eventloop/window_event.hpp>
#include <vossmer-ui/handle.hpp>
#include <vossmer-ui/input/gesture_machine.hpp>
#include <vossmer-ui/input/hit_cache.hpp>
#include <vossmer-ui/input/pointer_rules.hpp>
#include <vossmer-ui/input/pointer_state.hpp>
#include <vossmer-ui/redraw/frame.hpp>
#include <vossmer-ui/windows/runtime_state.hpp>

#include <vossmer-compositor/hit.hpp>
#include <vossmer-hal/aviso.hpp>
#include <vossmer-layout/tree.hpp>
#include <vossmer-motion/tween.hpp>

#include <optional>
#include <source_location>
#include <string>
#include <utility>

namespace vossmer::ui {

// The gesture machine over the main window's pointer records.
template <typename Msg>
PointerGestures<Msg> main_gestures(WindowState<Msg>& state) {
    return {state.pointer,    state.hovered,     state.drag,    state.selection,
            state.long_press, state.pending_tap, state.last_tap};
}

namespace pointer_detail {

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
void write_click_diag(const WindowState<Msg>& state, bool cache_existed) {
    const float x = static_cast<float>(state.pointer.x);
    const float y = static_cast<float>(state.pointer.y);
    const TreeRef<Msg> top = top_tree(*state.render_cache);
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

}  // namespace pointer_detail

// The effects of a gesture step on the main window: the drop target noted,
// the focus moved, the cursor set, the ripple started at `now`, the cache
// dropped and a redraw asked for, then the messages applied in order.
template <App A>
void apply_gesture_effects(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                           GestureEffects<typename A::Msg> effects, Instant now) {
    if (effects.drop_target && state.render_cache) state.render_cache->drag_target = *effects.drop_target;
    if (effects.focus) state.focus = effects.focus;
    if (effects.cursor) state.window.set_cursor(*effects.cursor);
    if (effects.ripple) {
        const RippleHit& ripple = *effects.ripple;
        state.ripples.trigger(ripple.spec.key, ripple.at.x, ripple.at.y, ripple.spec.colour,
                              ripple.spec.duration, now);
    }
    if (effects.drop_cache) state.invalidar_render();
    if (effects.redraw) state.window.request_redraw();
    for (auto& step : effects.messages) {
        if (step.keeps_cache)
            pointer_detail::update_keeping_cache(state, handle, std::move(step.message));
        else
            apply_handler_message(state, handle, std::move(step.message));
    }
}

// A left press at the pointer. Builds a dropped hit cache first, writes the
// click diagnostics when they are on, runs the machine's press, and delivers
// its click or drag on the node found, in the cache or on views built afresh
// when the press's own effects dropped the cache.
template <App A>
void handle_left_press(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                       Instant now = motion::Clock::now()) {
    using Msg = typename A::Msg;
    const bool cache_existed = state.render_cache.has_value();
    ensure_hit_cache(state);
    if (click_diag_enabled()) pointer_detail::write_click_diag(state, cache_existed);
    PressStep<Msg> step = main_gestures(state).press(*state.render_cache, state.focus, state.typesetter, now);
    apply_gesture_effects(state, handle, std::move(step.effects), now);
    if (step.done) return;
    if (step.fresh)
        step.hit = pointer_detail::fresh_click_hit(state, static_cast<float>(state.pointer.x),
                                                   static_cast<float>(state.pointer.y));
    if (!step.hit) return;
    const RenderCache<Msg>* cache = state.render_cache ? &*state.render_cache : nullptr;
    apply_gesture_effects(state, handle, main_gestures(state).deliver_press(*step.hit, step.timing, cache),
                          now);
}

// The left release: its click first, then the end of the drag in progress,
// the cache rebuilt for a drag with a payload to find its drop node.
template <App A>
void handle_left_release(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                         Instant now = motion::Clock::now()) {
    apply_gesture_effects(state, handle, main_gestures(state).release(now), now);
    if (!state.drag) return;
    const RenderCache<typename A::Msg>* cache = nullptr;
    if (state.drag->payload) cache = &ensure_hit_cache(state);
    apply_gesture_effects(state, handle, main_gestures(state).end_drag(cache, now), now);
}

// A pointer move to (x, y).
template <App A>
void handle_pointer_move(RuntimeState<A>& state, const Handle<typename A::Msg>& handle, double x, double y,
                         Instant now = motion::Clock::now()) {
    const RenderCache<typename A::Msg>* cache = state.render_cache ? &*state.render_cache : nullptr;
    apply_gesture_effects(state, handle, main_gestures(state).move(x, y, cache, state.typesetter, now), now);
}

// The right press, on the cache (built when it was dropped).
template <App A>
void handle_right_press(RuntimeState<A>& state, const Handle<typename A::Msg>& handle) {
    const RenderCache<typename A::Msg>& cache = ensure_hit_cache(state);
    apply_gesture_effects(state, handle, main_gestures(state).right_press(cache), Instant{});
}

// The middle press, on the cache (built when it was dropped).
template <App A>
void handle_middle_press(RuntimeState<A>& state, const Handle<typename A::Msg>& handle) {
    const RenderCache<typename A::Msg>& cache = ensure_hit_cache(state);
    apply_gesture_effects(state, handle, main_gestures(state).middle_press(cache), Instant{});
}

// A pinch at the pointer; needs the cache.
template <App A>
void handle_pinch(RuntimeState<A>& state, const Handle<typename A::Msg>& handle, const PinchGesture& pinch) {
    const RenderCache<typename A::Msg>* cache = state.render_cache ? &*state.render_cache : nullptr;
    apply_gesture_effects(state, handle, main_gestures(state).pinch(pinch, cache), Instant{});
}

// A rotation at the pointer; needs the cache.
template <App A>
void handle_rotation(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                     const RotationGesture& rotation) {
    const RenderCache<typename A::Msg>* cache = state.render_cache ? &*state.render_cache : nullptr;
    apply_gesture_effects(state, handle, main_gestures(state).rotation(rotation, cache), Instant{});
}

// The window lost the keyboard focus: the drag in progress ends.
template <App A>
void end_drag_on_focus_loss(RuntimeState<A>& state, const Handle<typename A::Msg>& handle) {
    apply_gesture_effects(state, handle, main_gestures(state).focus_lost(), Instant{});
}

}  // namespace vossmer::ui
