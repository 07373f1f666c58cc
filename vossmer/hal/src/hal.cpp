/*
 * Brings up the GPU stack without a window. The instance uses the backends named by
 * VOSSMER_GPU_BACKEND, or the primary ones. The adapter is chosen by the power preference from
 * VOSSMER_GPU_POWER. The device's limits and memory hint come from the adapter and
 * VOSSMER_GPU_MEM. Unrecognised variable values are reported and replaced by defaults. Device loss
 * is recorded in a process-wide flag that the lost callback sets and surfaces read later.
 */
#include "vossmer-hal/hal.hpp"

#include <bit>

#include "vossmer-hal/aviso.hpp"
#include "vossmer-hal/env.hpp"

namespace vossmer::hal {

// Set by the device-lost callback, which can run outside the rendering thread.
// WindowSurface::present exchanges it back to false.
std::atomic<bool> DEVICE_PERDIDO{false};

std::string to_string(const HalError& e) {
    switch (e.kind) {
        case HalErrorKind::NoAdapter:
            return "no GPU adapter available";
        case HalErrorKind::RequestDevice:
            return "request_device failed: " + e.message;
        case HalErrorKind::CreateSurface:
            return "create_surface failed: " + e.message;
    }
    // Reached only for a kind outside the enumerators.
    return {};
}

std::string debug_string(const HalError& e) {
    switch (e.kind) {
        case HalErrorKind::NoAdapter:
            return "NoAdapter";
        case HalErrorKind::RequestDevice:
            return "RequestDevice(" + e.message + ")";
        case HalErrorKind::CreateSurface:
            return "CreateSurface(" + e.message + ")";
    }
    return {};
}

gpu::Instance instancia(gpu::Backends backends) {
    return gpu::Instance::create(gpu::InstanceDescriptor::from_build_config(backends));
}

// Keeps the WebGPU defaults except the texture dimensions. The 2-D maximum is rounded down to a
// power of two, so 16000 becomes 8192.
gpu::Limits limites_desde(const gpu::Limits& adapter_limits) {
    gpu::Limits out;  // the WebGPU defaults; native-only limits 0, non-sampler bindings 1,000,000
    out.max_texture_dimension_1d = adapter_limits.max_texture_dimension_1d;
    out.max_texture_dimension_3d = adapter_limits.max_texture_dimension_3d;
    out.max_texture_dimension_2d = std::bit_floor(adapter_limits.max_texture_dimension_2d);
    return out;
}

gpu::Limits limites_para(const gpu::Adapter& adapter) {
    return limites_desde(adapter.limits());
}

std::optional<gpu::Backends> backend_override() {
    // The value is trimmed and lower-cased first, so " VK " matches "vk". An empty or unknown
    // value is reported and treated as unset.
    auto value = leer_variable("VOSSMER_GPU_BACKEND");
    if (!value) return std::nullopt;
    const std::string& v = *value;
    if (v == "gl" || v == "gles" || v == "opengl" || v == "egl") return gpu::Backends::gl;
    if (v == "vulkan" || v == "vk") return gpu::Backends::vulkan;
    if (v == "primary") return gpu::Backends::primary;
    if (v == "all") return gpu::Backends::all;
    aviso::escribir("vossmer-hal: VOSSMER_GPU_BACKEND=«{}» no reconocido; uso el default (PRIMARY)", v);
    return std::nullopt;
}

gpu::PowerPreference power_preference_override() {
    auto value = leer_variable("VOSSMER_GPU_POWER");
    if (!value) return gpu::PowerPreference::HighPerformance;
    const std::string& v = *value;
    if (v == "low" || v == "ahorro" || v == "integrada") return gpu::PowerPreference::LowPower;
    // A variable that is set but empty means high performance, without a report.
    if (v == "high" || v == "alto" || v == "discreta" || v.empty())
        return gpu::PowerPreference::HighPerformance;
    aviso::escribir("vossmer-hal: VOSSMER_GPU_POWER=«{}» no reconocido; uso HighPerformance", v);
    return gpu::PowerPreference::HighPerformance;
}

gpu::MemoryHints resolver_memory_hint_para(gpu::DeviceType type) {
    // A CPU (software) device favours memory usage; any other device type favours performance.
    return type == gpu::DeviceType::Cpu ? gpu::MemoryHints::MemoryUsage : gpu::MemoryHints::Performance;
}

gpu::MemoryHints resolver_memory_hint(const gpu::Adapter& adapter) {
    if (auto value = leer_variable("VOSSMER_GPU_MEM")) {
        const std::string& v = *value;
        if (v == "low" || v == "min" || v == "ram" || v == "memoria") return gpu::MemoryHints::MemoryUsage;
        if (v == "perf" || v == "performance" || v == "velocidad") return gpu::MemoryHints::Performance;
        // An empty value falls through to autodetection without a report.
        if (!v.empty()) aviso::escribir("vossmer-hal: VOSSMER_GPU_MEM=«{}» no reconocido; autodetecto", v);
    }
    return resolver_memory_hint_para(adapter.info().device_type);
}

void instalar_handler_errores(const gpu::Device& device) {
    device.set_device_lost_callback([](gpu::DeviceLostReason reason, const std::string& message) {
        DEVICE_PERDIDO.store(true);
        aviso::escribir("vossmer-hal: DEVICE PERDIDO ({}): {}", gpu::device_lost_reason_name(reason),
                        message);
    });
    // Uncaptured errors are only logged; the device keeps running.
    device.on_uncaptured_error([](const gpu::Error& error) {
        aviso::escribir("vossmer-hal: error vossmer-gpu no capturado (no fatal, ignorado): {}",
                        error.message);
    });
}

gpu::DeviceDescriptor descriptor_de_device(const gpu::Adapter& adapter) {
    return {"vossmer-hal-device", limites_para(adapter), resolver_memory_hint(adapter)};
}

std::expected<Hal, HalError> Hal::new_inner() {
    const gpu::PowerPreference power = power_preference_override();
    const std::optional<gpu::Backends> override = backend_override();
    // Only an explicit backend override disables the fallback below; without one, a failed primary
    // request is retried with every backend.
    gpu::Instance instance = instancia(override.value_or(gpu::Backends::primary));
    std::optional<gpu::Adapter> adapter = instance.request_adapter({power, false, nullptr});
    if (!adapter) {
        if (override) return std::unexpected(HalError{HalErrorKind::NoAdapter});
        instance = instancia(gpu::Backends::all);
        adapter = instance.request_adapter({power, false, nullptr});
        if (!adapter) return std::unexpected(HalError{HalErrorKind::NoAdapter});
    }
    auto created = adapter->request_device(descriptor_de_device(*adapter));
    if (!created) return std::unexpected(HalError{HalErrorKind::RequestDevice, created.error()});
    // The handlers are installed before the Hal is returned, so a loss from the first frame on
    // reaches DEVICE_PERDIDO.
    instalar_handler_errores(created->first);
    return Hal{std::move(instance), std::move(*adapter), std::move(created->first),
               std::move(created->second)};
}

}  // namespace vossmer::hal
