/*
 * Keyboard helpers for the window loop. They match characters, write redacted debug lines, decide
 * when the loop should synthesize key repeat, convert platform key events into input::KeyEvent,
 * slice text by byte range, and copy to the system clipboard. anotar_repeticion owns the repeat
 * state (a pending KeyRepeat plus a sticky flag that the platform repeats by itself) and relies on
 * repite_sola to decide which presses start a repeat.
 */
#include "vossmer-ui/input/keys.hpp"

#include <vossmer-ui/diagnostics/switches.hpp>

#include <suite-base/utf8.hpp>
#include <vossmer-clipboard/clipboard.hpp>
#include <vossmer-hal/aviso.hpp>

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace vossmer::ui {

namespace {

using input::NamedKey;

// Named keys that repeat whatever modifier is held.
constexpr std::array kRepeatingNamedKeys = {NamedKey::ArrowDown, NamedKey::ArrowLeft, NamedKey::ArrowRight,
                                            NamedKey::ArrowUp,   NamedKey::Backspace, NamedKey::Delete};

// Only ASCII letters fold; a non-ASCII code point is returned unchanged, so case-insensitive
// matching stops at ASCII.
constexpr char32_t fold_ascii(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

const char* bool_text(bool value) {
    return value ? "true" : "false";
}

// The platform key's debug form with a character key's text replaced by its
// length.
std::string logical_redacted(const PlatformKey& key) {
    // Only the byte count of typed text reaches the log, never the characters themselves.
    if (const auto* character = std::get_if<CharacterKey>(&key))
        return fmt::format("Character({} bytes)", character->text.size());
    return debug_form(key);
}

bool is_utf8_boundary(std::string_view text, std::size_t at) {
    // The end of the text counts as a boundary, and any offset past it does not.
    if (at >= text.size()) return at == text.size();
    return suite::is_utf8_lead(text[at]);
}

}  // namespace

// Compares only the first code point of the key's text, case-folded, so "A" matches 'a' and a
// multi-character text matches its first character; a key with no text, or with empty text, never
// matches.
bool key_is_char(const input::Key& key, char32_t c) {
    const std::string* text = key.character();
    if (text == nullptr || text->empty()) return false;
    return fold_ascii(suite::decode_utf8_at(*text, 0).cp) == fold_ascii(c);
}

std::string debug_form(const Modifiers& m) {
    return fmt::format("Modifiers {{ shift: {}, ctrl: {}, alt: {}, meta: {} }}", bool_text(m.shift),
                       bool_text(m.ctrl), bool_text(m.alt), bool_text(m.meta));
}

std::string linea_tecla(const KeyboardInput& event, const Modifiers& modifiers,
                        std::chrono::system_clock::time_point now) {
    const auto since_epoch = now.time_since_epoch();
    // A clock reading before the epoch is logged as 0 instead of a negative millisecond count.
    const std::int64_t ms = since_epoch.count() < 0
                                ? 0
                                : std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    // Typed text appears only as "Some(N bytes)", and text_all_mods is always written as None.
    const std::string text = event.text ? fmt::format("Some({} bytes)", event.text->size()) : "None";
    return fmt::format("vossmer-key: t={} state={} repeat={} logical={} text={} text_all_mods=None mods={}",
                       ms, event.state == ElementState::Pressed ? "Pressed" : "Released",
                       bool_text(event.repeat), logical_redacted(event.key), text, debug_form(modifiers));
}

void depurar_tecla(const KeyboardInput& event, const Modifiers& modifiers) {
    // The line is built only when the key probe switch is on, so there is no formatting cost
    // otherwise.
    if (!sonda_teclas_activa()) return;
    hal::aviso::escribir_linea(linea_tecla(event, modifiers, std::chrono::system_clock::now()));
}

// Arrows, Backspace and Delete repeat under any modifiers. Any other key repeats only if it
// produces non-empty text while Ctrl, Alt and Meta are all up; Shift is allowed.
bool repite_sola(const KeyboardInput& event, const Modifiers& modifiers) {
    if (const auto* named = std::get_if<NamedPlatformKey>(&event.key))
        if (std::ranges::find(kRepeatingNamedKeys, named->key) != kRepeatingNamedKeys.end()) return true;
    const bool types = event.text && !event.text->empty();
    return types && !modifiers.ctrl && !modifiers.alt && !modifiers.meta;
}

void anotar_repeticion(std::optional<KeyRepeat>& key_repeat, bool& platform_repeat,
                       const KeyboardInput& event, const Modifiers& modifiers,
                       motion::Clock::time_point now) {
    // The first platform repeat sets the flag for good and drops any synthesized repeat, so the
    // loop never doubles the platform's own repeats.
    if (event.repeat) {
        platform_repeat = true;
        key_repeat.reset();
        return;
    }
    if (event.state == ElementState::Pressed) {
        // Once the platform is known to repeat, presses no longer arm a synthesized repeat.
        if (platform_repeat) return;
        key_repeat.reset();
        // A new press replaces any earlier repeat, and the first repeat fires kKeyRepeatDelay
        // after the press.
        if (repite_sola(event, modifiers)) key_repeat = KeyRepeat{now + kKeyRepeatDelay, event, false};
        return;
    }
    // A release stops the repeat only when it is for the held key; releasing some other key leaves
    // it running.
    if (key_repeat && key_repeat->held.key == event.key) key_repeat.reset();
}

input::KeyEvent key_event_of(const KeyboardInput& event, const Modifiers& modifiers, bool repeat) {
    return input::KeyEvent{
        .key = tecla_de_ventana(event.key),
        .text = event.text,
        .shift = modifiers.shift,
        .ctrl = modifiers.ctrl,
        .alt = modifiers.alt,
        .meta = modifiers.meta,
        .released = event.state == ElementState::Released,
        .repeat = repeat,
    };
}

// Offsets are byte indices. An inverted range, an end past the text, or an end that splits a UTF-8
// sequence yields nullopt rather than a truncated slice.
std::optional<std::string_view> recorte_de_texto(std::string_view text, text::TextRange range) {
    if (range.start > range.end || range.end > text.size()) return std::nullopt;
    if (!is_utf8_boundary(text, range.start) || !is_utf8_boundary(text, range.end)) return std::nullopt;
    return text.substr(range.start, range.end - range.start);
}

void copy_to_clipboard(std::string_view text) {
    // Each call opens its own SystemClipboard handle.
    clipboard::SystemClipboard clipboard;
    clipboard.set(text);
}

}  // namespace vossmer::ui
