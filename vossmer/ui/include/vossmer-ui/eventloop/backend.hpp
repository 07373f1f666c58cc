#pragma once
// What the event loop needs of a windowing back end: a clock, a blocking wait
// for the next batch of events, window creation and a way to wake the wait
// from any thread. Two back ends exist: SDL (sdl_backend.hpp) and the
// scripted fake of the tests (fake_backend.hpp).

#include <vossmer-ui/eventloop/control_flow.hpp>
#include <vossmer-ui/eventloop/window_event.hpp>

#include <vossmer-hal/window.hpp>
#include <vossmer-motion/tween.hpp>

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vossmer::ui {

// An event of one window.
struct WindowEventFor {
    WindowId window;
    WindowEvent event;
    bool operator==(const WindowEventFor&) const = default;
};
// The proxy's queue has events: the loop drains it.
struct WakeUp {
    bool operator==(const WakeUp&) const = default;
};
// The application may (again) create windows.
struct Resume {
    bool operator==(const Resume&) const = default;
};
// The application must release its windows.
struct Suspend {
    bool operator==(const Suspend&) const = default;
};
// The back end has nothing more to deliver, ever: the loop ends normally.
// Only the fake back end says so.
struct EndOfEvents {
    bool operator==(const EndOfEvents&) const = default;
};
using LoopEvent = std::variant<WindowEventFor, WakeUp, Resume, Suspend, EndOfEvents>;

// Wakes the loop's wait from any thread. The proxy calls it at most once per
// drain of its queue, and never after the queue is closed.
class Waker {
  public:
    virtual ~Waker() = default;
    virtual void wake() = 0;
};

// One window of a back end. Its operations are called on the UI thread only;
// the window closes when its last share is released.
class WindowImpl {
  public:
    virtual ~WindowImpl() = default;
    virtual WindowId id() const = 0;
    virtual void set_visible(bool visible) = 0;
    virtual void set_title(std::string_view title) = 0;
    // Minimise (true) or restore (false).
    virtual void set_minimized(bool minimized) = 0;
    // Borderless full screen on the window's monitor (true), or windowed.
    virtual void set_fullscreen(bool fullscreen) = 0;
    // Raise the window and give it the keyboard focus.
    virtual void focus() = 0;
    virtual void set_cursor(CursorIcon icon) = 0;
    // The inner size in physical pixels.
    virtual PhysicalSize physical_size() const = 0;
    // The window for the GPU layer; null where there is no native window.
    virtual hal::Ventana ventana() const = 0;

    // Set by a redraw request, cleared when the loop serves it.
    bool redraw_requested = false;
};

class Backend {
  public:
    virtual ~Backend() = default;

    // The loop's clock.
    virtual motion::Clock::time_point now() const = 0;

    // Sleeps as `flow` says (returning early at the first event) and appends
    // every event that is then pending to `batch`, in order. An error text when
    // the platform's wait fails.
    [[nodiscard]] virtual std::expected<void, std::string> wait_for_events(const ControlFlow& flow,
                                                                           std::vector<LoopEvent>& batch) = 0;

    // A new window; the platform's error text on failure.
    [[nodiscard]] virtual std::expected<std::shared_ptr<WindowImpl>, std::string> create_window(
        const WindowAttributes& attributes) = 0;

    // The waker of this back end's waits; shared with every proxy, it may
    // outlive the back end.
    virtual std::shared_ptr<Waker> waker() = 0;
};

}  // namespace vossmer::ui
