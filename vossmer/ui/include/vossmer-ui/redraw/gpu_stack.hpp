#pragma once
// The fallible GPU steps of the runtime behind one seam: the context, the
// window surface, the renderer, and the rebuild of context and surface for a
// window after a device loss. `real_gpu_stack` makes them with the GPU layer;
// tests use `FakeGpuStack` (gpu_stack_fake.hpp). The runtime holds its surface
// through `RuntimeSurface` so that both kinds of surface fit.

#include <vossmer-ui/eventloop/window.hpp>

#include <vossmer-hal/hal.hpp>
#include <vossmer-hal/surface.hpp>
#include <vossmer-raster/raster_error.hpp>
#include <vossmer-raster/renderer.hpp>

#include <cstdint>
#include <expected>
#include <memory>
#include <utility>

namespace vossmer::ui {

// The runtime's window surface: the frame operations, the release of the
// native surface before a rebuild, and the size it is configured for.
class RuntimeSurface : public hal::Surface {
  public:
    // Later acquires answer DeviceLost.
    virtual void release_native() = 0;
    // Physical pixels.
    virtual PhysicalSize configured_size() const = 0;
};

class GpuStack {
  public:
    virtual ~GpuStack() = default;
    // Blocks until the adapter and device are granted.
    [[nodiscard]] virtual std::expected<hal::Hal, hal::HalError> create_context() = 0;
    [[nodiscard]] virtual std::expected<std::unique_ptr<RuntimeSurface>, hal::HalError> create_surface(
        const hal::Hal& hal, const Window& window) = 0;
    [[nodiscard]] virtual std::expected<raster::Renderer, raster::RasterError> create_renderer(
        const hal::Hal& hal) = 0;
    // After a device loss, once the old surface released its native surface.
    [[nodiscard]] virtual std::expected<std::pair<hal::Hal, std::unique_ptr<RuntimeSurface>>, hal::HalError>
    rebuild_for_window(const Window& window) = 0;
};

// The GPU layer's own steps: `Hal::new_inner`, `WindowSurface::create`,
// `Renderer::create`, `Hal::recreate_for_window`. Lives for the process.
GpuStack& real_gpu_stack();

}  // namespace vossmer::ui
