#pragma once
// The event loop of the windowing shell. One pass: wait as the control flow
// says, hand every pending event to the handler (the proxy's whole queue at a
// wake), serve each window's redraw request once, then `about_to_wait`. The
// handler is told `resumed` once when the loop starts.

#include <vossmer-ui/eventloop/backend.hpp>
#include <vossmer-ui/eventloop/control_flow.hpp>
#include <vossmer-ui/eventloop/proxy.hpp>
#include <vossmer-ui/eventloop/user_event.hpp>
#include <vossmer-ui/eventloop/window.hpp>
#include <vossmer-ui/eventloop/window_event.hpp>

#include <expected>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vossmer::ui {

class ActiveEventLoop;

// The loop's callbacks without the application's message type; the typed
// handler below is adapted onto it.
class LoopCallbacks {
  public:
    virtual ~LoopCallbacks() = default;
    virtual void resumed(ActiveEventLoop& loop) = 0;
    virtual void suspended(ActiveEventLoop& loop) = 0;
    // The proxy's queue has events.
    virtual void woken(ActiveEventLoop& loop) = 0;
    virtual void window_event(ActiveEventLoop& loop, WindowId window, WindowEvent event) = 0;
    virtual void about_to_wait(ActiveEventLoop& loop) = 0;
};

// The running loop as its callbacks see it: windows, control flow, exit.
// UI thread only.
class ActiveEventLoop {
  public:
    explicit ActiveEventLoop(std::unique_ptr<Backend> backend);
    ~ActiveEventLoop();
    ActiveEventLoop(const ActiveEventLoop&) = delete;
    ActiveEventLoop& operator=(const ActiveEventLoop&) = delete;

    // A new window; the back end's error text on failure.
    [[nodiscard]] std::expected<Window, std::string> create_window(const WindowAttributes& attributes);

    // Kept until changed; `wait` at the start.
    void set_control_flow(const ControlFlow& flow) { flow_ = flow; }
    const ControlFlow& control_flow() const { return flow_; }

    // Ends the loop right after the current callback.
    void exit() { exiting_ = true; }
    bool exiting() const { return exiting_; }

    // The loop's clock: steady for SDL, virtual for the fake back end.
    motion::Clock::time_point now() const { return backend_->now(); }

    Backend& backend() { return *backend_; }

    // Runs the passes until a callback asks to exit, the back end has no more
    // events, or its wait fails (the error text). Runs at most once.
    [[nodiscard]] std::expected<void, std::string> run(LoopCallbacks& callbacks);

  private:
    bool dispatch(LoopCallbacks& callbacks, LoopEvent event);
    void serve_redraws(LoopCallbacks& callbacks);
    bool redraw_pending();
    std::shared_ptr<WindowImpl> find(WindowId id);

    std::unique_ptr<Backend> backend_;
    // The windows in creation order; released ones are pruned.
    std::vector<std::weak_ptr<WindowImpl>> windows_;
    ControlFlow flow_;
    bool exiting_ = false;
    bool ran_ = false;
};

// What an application implements; every callback runs on the UI thread.
template <class Msg>
class ApplicationHandler {
  public:
    virtual ~ApplicationHandler() = default;
    virtual void resumed(ActiveEventLoop& loop) = 0;
    virtual void suspended(ActiveEventLoop&) {}
    virtual void user_event(ActiveEventLoop&, UserEvent<Msg>) {}
    virtual void window_event(ActiveEventLoop& loop, WindowId window, WindowEvent event) = 0;
    virtual void about_to_wait(ActiveEventLoop&) {}
};

// Creates the SDL back end: SDL's video subsystem, once per process. A second
// creation fails, and so does SDL when it finds no display (SDL's text).
[[nodiscard]] std::expected<std::unique_ptr<Backend>, std::string> create_sdl_backend();

// The event loop for the event type `UserEvent<Msg>`.
template <class Msg>
class EventLoop {
  public:
    // The loop on SDL.
    [[nodiscard]] static std::expected<EventLoop, std::string> create() {
        auto backend = create_sdl_backend();
        if (!backend) return std::unexpected(std::move(backend.error()));
        return EventLoop(std::move(*backend));
    }

    // The loop on another back end (the fake one in tests).
    explicit EventLoop(std::unique_ptr<Backend> backend)
        : queue_(std::make_shared<ProxyQueue<Msg>>(backend->waker())),
          core_(std::make_unique<ActiveEventLoop>(std::move(backend))) {}

    EventLoop(EventLoop&&) noexcept = default;
    EventLoop& operator=(EventLoop&&) noexcept = default;
    ~EventLoop() {
        if (queue_) queue_->close();
    }

    EventLoopProxy<Msg> create_proxy() const { return EventLoopProxy<Msg>(queue_); }

    // Runs the loop with `handler` until a callback asks it to exit (or the
    // fake back end's script is done); the back end's error text when its wait
    // fails. The proxy's queue is closed on return, releasing what it holds.
    [[nodiscard]] std::expected<void, std::string> run(ApplicationHandler<Msg>& handler) {
        Adapter adapter{handler, *queue_};
        auto result = core_->run(adapter);
        queue_->close();
        return result;
    }

    ActiveEventLoop& active() { return *core_; }

  private:
    struct Adapter final : LoopCallbacks {
        Adapter(ApplicationHandler<Msg>& h, ProxyQueue<Msg>& q) : handler(h), queue(q) {}
        void resumed(ActiveEventLoop& loop) override { handler.resumed(loop); }
        void suspended(ActiveEventLoop& loop) override { handler.suspended(loop); }
        void woken(ActiveEventLoop& loop) override {
            for (auto& event : queue.take_all()) {
                if (loop.exiting()) break;
                handler.user_event(loop, std::move(event));
            }
        }
        void window_event(ActiveEventLoop& loop, WindowId window, WindowEvent event) override {
            handler.window_event(loop, window, std::move(event));
        }
        void about_to_wait(ActiveEventLoop& loop) override { handler.about_to_wait(loop); }

        ApplicationHandler<Msg>& handler;
        ProxyQueue<Msg>& queue;
    };

    std::shared_ptr<ProxyQueue<Msg>> queue_;
    std::unique_ptr<ActiveEventLoop> core_;
};

}  // namespace vossmer::ui
