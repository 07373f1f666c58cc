/*
 * Runs the application's event loop on top of a Backend. ActiveEventLoop keeps only weak
 * references to the windows it creates, so a window the application releases drops out of the
 * list. run calls resumed, then repeats: wait on the back end, fold pointer motion, dispatch each
 * event to LoopCallbacks, serve pending redraws, then call about_to_wait. RedrawRequested events
 * are not forwarded when they arrive; they set a flag on the window that serve_redraws turns into
 * one callback. The loop ends on an event that is not a window event, wake, resume or suspend, or
 * on a back-end error.
 */
#include "vossmer-ui/eventloop/event_loop.hpp"

#include <vossmer-ui/eventloop/fold.hpp>

#include <algorithm>
#include <type_traits>

namespace vossmer::ui {

ActiveEventLoop::ActiveEventLoop(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

ActiveEventLoop::~ActiveEventLoop() = default;

std::expected<Window, std::string> ActiveEventLoop::create_window(const WindowAttributes& attributes) {
    auto created = backend_->create_window(attributes);
    if (!created) return std::unexpected(std::move(created.error()));
    // Expired entries are pruned before adding, so the list does not grow with closed windows.
    std::erase_if(windows_, [](const auto& window) { return window.expired(); });
    windows_.push_back(*created);
    return Window(std::move(*created));
}

std::shared_ptr<WindowImpl> ActiveEventLoop::find(WindowId id) {
    for (const auto& weak : windows_) {
        if (auto window = weak.lock(); window && window->id() == id) return window;
    }
    return nullptr;
}

bool ActiveEventLoop::redraw_pending() {
    return std::ranges::any_of(windows_, [](const auto& weak) {
        auto window = weak.lock();
        return window && window->redraw_requested;
    });
}

std::expected<void, std::string> ActiveEventLoop::run(LoopCallbacks& callbacks) {
    // A loop runs at most once; a second call returns an error.
    if (ran_) return std::unexpected(std::string("el event loop ya corrió"));
    ran_ = true;
    callbacks.resumed(*this);
    std::vector<LoopEvent> batch;
    // The first pass skips the wait, so redraws requested during resumed are served, and
    // about_to_wait is called, before anything blocks.
    bool first = true;
    while (!exiting_) {
        if (!first) {
            batch.clear();
            // A redraw still to serve must not wait for an event.
            const ControlFlow flow = redraw_pending() ? ControlFlow::poll() : flow_;
            // A back-end failure ends run and returns that error.
            if (auto waited = backend_->wait_for_events(flow, batch); !waited) return waited;
            fold_pointer_motion(batch);
            for (auto& event : batch) {
                // Once the loop is ending, the rest of the batch is not dispatched.
                if (!dispatch(callbacks, std::move(event))) break;
            }
            if (exiting_) break;
        }
        first = false;
        serve_redraws(callbacks);
        if (exiting_) break;
        callbacks.about_to_wait(*this);
    }
    return {};
}

// Hands one event to its callback; false once the loop is to end.
bool ActiveEventLoop::dispatch(LoopCallbacks& callbacks, LoopEvent event) {
    std::visit(
        [&](auto&& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, WindowEventFor>) {
                auto window = find(e.window);
                if (!window) return;  // released by the application, or never ours
                if (std::holds_alternative<RedrawRequested>(e.event)) {
                    // Several redraw requests for one window in the same batch collapse into a
                    // single redraw in serve_redraws.
                    window->redraw_requested = true;
                    return;
                }
                // The strong reference is dropped before the callback, so a window the application
                // releases inside it can expire.
                window.reset();
                callbacks.window_event(*this, e.window, std::move(e.event));
            } else if constexpr (std::is_same_v<E, WakeUp>) {
                callbacks.woken(*this);
            } else if constexpr (std::is_same_v<E, Resume>) {
                callbacks.resumed(*this);
            } else if constexpr (std::is_same_v<E, Suspend>) {
                callbacks.suspended(*this);
            } else {
                // Any other alternative ends the loop.
                exiting_ = true;
            }
        },
        std::move(event));
    return !exiting_;
}

void ActiveEventLoop::serve_redraws(LoopCallbacks& callbacks) {
    std::erase_if(windows_, [](const auto& window) { return window.expired(); });
    // A copy: the callback may create or release windows.
    const std::vector<std::weak_ptr<WindowImpl>> windows = windows_;
    for (const auto& weak : windows) {
        auto window = weak.lock();
        if (!window || !window->redraw_requested) continue;
        window->redraw_requested = false;
        const WindowId id = window->id();
        // Released for the same reason as in dispatch: the callback must be able to let the window
        // expire.
        window.reset();
        callbacks.window_event(*this, id, RedrawRequested{});
        if (exiting_) return;
    }
}

}  // namespace vossmer::ui
