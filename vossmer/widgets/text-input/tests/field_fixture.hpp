#pragma once
// Building key events and instants for the field's tests.

#include <chrono>
#include <optional>
#include <string>

#include <vossmer-input/key_event.hpp>
#include <vossmer-text-input/metrics.hpp>
#include <vossmer-text-input/state.hpp>

namespace vossmer::text_input::testing {

inline input::KeyEvent named(input::NamedKey key, bool shift = false) {
    input::KeyEvent e;
    e.key = input::Key::named(key);
    e.shift = shift;
    return e;
}

// A character key that types `text`.
inline input::KeyEvent typed(std::string text) {
    input::KeyEvent e;
    e.key = input::Key::character(text);
    e.text = std::move(text);
    return e;
}

// A command character (Ctrl, or Meta with `meta`), producing no text.
inline input::KeyEvent command(std::string character, bool meta = false) {
    input::KeyEvent e;
    e.key = input::Key::character(std::move(character));
    e.ctrl = !meta;
    e.meta = meta;
    return e;
}

inline TextInputState::Clock::time_point at_ms(int ms) {
    return TextInputState::Clock::time_point{} + std::chrono::hours(1) + std::chrono::milliseconds(ms);
}

// The local x of the boundary after `n` characters of an unscrolled field.
inline float x_of_col(std::string_view display, std::size_t n) {
    return 11.0f + prefix_width(display, n);
}

inline TextInputState field_with(std::string text) {
    TextInputState state;
    state.set_text(text);
    return state;
}

}  // namespace vossmer::text_input::testing
