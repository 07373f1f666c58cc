// The keyboard pieces without a runtime: the key table from SDL's keycodes to
// the runtime's keys, character matching, the redacted diagnostic line, the
// repeat bookkeeping and the copy's byte range; the wheel units and the
// loop's sleep.

#include "eventloop/sdl_translate.hpp"

#include <vossmer-ui/eventloop/wait.hpp>
#include <vossmer-ui/input/keys.hpp>
#include <vossmer-ui/input/wheel.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace vossmer::ui {
namespace {

using namespace std::chrono_literals;
using input::NamedKey;

// Builds a pressed event whose fourth field, the repeat flag, is false; text defaults to none, as
// for keys that type nothing.
KeyboardInput press(PlatformKey key, std::optional<std::string> text = std::nullopt) {
    return KeyboardInput{std::move(key), std::move(text), ElementState::Pressed, false};
}
// A release carries no text and is never a repeat.
KeyboardInput release(PlatformKey key) {
    return KeyboardInput{std::move(key), std::nullopt, ElementState::Released, false};
}
// Pairs a NamedKey with the platform's name for it; the diagnostic line prints that name, as in
// logical=Named(Enter).
PlatformKey named(NamedKey key, std::string_view name) {
    return NamedPlatformKey{key, name};
}

// Each SDL keycode must map through sdl::named_key and then tecla_de_ventana to the named key of
// the row's id. Return and keypad Enter share id 0, left and right modifiers share one id each,
// and F13 through the media and application keys all share id 32.
TEST(KeyTable, EveryKeycodeOfTheTableGivesItsId) {
    struct Row {
        SDL_Keycode keycode;
        std::uint8_t id;
    };
    const Row rows[] = {
        {SDLK_RETURN, 0},        {SDLK_KP_ENTER, 0},   {SDLK_ESCAPE, 1},    {SDLK_BACKSPACE, 2},
        {SDLK_TAB, 3},           {SDLK_SPACE, 4},      {SDLK_DELETE, 5},    {SDLK_INSERT, 6},
        {SDLK_HOME, 7},          {SDLK_END, 8},        {SDLK_PAGEUP, 9},    {SDLK_PAGEDOWN, 10},
        {SDLK_UP, 11},           {SDLK_DOWN, 12},      {SDLK_LEFT, 13},     {SDLK_RIGHT, 14},
        {SDLK_LSHIFT, 15},       {SDLK_RSHIFT, 15},    {SDLK_LCTRL, 16},    {SDLK_RCTRL, 16},
        {SDLK_LALT, 17},         {SDLK_RALT, 17},      {SDLK_LGUI, 18},     {SDLK_RGUI, 18},
        {SDLK_CAPSLOCK, 19},     {SDLK_F1, 20},        {SDLK_F2, 21},       {SDLK_F3, 22},
        {SDLK_F4, 23},           {SDLK_F5, 24},        {SDLK_F6, 25},       {SDLK_F7, 26},
        {SDLK_F8, 27},           {SDLK_F9, 28},        {SDLK_F10, 29},      {SDLK_F11, 30},
        {SDLK_F12, 31},          {SDLK_F13, 32},       {SDLK_F24, 32},      {SDLK_MODE, 32},
        {SDLK_NUMLOCKCLEAR, 32}, {SDLK_AUDIOPLAY, 32}, {SDLK_VOLUMEUP, 32}, {SDLK_APPLICATION, 32},
    };
    // SCOPED_TRACE labels a failure with SDL's own key name; ASSERT_TRUE ends the test before an
    // empty optional could be dereferenced.
    for (const Row& row : rows) {
        SCOPED_TRACE(SDL_GetKeyName(row.keycode));
        const auto platform = sdl::named_key(row.keycode);
        ASSERT_TRUE(platform.has_value());
        EXPECT_EQ(tecla_de_ventana(*platform), input::Key::named(input::named_key_from_id(row.id)));
    }
    // Keys that are not named: characters keep their text, the rest is Other.
    EXPECT_EQ(tecla_de_ventana(CharacterKey{"€"}), input::Key::character("€"));
    // Unidentified and dead keys both collapse to Other, whatever their code or character.
    EXPECT_EQ(tecla_de_ventana(UnidentifiedKey{90}), input::Key::named(NamedKey::Other));
    EXPECT_EQ(tecla_de_ventana(DeadKey{U'´'}), input::Key::named(NamedKey::Other));
}

// key_is_char compares only the first character of a character key. ASCII letters match in either
// case ("A" with 'a'); other letters match only exactly ("Ñ" does not match 'ñ'). Empty text and
// named keys never match.
TEST(KeyIsChar, FirstCharacterWithAsciiLettersInEitherCase) {
    struct Row {
        input::Key key;
        char32_t c;
        bool expected;
    };
    const Row rows[] = {
        {input::Key::character("A"), U'a', true},           {input::Key::character("c"), U'C', true},
        {input::Key::character("cx"), U'c', true},          {input::Key::character("x"), U'c', false},
        {input::Key::character("Ñ"), U'ñ', false},  // only ASCII letters fold
        {input::Key::character("ñ"), U'ñ', true},           {input::Key::character(""), U'c', false},
        {input::Key::named(NamedKey::Enter), U'\r', false},
    };
    for (const Row& row : rows) {
        // Character keys are traced by their text, named keys by the word "named".
        SCOPED_TRACE(row.key.character() ? *row.key.character() : "named");
        EXPECT_EQ(key_is_char(row.key, row.c), row.expected);
    }
}

// linea_tecla prints the instant in whole milliseconds and typed text only as its byte count ("ñ"
// is 2 bytes). Dead keys show their character and unidentified keys their code.
TEST(KeyLine, FormatWithTheTypedTextRedacted) {
    // 1'700'000'000'123 ms plus 999 µs prints t=1700000000123: the microseconds are dropped, not
    // rounded up.
    const auto at = std::chrono::system_clock::time_point(1'700'000'000'123ms + 999us);
    const Modifiers shift{.shift = true};
    struct Row {
        KeyboardInput event;
        Modifiers modifiers;
        std::string expected;
    };
    // Every modifier is printed by name, whether set or not.
    const std::string mods_none = "Modifiers { shift: false, ctrl: false, alt: false, meta: false }";
    const std::string mods_shift = "Modifiers { shift: true, ctrl: false, alt: false, meta: false }";
    const Row rows[] = {
        {press(CharacterKey{"ñ"}, "ñ"),
         {},
         "vossmer-key: t=1700000000123 state=Pressed repeat=false logical=Character(2 bytes) text=Some(2 "
         "bytes) text_all_mods=None mods=" +
             mods_none},
        {KeyboardInput{named(NamedKey::Enter, "Enter"), std::nullopt, ElementState::Released, false}, shift,
         "vossmer-key: t=1700000000123 state=Released repeat=false logical=Named(Enter) text=None "
         "text_all_mods=None mods=" +
             mods_shift},
        {KeyboardInput{DeadKey{U'^'}, std::nullopt, ElementState::Pressed, true},
         {},
         "vossmer-key: t=1700000000123 state=Pressed repeat=true logical=Dead(^) text=None "
         "text_all_mods=None mods=" +
             mods_none},
        {press(UnidentifiedKey{42}),
         {},
         "vossmer-key: t=1700000000123 state=Pressed repeat=false logical=Unidentified(42) text=None "
         "text_all_mods=None mods=" +
             mods_none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(linea_tecla(row.event, row.modifiers, at), row.expected);
    }
    // Before the epoch: 0.
    EXPECT_TRUE(linea_tecla(press(UnidentifiedKey{1}), {}, std::chrono::system_clock::time_point(-5s))
                    .starts_with("vossmer-key: t=0 "));
}

// anotar_repeticion keeps the optional held key and a platform-repeat flag across events.
// Backspace and arrows (even with ctrl) are held, as is shift+letter. Ctrl+letter and Enter are
// not. A second press replaces the held key, so releasing the first leaves the second. A press
// that does not qualify clears it. Once the platform sends its own repeat, the flag stays set and
// later presses are never held.
TEST(KeyRepeatBookkeeping, PressesReleasesAndPlatformRepeats) {
    // A held key's deadline is this event instant plus 600 ms: 10.6 s here.
    const auto t0 = motion::Clock::time_point(10s);
    const PlatformKey backspace = named(NamedKey::Backspace, "Backspace");
    const PlatformKey a = CharacterKey{"a"};
    const Modifiers none{};
    const Modifiers ctrl{.ctrl = true};
    const Modifiers shift{.shift = true};

    struct Step {
        KeyboardInput event;
        Modifiers modifiers;
        // The key held for repeating afterwards (none: no repeat).
        std::optional<PlatformKey> held;
        // The expected state of the platform flag after this step.
        bool platform = false;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
    };
    // The fourth field true marks an event the platform itself sent as a repeat.
    const KeyboardInput platform_repeat{a, "a", ElementState::Pressed, true};
    const Row rows[] = {
        {"named key", {{press(backspace), none, backspace}, {release(backspace), none, std::nullopt}}},
        {"arrow with ctrl",
         {{press(named(NamedKey::ArrowLeft, "ArrowLeft")), ctrl, named(NamedKey::ArrowLeft, "ArrowLeft")}}},
        {"ctrl+letter", {{press(a, "a"), ctrl, std::nullopt}}},
        {"shift+letter", {{press(CharacterKey{"A"}, "A"), shift, CharacterKey{"A"}}}},
        {"key without text", {{press(named(NamedKey::Enter, "Enter")), none, std::nullopt}}},
        {"second key replaces",
         {{press(backspace), none, backspace}, {press(a, "a"), none, a}, {release(backspace), none, a}}},
        {"non-qualifying key ends it",
         {{press(backspace), none, backspace},
          {press(named(NamedKey::Escape, "Escape")), none, std::nullopt}}},
        {"platform repeat ends it for good",
         {{press(a, "a"), none, a},
          {platform_repeat, none, std::nullopt, true},
          {press(backspace), none, std::nullopt, true}}},
    };
    // The repeat state and the flag start fresh for each row and carry across that row's steps.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<KeyRepeat> repeat;
        bool platform = false;
        for (std::size_t i = 0; i < row.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = row.steps[i];
            anotar_repeticion(repeat, platform, step.event, step.modifiers, t0);
            EXPECT_EQ(platform, step.platform);
            // Presence must agree before *step.held is dereferenced below.
            ASSERT_EQ(repeat.has_value(), step.held.has_value());
            if (!repeat) continue;
            EXPECT_EQ(repeat->held.key, *step.held);
            // Each newly held key waits the same 600 ms and starts unarmed.
            EXPECT_EQ(repeat->deadline, t0 + 600ms);
            EXPECT_FALSE(repeat->armed);
        }
    }
}

// Only ctrl is false among the modifiers and the flags, so any field that is dropped, left at its
// default or swapped would show as a mismatch.
TEST(KeyEventOf, FillsEveryField) {
    const KeyboardInput event{CharacterKey{"é"}, "é", ElementState::Released, true};
    const input::KeyEvent key = key_event_of(event, Modifiers{true, false, true, true}, true);
    EXPECT_EQ(key, (input::KeyEvent{input::Key::character("é"), "é", true, false, true, true, true, true}));
}

// recorte_de_texto returns the byte range only when it lies within the text, runs forward and
// starts and ends on UTF-8 character boundaries. "añ€x" is 7 bytes: a at 0, ñ at 1–2, € at 3–5, x
// at 6, so {1, 3} is "ñ" and {0, 0} is empty but present.
TEST(SelectedText, WholeCharactersOnly) {
    const std::string text = "añ€x";  // a(1) ñ(2) €(3) x(1)
    struct Row {
        text::TextRange range;
        std::optional<std::string> expected;
    };
    const Row rows[] = {
        {{0, 7}, "añ€x"},       {{1, 3}, "ñ"},          {{3, 6}, "€"},
        {{0, 0}, ""},           {{1, 2}, std::nullopt},  // ends inside ñ
        {{4, 6}, std::nullopt},                          // starts inside €
        {{6, 8}, std::nullopt},                          // past the end
        {{3, 1}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::pair(row.range.start, row.range.end)));
        const auto piece = recorte_de_texto(text, row.range);
        ASSERT_EQ(piece.has_value(), row.expected.has_value());
        // Presence is already asserted, so value_or("") compares only the contents.
        EXPECT_EQ(piece.value_or(""), row.expected.value_or(""));
    }
}

// convertir_rueda flips the sign of y unless the natural flag for that unit is set: the first flag
// for lines, the second for pixels. Pixels are divided by 20 (40 gives 2 and 10 gives 0.5), and x
// is never flipped.
TEST(WheelUnits, LinesAndPixelsUnderBothPolicies) {
    struct Row {
        MouseWheel wheel;
        input::PoliticaRueda politica;
        PendingWheel expected;
    };
    const Row rows[] = {
        {{ScrollUnit::Lines, 0, 1}, {false, false}, {0, -1}},
        {{ScrollUnit::Pixels, 0, 40}, {false, false}, {0, -2}},
        {{ScrollUnit::Lines, 0, 1}, {true, false}, {0, 1}},
        {{ScrollUnit::Pixels, 0, 40}, {false, true}, {0, 2}},
        // The flag of the other kind changes nothing.
        {{ScrollUnit::Lines, 2, 1}, {false, true}, {2, -1}},
        {{ScrollUnit::Pixels, 10, 40}, {true, false}, {0.5f, -2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(
            std::tuple(row.wheel.x, row.wheel.y, row.politica.raton_natural, row.politica.touchpad_natural)));
        EXPECT_EQ(convertir_rueda(row.wheel, row.politica), row.expected);
    }
    // acumular_rueda takes the new amount when nothing is pending and otherwise adds it per axis:
    // {1, 2} plus {0.5, -3} gives {1.5, -1}.
    EXPECT_EQ(acumular_rueda(std::nullopt, {1, 2}), (PendingWheel{1, 2}));
    EXPECT_EQ(acumular_rueda(PendingWheel{1, 2}, {0.5f, -3}), (PendingWheel{1.5f, -1}));
}

// elegir_espera polls when something was armed this pass. Otherwise it waits until the earliest of
// the long-press, key-repeat and tap deadlines, or without limit when none is set. For example,
// t+100 ms and t+200 ms give t+100 ms.
TEST(LoopSleep, PollAfterArmingElseTheEarliestDeadline) {
    const auto t = motion::Clock::time_point(5s);
    struct Row {
        const char* name;
        LoopDeadlines deadlines;
        ControlFlow expected;
    };
    const Row rows[] = {
        {"nothing pending", {}, ControlFlow::wait()},
        {"armed this pass", {true, t, t, t}, ControlFlow::poll()},
        {"long press earlier",
         {false, t + 100ms, t + 200ms, std::nullopt},
         ControlFlow::wait_until(t + 100ms)},
        {"key repeat earlier", {false, t + 500ms, t + 40ms, std::nullopt}, ControlFlow::wait_until(t + 40ms)},
        {"tap only", {false, std::nullopt, std::nullopt, t + 400ms}, ControlFlow::wait_until(t + 400ms)},
        {"equal instants", {false, t, t, t}, ControlFlow::wait_until(t)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(elegir_espera(row.deadlines), row.expected);
    }
}

}  // namespace
}  // namespace vossmer::ui
