#pragma once
// The input rows of the main window's event table: keys, modifiers, pointer
// moves, wheel, buttons, pinch, rotation and focus. The window rows (resize,
// close, dropped files, scale factor, redraw) stay with the runtime.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/eventloop/event_loop.hpp>
#include <vossmer-ui/eventloop/window_event.hpp>
#include <vossmer-ui/handle.hpp>
#include <vossmer-ui/input/keyboard.hpp>
#include <vossmer-ui/input/pointer_gestures.hpp>
#include <vossmer-ui/input/wheel.hpp>
#include <vossmer-ui/windows/runtime_state.hpp>

#include <variant>

namespace vossmer::ui {

// Left, right and middle presses and the left release; other buttons and
// releases do nothing.
template <App A>
void handle_mouse_input(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                        const MouseInput& input, Instant now) {
    const bool pressed = input.state == ElementState::Pressed;
    switch (input.button) {
        case MouseButton::Left:
            if (pressed)
                handle_left_press(state, handle, now);
            else
                handle_left_release(state, handle, now);
            return;
        case MouseButton::Right:
            if (pressed) handle_right_press(state, handle);
            return;
        case MouseButton::Middle:
            if (pressed) handle_middle_press(state, handle);
            return;
        default:
            return;
    }
}

// Handles `event` when it is an input event of the table and says whether it
// was one.
template <App A>
bool handle_input_event(RuntimeState<A>& state, const Handle<typename A::Msg>& handle, ActiveEventLoop& loop,
                        const WindowEvent& event, const CopySink& copy) {
    if (const auto* key = std::get_if<KeyboardInput>(&event)) {
        handle_keyboard_input(state, handle, *key, loop.now(), copy);
    } else if (const auto* changed = std::get_if<ModifiersChanged>(&event)) {
        state.modifiers = changed->modifiers;
    } else if (const auto* moved = std::get_if<CursorMoved>(&event)) {
        handle_pointer_move(state, handle, moved->x, moved->y, loop.now());
    } else if (const auto* wheel = std::get_if<MouseWheel>(&event)) {
        handle_mouse_wheel(state, handle, *wheel);
    } else if (const auto* input = std::get_if<MouseInput>(&event)) {
        handle_mouse_input(state, handle, *input, loop.now());
    } else if (const auto* pinch = std::get_if<PinchGesture>(&event)) {
        handle_pinch(state, handle, *pinch);
    } else if (const auto* rotation = std::get_if<RotationGesture>(&event)) {
        handle_rotation(state, handle, *rotation);
    } else if (const auto* focused = std::get_if<Focused>(&event)) {
        if (!focused->focused) end_drag_on_focus_loss(state, handle);
    } else {
        return false;
    }
    return true;
}

}  // namespace vossmer::ui
