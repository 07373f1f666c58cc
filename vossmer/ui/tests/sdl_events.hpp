// Events pushed into SDL's queue from another thread while a runtime runs on
// SDL in process: the event records of the in-process window tests, the push
// that wakes the loop, and a polling wait for what the UI thread reports.

#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include <SDL.h>

namespace vossmer::ui::sdl_test {

// Waits (polling) until `done` holds or 30 s have passed.
inline bool wait_for(const std::function<bool()>& done) {
    using namespace std::chrono_literals;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Adds the events to SDL's queue in one go, so that a press and its text
// arrive in the same batch, then wakes the loop with an event of no meaning
// to it (adding events does not wake a thread waiting for them; pushing one
// does).
inline void push(std::vector<SDL_Event> events) {
    const int added = SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_ADDEVENT, 0, 0);
    EXPECT_EQ(added, static_cast<int>(events.size())) << SDL_GetError();
    SDL_Event wake{};
    wake.type = SDL_LASTEVENT - 1;
    EXPECT_EQ(SDL_PushEvent(&wake), 1) << SDL_GetError();
}

inline SDL_Event motion(Uint32 window, int x, int y) {
    SDL_Event e{};
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.windowID = window;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// A left-button press or release.
inline SDL_Event button(Uint32 window, bool pressed, int x, int y) {
    SDL_Event e{};
    e.button.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event key_event(Uint32 window, Uint32 type, SDL_Keycode key, SDL_Scancode scancode, Uint16 mod,
                           bool repeat) {
    SDL_Event e{};
    e.key.type = type;
    e.key.windowID = window;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

inline SDL_Event text_event(Uint32 window, const char* text) {
    SDL_Event e{};
    e.text.type = SDL_TEXTINPUT;
    e.text.windowID = window;
    std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    return e;
}

}  // namespace vossmer::ui::sdl_test
