#pragma once
// Rebuilding the main window's GPU stack after a device loss (or after the
// surface kept refusing frames): a new context and main surface for the same
// window, a new renderer and compositors, no over-layer texture and no render
// cache, and a redraw. The model, the view trees, the registries and the
// animation state are not touched. A failed attempt keeps the old stack in
// the state and is tried again; attempts are spaced by `rebuild_retry_delay`
// so that a device that stays lost neither spins a core nor floods the output.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/input/pointer_state.hpp>
#include <vossmer-ui/redraw/gpu_stack.hpp>
#include <vossmer-ui/windows/runtime_state.hpp>

#include <vossmer-hal/compositor_blur.hpp>
#include <vossmer-hal/compositor_color_filter.hpp>
#include <vossmer-hal/compositor_overlay.hpp>
#include <vossmer-hal/hal.hpp>
#include <vossmer-raster/raster_error.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace vossmer::ui {

inline constexpr std::chrono::milliseconds rebuild_retry_delay{100};

namespace detail {
// Whether the `failures`-th failed rebuild in a row writes its line: the
// first three, then every 50th.
bool rebuild_failure_is_written(std::uint32_t failures);
// The failure lines of a rebuild: the context and surface, and the renderer.
void write_rebuild_failure(const hal::HalError& error);
void write_renderer_failure(const raster::RasterError& error);
// "vossmer-ui: stack GPU reconstruido tras DeviceLost (...+N secundaria/s)."
void write_rebuild_success(std::size_t secondaries);
}  // namespace detail

// Rebuilds the GPU stack of `state` on `gpu` when a rebuild is pending and its
// retry instant (if any) has come; `secondaries` is the number of secondary
// windows, reported in the success line.
// `remake_secondaries`, when given, makes the secondary windows' surfaces on
// the new context before the success line.
template <typename Msg>
void rebuild_gpu(WindowState<Msg>& state, GpuStack& gpu, std::size_t secondaries, Instant now,
                 const std::function<void(const hal::Hal&)>& remake_secondaries = {}) {
    if (!state.rebuild_pending) return;
    if (state.rebuild_retry_at && now < *state.rebuild_retry_at) return;
    state.rebuild_pending = false;
    const Window window = state.window;
    state.surface->release_native();

    const auto failed = [&](auto write) {
        ++state.rebuild_failures;
        if (detail::rebuild_failure_is_written(state.rebuild_failures)) write();
        state.rebuild_pending = true;
        state.rebuild_retry_at = now + rebuild_retry_delay;
        state.window.request_redraw();
    };
    auto rebuilt = gpu.rebuild_for_window(window);
    if (!rebuilt) {
        failed([&] { detail::write_rebuild_failure(rebuilt.error()); });
        return;
    }
    auto renderer = gpu.create_renderer(rebuilt->first);
    if (!renderer) {
        failed([&] { detail::write_renderer_failure(renderer.error()); });
        return;
    }
    const gpu::Device& device = rebuilt->first.device;
    state.overlay = hal::OverlayCompositor(device);
    state.blur = hal::BlurCompositor(device);
    state.color_filter = hal::ColorFilterCompositor(device);
    state.surface = std::move(rebuilt->second);
    state.renderer = std::move(*renderer);
    state.hal = std::move(rebuilt->first);
    // The loss recorded belongs to the device just replaced.
    hal::DEVICE_PERDIDO.store(false);

    state.over_scratch.reset();
    state.over_huella.reset();
    state.invalidar_render();
    state.last_frame.gpu_passes = GpuPasses::not_drawn;
    state.window.request_redraw();
    state.rebuild_failures = 0;
    state.rebuild_retry_at.reset();
    if (remake_secondaries) remake_secondaries(state.hal);
    detail::write_rebuild_success(secondaries);
}

// The instant the loop should wake at to retry a pending rebuild; none when
// no retry waits. When the instant has come, asks for the redraw that retries.
template <typename Msg>
std::optional<Instant> rebuild_retry_wait(WindowState<Msg>& state, Instant now) {
    if (!state.rebuild_pending || !state.rebuild_retry_at) return std::nullopt;
    if (now < *state.rebuild_retry_at) return state.rebuild_retry_at;
    state.window.request_redraw();
    return std::nullopt;
}

}  // namespace vossmer::ui
