#pragma once
// Everything the main window needs between a resume and the next suspend (or
// the end of the loop): the window, its GPU stack, the model and the
// per-window registries. Fields are declared in the reverse of their release
// order (C++ destroys the last declared member first), so a dropped state
// releases the window first and the layout and caches last.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/eventloop/window.hpp>
#include <vossmer-ui/gpu_stack.hpp>

#include <vossmer-access/adapter.hpp>
#include <vossmer-compositor/cache.hpp>
#include <vossmer-compositor/sugerencia.hpp>
#include <vossmer-gpu/gpu.hpp>
#include <vossmer-hal/compositor_blur.hpp>
#include <vossmer-hal/compositor_color_filter.hpp>
#include <vossmer-hal/compositor_overlay.hpp>
#include <vossmer-hal/hal.hpp>
#include <vossmer-layout/tree.hpp>
#include <vossmer-raster/renderer.hpp>
#include <vossmer-raster/scene.hpp>
#include <vossmer-text/typesetter.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace vossmer::ui {

// What the last full frame of the main window leaves behind for hit testing,
// the accessibility tree and the fast path; the redraw road fills it.
struct RenderCache {};

// The over-layer pass's scratch texture, kept between frames.
struct OverScratch {
    gpu::Texture texture;
    gpu::TextureView view;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// One open secondary window, by its application key.
struct SecondaryState {
    std::uint64_t key = 0;
    Window window;
};

template <App A>
struct RuntimeState {
    // Released last.
    std::optional<compositor::DetectorBoundaries> boundary_detector;
    compositor::RepaintCache repaint_cache;
    access::Adapter adapter;
    std::optional<RenderCache> render_cache;
    layout::LayoutTree overlay_layout;
    layout::LayoutTree main_layout;
    text::Typesetter typesetter;
    // Present for the whole life of the state; empty only while a suspend or
    // `dispatch_model` has it out.
    std::optional<typename A::Model> model;
    hal::ColorFilterCompositor color_filter;
    hal::BlurCompositor blur;
    std::optional<OverScratch> over_scratch;
    hal::OverlayCompositor overlay;
    raster::Scene scene;
    raster::Renderer renderer;
    std::unique_ptr<RuntimeSurface> surface;
    hal::Hal hal;
    // Released first.
    Window window;

    // Drops the render cache: the next frame is built in full.
    void invalidar_render() { render_cache.reset(); }
};

}  // namespace vossmer::ui
