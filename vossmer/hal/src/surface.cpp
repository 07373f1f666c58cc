/*
 * Puts frames of the GPU stack on screen. It picks the swapchain format, present mode and alpha
 * mode from the surface's capabilities and from environment variables, then configures the
 * surface. It also keeps two RGBA8 intermediate textures of the configured size, which every
 * acquired Frame hands out. WindowSurface wraps an SDL/Vulkan window surface and RawSurface an
 * Xlib one. Both follow the order acquire, render into the frame's target view, present; present
 * blits the target onto the swapchain image and submits. An outdated or lost swapchain is
 * reconfigured, or recreated if that fails. What still fails is answered as DeviceLost.
 */
#include "vossmer-hal/surface.hpp"

#include <SDL.h>
#include <SDL_vulkan.h>
#include <vulkan/vulkan.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <mutex>

#include "vossmer-hal/aviso.hpp"
#include "vossmer-hal/env.hpp"

namespace vossmer::hal {

using gpu::TextureFormat;

std::string to_string(const SurfaceError& e) {
    switch (e.kind) {
        case SurfaceErrorKind::Lost:
            return "surface lost";
        case SurfaceErrorKind::Outdated:
            return "surface outdated";
        case SurfaceErrorKind::OutOfMemory:
            return "surface out of memory";
        case SurfaceErrorKind::Timeout:
            return "surface timeout";
        case SurfaceErrorKind::Occluded:
            return "ventana tapada (no es falla: saltear el cuadro)";
        case SurfaceErrorKind::DeviceLost:
            return "device lost (full GPU-stack rebuild required)";
        case SurfaceErrorKind::Other:
            return "surface error: " + e.message;
    }
    return {};
}

std::string debug_string(const SurfaceError& e) {
    switch (e.kind) {
        case SurfaceErrorKind::Lost:
            return "Lost";
        case SurfaceErrorKind::Outdated:
            return "Outdated";
        case SurfaceErrorKind::OutOfMemory:
            return "OutOfMemory";
        case SurfaceErrorKind::Timeout:
            return "Timeout";
        case SurfaceErrorKind::Occluded:
            return "Occluded";
        case SurfaceErrorKind::DeviceLost:
            return "DeviceLost";
        case SurfaceErrorKind::Other:
            return "Other(" + e.message + ")";
    }
    return {};
}

namespace {

// `chain` lists, by index into tiers(), the tiers to try for this one, best first. `candidates`
// are the formats that grant the tier itself.
struct Tier {
    std::string_view name;
    std::vector<TextureFormat> candidates;
    std::vector<int> chain;
};

// A request can only degrade downwards: float16 tries float16, then rgb10, then srgb8, and never
// anything above itself.
const std::array<Tier, 3>& tiers() {
    static const std::array<Tier, 3> table{
        Tier{"srgb8", {TextureFormat::Bgra8Unorm, TextureFormat::Rgba8Unorm}, {0}},
        Tier{"rgb10", {TextureFormat::Rgb10a2Unorm}, {1, 0}},
        Tier{"float16", {TextureFormat::Rgba16Float}, {2, 1, 0}},
    };
    return table;
}

std::string format_list(std::span<const TextureFormat> formats) {
    std::string out = "[";
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (i) out += ", ";
        out += gpu::format_name(formats[i]);
    }
    return out + "]";
}

[[nodiscard]] SurfaceError error(SurfaceErrorKind kind, std::string message = {}) {
    return {kind, std::move(message)};
}

// The extent is clamped to at least 1 × 1, so a zero-sized window still yields a configuration.
gpu::SurfaceConfiguration base_configuration(TextureFormat format, std::uint32_t width, std::uint32_t height,
                                             gpu::PresentMode mode, gpu::CompositeAlphaMode alpha) {
    gpu::SurfaceConfiguration c;
    c.usage = gpu::TextureUsages::render_attachment;
    c.format = format;
    c.width = std::max(width, 1u);
    c.height = std::max(height, 1u);
    c.present_mode = mode;
    // Two frames of latency: the CPU may run at most two frames ahead of the display.
    c.desired_maximum_frame_latency = 2;
    c.alpha_mode = alpha;
    return c;
}

[[nodiscard]] std::expected<gpu::Surface, std::string> window_surface_for(const gpu::Instance& instance,
                                                                          const Ventana& window) {
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    // A null native handle means the instance has no Vulkan backend, and SDL can only make a
    // Vulkan surface.
    auto* vk_instance = static_cast<VkInstance>(instance.native_handle());
    if (!vk_instance) return std::unexpected(std::string("la instancia no tiene back end Vulkan"));
    if (!SDL_Vulkan_CreateSurface(window.get(), vk_instance, &surface))
        return std::unexpected(std::string(SDL_GetError()));
    // SDL creates the VkSurfaceKHR; the instance then adopts it by its handle value.
    return instance.adopt_surface(reinterpret_cast<std::uint64_t>(surface));
}

// What the status of an acquired image asks for: serve the frame, reconfigure
// the swapchain (outdated or lost), or answer an error at once.
enum class Acquired { Frame, Reconfigure };

// Good and Suboptimal both serve the frame. Timeout, Occluded and Validation go to the caller as
// errors. Outdated and Lost ask the caller to reconfigure.
[[nodiscard]] std::expected<Acquired, SurfaceError> classify(gpu::SurfaceStatus status) {
    using S = gpu::SurfaceStatus;
    switch (status) {
        case S::Good:
        case S::Suboptimal:
            return Acquired::Frame;
        case S::Timeout:
            return std::unexpected(error(SurfaceErrorKind::Timeout));
        case S::Occluded:
            return std::unexpected(error(SurfaceErrorKind::Occluded));
        case S::Validation:
            return std::unexpected(error(SurfaceErrorKind::Other, "Validation"));
        case S::Outdated:
        case S::Lost:
            break;
    }
    return Acquired::Reconfigure;
}

// The frame of an acquired image: its view, and the surface's two
// intermediate textures at its configured size.
Frame frame_of(const Intermedia& first, const Intermedia& second, const gpu::SurfaceConfiguration& config,
               gpu::SurfaceTexture texture) {
    // Every frame shares the same two intermediate views. The frame's size comes from the
    // configuration, not from the acquired texture.
    Frame f;
    // The view is taken before the surface texture is moved into the frame.
    f.surface_view = texture.texture().create_view();
    f.surface_texture = std::move(texture);
    f.target_view = first.view;
    f.overlay_view = second.view;
    f.width = config.width;
    f.height = config.height;
    return f;
}

}  // namespace

// --- colour tiers ---

std::optional<int> objetivo_pedido() {
    // Unset or empty means no request, and nothing is reported. The numbers returned are tier
    // indices into tiers(). An unrecognised value is reported and falls back to srgb8.
    auto value = leer_variable("VOSSMER_COLOR");
    if (!value || value->empty()) return std::nullopt;
    const std::string& v = *value;
    if (v == "8" || v == "srgb" || v == "srgb8") return 0;
    if (v == "10" || v == "rgb10" || v == "10bit") return 1;
    if (v == "f16" || v == "hdr" || v == "float16") return 2;
    aviso::escribir("vossmer-hal: VOSSMER_COLOR=«{}» no reconocido; uso srgb8", v);
    return 0;
}

// Example: tier 1 against a surface offering Bgra8Unorm and Rgba16Float. The chain 1, 0 finds no
// Rgb10a2Unorm, then finds Bgra8Unorm in tier 0. Rgba16Float is skipped because chains never go
// up.
std::optional<TextureFormat> elegir_formato(std::span<const TextureFormat> formats, int tier) {
    for (int t : tiers()[static_cast<std::size_t>(tier)].chain)
        for (TextureFormat f : tiers()[static_cast<std::size_t>(t)].candidates)
            if (std::find(formats.begin(), formats.end(), f) != formats.end()) return f;
    return std::nullopt;
}

// Three outcomes: nothing offered, granted (the chosen format is one of the tier's own
// candidates), or degraded, which lists the tier's candidates and what the surface offers.
std::string informe_formato(int tier, std::optional<TextureFormat> chosen,
                            std::span<const TextureFormat> formats) {
    const Tier& t = tiers()[static_cast<std::size_t>(tier)];
    if (!chosen) return fmt::format("VOSSMER_COLOR={}: la surface no ofrece ningún formato", t.name);
    if (std::find(t.candidates.begin(), t.candidates.end(), *chosen) != t.candidates.end())
        return fmt::format("VOSSMER_COLOR={} concedido: {}", t.name, gpu::format_name(*chosen));
    return fmt::format("VOSSMER_COLOR={} DEGRADADO a {}: la surface no ofrece ninguno de {}; ofrece {}",
                       t.name, gpu::format_name(*chosen), format_list(t.candidates), format_list(formats));
}

std::optional<TextureFormat> formato_de_swapchain(std::span<const TextureFormat> formats,
                                                  std::string_view label) {
    const std::optional<int> requested = objetivo_pedido();
    std::optional<TextureFormat> chosen;
    // With no tier match, the first format the surface offers is used. Only an empty list yields
    // nullopt.
    if (!formats.empty()) chosen = elegir_formato(formats, requested.value_or(0)).value_or(formats.front());
    // The report is written only when VOSSMER_COLOR asked for something.
    if (requested) {
        // Read a second time on purpose: an unrecognised value is reported twice.
        const int tier = objetivo_pedido().value_or(0);
        aviso::escribir("vossmer-hal[{}]: {}", label, informe_formato(tier, chosen, formats));
    }
    return chosen;
}

gpu::PresentMode choose_present_mode(std::span<const gpu::PresentMode> supported) {
    auto has = [&](gpu::PresentMode m) {
        return std::find(supported.begin(), supported.end(), m) != supported.end();
    };
    // An environment choice is used only if the surface supports it. An unknown or unsupported
    // value is dropped without a report.
    if (auto value = leer_variable("VOSSMER_PRESENT_MODE")) {
        std::optional<gpu::PresentMode> wanted;
        const std::string& v = *value;
        if (v == "fifo" || v == "vsync") wanted = gpu::PresentMode::Fifo;
        if (v == "fifo_relaxed" || v == "fiforelaxed") wanted = gpu::PresentMode::FifoRelaxed;
        if (v == "mailbox") wanted = gpu::PresentMode::Mailbox;
        if (v == "immediate" || v == "novsync") wanted = gpu::PresentMode::Immediate;
        if (wanted && has(*wanted)) return *wanted;
    }
    // Otherwise Mailbox if offered, else Fifo, which is not checked against the list.
    return has(gpu::PresentMode::Mailbox) ? gpu::PresentMode::Mailbox : gpu::PresentMode::Fifo;
}

// --- checked operations ---

std::expected<void, std::string> configure_checked(const gpu::Device& device, const gpu::Surface& surface,
                                                   const gpu::SurfaceConfiguration& config) {
    // The validation scope catches configure's errors, so they come back as a message instead of
    // reaching the device's uncaptured-error handler.
    device.push_error_scope(gpu::ErrorFilter::Validation);
    surface.configure(device, config);
    if (auto e = device.pop_error_scope()) return std::unexpected(e->message);
    return {};
}

// The size is used as given; the callers pass extents already clamped to at least 1.
Intermedia create_intermediate(const gpu::Device& device, std::uint32_t width, std::uint32_t height) {
    // Copy usages besides the three the renderers need: the CPU vector-scene
    // renderer uploads into it and tests read it back.
    gpu::Texture texture =
        device.create_texture({"vossmer-intermediate",
                               {width, height, 1},
                               1,
                               1,
                               gpu::TextureDimension::D2,
                               TextureFormat::Rgba8Unorm,
                               gpu::TextureUsages::texture_binding | gpu::TextureUsages::storage_binding |
                                   gpu::TextureUsages::render_attachment | gpu::TextureUsages::copy_dst |
                                   gpu::TextureUsages::copy_src});
    gpu::TextureView view = texture.create_view();
    return {std::move(texture), std::move(view)};
}

std::expected<Intermedia, std::string> create_intermediate_checked(const gpu::Device& device,
                                                                   std::uint32_t width,
                                                                   std::uint32_t height) {
    device.push_error_scope(gpu::ErrorFilter::Validation);
    // Scopes pop in reverse order: the out-of-memory scope, pushed last, is popped first. When
    // both report, the out-of-memory message wins.
    device.push_error_scope(gpu::ErrorFilter::OutOfMemory);
    Intermedia out = create_intermediate(device, width, height);
    auto oom = device.pop_error_scope();
    auto invalid = device.pop_error_scope();
    if (oom) return std::unexpected(oom->message);
    if (invalid) return std::unexpected(invalid->message);
    return out;
}

// --- device-loss simulation ---

std::optional<std::uint64_t> periodo_simulacion(std::string_view raw) {
    // Accepts an optional leading '+' and then decimal digits only, trimmed of white space. " +3 "
    // gives 3. "0", "-1", "1e3", "" and values beyond 64 bits give nullopt, the last through
    // from_chars' out-of-range error.
    auto trimmed = recortar(raw);
    if (!trimmed) return std::nullopt;
    std::string_view v = *trimmed;
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty() || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc{} || end != v.data() + v.size() || n == 0) return std::nullopt;
    return n;
}

// The variable is read once per process. The counter is shared by every surface of both kinds, so
// one period counts all their acquires together.
bool simular_perdida() {
    static std::once_flag once;
    static std::optional<std::uint64_t> period;
    static std::atomic<std::uint64_t> counter{0};
    std::call_once(once, [] {
        if (const char* raw = std::getenv("VOSSMER_SIMULATE_DEVICE_LOSS")) period = periodo_simulacion(raw);
    });
    if (!period) return false;
    // fetch_add returns the count before this call, so the + 1 makes it one-based. With period 3,
    // calls 3, 6, 9… report a loss.
    return (counter.fetch_add(1) + 1) % *period == 0;
}

// --- WindowSurface ---

std::expected<WindowSurface, HalError> WindowSurface::create(const Hal& hal, const Ventana& window) {
    // A failure to make the native surface comes back as CreateSurface, with SDL's or the
    // instance's message.
    auto native = window_surface_for(hal.instance, window);
    if (!native) return std::unexpected(HalError{HalErrorKind::CreateSurface, native.error()});
    return from_surface(hal, window, std::move(*native));
}

std::expected<WindowSurface, HalError> WindowSurface::from_surface(const Hal& hal, const Ventana& window,
                                                                   gpu::Surface native) {
    // The swapchain takes the window's physical pixel size, clamped to at least 1 × 1 by
    // base_configuration.
    const TamanoFisico size = tamano_fisico(window);
    const gpu::SurfaceCapabilities caps = native.capabilities(hal.adapter);
    // "ventana" only labels the colour report written by formato_de_swapchain.
    const auto format = formato_de_swapchain(caps.formats, "ventana");
    if (!format)
        return std::unexpected(HalError{HalErrorKind::CreateSurface, "la surface no ofrece ningún formato"});
    if (caps.alpha_modes.empty())
        return std::unexpected(
            HalError{HalErrorKind::CreateSurface, "la surface no ofrece ningún modo alfa"});
    WindowSurface s;
    // The first alpha mode the surface offers is used, with no preference order, unlike
    // RawSurface.
    s.config_ = base_configuration(*format, size.width, size.height, choose_present_mode(caps.present_modes),
                                   caps.alpha_modes.front());
    if (auto ok = configure_checked(hal.device, native, s.config_); !ok)
        return std::unexpected(HalError{HalErrorKind::CreateSurface, ok.error()});
    // The intermediates follow the clamped configured size, so they are never zero-sized.
    s.first_ = create_intermediate(hal.device, s.config_.width, s.config_.height);
    s.second_ = create_intermediate(hal.device, s.config_.width, s.config_.height);
    s.blitter_ = gpu::TextureBlitter::create(hal.device, *format);
    s.native_ = std::move(native);
    s.window_ = window;
    // The device and instance are kept so that acquire and resize can reconfigure or recreate the
    // surface without a Hal.
    s.device_ = hal.device;
    s.instance_ = hal.instance;
    return s;
}

void WindowSurface::soltar_vk_surface() {
    // After this, acquire answers DeviceLost and resize returns before changing anything.
    native_.reset();
}

std::expected<Frame, SurfaceError> WindowSurface::acquire() {
    // Set by present when it saw the device-lost flag. It stays set for the life of this surface.
    if (lost_) return std::unexpected(error(SurfaceErrorKind::DeviceLost));
    if (simular_perdida()) return std::unexpected(error(SurfaceErrorKind::DeviceLost));
    // A surface whose native surface was released can only be replaced: the
    // runtime's recovery retries through here, so answer instead of stopping.
    if (!native_) return std::unexpected(error(SurfaceErrorKind::DeviceLost));
    // A hidden or minimised window is answered as Occluded before any image is requested.
    if (ventana_tapada(window_)) return std::unexpected(error(SurfaceErrorKind::Occluded));

    auto [status, texture] = native_->get_current_texture();
    const auto acquired = classify(status);
    if (!acquired) return std::unexpected(acquired.error());
    if (*acquired == Acquired::Frame) return frame_of(first_, second_, config_, std::move(texture));
    // Taken before reconfiguring, so the log names the status that caused it.
    const std::string_view name = gpu::surface_status_name(status);
    if (auto e1 = configure_checked(device_, *native_, config_); !e1) {
        // The old surface is dropped before a new one is made for the same window. If recreation
        // also fails, native_ stays empty, and every later acquire answers DeviceLost at the check
        // above.
        native_.reset();
        std::string e2;
        if (auto fresh = window_surface_for(instance_, window_); !fresh) {
            e2 = "create_surface: " + fresh.error();
        } else if (auto configured = configure_checked(device_, *fresh, config_); !configured) {
            e2 = configured.error();
        } else {
            native_ = std::move(*fresh);
            aviso::escribir("vossmer-hal: WindowSurface RECREADA tras {} (reconfigure falló: {})", name,
                            e1.error());
        }
        if (!native_) {
            aviso::escribir(
                "vossmer-hal: reconfigurar tras {} falló ({}); recrear también falló ({}) → DeviceLost", name,
                e1.error(), e2);
            return std::unexpected(error(SurfaceErrorKind::DeviceLost));
        }
    }
    // Exactly one retry, whether the surface was reconfigured or recreated.
    auto [retry, again] = native_->get_current_texture();
    const auto retried = classify(retry);
    // Timeout, Occluded or Validation on the retry are passed to the caller unchanged.
    if (!retried) return std::unexpected(retried.error());
    // Outdated or lost again right after reconfiguring: give up on this device.
    if (*retried == Acquired::Reconfigure) return std::unexpected(error(SurfaceErrorKind::DeviceLost));
    return frame_of(first_, second_, config_, std::move(again));
}

void WindowSurface::present(Frame frame, const Hal& hal) {
    gpu::CommandEncoder encoder = hal.device.create_command_encoder({"vossmer-blit"});
    // The blit is submitted even when the loss check below then drops the frame.
    blitter_.copy(hal.device, encoder, frame.target_view, frame.surface_view);
    hal.queue.submit(encoder.finish());
    // exchange clears the flag. When several surfaces share the process, only the first to present
    // after a loss marks itself lost.
    if (DEVICE_PERDIDO.exchange(false)) {
        lost_ = true;
        aviso::escribir(
            "vossmer-hal: device perdido — no presento este frame; DeviceLost en el próximo acquire");
        return;  // the swapchain image goes back to the surface unpresented
    }
    frame.surface_texture.present();
}

void WindowSurface::resize(std::uint32_t width, std::uint32_t height) {
    // Zero extents are clamped as in base_configuration, so a 0 × 0 request compared with a 1 × 1
    // configuration is a no-op.
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    if (width == config_.width && height == config_.height) return;
    if (!native_) return;  // released: the next acquire answers DeviceLost
    auto a = create_intermediate_checked(device_, width, height);
    // The second texture is attempted only if the first succeeded. Otherwise `b` holds a default
    // value that is never used, because the error is taken from `a`.
    auto b =
        a ? create_intermediate_checked(device_, width, height) : std::expected<Intermedia, std::string>{};
    // Both textures are made before anything changes. A failure leaves the configuration and the
    // intermediates at the old size and consistent with each other.
    if (!a || !b) {
        aviso::escribir("vossmer-hal: no se pudo crear la textura intermedia {}x{} ({}); me quedo en {}x{}",
                        width, height, !a ? a.error() : b.error(), config_.width, config_.height);
        return;
    }
    config_.width = width;
    config_.height = height;
    // A failed configure is only logged. The configuration and intermediates still take the new
    // size, and the next acquire's reconfigure path deals with the surface.
    if (auto ok = configure_checked(device_, *native_, config_); !ok)
        aviso::escribir("vossmer-hal: configure en resize falló (surface perdida?): {}", ok.error());
    first_ = std::move(*a);
    second_ = std::move(*b);
}

// --- RawSurface ---

std::expected<RawSurface, HalError> RawSurface::from_surface(const Hal& hal, gpu::Surface native,
                                                             RawWindowHandle window, RawDisplayHandle display,
                                                             std::uint32_t width, std::uint32_t height) {
    // Unlike WindowSurface, the size comes from the caller, and there is no occlusion check or
    // lost flag.
    const gpu::SurfaceCapabilities caps = native.capabilities(hal.adapter);
    const gpu::AdapterInfo info = hal.adapter.info();
    const auto format = formato_de_swapchain(caps.formats, "layer");
    // The error names the adapter's backend and device type.
    if (!format) {
        const auto backend = gpu::backend_name(info.backend);
        return std::unexpected(HalError{
            HalErrorKind::CreateSurface,
            fmt::format(
                "la superficie no expone formatos (adapter {}/{}): el compositor no la soporta por {} WSI",
                backend, gpu::device_type_name(info.device_type), backend)});
    }
    gpu::CompositeAlphaMode alpha = gpu::CompositeAlphaMode::Auto;
    bool found = false;
    // The first mode of this list that the surface offers wins. `found` keeps later matches from
    // overriding it.
    for (auto wanted : {gpu::CompositeAlphaMode::PreMultiplied, gpu::CompositeAlphaMode::PostMultiplied,
                        gpu::CompositeAlphaMode::Inherit, gpu::CompositeAlphaMode::Auto})
        if (!found &&
            std::find(caps.alpha_modes.begin(), caps.alpha_modes.end(), wanted) != caps.alpha_modes.end()) {
            alpha = wanted;
            found = true;
        }
    // If none of the four is offered, the surface's first mode is used. If it offers none at all,
    // the initial Auto stays.
    if (!found && !caps.alpha_modes.empty()) alpha = caps.alpha_modes.front();
    RawSurface s;
    s.config_ = base_configuration(*format, width, height, choose_present_mode(caps.present_modes), alpha);
    if (auto ok = configure_checked(hal.device, native, s.config_); !ok)
        return std::unexpected(HalError{HalErrorKind::CreateSurface, ok.error()});
    s.first_ = create_intermediate(hal.device, s.config_.width, s.config_.height);
    s.second_ = create_intermediate(hal.device, s.config_.width, s.config_.height);
    s.blitter_ = gpu::TextureBlitter::create(hal.device, *format);
    s.native_ = std::move(native);
    s.device_ = hal.device;
    s.instance_ = hal.instance;
    s.window_ = window;
    s.display_ = display;
    return s;
}

std::expected<void, std::string> RawSurface::recreate() {
    // Built from the Xlib display and window recorded at creation, on the instance kept from the
    // Hal.
    auto fresh = instance_.create_surface_xlib(display_.xlib_display, window_.xlib_window);
    if (!fresh) return std::unexpected("create_surface_unsafe: " + fresh.error());
    // The old swapchain holds the window: let it go before configuring anew.
    native_ = gpu::Surface{};
    // A failed configure leaves native_ empty and drops the fresh surface; the next acquire then
    // answers DeviceLost.
    if (auto ok = configure_checked(device_, *fresh, config_); !ok) return std::unexpected(ok.error());
    native_ = std::move(*fresh);
    return {};
}

std::expected<Frame, SurfaceError> RawSurface::acquire() {
    if (simular_perdida()) return std::unexpected(error(SurfaceErrorKind::DeviceLost));
    if (!native_) return std::unexpected(error(SurfaceErrorKind::DeviceLost));
    auto [status, texture] = native_.get_current_texture();
    using S = gpu::SurfaceStatus;
    const auto acquired = classify(status);
    if (!acquired) return std::unexpected(acquired.error());
    // Same classification as WindowSurface for the first image: Timeout, Occluded and Validation
    // go straight to the caller.
    if (*acquired == Acquired::Frame) return frame_of(first_, second_, config_, std::move(texture));
    const std::string_view name = gpu::surface_status_name(status);
    if (auto e1 = configure_checked(device_, native_, config_); !e1) {
        // Recreation is tried only when reconfiguring failed.
        if (auto e2 = recreate(); !e2) {
            aviso::escribir(
                "vossmer-hal: reconfigurar tras {} falló ({}); recrear también falló ({}) → DeviceLost", name,
                e1.error(), e2.error());
            return std::unexpected(error(SurfaceErrorKind::DeviceLost));
        }
        aviso::escribir("vossmer-hal: surface RECREADA tras {} (reconfigure falló: {})", name, e1.error());
    }
    auto [retry, again] = native_.get_current_texture();
    // Here the retry accepts only Good or Suboptimal. Any other status, Timeout or Occluded
    // included, is answered as DeviceLost.
    if (retry == S::Good || retry == S::Suboptimal)
        return frame_of(first_, second_, config_, std::move(again));
    return std::unexpected(error(SurfaceErrorKind::DeviceLost));
}

void RawSurface::present(Frame frame, const Hal& hal) {
    gpu::CommandEncoder encoder = hal.device.create_command_encoder({"vossmer-blit-raw"});
    blitter_.copy(hal.device, encoder, frame.target_view, frame.surface_view);
    hal.queue.submit(encoder.finish());
    // Unlike WindowSurface::present, this does not read DEVICE_PERDIDO, so every frame is
    // presented.
    frame.surface_texture.present();
}

void RawSurface::resize(std::uint32_t width, std::uint32_t height) {
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    if (width == config_.width && height == config_.height) return;
    // The new size is stored before configuring, so a recreation through recreate() also uses it.
    config_.width = width;
    config_.height = height;
    if (auto e1 = configure_checked(device_, native_, config_); !e1) {
        if (auto e2 = recreate(); e2)
            aviso::escribir("vossmer-hal: surface RECREADA en resize (reconfigure falló: {})", e1.error());
        else
            aviso::escribir("vossmer-hal: configure en resize falló ({}); recrear también falló ({})",
                            e1.error(), e2.error());
    }
    // The intermediates take the new size whether or not configuring succeeded; they are created
    // without an error scope.
    first_ = create_intermediate(device_, width, height);
    second_ = create_intermediate(device_, width, height);
}

// --- context for a window ---

gpu::Instance instancia_con(gpu::Backends backends, const Ventana& window) {
    gpu::Instance instance = instancia(backends);
    // The window is handed to the instance through retain before any surface is made for it.
    instance.retain(window);
    return instance;
}

std::expected<std::pair<Hal, WindowSurface>, HalError> Hal::recreate_for_window(const Ventana& window) {
    const std::optional<gpu::Backends> override = backend_override();
    gpu::Instance instance = instancia_con(override.value_or(gpu::Backends::primary), window);
    // The surface is made before the adapter is requested, so that only an adapter able to present
    // to it is accepted.
    auto surface = window_surface_for(instance, window);
    if (!surface) return std::unexpected(HalError{HalErrorKind::CreateSurface, surface.error()});
    const gpu::PowerPreference power = power_preference_override();
    std::optional<gpu::Adapter> adapter = instance.request_adapter({power, false, &*surface});
    if (!adapter) {
        // As in new_inner, an explicit backend override disables the fallback to every backend.
        if (override) return std::unexpected(HalError{HalErrorKind::NoAdapter});
        gpu::Instance second = instancia_con(gpu::Backends::all, window);
        // The first surface holds the window: release it before asking anew.
        surface = std::unexpected(std::string());
        auto second_surface = window_surface_for(second, window);
        if (!second_surface)
            return std::unexpected(HalError{HalErrorKind::CreateSurface, second_surface.error()});
        adapter = second.request_adapter({power, false, &*second_surface});
        if (!adapter) return std::unexpected(HalError{HalErrorKind::NoAdapter});
        // Instance and surface are replaced together, so the adapter, the instance and the surface
        // given to from_surface all come from the same instance.
        instance = std::move(second);
        surface = std::move(second_surface);
    }
    auto created = adapter->request_device(descriptor_de_device(*adapter));
    if (!created) return std::unexpected(HalError{HalErrorKind::RequestDevice, created.error()});
    instalar_handler_errores(created->first);
    Hal hal{std::move(instance), std::move(*adapter), std::move(created->first), std::move(created->second)};
    // The surface that picked the adapter is reused for the WindowSurface instead of making
    // another.
    auto window_surface = WindowSurface::from_surface(hal, window, std::move(*surface));
    if (!window_surface) return std::unexpected(window_surface.error());
    return std::pair{std::move(hal), std::move(*window_surface)};
}

}  // namespace vossmer::hal
