/*
 * Connects the UI runtime to the real hal GPU layer. RealGpuStack creates the hal context, window
 * surfaces and raster renderers, and rebuilds the context and surface together for a window after
 * device loss. Each surface is wrapped in WindowSurfaceAdapter, which forwards the RuntimeSurface
 * calls to hal::WindowSurface. real_gpu_stack hands out one process-wide instance.
 */
#include "vossmer-ui/redraw/gpu_stack.hpp"

namespace vossmer::ui {
namespace {

// Owns the hal surface, so it lives exactly as long as the adapter the runtime holds.
class WindowSurfaceAdapter final : public RuntimeSurface {
  public:
    explicit WindowSurfaceAdapter(hal::WindowSurface surface) : surface_(std::move(surface)) {}

    void resize(std::uint32_t width, std::uint32_t height) override { surface_.resize(width, height); }
    [[nodiscard]] std::expected<hal::Frame, hal::SurfaceError> acquire() override {
        return surface_.acquire();
    }
    void present(hal::Frame frame, const hal::Hal& hal) override { surface_.present(std::move(frame), hal); }
    // Forwards to the surface's soltar_vk_surface.
    void release_native() override { surface_.soltar_vk_surface(); }
    // Reports the size the surface was last configured with, which can lag the window's current
    // size until resize is called.
    PhysicalSize configured_size() const override {
        return {surface_.configuration().width, surface_.configuration().height};
    }

  private:
    hal::WindowSurface surface_;
};

class RealGpuStack final : public GpuStack {
  public:
    [[nodiscard]] std::expected<hal::Hal, hal::HalError> create_context() override {
        return hal::Hal::new_inner();
    }

    [[nodiscard]] std::expected<std::unique_ptr<RuntimeSurface>, hal::HalError> create_surface(
        const hal::Hal& hal, const Window& window) override {
        auto surface = hal::WindowSurface::create(hal, window.ventana());
        // A creation error is passed on unchanged, and no adapter is built.
        if (!surface) return std::unexpected(std::move(surface.error()));
        return std::make_unique<WindowSurfaceAdapter>(std::move(*surface));
    }

    [[nodiscard]] std::expected<raster::Renderer, raster::RasterError> create_renderer(
        const hal::Hal& hal) override {
        return raster::Renderer::create(hal.device);
    }

    [[nodiscard]] std::expected<std::pair<hal::Hal, std::unique_ptr<RuntimeSurface>>, hal::HalError>
    rebuild_for_window(const Window& window) override {
        // Recreates the context and the window surface in one call; on success both are handed
        // back as a pair, the surface already wrapped.
        auto rebuilt = hal::Hal::recreate_for_window(window.ventana());
        if (!rebuilt) return std::unexpected(std::move(rebuilt.error()));
        std::unique_ptr<RuntimeSurface> surface =
            std::make_unique<WindowSurfaceAdapter>(std::move(rebuilt->second));
        return std::pair{std::move(rebuilt->first), std::move(surface)};
    }
};

}  // namespace

GpuStack& real_gpu_stack() {
    // A function-local static, created on first call and shared by every caller.
    static RealGpuStack stack;
    return stack;
}

}  // namespace vossmer::ui
