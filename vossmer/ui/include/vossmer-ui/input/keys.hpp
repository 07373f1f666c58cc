#pragma once
// The keyboard pieces of the main window that need no runtime: matching a key
// against a character, the key diagnostic line, the bookkeeping of the
// synthetic auto-repeat, the copy of a selected text and the runtime's
// `KeyEvent` for a platform key event.

#include <vossmer-ui/eventloop/window_event.hpp>

#include <vossmer-input/key_event.hpp>
#include <vossmer-motion/tween.hpp>
#include <vossmer-text/layout.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vossmer::ui {

// The synthetic auto-repeat of a held key: the next instant it is due, the
// press it repeats, and whether the loop has already seen it due once (a
// repeat fires on the pass after the one that finds it due, so that pending
// events such as its release run first).
struct KeyRepeat {
    motion::Clock::time_point deadline;
    KeyboardInput held;
    bool armed = false;
};

// First synthetic repeat after the press, and the interval between repeats.
inline constexpr std::chrono::milliseconds kKeyRepeatDelay{600};
inline constexpr std::chrono::milliseconds kKeyRepeatInterval{40};

// True when `key` is a character key whose text starts with `c`; ASCII letters
// match in either case. Named keys and empty texts never match.
bool key_is_char(const input::Key& key, char32_t c);

// The debug form of the modifier flags: "Modifiers { shift: false, ctrl: true,
// alt: false, meta: false }".
std::string debug_form(const Modifiers& modifiers);

// The key diagnostic line at `now`:
// "vossmer-key: t=… state=… repeat=… logical=… text=… text_all_mods=None mods=…".
// What was typed is never written: a character key reads
// "Character(<n> bytes)" and a text "Some(<n> bytes)".
std::string linea_tecla(const KeyboardInput& event, const Modifiers& modifiers,
                        std::chrono::system_clock::time_point now);

// Writes the key diagnostic line when VOSSMER_DEBUG_KEY is on.
void depurar_tecla(const KeyboardInput& event, const Modifiers& modifiers);

// Whether a press gets a synthetic repeat: the arrows, Backspace and Delete,
// or a key that types a text while none of Ctrl, Alt and Meta is held.
bool repite_sola(const KeyboardInput& event, const Modifiers& modifiers);

// The repeat bookkeeping of a key event. A platform repeat marks the platform as one
// that repeats keys itself and ends the synthetic repeat for good; otherwise a
// press replaces the held repeat (by its own when it qualifies, by none when
// not) and the release of the held key ends it.
void anotar_repeticion(std::optional<KeyRepeat>& key_repeat, bool& platform_repeat,
                       const KeyboardInput& event, const Modifiers& modifiers, motion::Clock::time_point now);

// The runtime's key event for a platform key event, the modifiers as given.
input::KeyEvent key_event_of(const KeyboardInput& event, const Modifiers& modifiers, bool repeat);

// The bytes of `text` in `range`; none unless both ends lie inside the text on
// character boundaries (and the range does not run backwards).
std::optional<std::string_view> recorte_de_texto(std::string_view text, text::TextRange range);

// Puts `text` on the system clipboard through a handle of its own; failures
// (no display, a clipboard that cannot be opened or written) are ignored.
void copy_to_clipboard(std::string_view text);

}  // namespace vossmer::ui
