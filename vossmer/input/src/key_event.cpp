/*
 * Maps each named key to its display name through a table indexed by the key's id.
 */
#include <vossmer-input/key_event.hpp>

#include <array>

namespace vossmer::input {

std::string_view to_string(NamedKey key) {
    static constexpr std::array<std::string_view, 33> names = {
        "Enter",  "Escape",   "Backspace", "Tab",       "Space",     "Delete",     "Insert", "Home",    "End",
        "PageUp", "PageDown", "ArrowUp",   "ArrowDown", "ArrowLeft", "ArrowRight", "Shift",  "Control", "Alt",
        "Meta",   "CapsLock", "F1",        "F2",        "F3",        "F4",         "F5",     "F6",      "F7",
        "F8",     "F9",       "F10",       "F11",       "F12",       "Other",
    };
    // Passing the id through named_key_from_id turns any value above 32 into Other, which keeps
    // the index inside the 33 names.
    return names[id(named_key_from_id(id(key)))];
}

}  // namespace vossmer::input
