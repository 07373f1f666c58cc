#pragma once
// What a text field and a text area report to their state: key and
// input-method events the application routes to them, and pointer input made
// by the view. The variant index is the event's number.

#include <type_traits>
#include <variant>

#include <vossmer-input/key_event.hpp>

namespace vossmer::text_input {

// A press of the primary button; x local to the field.
struct PointerDown {
    float x = 0.0f;
    bool operator==(const PointerDown&) const = default;
};
// One step of a drag: the press x (the same in every step of one drag) and the
// movement since the previous step.
struct PointerDrag {
    float x = 0.0f;
    float dx = 0.0f;
    bool operator==(const PointerDrag&) const = default;
};
// The drag ended.
struct PointerUp {
    bool operator==(const PointerUp&) const = default;
};
// A secondary press at a window position, where an edit menu may open.
struct SecondaryClick {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const SecondaryClick&) const = default;
};

// 0 Key, 1 Ime, 2 PointerDown, 3 PointerDrag, 4 PointerUp, 5 SecondaryClick.
using TextInputEvent =
    std::variant<input::KeyEvent, input::ImeEvent, PointerDown, PointerDrag, PointerUp, SecondaryClick>;

static_assert(std::is_same_v<std::variant_alternative_t<2, TextInputEvent>, PointerDown>);
static_assert(std::is_same_v<std::variant_alternative_t<5, TextInputEvent>, SecondaryClick>);

// The area's pointer events carry both coordinates, local to its box.
struct AreaPointerDown {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const AreaPointerDown&) const = default;
};
// The press point and the movement since the previous step.
struct AreaPointerDrag {
    float x = 0.0f;
    float y = 0.0f;
    float dx = 0.0f;
    float dy = 0.0f;
    bool operator==(const AreaPointerDrag&) const = default;
};

// The same six kinds in the same order as TextInputEvent.
using TextAreaEvent = std::variant<input::KeyEvent, input::ImeEvent, AreaPointerDown, AreaPointerDrag,
                                   PointerUp, SecondaryClick>;

}  // namespace vossmer::text_input
