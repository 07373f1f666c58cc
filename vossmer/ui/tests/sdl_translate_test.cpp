// SDL events built in memory and fed to the SDL back end's translation: no
// display needed.
#include <gtest/gtest.h>

#include "eventloop/sdl_translate.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace vossmer::ui::sdl {
namespace {

// The translator is built with this type as its wake event, so an event of exactly this type
// becomes `WakeUp` (the last case) while other types are read as SDL events.
constexpr Uint32 kWake = SDL_USEREVENT + 7;
// Every event built below carries this SDL window id, and `w` is the same id as a `WindowId`; the
// metrics callback knows only `w`, so translated window events come out as `WindowEventFor{w,
// ...}`.
constexpr Uint32 kWin = 3;
const WindowId w{kWin};

// `keysym` is filled in SDL's field order (scancode, keycode, modifiers, unused). The scancode
// defaults to A whatever `sym` is, so cases that test named keys or unknown keycodes pass their
// own scancode.
SDL_Event key_down(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0,
                   SDL_Scancode scancode = SDL_SCANCODE_A) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = kWin;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat;
    e.key.keysym = {scancode, sym, mod, 0};
    return e;
}

// Built from `key_down` with only the type and state flipped, so a release always has `repeat` 0
// and keeps the same keysym fields.
SDL_Event key_up(SDL_Keycode sym, Uint16 mod = KMOD_NONE, SDL_Scancode scancode = SDL_SCANCODE_A) {
    SDL_Event e = key_down(sym, mod, 0, scancode);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    return e;
}

// `e{}` zeroes the buffer and at most size-1 bytes are copied, so the text always ends in a zero
// byte; a longer text is cut short.
SDL_Event text_input(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = kWin;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    return e;
}

// The same bounded copy as `text_input`, into the editing buffer.
SDL_Event text_editing(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    e.edit.windowID = kWin;
    std::strncpy(e.edit.text, text, sizeof e.edit.text - 1);
    return e;
}

// `data1` and `data2` carry the event's numbers, such as the new width and height of
// `SDL_WINDOWEVENT_SIZE_CHANGED`.
SDL_Event window_event(SDL_WindowEventID id, Sint32 data1 = 0, Sint32 data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = kWin;
    e.window.event = static_cast<Uint8>(id);
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// Only the precise values and the integer y are set. The expected deltas keep the 0.5 step on x,
// so the translation must read the precise fields.
SDL_Event wheel(float x, float y, Uint32 direction) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = kWin;
    e.wheel.preciseX = x;
    e.wheel.preciseY = y;
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.direction = direction;
    return e;
}

// Coordinates are SDL's normalized 0..1 fractions of the window; finger id 9 is the id expected
// back in `Touch`.
SDL_Event finger_down(float x, float y) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.windowID = kWin;
    e.tfinger.fingerId = 9;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// `which` is the mouse id; `SDL_TOUCH_MOUSEID` marks a mouse event synthesized from a touch, which
// the translation drops.
SDL_Event button(Uint8 which_button, Uint32 which_mouse, Uint32 type = SDL_MOUSEBUTTONDOWN) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = kWin;
    e.button.which = which_mouse;
    e.button.button = which_button;
    return e;
}

SDL_Event drop_file(const char* path) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.windowID = kWin;
    e.drop.file = SDL_strdup(path);  // the translation frees it
    return e;
}

// Only the type is set, so the window id is 0; used for `SDL_QUIT` and the wake event, which name
// no window.
SDL_Event of_type(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// Wraps an expected window event as addressed to `w`, the one window the metrics callback
// recognizes.
LoopEvent on_w(WindowEvent event) {
    return WindowEventFor{w, std::move(event)};
}

// The expected press: no text and no repeat unless given.
KeyboardInput pressed(PlatformKey key, std::optional<std::string> text = std::nullopt, bool repeat = false) {
    return KeyboardInput{std::move(key), std::move(text), ElementState::Pressed, repeat};
}

NamedPlatformKey named(input::NamedKey key, std::string_view name) {
    return NamedPlatformKey{key, name};
}

TEST(SdlTranslateTest, EventsOfOneBatch) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> in;
        std::vector<LoopEvent> out;
    };
    // From the cases: the first field is shift (`KMOD_LSHIFT`), the second ctrl, the fourth meta
    // (GUI); the third stays false throughout.
    const Modifiers ctrl{false, true, false, false};
    const Modifiers shift{true, false, false, false};
    const Modifiers meta{false, false, false, true};
    std::vector<Case> cases;
    cases.push_back({"a key press joined with its text",
                     {key_down(SDLK_a), text_input("a")},
                     {on_w(pressed(CharacterKey{"a"}, "a"))}});
    // Ctrl differs from the translator's starting modifiers, so `ModifiersChanged` comes first; no
    // text follows, so the key is named by its keycode, c.
    cases.push_back({"Ctrl+C without text is the character key c",
                     {key_down(SDLK_c, KMOD_LCTRL)},
                     {on_w(ModifiersChanged{ctrl}), on_w(pressed(CharacterKey{"c"}))}});
    cases.push_back({"the repeat flag is SDL's",
                     {key_down(SDLK_a, KMOD_NONE, 1), text_input("a")},
                     {on_w(pressed(CharacterKey{"a"}, "a", true))}});
    // The Shift press alone changes the modifiers. The `a` press carries the same `KMOD_LSHIFT`,
    // so no second change is emitted. The release reports "A", the press's key, not "a" from its
    // keycode.
    cases.push_back({"a modifier change comes before the key; the release names the key as its press",
                     {key_down(SDLK_LSHIFT, KMOD_LSHIFT, 0, SDL_SCANCODE_LSHIFT),
                      key_down(SDLK_a, KMOD_LSHIFT), text_input("A"), key_up(SDLK_a, KMOD_LSHIFT)},
                     {on_w(ModifiersChanged{shift}), on_w(pressed(named(input::NamedKey::Shift, "Shift"))),
                      on_w(pressed(CharacterKey{"A"}, "A")),
                      on_w(KeyboardInput{CharacterKey{"A"}, std::nullopt, ElementState::Released, false})}});
    cases.push_back({"GUI is meta",
                     {key_down(SDLK_LGUI, KMOD_LGUI, 0, SDL_SCANCODE_LGUI)},
                     {on_w(ModifiersChanged{meta}), on_w(pressed(named(input::NamedKey::Meta, "Meta")))}});
    // Keys with no `NamedKey` of their own become `Other`, told apart only by their names.
    cases.push_back(
        {"keypad Enter, AltGr and F13",
         {key_down(SDLK_KP_ENTER, 0, 0, SDL_SCANCODE_KP_ENTER), key_down(SDLK_MODE, 0, 0, SDL_SCANCODE_MODE),
          key_down(SDLK_F13, 0, 0, SDL_SCANCODE_F13)},
         {on_w(pressed(named(input::NamedKey::Enter, "Enter"))),
          on_w(pressed(named(input::NamedKey::Other, "AltGraph"))),
          on_w(pressed(named(input::NamedKey::Other, "F13")))}});
    cases.push_back({"Space keeps its name and its text",
                     {key_down(SDLK_SPACE, 0, 0, SDL_SCANCODE_SPACE), text_input(" ")},
                     {on_w(pressed(named(input::NamedKey::Space, "Space"), " "))}});
    cases.push_back({"a keycode SDL cannot name is unidentified",
                     {key_down(SDLK_UNKNOWN, 0, 0, SDL_SCANCODE_INTERNATIONAL1)},
                     {on_w(pressed(UnidentifiedKey{SDL_SCANCODE_INTERNATIONAL1}))}});
    // Two inputs and no output: a text with no pending key press is not turned into an event, and
    // editing text is ignored.
    cases.push_back({"committed text with no key press and text editing are dropped",
                     {text_input("é"), text_editing("e")},
                     {}});
    // Flipped negates both axes: (0.5, 1) gives (-0.5, -1); the normal step (0, -2) passes
    // unchanged.
    cases.push_back(
        {"a flipped wheel step is a negated line delta",
         {wheel(0.5f, 1, SDL_MOUSEWHEEL_FLIPPED), wheel(0, -2, SDL_MOUSEWHEEL_NORMAL)},
         {on_w(MouseWheel{ScrollUnit::Lines, -0.5, -1}), on_w(MouseWheel{ScrollUnit::Lines, 0, -2})}});
    // Three inputs give two outputs. The finger at (0.5, 0.25) on the 200 × 100 window lands at
    // (100, 25); the touch-made left press is dropped; an X1 release is `Back`.
    cases.push_back({"a touch in physical pixels, and a mouse event made from a touch dropped",
                     {finger_down(0.5f, 0.25f), button(SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                      button(SDL_BUTTON_X1, 0, SDL_MOUSEBUTTONUP)},
                     {on_w(Touch{9, TouchPhase::Started, 100, 25}),
                      on_w(MouseInput{ElementState::Released, MouseButton::Back})}});
    cases.push_back({"a dropped file", {drop_file("/tmp/a b.txt")}, {on_w(DroppedFile{"/tmp/a b.txt"})}});
    // `SDL_QUIT` yields nothing here: four inputs, three outputs.
    cases.push_back({"focus gained and lost, close",
                     {window_event(SDL_WINDOWEVENT_FOCUS_GAINED), window_event(SDL_WINDOWEVENT_FOCUS_LOST),
                      window_event(SDL_WINDOWEVENT_CLOSE), of_type(SDL_QUIT)},
                     {on_w(Focused{true}), on_w(Focused{false}), on_w(CloseRequested{})}});
    // The 100 × 50 size is doubled by the scale 2 to 200 × 100, a moved window becomes
    // `OtherWindowEvent`, and a display change reports the metrics' scale.
    cases.push_back(
        {"a resize in physical pixels, exposed as a redraw request, the rest other",
         {window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 100, 50), window_event(SDL_WINDOWEVENT_EXPOSED),
          window_event(SDL_WINDOWEVENT_MOVED, 4, 4), window_event(SDL_WINDOWEVENT_DISPLAY_CHANGED)},
         {on_w(Resized{{200, 100}}), on_w(RedrawRequested{}), on_w(OtherWindowEvent{}),
          on_w(ScaleFactorChanged{2.0})}});
    cases.push_back({"the wake event", {of_type(kWake)}, {WakeUp{}}});

    // A fresh translator for each case, so modifier state or a pending press from one case cannot
    // leak into the next.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 200 × 100 physical window at scale 2.
        Translator translator(kWake, [](WindowId id) -> std::optional<WindowMetrics> {
            // Any other id has no metrics.
            if (id != w) return std::nullopt;
            return WindowMetrics{{200, 100}, 2.0};
        });
        std::vector<LoopEvent> out;
        translator.translate(c.in, out);
        EXPECT_EQ(out, c.out);
    }
}

// Character keys have no name. Both GUI keys are Meta, and keys without a `NamedKey` of their own
// get `Other` with a name.
TEST(SdlTranslateTest, NamedKeysAndCursorsFollowTheRuntimesTables) {
    EXPECT_EQ(named_key(SDLK_a), std::nullopt);
    EXPECT_EQ(named_key(SDLK_RGUI), named(input::NamedKey::Meta, "Meta"));
    EXPECT_EQ(named_key(SDLK_F12), named(input::NamedKey::F12, "F12"));
    EXPECT_EQ(named_key(SDLK_VOLUMEUP), named(input::NamedKey::Other, "AudioVolumeUp"));
    EXPECT_EQ(named_key(SDLK_DELETE), named(input::NamedKey::Delete, "Delete"));

    // Several icons share a system cursor: Help and ZoomOut fall back to the arrow, and Grabbing
    // uses the hand.
    const std::pair<CursorIcon, SDL_SystemCursor> cursors[] = {
        {CursorIcon::Default, SDL_SYSTEM_CURSOR_ARROW},
        {CursorIcon::Grabbing, SDL_SYSTEM_CURSOR_HAND},
        {CursorIcon::Progress, SDL_SYSTEM_CURSOR_WAITARROW},
        {CursorIcon::Help, SDL_SYSTEM_CURSOR_ARROW},
        {CursorIcon::ColResize, SDL_SYSTEM_CURSOR_SIZEWE},
        {CursorIcon::NsResize, SDL_SYSTEM_CURSOR_SIZENS},
        {CursorIcon::NwseResize, SDL_SYSTEM_CURSOR_SIZENWSE},
        {CursorIcon::ZoomOut, SDL_SYSTEM_CURSOR_ARROW},
    };
    for (const auto& [icon, cursor] : cursors) {
        SCOPED_TRACE(static_cast<int>(icon));
        EXPECT_EQ(system_cursor(icon), cursor);
    }
}

}  // namespace
}  // namespace vossmer::ui::sdl
