#pragma once
// A window of the shell as the application holds it: a shared handle whose
// copies all name the same window, which closes when the last copy goes.
// Used on the UI thread only, and released before the event loop that made it
// (the loop's end shuts the platform's windows down; only the GPU layer's
// `hal::Ventana` share may outlive it).

#include <vossmer-ui/eventloop/backend.hpp>

#include <memory>
#include <string_view>
#include <utility>

namespace vossmer::ui {

class Window {
  public:
    explicit Window(std::shared_ptr<WindowImpl> impl) : impl_(std::move(impl)) {}

    WindowId id() const { return impl_->id(); }
    void set_visible(bool visible) { impl_->set_visible(visible); }
    void set_title(std::string_view title) { impl_->set_title(title); }
    void set_minimized(bool minimized) { impl_->set_minimized(minimized); }
    void set_fullscreen(bool fullscreen) { impl_->set_fullscreen(fullscreen); }
    void focus() { impl_->focus(); }
    void set_cursor(CursorIcon icon) { impl_->set_cursor(icon); }
    PhysicalSize physical_size() const { return impl_->physical_size(); }
    hal::Ventana ventana() const { return impl_->ventana(); }

    // Asks for one RedrawRequested event, delivered in this loop pass (or the
    // next one when the pass is already serving redraws) after the pending
    // events and before `about_to_wait`; several requests give one event.
    void request_redraw() { impl_->redraw_requested = true; }
    // A redraw asked for and not yet served.
    bool redraw_requested() const { return impl_->redraw_requested; }

    bool operator==(const Window& other) const { return impl_ == other.impl_; }

  private:
    std::shared_ptr<WindowImpl> impl_;
};

}  // namespace vossmer::ui
