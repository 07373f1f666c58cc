/*
 * Builds input::KeyEvent values for the editor key tests. named() wraps a named key with optional
 * text. chr() wraps a character key and carries its text unless ctrl or meta is held. typed() is
 * chr() with no modifiers. The Mods presets below feed either builder, and every event built here
 * is a press: neither released nor a repeat.
 */
#pragma once
// Building key events for the key-table tests.

#include <string>

#include "vossmer-input/key_event.hpp"

namespace vossmer::editor::testing {

// Modifier flags copied one for one into the KeyEvent; the default holds none.
struct Mods {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
};

inline input::KeyEvent named(input::NamedKey key, Mods mods = {},
                             std::optional<std::string> text = std::nullopt) {
    return input::KeyEvent{.key = input::Key::named(key),
                           .text = std::move(text),
                           .shift = mods.shift,
                           .ctrl = mods.ctrl,
                           .alt = mods.alt,
                           .meta = mods.meta,
                           .released = false,
                           .repeat = false};
}

// A character key producing `text` (none with a command modifier, as the
// platform reports it).
inline input::KeyEvent chr(std::string character, Mods mods = {}) {
    // Ctrl and meta both count as the command modifier, so either one leaves the event with no
    // text, while shift or alt alone keep it and the key still types.
    const bool command = mods.ctrl || mods.meta;
    return input::KeyEvent{.key = input::Key::character(character),
                           .text = command ? std::nullopt : std::optional<std::string>(character),
                           .shift = mods.shift,
                           .ctrl = mods.ctrl,
                           .alt = mods.alt,
                           .meta = mods.meta,
                           .released = false,
                           .repeat = false};
}

// A multi-character string goes through chr as one character key whose text is the whole string,
// which lets one event type several characters at once.
inline input::KeyEvent typed(std::string text) {
    return chr(std::move(text));
}

// Designated initializers leave every unnamed flag false, so kCtrlAlt holds exactly ctrl and alt.
inline constexpr Mods kCtrl{.ctrl = true};
inline constexpr Mods kShift{.shift = true};
inline constexpr Mods kAlt{.alt = true};
inline constexpr Mods kCtrlAlt{.ctrl = true, .alt = true};
inline constexpr Mods kCtrlShift{.shift = true, .ctrl = true};
inline constexpr Mods kMeta{.meta = true};

}  // namespace vossmer::editor::testing
