/*
 * Opens the main window and builds its GPU pieces in a fixed order: window, adapter, show,
 * context, surface, renderer, compositors and typesetter. It then asks for the first redraw. Each
 * failure goes to fatal_de_arranque, and the optional note callback reports every step reached.
 */
#include "vossmer-ui/windows/main_window.hpp"

#include <vossmer-ui/diagnostics/timing.hpp>

#include <vossmer-hal/surface.hpp>
#include <vossmer-raster/raster_error.hpp>

#include <string>

namespace vossmer::ui {

MainWindowParts open_main_window(ActiveEventLoop& loop, GpuStack& gpu, const MainWindowRequest& request) {
    // A missing note callback makes every note a no-op.
    const auto note = [&](std::string_view step) {
        if (request.note) request.note(step);
    };
    const auto [width, height] = request.size;
    WindowAttributes attributes{std::string(request.title), {width, height}, false};
    auto created = loop.create_window(attributes);
    if (!created) fatal_de_arranque("create window", created.error());
    Window window = std::move(*created);
    note("window");

    // Checked after the window exists; only a handle kind other than Detached and Lifted gets
    // past.
    if (request.handle == HandleKind::Detached) fatal_de_arranque("resumed sin event loop real");
    if (request.handle == HandleKind::Lifted)
        fatal_de_arranque("el runtime nunca corre con un handle lifteado");

    // Attaching needs the window id, so it must follow window creation.
    access::Adapter adapter = request.attach(window.id());
    note("adapter");
    window.set_visible(true);
    note("shown");
    timing_hito("resumed:antes-de-Hal");

    auto hal = gpu.create_context();
    if (!hal) fatal_de_arranque("hal", hal::debug_string(hal.error()));
    timing_hito("resumed:Hal-listo");
    // The surface needs both the context and the window, and the renderer needs the context, hence
    // this order.
    auto surface = gpu.create_surface(*hal, window);
    if (!surface) fatal_de_arranque("surface", hal::debug_string(surface.error()));
    auto renderer = gpu.create_renderer(*hal);
    if (!renderer) fatal_de_arranque("renderer", raster::debug_string(renderer.error()));
    timing_hito("resumed:renderer-listo");

    // The compositors are built on the context's device before the context is moved into the
    // result.
    hal::OverlayCompositor overlay(hal->device);
    hal::BlurCompositor blur(hal->device);
    hal::ColorFilterCompositor color_filter(hal->device);
    note("compositors");
    text::Typesetter typesetter;
    note("typesetter");

    // Asks for a redraw so that the first frame is drawn.
    window.request_redraw();
    note("redraw-requested");
    return MainWindowParts{
        .adapter = std::move(adapter),
        .typesetter = std::move(typesetter),
        .color_filter = std::move(color_filter),
        .blur = std::move(blur),
        .overlay = std::move(overlay),
        .renderer = std::move(*renderer),
        .surface = std::move(*surface),
        .hal = std::move(*hal),
        .window = std::move(window),
    };
}

}  // namespace vossmer::ui
