#pragma once
// The pointer's buttons and gestures on the main window, as the event table
// calls them. For now every press and the left release only make sure the hit
// cache exists (the first step of each); clicks, drags, taps, long presses,
// pinch, rotation and the end of a drag on focus loss come with the pointer
// gestures.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/handle.hpp>
#include <vossmer-ui/hit_cache.hpp>
#include <vossmer-ui/runtime_state.hpp>

namespace vossmer::ui {

template <App A>
void handle_left_press(RuntimeState<A>& state, const Handle<typename A::Msg>&) {
    ensure_hit_cache(state);
}

template <App A>
void handle_left_release(RuntimeState<A>& state, const Handle<typename A::Msg>&) {
    ensure_hit_cache(state);
}

template <App A>
void handle_right_press(RuntimeState<A>& state, const Handle<typename A::Msg>&) {
    ensure_hit_cache(state);
}

template <App A>
void handle_middle_press(RuntimeState<A>& state, const Handle<typename A::Msg>&) {
    ensure_hit_cache(state);
}

template <App A>
void handle_pinch(RuntimeState<A>&, const Handle<typename A::Msg>&, const PinchGesture&) {}

template <App A>
void handle_rotation(RuntimeState<A>&, const Handle<typename A::Msg>&, const RotationGesture&) {}

// The window lost the keyboard focus: a drag in progress ends.
template <App A>
void end_drag_on_focus_loss(RuntimeState<A>&, const Handle<typename A::Msg>&) {}

}  // namespace vossmer::ui
