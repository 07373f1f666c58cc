/*
 * Turns one batch of SDL events into the shell's loop events, in order, through
 * Translator::translate. That method hands keyboard events to key and window events to window, and
 * builds the rest inline. The translator carries state across batches: the last modifiers it
 * reported, and the key each held scancode was pressed as. Window sizes and scale factors come
 * from the metrics lookup given at construction, and system_cursor maps cursor kinds through a
 * fixed table.
 */
#include "sdl_translate.hpp"

#include <suite-base/utf8.hpp>

#include <array>
#include <utility>

namespace vossmer::ui::sdl {

namespace {

using input::NamedKey;

// One row of the named-key table holds the SDL keycode, the runtime's id for it, and the name
// reported with it. Several keycodes can share an id and a name, as both Shift keys do.
struct NamedRow {
    SDL_Keycode keycode;
    NamedKey key;
    std::string_view name;
};

// named_key searches this table front to back, so the first row with a matching keycode wins. Keys
// given NamedKey::Other differ only by the name kept here.
constexpr NamedRow kNamedKeys[] = {
    {SDLK_RETURN, NamedKey::Enter, "Enter"},
    {SDLK_KP_ENTER, NamedKey::Enter, "Enter"},
    {SDLK_ESCAPE, NamedKey::Escape, "Escape"},
    {SDLK_BACKSPACE, NamedKey::Backspace, "Backspace"},
    {SDLK_TAB, NamedKey::Tab, "Tab"},
    {SDLK_SPACE, NamedKey::Space, "Space"},
    {SDLK_DELETE, NamedKey::Delete, "Delete"},
    {SDLK_INSERT, NamedKey::Insert, "Insert"},
    {SDLK_HOME, NamedKey::Home, "Home"},
    {SDLK_END, NamedKey::End, "End"},
    {SDLK_PAGEUP, NamedKey::PageUp, "PageUp"},
    {SDLK_PAGEDOWN, NamedKey::PageDown, "PageDown"},
    {SDLK_UP, NamedKey::ArrowUp, "ArrowUp"},
    {SDLK_DOWN, NamedKey::ArrowDown, "ArrowDown"},
    {SDLK_LEFT, NamedKey::ArrowLeft, "ArrowLeft"},
    {SDLK_RIGHT, NamedKey::ArrowRight, "ArrowRight"},
    {SDLK_LSHIFT, NamedKey::Shift, "Shift"},
    {SDLK_RSHIFT, NamedKey::Shift, "Shift"},
    {SDLK_LCTRL, NamedKey::Control, "Control"},
    {SDLK_RCTRL, NamedKey::Control, "Control"},
    {SDLK_LALT, NamedKey::Alt, "Alt"},
    {SDLK_RALT, NamedKey::Alt, "Alt"},
    {SDLK_LGUI, NamedKey::Meta, "Meta"},
    {SDLK_RGUI, NamedKey::Meta, "Meta"},
    {SDLK_CAPSLOCK, NamedKey::CapsLock, "CapsLock"},
    {SDLK_F1, NamedKey::F1, "F1"},
    {SDLK_F2, NamedKey::F2, "F2"},
    {SDLK_F3, NamedKey::F3, "F3"},
    {SDLK_F4, NamedKey::F4, "F4"},
    {SDLK_F5, NamedKey::F5, "F5"},
    {SDLK_F6, NamedKey::F6, "F6"},
    {SDLK_F7, NamedKey::F7, "F7"},
    {SDLK_F8, NamedKey::F8, "F8"},
    {SDLK_F9, NamedKey::F9, "F9"},
    {SDLK_F10, NamedKey::F10, "F10"},
    {SDLK_F11, NamedKey::F11, "F11"},
    {SDLK_F12, NamedKey::F12, "F12"},
    // Named keys without an id of their own.
    {SDLK_MODE, NamedKey::Other, "AltGraph"},
    {SDLK_F13, NamedKey::Other, "F13"},
    {SDLK_F14, NamedKey::Other, "F14"},
    {SDLK_F15, NamedKey::Other, "F15"},
    {SDLK_F16, NamedKey::Other, "F16"},
    {SDLK_F17, NamedKey::Other, "F17"},
    {SDLK_F18, NamedKey::Other, "F18"},
    {SDLK_F19, NamedKey::Other, "F19"},
    {SDLK_F20, NamedKey::Other, "F20"},
    {SDLK_F21, NamedKey::Other, "F21"},
    {SDLK_F22, NamedKey::Other, "F22"},
    {SDLK_F23, NamedKey::Other, "F23"},
    {SDLK_F24, NamedKey::Other, "F24"},
    {SDLK_NUMLOCKCLEAR, NamedKey::Other, "NumLock"},
    {SDLK_SCROLLLOCK, NamedKey::Other, "ScrollLock"},
    {SDLK_PRINTSCREEN, NamedKey::Other, "PrintScreen"},
    {SDLK_PAUSE, NamedKey::Other, "Pause"},
    {SDLK_APPLICATION, NamedKey::Other, "ContextMenu"},
    {SDLK_MENU, NamedKey::Other, "ContextMenu"},
    {SDLK_HELP, NamedKey::Other, "Help"},
    {SDLK_UNDO, NamedKey::Other, "Undo"},
    {SDLK_CUT, NamedKey::Other, "Cut"},
    {SDLK_COPY, NamedKey::Other, "Copy"},
    {SDLK_PASTE, NamedKey::Other, "Paste"},
    {SDLK_FIND, NamedKey::Other, "Find"},
    {SDLK_SELECT, NamedKey::Other, "Select"},
    {SDLK_EXECUTE, NamedKey::Other, "Execute"},
    {SDLK_CLEAR, NamedKey::Other, "Clear"},
    {SDLK_AUDIONEXT, NamedKey::Other, "MediaTrackNext"},
    {SDLK_AUDIOPREV, NamedKey::Other, "MediaTrackPrevious"},
    {SDLK_AUDIOSTOP, NamedKey::Other, "MediaStop"},
    {SDLK_AUDIOPLAY, NamedKey::Other, "MediaPlayPause"},
    {SDLK_AUDIOREWIND, NamedKey::Other, "MediaRewind"},
    {SDLK_AUDIOFASTFORWARD, NamedKey::Other, "MediaFastForward"},
    {SDLK_AUDIOMUTE, NamedKey::Other, "AudioVolumeMute"},
    {SDLK_VOLUMEUP, NamedKey::Other, "AudioVolumeUp"},
    {SDLK_VOLUMEDOWN, NamedKey::Other, "AudioVolumeDown"},
    {SDLK_MEDIASELECT, NamedKey::Other, "LaunchMediaPlayer"},
    {SDLK_WWW, NamedKey::Other, "LaunchWebBrowser"},
    {SDLK_MAIL, NamedKey::Other, "LaunchMail"},
    {SDLK_CALCULATOR, NamedKey::Other, "LaunchCalculator"},
    {SDLK_AC_SEARCH, NamedKey::Other, "BrowserSearch"},
    {SDLK_AC_HOME, NamedKey::Other, "BrowserHome"},
    {SDLK_AC_BACK, NamedKey::Other, "BrowserBack"},
    {SDLK_AC_FORWARD, NamedKey::Other, "BrowserForward"},
    {SDLK_AC_STOP, NamedKey::Other, "BrowserStop"},
    {SDLK_AC_REFRESH, NamedKey::Other, "BrowserRefresh"},
    {SDLK_AC_BOOKMARKS, NamedKey::Other, "BrowserFavorites"},
    {SDLK_BRIGHTNESSDOWN, NamedKey::Other, "BrightnessDown"},
    {SDLK_BRIGHTNESSUP, NamedKey::Other, "BrightnessUp"},
    {SDLK_EJECT, NamedKey::Other, "Eject"},
    {SDLK_SLEEP, NamedKey::Other, "Standby"},
    {SDLK_POWER, NamedKey::Other, "Power"},
};

// This table is indexed by the integer value of a CursorIcon. Its length is cursor_icon_count, so
// every icon kind needs exactly one entry, and several kinds share the arrow or the hand.
constexpr std::array<SDL_SystemCursor, cursor_icon_count> kCursors = {
    SDL_SYSTEM_CURSOR_ARROW,      // 0 default
    SDL_SYSTEM_CURSOR_HAND,       // 1 pointer
    SDL_SYSTEM_CURSOR_IBEAM,      // 2 text
    SDL_SYSTEM_CURSOR_CROSSHAIR,  // 3 crosshair
    SDL_SYSTEM_CURSOR_SIZEALL,    // 4 move
    SDL_SYSTEM_CURSOR_HAND,       // 5 grab
    SDL_SYSTEM_CURSOR_HAND,       // 6 grabbing
    SDL_SYSTEM_CURSOR_NO,         // 7 not allowed
    SDL_SYSTEM_CURSOR_WAIT,       // 8 wait
    SDL_SYSTEM_CURSOR_WAITARROW,  // 9 progress
    SDL_SYSTEM_CURSOR_ARROW,      // 10 help
    SDL_SYSTEM_CURSOR_SIZEWE,     // 11 column resize
    SDL_SYSTEM_CURSOR_SIZENS,     // 12 row resize
    SDL_SYSTEM_CURSOR_SIZEWE,     // 13 east-west
    SDL_SYSTEM_CURSOR_SIZENS,     // 14 north-south
    SDL_SYSTEM_CURSOR_SIZENESW,   // 15
    SDL_SYSTEM_CURSOR_SIZENWSE,   // 16
    SDL_SYSTEM_CURSOR_ARROW,      // 17 zoom in
    SDL_SYSTEM_CURSOR_ARROW,      // 18 zoom out
    SDL_SYSTEM_CURSOR_ARROW,      // 19 none declared
};

// KMOD_SHIFT, KMOD_CTRL, KMOD_ALT and KMOD_GUI each cover the left and the right key, so either
// side held sets the flag. For example, KMOD_LSHIFT | KMOD_RCTRL gives shift and control set, with
// alt and GUI clear.
Modifiers modifiers_of(Uint16 mod) {
    return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_GUI) != 0};
}

WindowEventFor for_window(Uint32 window, WindowEvent event) {
    return WindowEventFor{WindowId{window}, std::move(event)};
}

}  // namespace

// A linear scan that returns nothing for keycodes not in the table; key then treats those as
// characters or unidentified keys.
std::optional<NamedPlatformKey> named_key(SDL_Keycode keycode) {
    for (const NamedRow& row : kNamedKeys) {
        if (row.keycode == keycode) return NamedPlatformKey{row.key, row.name};
    }
    return std::nullopt;
}

// An index at or past the end of kCursors falls back to the arrow.
SDL_SystemCursor system_cursor(CursorIcon icon) {
    const auto index = static_cast<std::size_t>(icon);
    return index < kCursors.size() ? kCursors[index] : SDL_SYSTEM_CURSOR_ARROW;
}

// ModifiersChanged is emitted before the key event itself whenever the flags differ from those
// last reported, so a Shift press reports the new modifiers first. The first key after
// construction is compared against a default Modifiers.
void Translator::key(const SDL_KeyboardEvent& event, std::optional<std::string> text,
                     std::vector<LoopEvent>& out) {
    const Modifiers modifiers = modifiers_of(event.keysym.mod);
    if (modifiers != modifiers_) {
        modifiers_ = modifiers;
        out.push_back(for_window(event.windowID, ModifiersChanged{modifiers}));
    }
    const SDL_Scancode scancode = event.keysym.scancode;
    const bool pressed = event.type == SDL_KEYDOWN;
    PlatformKey platform_key;
    // The recorded key is used only on release. A release with no recorded press is named from its
    // own keycode, like a press.
    if (auto held = held_.find(scancode); !pressed && held != held_.end()) {
        // A release names the key as its press did (the shifted "A" of Shift+A).
        platform_key = std::move(held->second);
        held_.erase(held);
    } else if (auto named = named_key(event.keysym.sym)) {
        platform_key = *named;
    } else if (text && !text->empty()) {
        platform_key = CharacterKey{*text};
    } else if (event.keysym.sym > 0 && (event.keysym.sym & SDLK_SCANCODE_MASK) == 0) {
        // No text (Ctrl+letter): the character of the keycode.
        std::string character;
        suite::append_utf8(character, static_cast<char32_t>(event.keysym.sym));
        platform_key = CharacterKey{std::move(character)};
    } else {
        // A key with no name, no text and no character keycode carries its scancode instead.
        platform_key = UnidentifiedKey{static_cast<std::uint32_t>(scancode)};
    }
    // The key is recorded on every press, repeats included, so the release reports the latest
    // press's key.
    if (pressed) held_[scancode] = platform_key;
    // Text travels only with presses, and a release always has none. The repeat flag comes from
    // SDL's field.
    out.push_back(for_window(
        event.windowID,
        KeyboardInput{std::move(platform_key), pressed ? std::move(text) : std::nullopt,
                      pressed ? ElementState::Pressed : ElementState::Released, event.repeat != 0}));
}

// Maps each SDL window event to at most one shell event. Size and display changes read the current
// metrics and emit nothing when the lookup finds no window.
void Translator::window(const SDL_WindowEvent& event, std::vector<LoopEvent>& out) {
    const WindowId id{event.windowID};
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            out.push_back(for_window(event.windowID, CloseRequested{}));
            return;
        case SDL_WINDOWEVENT_EXPOSED:
            out.push_back(for_window(event.windowID, RedrawRequested{}));
            return;
        // The size comes from the metrics lookup, not from the event's own fields.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (auto metrics = metrics_(id))
                out.push_back(for_window(event.windowID, Resized{metrics->size}));
            return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.push_back(for_window(event.windowID, Focused{event.event == SDL_WINDOWEVENT_FOCUS_GAINED}));
            return;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            if (auto metrics = metrics_(id))
                out.push_back(for_window(event.windowID, ScaleFactorChanged{metrics->scale_factor}));
            return;
        // Every other window event, such as a move, still reaches the shell as OtherWindowEvent.
        default:
            out.push_back(for_window(event.windowID, OtherWindowEvent{}));
    }
}

// The wake type is tested before the switch because it is registered at run time and so cannot be
// a case label; wake-ups carry no window.
void Translator::translate(std::span<SDL_Event> events, std::vector<LoopEvent>& out) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        SDL_Event& e = events[i];
        if (e.type == wake_type_) {
            out.emplace_back(std::in_place_type<WakeUp>);
            continue;
        }
        switch (e.type) {
            case SDL_KEYDOWN: {
                std::optional<std::string> text;
                // Gathers every text input event directly after the press. A press followed by
                // texts "a" and "b" gets "ab", and a press followed by none gets no text. The
                // index moves past these events, so the loop does not see them again.
                while (i + 1 < events.size() && events[i + 1].type == SDL_TEXTINPUT) {
                    text = text.value_or("") + events[i + 1].text.text;
                    ++i;
                }
                key(e.key, std::move(text), out);
                break;
            }
            case SDL_KEYUP:
                key(e.key, std::nullopt, out);
                break;
            // The text is freed and cleared so that nothing frees it twice; no shell event is
            // produced.
            case SDL_TEXTEDITING_EXT:
                SDL_free(e.editExt.text);
                e.editExt.text = nullptr;
                break;
            case SDL_MOUSEMOTION:
                // Pointer events that SDL made from touches are skipped, because touches arrive as
                // finger events.
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                out.push_back(
                    for_window(e.motion.windowID, CursorMoved{double(e.motion.x), double(e.motion.y)}));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                // Buttons other than the five listed are reported as Other.
                MouseButton button = MouseButton::Other;
                switch (e.button.button) {
                    case SDL_BUTTON_LEFT:
                        button = MouseButton::Left;
                        break;
                    case SDL_BUTTON_RIGHT:
                        button = MouseButton::Right;
                        break;
                    case SDL_BUTTON_MIDDLE:
                        button = MouseButton::Middle;
                        break;
                    case SDL_BUTTON_X1:
                        button = MouseButton::Back;
                        break;
                    case SDL_BUTTON_X2:
                        button = MouseButton::Forward;
                        break;
                    default:
                        break;
                }
                const auto state =
                    e.type == SDL_MOUSEBUTTONDOWN ? ElementState::Pressed : ElementState::Released;
                out.push_back(for_window(e.button.windowID, MouseInput{state, button}));
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                // With a flipped wheel both axes are negated, so a preciseY of 1.5 becomes -1.5
                // lines; the precise values keep fractional steps.
                const double sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
                out.push_back(for_window(
                    e.wheel.windowID,
                    MouseWheel{ScrollUnit::Lines, sign * e.wheel.preciseX, sign * e.wheel.preciseY}));
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Finger positions are fractions of the window, scaled here to physical pixels: x
                // 0.25 in a window 800 pixels wide gives 200. Without metrics for the window, the
                // touch is dropped.
                const auto metrics = metrics_(WindowId{e.tfinger.windowID});
                if (!metrics) break;
                const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Started
                                         : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                  : TouchPhase::Moved;
                out.push_back(
                    for_window(e.tfinger.windowID, Touch{static_cast<std::uint64_t>(e.tfinger.fingerId),
                                                         phase, double(e.tfinger.x) * metrics->size.width,
                                                         double(e.tfinger.y) * metrics->size.height}));
                break;
            }
            case SDL_DROPFILE:
                // A drop with no file name produces nothing.
                if (e.drop.file) {
                    out.push_back(
                        for_window(e.drop.windowID, DroppedFile{std::filesystem::path(e.drop.file)}));
                    // The path has already copied the string, so it is freed here and cleared so
                    // that a second pass over the same span frees nothing.
                    SDL_free(e.drop.file);
                    e.drop.file = nullptr;
                }
                break;
            case SDL_DROPTEXT:
            case SDL_DROPBEGIN:
            case SDL_DROPCOMPLETE:
                // Any string of these drops is freed and cleared, and each drop still reaches the
                // shell as OtherWindowEvent.
                SDL_free(e.drop.file);
                e.drop.file = nullptr;
                out.push_back(for_window(e.drop.windowID, OtherWindowEvent{}));
                break;
            case SDL_WINDOWEVENT:
                window(e.window, out);
                break;
            default:
                // SDL_QUIT (each window's close request is its own event),
                // text input without a key press, text editing, and events of
                // no window.
                break;
        }
    }
}

}  // namespace vossmer::ui::sdl
