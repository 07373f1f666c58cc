#pragma once
// Window surfaces and frames. The renderer never draws into the swapchain:
// each frame it draws into an 8-bit RGBA intermediate texture
// ("vossmer-intermediate") that `present` blits onto the swapchain image,
// whose format is the best the window offers for the colour tier asked for
// (VOSSMER_COLOR). Acquisition recovers from outdated and lost swapchains by
// itself; what it cannot recover from it reports as DeviceLost, after which
// the runtime rebuilds the whole GPU stack.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vossmer-gpu/blitter.hpp"
#include "vossmer-gpu/surface.hpp"
#include "vossmer-hal/hal.hpp"
#include "vossmer-hal/window.hpp"

namespace vossmer::hal {

enum class SurfaceErrorKind : std::uint8_t {
    Lost,
    Outdated,
    OutOfMemory,
    Timeout,
    Occluded,
    DeviceLost,
    Other
};

struct SurfaceError {
    SurfaceErrorKind kind = SurfaceErrorKind::Other;
    std::string message{};  // Other's payload
    bool operator==(const SurfaceError&) const = default;
};
std::string to_string(const SurfaceError& e);
// The variant name, with the text in parentheses for Other: "Timeout",
// "DeviceLost", "Other(<text>)".
std::string debug_string(const SurfaceError& e);

// One acquired frame; consumed by `present`, or dropped to abandon it.
struct Frame {
    gpu::SurfaceTexture surface_texture{};
    gpu::TextureView surface_view{};
    gpu::TextureView target_view{};   // the main scene and the compositor passes
    gpu::TextureView overlay_view{};  // the overlay scene, composited onto target_view
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

class Surface {
  public:
    virtual ~Surface() = default;
    // Physical pixels; 0 counts as 1.
    virtual void resize(std::uint32_t width, std::uint32_t height) = 0;
    [[nodiscard]] virtual std::expected<Frame, SurfaceError> acquire() = 0;
    virtual void present(Frame frame, const Hal& hal) = 0;
};

// --- colour tiers and present modes ---

// VOSSMER_COLOR: 0 srgb8, 1 rgb10, 2 float16; empty when not requested.
std::optional<int> objetivo_pedido();
// The first candidate of the tier's chain that `formats` holds.
std::optional<gpu::TextureFormat> elegir_formato(std::span<const gpu::TextureFormat> formats, int tier);
// The swapchain format for the requested tier (8-bit when none), else the
// surface's first format; logs the report when a tier was requested.
std::optional<gpu::TextureFormat> formato_de_swapchain(std::span<const gpu::TextureFormat> formats,
                                                       std::string_view label);
std::string informe_formato(int tier, std::optional<gpu::TextureFormat> chosen,
                            std::span<const gpu::TextureFormat> formats);
// VOSSMER_PRESENT_MODE when recognised and supported; else mailbox when
// supported, else FIFO.
gpu::PresentMode choose_present_mode(std::span<const gpu::PresentMode> supported);

// --- checked operations ---

[[nodiscard]] std::expected<void, std::string> configure_checked(const gpu::Device& device,
                                                                 const gpu::Surface& surface,
                                                                 const gpu::SurfaceConfiguration& config);
struct Intermedia {
    gpu::Texture texture{};
    gpu::TextureView view{};
};
Intermedia create_intermediate(const gpu::Device& device, std::uint32_t width, std::uint32_t height);
[[nodiscard]] std::expected<Intermedia, std::string> create_intermediate_checked(const gpu::Device& device,
                                                                                 std::uint32_t width,
                                                                                 std::uint32_t height);

// --- device-loss simulation ---

// The period of VOSSMER_SIMULATE_DEVICE_LOSS from its raw value: an unsigned
// decimal (optional '+') greater than 0 that fits 64 bits; empty otherwise.
std::optional<std::uint64_t> periodo_simulacion(std::string_view raw);
// Read once per process at the first call; true when this acquisition is a
// multiple of the period.
bool simular_perdida();

// --- surfaces ---

class WindowSurface final : public Surface {
  public:
    [[nodiscard]] static std::expected<WindowSurface, HalError> create(const Hal& hal, const Ventana& window);
    [[nodiscard]] static std::expected<WindowSurface, HalError> from_surface(const Hal& hal,
                                                                             const Ventana& window,
                                                                             gpu::Surface native);
    WindowSurface(WindowSurface&&) noexcept = default;
    WindowSurface& operator=(WindowSurface&&) noexcept = default;

    // Releases the native surface now (so that a new context can make its own
    // for the same window); later acquires answer DeviceLost.
    void soltar_vk_surface();

    void resize(std::uint32_t width, std::uint32_t height) override;
    [[nodiscard]] std::expected<Frame, SurfaceError> acquire() override;
    void present(Frame frame, const Hal& hal) override;

    const gpu::SurfaceConfiguration& configuration() const { return config_; }
    bool has_native_surface() const { return native_.has_value(); }
    // The native surface, for tests that inject statuses.
    const std::optional<gpu::Surface>& native_surface() const { return native_; }

  private:
    WindowSurface() = default;
    std::optional<gpu::Surface> native_{};
    Intermedia first_{}, second_{};
    gpu::TextureBlitter blitter_{};
    Ventana window_{};
    gpu::Device device_{};
    gpu::Instance instance_{};
    gpu::SurfaceConfiguration config_{};
    bool lost_ = false;
};

struct RawWindowHandle {
    unsigned long xlib_window = 0;
};
struct RawDisplayHandle {
    void* xlib_display = nullptr;
};

class RawSurface final : public Surface {
  public:
    [[nodiscard]] static std::expected<RawSurface, HalError> from_surface(const Hal& hal, gpu::Surface native,
                                                                          RawWindowHandle window,
                                                                          RawDisplayHandle display,
                                                                          std::uint32_t width,
                                                                          std::uint32_t height);
    RawSurface(RawSurface&&) noexcept = default;
    RawSurface& operator=(RawSurface&&) noexcept = default;
    [[nodiscard]] std::expected<void, std::string> recreate();

    void resize(std::uint32_t width, std::uint32_t height) override;
    [[nodiscard]] std::expected<Frame, SurfaceError> acquire() override;
    void present(Frame frame, const Hal& hal) override;

    const gpu::SurfaceConfiguration& configuration() const { return config_; }

  private:
    RawSurface() = default;
    gpu::Surface native_{};
    Intermedia first_{}, second_{};
    gpu::TextureBlitter blitter_{};
    gpu::Device device_{};
    gpu::Instance instance_{};
    RawWindowHandle window_{};
    RawDisplayHandle display_{};
    gpu::SurfaceConfiguration config_{};
};

// A GPU-layer instance that keeps a share of the window whose display
// connection its surfaces use.
gpu::Instance instancia_con(gpu::Backends backends, const Ventana& window);

}  // namespace vossmer::hal
