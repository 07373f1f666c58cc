#pragma once
// Everything the main window needs between a resume and the next suspend (or
// the end of the loop): the window, its GPU stack and the per-window
// registries (`WindowState`, over the message type alone) and the model
// (`RuntimeState`). Fields are declared in the reverse of their release order
// (C++ destroys the last declared member first), so a dropped state releases
// the window first, the layout and caches after it and the model last.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/eventloop/wait.hpp>
#include <vossmer-ui/eventloop/window.hpp>
#include <vossmer-ui/input/keys.hpp>
#include <vossmer-ui/input/pointer_rules.hpp>
#include <vossmer-ui/input/pointer_state.hpp>
#include <vossmer-ui/redraw/gpu_stack.hpp>
#include <vossmer-ui/redraw/render_cache.hpp>

#include <vossmer-access/adapter.hpp>
#include <vossmer-compositor/anim.hpp>
#include <vossmer-compositor/cache.hpp>
#include <vossmer-compositor/hero.hpp>
#include <vossmer-compositor/memo.hpp>
#include <vossmer-compositor/retenido.hpp>
#include <vossmer-compositor/ripple.hpp>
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

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vossmer::ui {

// Wheel movement gathered by the event handler, run after the next frame.
struct PendingWheel {
    float dx = 0.0f;
    float dy = 0.0f;
    bool operator==(const PendingWheel&) const = default;
};

// The main window's state but the model: what the code that never calls the
// application (the redraw's stages, the hit cache's readers, the focus, the
// accessibility tree, the GPU rebuild) works on, for any application with
// these messages.
template <typename Msg>
struct WindowState {
    // Released last of the window's state.
    // The pointer and its gestures (filled by the input handlers).
    PointerPosition pointer{};
    std::optional<TextSelection> selection{};
    std::optional<DragState<Msg>> drag{};
    std::optional<PendingLongPress<Msg>> long_press{};
    std::optional<PendingWheel> pending_wheel{};
    // A click held back until the release or the double-tap window's end.
    std::optional<PendingTap<Msg>> pending_tap{};
    // The last press on a double-tap node that did not complete a double tap.
    std::optional<LastTap> last_tap{};
    // The top-tree node whose hover messages went out last.
    std::optional<std::size_t> hovered{};
    // The keyboard: the modifiers as last reported, the synthetic repeat of a
    // held key, whether the platform repeats keys itself (then never cleared),
    // and the focused node's focus id.
    Modifiers modifiers{};
    std::optional<KeyRepeat> key_repeat{};
    bool platform_repeat = false;
    std::optional<std::uint64_t> focus{};

    // The redraw road's bookkeeping.
    LastFrame last_frame{};
    // Nothing but the renderer has drawn into the main frames' target since
    // its last render there (no GPU pass, no failed render): a frame of the
    // same scene then has nothing to draw.
    bool main_target_untouched = false;
    // A redraw ran since the loop last came to rest with nothing left to draw.
    bool drawn_since_rest = false;
    // Consecutive failed acquires, reset by a successful one.
    std::uint32_t acquire_failures = 0;
    // The GPU stack must be rebuilt right after this redraw.
    bool rebuild_pending = false;
    // When a lost GPU stack may next be rebuilt (attempts are spaced out), and
    // the failed attempts since the last success.
    std::optional<Instant> rebuild_retry_at{};
    std::uint32_t rebuild_failures = 0;

    // The over-layer pass: the fingerprint of the scene whose pixels
    // `over_scratch` holds, and (with VOSSMER_DEBUG_OVER) the last scene's
    // per-stream fingerprints and path coordinates.
    std::optional<std::uint64_t> over_huella{};
    std::array<std::uint64_t, 6> over_stream_hashes{};
    std::vector<float> over_coords{};

    std::optional<compositor::DetectorBoundaries> boundary_detector;
    compositor::RepaintCache repaint_cache;
    compositor::MemoRegistry<Msg> memos{};
    // Enter/exit, size and hero animations and press ripples of the main window.
    compositor::AnimRegistry anims{};
    compositor::SizeAnimRegistry size_anims{};
    compositor::HeroRegistry heroes{};
    compositor::RippleRegistry ripples{};
    access::Adapter adapter;
    // Recycling material for the next mount and layout of the main tree.
    std::optional<compositor::Mounted<Msg>> recycled_mounted{};
    std::optional<compositor::ComputedLayout> recycled_layout{};
    std::optional<compositor::RetainedLayout> retained_layout{};
    std::optional<RenderCache<Msg>> render_cache;
    layout::LayoutTree overlay_layout;
    layout::LayoutTree main_layout;
    text::Typesetter typesetter;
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

    // Drops the render cache: the next redraw takes the full path and the next
    // hit test rebuilds its cache. The cache's main tree and layout storage are
    // kept for the next mount and layout to recycle; its overlay part and drop
    // target are dropped. Without a cache it does nothing.
    void invalidar_render() {
        if (!render_cache) return;
        recycled_mounted.reset();
        recycled_mounted.emplace(std::move(render_cache->mounted));
        recycled_layout.reset();
        recycled_layout.emplace(std::move(render_cache->layout));
        render_cache.reset();
    }
};

// The application's model, released after the window's state.
template <App A>
struct ModelSlot {
    // Present for the whole life of the state; empty only while a suspend or
    // `dispatch_model` has it out.
    std::optional<typename A::Model> model;
};

// The model's slot is the first base, so that it is released after the
// window's state.
template <App A>
struct RuntimeState : ModelSlot<A>, WindowState<typename A::Msg> {
    using Msg = typename A::Msg;
};

}  // namespace vossmer::ui
