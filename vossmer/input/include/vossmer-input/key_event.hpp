#pragma once
// Keyboard and input-method events as the UI runtime hands them to the
// application, the widgets and the text editor.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace vossmer::input {

// A key without a character of its own; the value is the key's stable id.
enum class NamedKey : std::uint8_t {
    Enter = 0,
    Escape = 1,
    Backspace = 2,
    Tab = 3,
    Space = 4,
    Delete = 5,
    Insert = 6,
    Home = 7,
    End = 8,
    PageUp = 9,
    PageDown = 10,
    ArrowUp = 11,
    ArrowDown = 12,
    ArrowLeft = 13,
    ArrowRight = 14,
    Shift = 15,
    Control = 16,
    Alt = 17,
    Meta = 18,
    CapsLock = 19,
    F1 = 20,
    F2 = 21,
    F3 = 22,
    F4 = 23,
    F5 = 24,
    F6 = 25,
    F7 = 26,
    F8 = 27,
    F9 = 28,
    F10 = 29,
    F11 = 30,
    F12 = 31,
    // Any named key without an id of its own.
    Other = 32,
};

// The key's id (0 to 32).
constexpr std::uint8_t id(NamedKey key) {
    return static_cast<std::uint8_t>(key);
}

// The key of an id; ids above 32 are `Other`.
constexpr NamedKey named_key_from_id(std::uint8_t id) {
    return id <= static_cast<std::uint8_t>(NamedKey::Other) ? static_cast<NamedKey>(id) : NamedKey::Other;
}

// The key's name ("Enter", "F12", "Other").
std::string_view to_string(NamedKey key);

// A pressed key: either the character text it carries or a named key.
class Key {
  public:
    // `Named(Other)`.
    Key() = default;
    Key(NamedKey named) : value_(named) {}

    static Key character(std::string text) { return Key(std::move(text)); }
    static Key named(NamedKey key) { return Key(key); }

    // The character text, or null for a named key.
    const std::string* character() const { return std::get_if<std::string>(&value_); }
    // The named key, or none for a character key.
    std::optional<NamedKey> named() const {
        if (const auto* key = std::get_if<NamedKey>(&value_)) return *key;
        return std::nullopt;
    }
    bool is(NamedKey key) const { return named() == key; }
    bool is_character(std::string_view text) const { return character() != nullptr && *character() == text; }

    bool operator==(const Key&) const = default;

  private:
    explicit Key(std::string text) : value_(std::move(text)) {}
    std::variant<std::string, NamedKey> value_ = NamedKey::Other;
};

// One key press or release. A value type: copies own their texts.
struct KeyEvent {
    Key key;
    // The text the press produces as the platform reports it; none for keys
    // that produce none.
    std::optional<std::string> text;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    // The platform's logo or command key.
    bool meta = false;
    // True for a release, false for a press.
    bool released = false;
    // True when the platform generated the event by auto-repeat.
    bool repeat = false;

    bool operator==(const KeyEvent&) const = default;
};

// An input method became active for the focused field.
struct ImeEnabled {
    bool operator==(const ImeEnabled&) const = default;
};

// The current composition; `cursor` is a byte range [start, end) inside `text`.
struct ImePreedit {
    std::string text;
    std::optional<std::pair<std::size_t, std::size_t>> cursor;
    bool operator==(const ImePreedit&) const = default;
};

// The composition was committed as `text`.
struct ImeCommit {
    std::string text;
    bool operator==(const ImeCommit&) const = default;
};

// The input method went away.
struct ImeDisabled {
    bool operator==(const ImeDisabled&) const = default;
};

using ImeEvent = std::variant<ImeEnabled, ImePreedit, ImeCommit, ImeDisabled>;

}  // namespace vossmer::input
