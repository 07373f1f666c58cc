#pragma once
// The main window as the runtime opens it at a resume, before the model: the
// steps that need neither the application's messages nor its model, compiled
// once in the runtime's own sources. The accessibility adapter is the
// caller's (it posts the application's messages), attached between the
// window's creation and its showing.

#include <vossmer-ui/eventloop/event_loop.hpp>
#include <vossmer-ui/eventloop/window.hpp>
#include <vossmer-ui/handle.hpp>
#include <vossmer-ui/redraw/gpu_stack.hpp>

#include <vossmer-access/adapter.hpp>
#include <vossmer-hal/compositor_blur.hpp>
#include <vossmer-hal/compositor_color_filter.hpp>
#include <vossmer-hal/compositor_overlay.hpp>
#include <vossmer-hal/hal.hpp>
#include <vossmer-raster/renderer.hpp>
#include <vossmer-text/typesetter.hpp>

#include <functional>
#include <memory>
#include <string_view>
#include <utility>

namespace vossmer::ui {

// What the main window's state is made of, but the registries and the model.
struct MainWindowParts {
    access::Adapter adapter;
    text::Typesetter typesetter;
    hal::ColorFilterCompositor color_filter;
    hal::BlurCompositor blur;
    hal::OverlayCompositor overlay;
    raster::Renderer renderer;
    std::unique_ptr<RuntimeSurface> surface;
    hal::Hal hal;
    Window window;
};

// What opening the main window needs of the runtime.
struct MainWindowRequest {
    std::string_view title;
    std::pair<double, double> size;
    HandleKind handle;
    // Attaches the accessibility adapter to the new window.
    std::function<access::Adapter(WindowId)> attach;
    // Notes each start-up step ("window", "adapter", "shown", "compositors",
    // "typesetter", "redraw-requested").
    std::function<void(std::string_view)> note;
};

// Creates the window, attaches the adapter, shows the window, makes the GPU
// context, surface and renderer and the compositors and typesetter, and asks
// for the first redraw. A failed step, or a handle that is detached or lifted,
// ends the process through the start-up fatal path.
MainWindowParts open_main_window(ActiveEventLoop& loop, GpuStack& gpu, const MainWindowRequest& request);

}  // namespace vossmer::ui
