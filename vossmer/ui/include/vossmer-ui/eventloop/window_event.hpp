#pragma once
// The events a window of the windowing shell delivers to the loop's handler,
// named after what happened, and the small value types they carry. Plain
// values: the handler owns every event it is given.

#include <vossmer-input/key_event.hpp>

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vossmer::ui {

// A window of the shell, unique among the windows of one event loop.
struct WindowId {
    std::uint64_t value = 0;
    auto operator<=>(const WindowId&) const = default;
};

// A size in physical pixels of the screen.
struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PhysicalSize&) const = default;
};

// A size in logical pixels, as the application asks for it.
struct LogicalSize {
    double width = 0;
    double height = 0;
    bool operator==(const LogicalSize&) const = default;
};

enum class ElementState : std::uint8_t { Pressed, Released };

enum class TouchPhase : std::uint8_t { Started, Moved, Ended, Cancelled };

enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward, Other };

// The modifier keys held, as the platform last reported them; `meta` is the
// logo (GUI) key.
struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
    bool operator==(const Modifiers&) const = default;
};

// The shell's key: a named key (its standard name and the runtime's
// `NamedKey`, `Other` for every name without an id), a key that produces a
// character text, a key the platform could not identify (its scan code), or a
// dead key (the accent it will combine, when known).
struct NamedPlatformKey {
    input::NamedKey key = input::NamedKey::Other;
    // A standard key name with static storage ("Enter", "AltGraph", "F13").
    std::string_view name;
    bool operator==(const NamedPlatformKey& other) const { return key == other.key && name == other.name; }
};
struct CharacterKey {
    std::string text;
    bool operator==(const CharacterKey&) const = default;
};
struct UnidentifiedKey {
    std::uint32_t scancode = 0;
    bool operator==(const UnidentifiedKey&) const = default;
};
struct DeadKey {
    std::optional<char32_t> accent;
    bool operator==(const DeadKey&) const = default;
};
using PlatformKey = std::variant<NamedPlatformKey, CharacterKey, UnidentifiedKey, DeadKey>;

// The debug form used by the key diagnostic line: "Named(Enter)",
// "Character(a)", "Unidentified(42)", "Dead(None)" or "Dead(^)".
std::string debug_form(const PlatformKey& key);

// The runtime's key for a platform key: a character key keeps a copy of its
// text, a named key its `NamedKey`; unidentified and dead keys are `Other`.
input::Key tecla_de_ventana(const PlatformKey& key);

// The window's inner size changed; the new size in physical pixels.
struct Resized {
    PhysicalSize size;
    bool operator==(const Resized&) const = default;
};
// The user asked to close the window.
struct CloseRequested {
    bool operator==(const CloseRequested&) const = default;
};
// A file was dropped on the window.
struct DroppedFile {
    std::filesystem::path path;
    bool operator==(const DroppedFile&) const = default;
};
// The window gained (true) or lost (false) the keyboard focus.
struct Focused {
    bool focused = false;
    bool operator==(const Focused&) const = default;
};
// A key was pressed or released; `text` is what the press typed, if anything.
struct KeyboardInput {
    PlatformKey key;
    std::optional<std::string> text;
    ElementState state = ElementState::Pressed;
    // The platform generated this press by auto-repeat.
    bool repeat = false;
    bool operator==(const KeyboardInput&) const = default;
};
struct ModifiersChanged {
    Modifiers modifiers;
    bool operator==(const ModifiersChanged&) const = default;
};
// The pointer moved; its position in physical pixels of the window.
struct CursorMoved {
    double x = 0;
    double y = 0;
    bool operator==(const CursorMoved&) const = default;
};
// Wheel movement in lines (wheel steps, y positive away from the user) or in
// pixels (touchpads).
enum class ScrollUnit : std::uint8_t { Lines, Pixels };
struct MouseWheel {
    ScrollUnit unit = ScrollUnit::Lines;
    double x = 0;
    double y = 0;
    bool operator==(const MouseWheel&) const = default;
};
struct MouseInput {
    ElementState state = ElementState::Pressed;
    MouseButton button = MouseButton::Left;
    bool operator==(const MouseInput&) const = default;
};
// A two-finger pinch; `delta` is the change of scale since the last event.
struct PinchGesture {
    TouchPhase phase = TouchPhase::Started;
    double delta = 0;
    bool operator==(const PinchGesture&) const = default;
};
// A two-finger rotation; `delta` in degrees, counter-clockwise positive.
struct RotationGesture {
    TouchPhase phase = TouchPhase::Started;
    float delta = 0;
    bool operator==(const RotationGesture&) const = default;
};
struct ScaleFactorChanged {
    double scale_factor = 1.0;
    bool operator==(const ScaleFactorChanged&) const = default;
};
// The window should draw a frame now.
struct RedrawRequested {
    bool operator==(const RedrawRequested&) const = default;
};
// A finger on a touch screen; the position in physical pixels of the window.
struct Touch {
    std::uint64_t finger = 0;
    TouchPhase phase = TouchPhase::Started;
    double x = 0;
    double y = 0;
    bool operator==(const Touch&) const = default;
};
// Anything else the platform reports of a window (moves, pointer enter and
// leave, occlusion...): delivered so the handler sees it, with no content.
struct OtherWindowEvent {
    bool operator==(const OtherWindowEvent&) const = default;
};

using WindowEvent =
    std::variant<Resized, CloseRequested, DroppedFile, Focused, KeyboardInput, ModifiersChanged, CursorMoved,
                 MouseWheel, MouseInput, PinchGesture, RotationGesture, ScaleFactorChanged, RedrawRequested,
                 Touch, OtherWindowEvent>;

// The pointer cursor kinds of the view nodes, by number (0 arrow ... 19 none
// declared).
enum class CursorIcon : std::uint8_t {
    Default = 0,
    Pointer = 1,
    Text = 2,
    Crosshair = 3,
    Move = 4,
    Grab = 5,
    Grabbing = 6,
    NotAllowed = 7,
    Wait = 8,
    Progress = 9,
    Help = 10,
    ColResize = 11,
    RowResize = 12,
    EwResize = 13,
    NsResize = 14,
    NeswResize = 15,
    NwseResize = 16,
    ZoomIn = 17,
    ZoomOut = 18,
    Undeclared = 19,
};
inline constexpr int cursor_icon_count = 20;

// What a new window looks like.
struct WindowAttributes {
    std::string title;
    LogicalSize size{800, 600};
    bool visible = true;
    bool operator==(const WindowAttributes&) const = default;
};

}  // namespace vossmer::ui
