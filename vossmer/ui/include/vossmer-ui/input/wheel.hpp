#pragma once
// The wheel on the main window and in secondary windows.
//
// Units: movement in the units the scroll handlers of the view take, lines,
// with the vertical axis pointing down the content. A line delta keeps its
// size, a pixel delta (touchpads) is divided by 20; the natural-scrolling flag
// of the delta's kind (mouse for lines, touchpad for pixels) turns both
// components round.
//
// Policy: the wheel direction is seeded from the suite configuration at
// start-up and kept up to date by a configuration watcher for the life of the
// process, unless the desktop applies the direction itself.
//
// Main window: without a hit cache the movement is only gathered and a frame
// asked for (a wheel event never rebuilds the cache); the frame runs it once.
// With one, Ctrl + wheel over a pinch node zooms it, and otherwise the scroll
// handlers under the pointer take the movement, innermost first.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/apply.hpp>
#include <vossmer-ui/eventloop/window_event.hpp>
#include <vossmer-ui/handle.hpp>
#include <vossmer-ui/input/hit_cache.hpp>
#include <vossmer-ui/windows/runtime_state.hpp>

#include <qelt-config/config.hpp>
#include <qelt-config/watcher.hpp>
#include <vossmer-compositor/handlers.hpp>
#include <vossmer-compositor/hit.hpp>
#include <vossmer-input/wheel.hpp>

#include <cmath>
#include <optional>
#include <utility>

namespace vossmer::ui {

// Pixels of a touchpad delta per scroll unit.
inline constexpr float kPixelsPerScrollLine = 20.0f;

// The wheel event in scroll units (as the state gathers them) under
// `politica`, computed in `float`.
PendingWheel convertir_rueda(const MouseWheel& wheel, const input::PoliticaRueda& politica);

// `pending` plus `delta`, starting from (0, 0) when nothing was pending.
PendingWheel acumular_rueda(const std::optional<PendingWheel>& pending, PendingWheel delta);

// (mouse natural, touchpad natural) of a configuration.
std::pair<bool, bool> de_config(const qelt::QeltConfig& config);

// Seeds the policy once per process (later calls return at once); the watcher
// lives in a process-wide cell until the process exits. A watcher that cannot
// start is ignored: the policy stays as loaded.
void sembrar_politica_rueda();

namespace detail {
// The seeding without the once-guard, the watcher going into `celda` (a new
// one is dropped when `celda` already holds one). False when the desktop
// applies the wheel itself and nothing was read.
bool sembrar_en(std::optional<qelt::ConfigWatcher>& celda);
}  // namespace detail

// Zoom factor of one wheel line under Ctrl.
inline constexpr float kWheelZoomStep = 1.1f;

// Runs (dx, dy), in scroll units, at the pointer: with Ctrl over a pinch
// handler as a pinch update of factor 1.1^(−dy) (the wheel is consumed even
// when the handler gives no message); otherwise along the scroll chain of the
// top tree, whose messages are applied with one model hand-over. Nothing
// without a hit cache.
template <App A>
void process_wheel(RuntimeState<A>& state, const Handle<typename A::Msg>& handle, float dx, float dy) {
    if (!state.render_cache) return;
    const float x = static_cast<float>(state.pointer.x);
    const float y = static_cast<float>(state.pointer.y);
    if (state.modifiers.ctrl) {
        if (auto zoom = scale_hit_from_cache(*state.render_cache, x, y)) {
            const float factor = std::pow(kWheelZoomStep, -dy);
            auto message =
                (*zoom->handler)(compositor::GesturePhase::changed, factor, zoom->at.x, zoom->at.y);
            apply_handler_message(state, handle, std::move(message));
            return;
        }
    }
    const TreeRef<typename A::Msg> top = top_tree(*state.render_cache);
    const auto chain = compositor::hit::hit_test_scroll_chain(top.mounted.nodes, top.layout, x, y);
    auto messages = compositor::hit::consume_scroll_chain(top.mounted.nodes, chain, dx, dy);
    apply_handler_messages(state, handle, std::move(messages));
}

// A MouseWheel event: converted under the process-wide wheel policy, then run
// now or, without a hit cache, gathered for the next frame.
template <App A>
void handle_mouse_wheel(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                        const MouseWheel& wheel) {
    const PendingWheel delta = convertir_rueda(wheel, input::politica_rueda());
    if (!state.render_cache) {
        state.pending_wheel = acumular_rueda(state.pending_wheel, delta);
        state.window.request_redraw();
        return;
    }
    process_wheel(state, handle, delta.dx, delta.dy);
}

// Runs the wheel movement gathered before the frame that just ended.
template <App A>
void run_pending_wheel(RuntimeState<A>& state, const Handle<typename A::Msg>& handle) {
    if (!state.pending_wheel) return;
    const PendingWheel delta = *state.pending_wheel;
    state.pending_wheel.reset();
    process_wheel(state, handle, delta.dx, delta.dy);
}

}  // namespace vossmer::ui
