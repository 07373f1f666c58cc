/*
 * Turns touch events into left-button pointer events, following one finger at a time through the
 * caller-owned finger slot.
 */
#include "vossmer-ui/input/touch.hpp"

namespace vossmer::ui {

std::vector<WindowEvent> touch_as_pointer(std::optional<std::uint64_t>& finger, const Touch& touch) {
    const bool tracked = finger && *finger == touch.finger;
    const CursorMoved moved{touch.x, touch.y};
    switch (touch.phase) {
        case TouchPhase::Started:
            // While one finger is tracked, a new finger is ignored; a repeated Started from the
            // tracked finger presses again.
            if (finger && !tracked) return {};
            finger = touch.finger;
            // The move goes first so the press lands at the touch position.
            return {moved, MouseInput{ElementState::Pressed, MouseButton::Left}};
        case TouchPhase::Moved:
            if (!tracked) return {};
            return {moved};
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
            // Lift or cancel from an untracked finger is dropped; for the tracked one it frees the
            // slot and releases the button.
            if (!tracked) return {};
            finger.reset();
            return {moved, MouseInput{ElementState::Released, MouseButton::Left}};
    }
    return {};
}

}  // namespace vossmer::ui
