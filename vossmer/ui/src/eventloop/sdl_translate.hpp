#pragma once
// SDL's events as the shell's events: the pure part of the SDL back end, fed
// with events built in memory by the tests.

#include "vossmer-ui/eventloop/backend.hpp"

#include <SDL.h>

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vossmer::ui::sdl {

// What the translation needs to know of a window: its inner size in physical
// pixels and its scale factor.
struct WindowMetrics {
    PhysicalSize size;
    double scale_factor = 1.0;
};
using MetricsLookup = std::function<std::optional<WindowMetrics>(WindowId)>;

// The named key of an SDL keycode, as the runtime's key table wants it
// (keypad Enter is Enter, both GUI keys Meta, AltGr, F13 and above, media and
// the other keys `Other` with their own name); none for a character key.
std::optional<NamedPlatformKey> named_key(SDL_Keycode keycode);

// The system cursor that stands for a cursor kind (SDL has no help, grab or
// zoom cursors).
SDL_SystemCursor system_cursor(CursorIcon icon);

class Translator {
  public:
    Translator(Uint32 wake_type, MetricsLookup metrics)
        : wake_type_(wake_type), metrics_(std::move(metrics)) {}

    // Translates one batch in order, appending to `out`. A key press takes the
    // text input events right after it as its text; text input without a press
    // (an input method's commit) and text editing are dropped, and so are
    // mouse events SDL made from touches. Takes ownership of the strings of
    // drop events, which it frees.
    void translate(std::span<SDL_Event> events, std::vector<LoopEvent>& out);

  private:
    void key(const SDL_KeyboardEvent& key, std::optional<std::string> text, std::vector<LoopEvent>& out);
    void window(const SDL_WindowEvent& event, std::vector<LoopEvent>& out);

    Uint32 wake_type_;
    MetricsLookup metrics_;
    Modifiers modifiers_;
    // The key of each held scancode as its press reported it, for its release.
    std::map<SDL_Scancode, PlatformKey> held_;
};

}  // namespace vossmer::ui::sdl
