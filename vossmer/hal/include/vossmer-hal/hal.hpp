#pragma once
// The GPU context of the UI: the instance, the adapter chosen for this
// machine, the logical device and its queue, steered by the environment
// switches VOSSMER_GPU_BACKEND, VOSSMER_GPU_POWER and VOSSMER_GPU_MEM. Every
// device it creates logs uncaptured GPU errors (and goes on) and raises the
// process-wide DEVICE_PERDIDO flag when lost; window surfaces consume it.

#include <atomic>
#include <expected>
#include <optional>
#include <string>

#include "vossmer-gpu/gpu.hpp"
#include "vossmer-hal/window.hpp"

namespace vossmer::hal {

enum class HalErrorKind : std::uint8_t { NoAdapter, RequestDevice, CreateSurface };

struct HalError {
    HalErrorKind kind = HalErrorKind::NoAdapter;
    std::string message{};  // the GPU layer's text (empty for NoAdapter)
    bool operator==(const HalError&) const = default;
};

// "no GPU adapter available", "request_device failed: {}", "create_surface failed: {}".
std::string to_string(const HalError& e);
// The variant name with its text in parentheses: "NoAdapter",
// "RequestDevice(<text>)", "CreateSurface(<text>)".
std::string debug_string(const HalError& e);

// Set by the device-lost callback of any device the context made; taken
// (read and cleared at once) by the window surface's present.
extern std::atomic<bool> DEVICE_PERDIDO;

class WindowSurface;

struct Hal {
    gpu::Instance instance{};
    gpu::Adapter adapter{};
    gpu::Device device{};
    gpu::Queue queue{};

    // First creation, without a window. Blocks until done.
    [[nodiscard]] static std::expected<Hal, HalError> new_inner();
    // After a device loss, once the old window surface released its native
    // surface: a new context for the window and its window surface
    // (vossmer-hal/surface.hpp). Blocks until done.
    [[nodiscard]] static std::expected<std::pair<Hal, WindowSurface>, HalError> recreate_for_window(
        const Ventana& window);
};

// A GPU-layer instance for the given back ends, without a display connection.
gpu::Instance instancia(gpu::Backends backends);

// The default WebGPU limits, with the adapter's 1-D and 3-D texture maxima and
// its 2-D maximum rounded down to a power of two.
gpu::Limits limites_para(const gpu::Adapter& adapter);
gpu::Limits limites_desde(const gpu::Limits& adapter_limits);

// VOSSMER_GPU_BACKEND: "gl", "gles", "opengl", "egl" ask for OpenGL alone,
// "vulkan", "vk" for Vulkan alone, "primary" and "all" for those sets. None when
// unset, or, after one log line, for any other value ("metal" and "dx12"
// included): creation then uses the default set.
std::optional<gpu::Backends> backend_override();
// VOSSMER_GPU_POWER: high performance unless low power is asked for.
gpu::PowerPreference power_preference_override();
// VOSSMER_GPU_MEM, else from the adapter's device type.
gpu::MemoryHints resolver_memory_hint(const gpu::Adapter& adapter);
gpu::MemoryHints resolver_memory_hint_para(gpu::DeviceType type);

// Installs the device-lost callback and the uncaptured-error handler.
void instalar_handler_errores(const gpu::Device& device);

// The descriptor of every device the context requests.
gpu::DeviceDescriptor descriptor_de_device(const gpu::Adapter& adapter);

}  // namespace vossmer::hal
