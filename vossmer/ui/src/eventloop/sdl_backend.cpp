// The SDL back end: SDL's video subsystem, its windows, its blocking wait,
// and one registered, payload-free event that wakes the wait.
#include "sdl_translate.hpp"
#include "vossmer-ui/eventloop/event_loop.hpp"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>

namespace vossmer::ui {

namespace {

using sdl::system_cursor;

// One SDL event loop per process: SDL would allow a second, the runtime does
// not (its creation must fail).
std::atomic<bool> loop_created{false};

// SDL wakes a blocked wait by sending an event to the window it waits on, from
// the thread that pushed the event. That thread can be preempted between
// reading the window and sending, and the window closed meanwhile: the server
// then answers BadWindow, often only seen when SDL closes its connections at
// the end, and Xlib's default handler would end the process with status 1. A
// wake-up that finds its window gone has nothing left to wake, so that one
// error is forgiven; every other goes on to the handler that was there before.
// It is installed before SDL starts its video, so SDL's own handler passes
// errors on to it and SDL puts it back when it closes its connections.
XErrorHandler previous_x_error_handler = nullptr;
thread_local bool in_x_error_handler = false;

int forgive_late_wakeup(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    // SDL's handler calls the one it found; should that be this one, the chain
    // would come back here.
    if (in_x_error_handler || !previous_x_error_handler) return 0;
    in_x_error_handler = true;
    const int result = previous_x_error_handler(display, error);
    in_x_error_handler = false;
    return result;
}

void forgive_late_wakeups() {
    static std::once_flag once;
    std::call_once(once, [] {
        const XErrorHandler previous = XSetErrorHandler(forgive_late_wakeup);
        if (previous != forgive_late_wakeup) previous_x_error_handler = previous;
    });
}

class SdlWaker final : public Waker {
  public:
    explicit SdlWaker(Uint32 type) : type_(type) {}
    void wake() override {
        SDL_Event event{};
        event.type = type_;
        SDL_PushEvent(&event);
    }

  private:
    Uint32 type_;
};

// The system cursors, made on first use and freed with the back end.
class Cursors {
  public:
    ~Cursors() {
        for (SDL_Cursor* cursor : cursors_) {
            if (cursor) SDL_FreeCursor(cursor);
        }
    }
    SDL_Cursor* get(SDL_SystemCursor id) {
        auto& cursor = cursors_.at(static_cast<std::size_t>(id));
        if (!cursor) cursor = SDL_CreateSystemCursor(id);
        return cursor;
    }

  private:
    std::array<SDL_Cursor*, SDL_NUM_SYSTEM_CURSORS> cursors_{};
};

class SdlWindow final : public WindowImpl {
  public:
    SdlWindow(hal::Ventana window, std::weak_ptr<Cursors> cursors)
        : window_(std::move(window)), cursors_(std::move(cursors)) {}

    WindowId id() const override { return WindowId{SDL_GetWindowID(window_.get())}; }
    void set_visible(bool visible) override {
        visible ? SDL_ShowWindow(window_.get()) : SDL_HideWindow(window_.get());
    }
    void set_title(std::string_view title) override {
        SDL_SetWindowTitle(window_.get(), std::string(title).c_str());
    }
    void set_minimized(bool minimized) override {
        minimized ? SDL_MinimizeWindow(window_.get()) : SDL_RestoreWindow(window_.get());
    }
    void set_fullscreen(bool fullscreen) override {
        SDL_SetWindowFullscreen(window_.get(), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    void focus() override { SDL_RaiseWindow(window_.get()); }
    void set_cursor(CursorIcon icon) override {
        if (auto cursors = cursors_.lock()) SDL_SetCursor(cursors->get(system_cursor(icon)));
    }
    PhysicalSize physical_size() const override {
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window_.get(), &w, &h);
        return {static_cast<std::uint32_t>(w > 0 ? w : 0), static_cast<std::uint32_t>(h > 0 ? h : 0)};
    }
    hal::Ventana ventana() const override { return window_; }

  private:
    hal::Ventana window_;
    std::weak_ptr<Cursors> cursors_;
};

std::optional<sdl::WindowMetrics> metrics_of(WindowId id) {
    SDL_Window* window = SDL_GetWindowFromID(static_cast<Uint32>(id.value));
    if (!window) return std::nullopt;
    int pw = 0, ph = 0, w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &pw, &ph);
    SDL_GetWindowSize(window, &w, &h);
    return sdl::WindowMetrics{
        {static_cast<std::uint32_t>(pw > 0 ? pw : 0), static_cast<std::uint32_t>(ph > 0 ? ph : 0)},
        w > 0 ? double(pw) / w : 1.0};
}

class SdlBackend final : public Backend {
  public:
    explicit SdlBackend(Uint32 wake_type)
        : waker_(std::make_shared<SdlWaker>(wake_type)),
          cursors_(std::make_shared<Cursors>()),
          translator_(wake_type, metrics_of) {}

    ~SdlBackend() override {
        cursors_.reset();
        SDL_StopTextInput();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    motion::Clock::time_point now() const override { return motion::Clock::now(); }

    std::expected<void, std::string> wait_for_events(const ControlFlow& flow,
                                                     std::vector<LoopEvent>& batch) override {
        const int timeout = timeout_ms(flow, now());
        SDL_Event first;
        int got = 0;
        if (timeout < 0) {
            got = SDL_WaitEvent(&first);
            if (!got) return std::unexpected(std::string(SDL_GetError()));
        } else if (timeout == 0) {
            got = SDL_PollEvent(&first);
        } else {
            got = SDL_WaitEventTimeout(&first, timeout);
        }
        if (!got) return {};
        events_.clear();
        events_.push_back(first);
        SDL_Event next;
        while (SDL_PollEvent(&next))
            events_.push_back(next);
        translator_.translate(events_, batch);
        return {};
    }

    std::expected<std::shared_ptr<WindowImpl>, std::string> create_window(
        const WindowAttributes& attributes) override {
        const auto side = [](double v) {
            return v >= 1 ? (v < 16384 ? static_cast<int>(v + 0.5) : 16384) : 1;
        };
        SDL_Window* window =
            SDL_CreateWindow(attributes.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                             side(attributes.size.width), side(attributes.size.height),
                             SDL_WINDOW_VULKAN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (!window) return std::unexpected(std::string(SDL_GetError()));
        // Shares of the window may outlast the loop; SDL must not be asked to
        // destroy it once its video subsystem is gone.
        hal::Ventana shared(window, [](SDL_Window* w) {
            if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_DestroyWindow(w);
        });
        if (attributes.visible) SDL_ShowWindow(window);
        return std::make_shared<SdlWindow>(std::move(shared), cursors_);
    }

    std::shared_ptr<Waker> waker() override { return waker_; }

  private:
    std::shared_ptr<SdlWaker> waker_;
    std::shared_ptr<Cursors> cursors_;
    sdl::Translator translator_;
    std::vector<SDL_Event> events_;
};

}  // namespace

std::expected<std::unique_ptr<Backend>, std::string> create_sdl_backend() {
    if (loop_created.exchange(true)) {
        return std::unexpected(std::string("ya existe un event loop en este proceso"));
    }
    // Ctrl+C ends the program as it would without SDL; touches stay touches
    // and the mouse stays the mouse.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    forgive_late_wakeups();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::string error = SDL_GetError();
        loop_created.store(false);
        return std::unexpected(std::move(error));
    }
    const Uint32 wake_type = SDL_RegisterEvents(1);
    if (wake_type == static_cast<Uint32>(-1)) {
        std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        loop_created.store(false);
        return std::unexpected(std::move(error));
    }
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SDL_StartTextInput();
    return std::make_unique<SdlBackend>(wake_type);
}

}  // namespace vossmer::ui
