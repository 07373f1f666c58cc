#pragma once
// The redraw road of the main window: one presented frame from the model.
// The fast path renders last frame's vector scene again when nothing that
// could change the picture happened since; the full path builds the views,
// mounts them recycling last frame's nodes and measurements, lays them out,
// paints the scene through the repaint cache, renders it, records the GPU
// passes, presents, and keeps the trees as the render cache. A render of the
// picture the target already holds (nothing but the renderer has drawn there
// since its last render) draws nothing. Failed acquires are counted and
// answered by skipping, retrying or asking for a GPU rebuild.

#include <vossmer-ui/a11y_tree.hpp>
#include <vossmer-ui/app.hpp>
#include <vossmer-ui/gpu_passes.hpp>
#include <vossmer-ui/handle.hpp>
#include <vossmer-ui/layout_builders.hpp>
#include <vossmer-ui/perf.hpp>
#include <vossmer-ui/pointer_state.hpp>
#include <vossmer-ui/present.hpp>
#include <vossmer-ui/redraw_anim.hpp>
#include <vossmer-ui/runtime_state.hpp>
#include <vossmer-ui/scroll.hpp>
#include <vossmer-ui/switches.hpp>
#include <vossmer-ui/timing.hpp>
#include <vossmer-ui/vigia.hpp>

#include <vossmer-compositor/cache.hpp>
#include <vossmer-compositor/capas.hpp>
#include <vossmer-compositor/hit.hpp>
#include <vossmer-compositor/medicion.hpp>
#include <vossmer-compositor/memo.hpp>
#include <vossmer-compositor/montaje.hpp>
#include <vossmer-compositor/retenido.hpp>
#include <vossmer-compositor/sugerencia.hpp>
#include <vossmer-hal/surface.hpp>
#include <vossmer-raster/scene.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vossmer::ui {

// Failed acquires in a row that hand over to a GPU rebuild.
inline constexpr std::uint32_t max_acquire_failures = 8;

// What the road does after a failed acquire.
struct AcquireVerdict {
    bool request_redraw = false;
    bool rebuild = false;
    bool operator==(const AcquireVerdict&) const = default;
};

// The acquire-failure policy of the full path. `Occluded` adds to OCLUIDOS;
// `DeviceLost` asks for a rebuild; every other error adds to `failures`,
// writes "vossmer-ui: acquire falló (Timeout), salteo el frame (1/8)" for the
// first three, retries at once up to the seventh, and at the eighth writes
// the rebuild line, resets the count and asks for a rebuild.
[[nodiscard]] AcquireVerdict acquire_failed(const hal::SurfaceError& error, std::uint32_t& failures);

// Whether the fast path may draw: a render cache, no drag, no long press, a
// last full frame without animations, ripples, overlay or GPU passes (a
// `not_drawn` cache forbids it too), and the surface still at that frame's size.
bool fast_path_allowed(bool has_render_cache, bool dragging, bool long_press, const LastFrame& last,
                       PhysicalSize surface);

// The colour of the selected-text highlight.
inline constexpr raster::Color selection_highlight{86.0f / 255.0f, 148.0f / 255.0f, 246.0f / 255.0f,
                                                   80.0f / 255.0f};

// Fills the selection's rectangles over the first node of the tree with its
// selectable id, when that node has a plain text and a rectangle; nothing
// otherwise.
void paint_selection_highlight(raster::Scene& scene, text::Typesetter& typesetter,
                               compositor::BaseNodes nodes, const compositor::ComputedLayout& layout,
                               const TextSelection& selection);

// Paints a whole tree (the overlay) into the scene under the identity transform.
void paint_whole_tree(raster::Scene& scene, compositor::BaseNodes nodes,
                      const compositor::ComputedLayout& layout, text::Typesetter& typesetter,
                      std::optional<std::size_t> hover);

namespace detail {

using PerfClock = std::chrono::steady_clock;

// The profiler's stage timestamps of one full frame; read only when it is on.
struct FrameClock {
    bool on = perf::activo();
    PerfClock::time_point before_acquire, after_acquire, view, mount, layout, paint, raster, gpu,
        submit_start, submit_end, presented;
    perf::MarcasAlloc allocations;

    PerfClock::time_point now() const { return on ? PerfClock::now() : PerfClock::time_point{}; }
    static double micros(PerfClock::time_point from, PerfClock::time_point to) {
        return std::chrono::duration<double, std::micro>(to - from).count();
    }
};

// Fills the stage intervals of `sample` from `clock`.
void fill_stages(perf::FrameSample& sample, const FrameClock& clock, double between);

// What the renderer may assume of the main frame's target.
template <App A>
raster::TargetPixels main_target_pixels(const RuntimeState<A>& state) {
    return state.main_target_untouched ? raster::TargetPixels::untouched : raster::TargetPixels::unknown;
}

// Fast path; false when the full path must draw the frame (or the device
// was lost, with `rebuild_pending` set).
template <App A>
bool redraw_fast(RuntimeState<A>& state) {
    perf::RETENIDOS.fetch_add(1);
    auto acquired = state.surface->acquire();
    if (!acquired) {
        if (acquired.error().kind == hal::SurfaceErrorKind::DeviceLost) state.rebuild_pending = true;
        return false;
    }
    state.acquire_failures = 0;
    hal::Frame frame = std::move(*acquired);
    const bool rendered = state.renderer
                              .render(state.hal, state.scene, frame, raster::Color{0.0f, 0.0f, 0.0f, 1.0f},
                                      main_target_pixels(state))
                              .has_value();
    state.main_target_untouched = rendered;
    if (!rendered) return false;
    present_main_frame(*state.surface, std::move(frame), state.hal, state.window);
    if (perf::activo()) perf::FIN_PREVIO = PerfClock::now();
    return true;
}

template <App A>
void redraw_full(RuntimeState<A>& state, Instant now) {
    using Msg = typename A::Msg;
    const typename A::Model& model = *state.model;

    FrameClock clock;
    double between = 0.0;
    if (clock.on) {
        clock.before_acquire = clock.now();
        if (perf::FIN_PREVIO) between = FrameClock::micros(*perf::FIN_PREVIO, clock.before_acquire);
    }
    auto acquired = state.surface->acquire();
    if (!acquired) {
        const AcquireVerdict verdict = acquire_failed(acquired.error(), state.acquire_failures);
        if (verdict.rebuild) state.rebuild_pending = true;
        if (verdict.request_redraw) state.window.request_redraw();
        return;
    }
    state.acquire_failures = 0;
    hal::Frame frame = std::move(*acquired);
    const std::uint32_t width = frame.width;
    const std::uint32_t height = frame.height;
    const float fw = static_cast<float>(width);
    const float fh = static_cast<float>(height);
    if (clock.on) {
        clock.after_acquire = clock.now();
        perf::set_tam_view(sizeof(compositor::View<Msg>));
        clock.allocations.inicio = perf::MarcasAlloc::ahora();
    }

    // Views.
    compositor::View<Msg> view = resolve_layout_builders<A>(model, fw, fh, state.typesetter);
    bool anims_live = road_anim::reconcile_size(view, state, now);
    std::optional<compositor::View<Msg>> overlay_view = vigia::aplicar_view_overlay<A>(model);
    std::vector<compositor::MemoBuilder<Msg>> memo_builders;
    compositor::take_memo_builders(view, memo_builders);
    if (clock.on && !perf::CENSO_HECHO.exchange(true)) {
        std::pair<std::size_t, std::size_t> counts{0, 0};
        compositor::censo_rec(view, counts);
        perf::set_censo(counts.first, counts.second);
    }
    if (clock.on) {
        clock.view = clock.now();
        clock.allocations.view = perf::MarcasAlloc::ahora();
    }

    // Mount, recycling last frame's tree and layout storage.
    std::optional<compositor::ComputedLayout> storage = std::exchange(state.recycled_layout, std::nullopt);
    std::optional<compositor::Mounted<Msg>> recycled = std::exchange(state.recycled_mounted, std::nullopt);
    if (!recycled && state.render_cache) {
        recycled.emplace(std::move(state.render_cache->mounted));
        storage.reset();
        storage.emplace(std::move(state.render_cache->layout));
        state.render_cache.reset();
    }
    const bool mount_recycled = recycled.has_value();
    const bool layout_recycled = storage.has_value();
    compositor::RetainedMount<Msg> mounted = compositor::mount_incremental_reciclando(
        state.main_layout, std::move(view), std::exchange(state.retained_layout, std::nullopt),
        std::move(recycled));
    state.retained_layout.emplace(std::move(mounted.retained));
    compositor::Mounted<Msg>& tree = mounted.mounted;
    if (clock.on) {
        clock.mount = clock.now();
        clock.allocations.mount = perf::MarcasAlloc::ahora();
    }

    // Layout.
    compositor::ComputedLayout layout;
    {
        const compositor::LeafMeasure measure(state.typesetter, tree);
        layout = compositor::compute_with_measure_reciclando(state.main_layout, tree.root, fw, fh, measure,
                                                             std::move(storage));
    }
    if (!memo_builders.empty())
        compositor::splice_memos(tree, layout, memo_builders, state.memos, state.typesetter);
    anims_live |= road_anim::reconcile_tree(tree, layout, state, now);
    if (clock.on) {
        clock.layout = clock.now();
        clock.allocations.layout = perf::MarcasAlloc::ahora();
    }

    // The overlay tree, then the hits of this frame.
    std::optional<OverlayCache<Msg>> overlay;
    if (overlay_view) {
        state.overlay_layout.clear();
        OverlayCache<Msg>& o = overlay.emplace();
        o.mounted = compositor::mount(state.overlay_layout, std::move(*overlay_view));
        const compositor::LeafMeasure measure(state.typesetter, o.mounted);
        o.layout = compositor::compute_with_measure_reciclando(state.overlay_layout, o.mounted.root, fw, fh,
                                                               measure, std::nullopt);
        o.hover = compositor::hit::hit_test_pred(o.mounted.nodes, o.layout, compositor::hit::HitQuery::hover,
                                                 static_cast<float>(state.pointer.x),
                                                 static_cast<float>(state.pointer.y));
    }
    std::optional<std::size_t> hover;
    if (!overlay)
        hover = compositor::hit::hit_test_pred(tree.nodes, layout, compositor::hit::HitQuery::hover,
                                               static_cast<float>(state.pointer.x),
                                               static_cast<float>(state.pointer.y));
    std::optional<std::size_t> drag_target;
    if (state.drag && state.drag->payload)
        drag_target = compositor::hit::hit_test_pred(
            tree.nodes, layout, compositor::hit::HitQuery::drop_target, static_cast<float>(state.pointer.x),
            static_cast<float>(state.pointer.y));
    const bool overlay_own_texture = overlay && compositor::capas::has_gpu_painter(tree.nodes);

    // Paint.
    state.scene.reset();
    compositor::cache::paint_cached(state.scene, tree.nodes, layout, state.typesetter, hover, drag_target,
                                    state.repaint_cache);
    if (state.boundary_detector) {
        const std::vector<compositor::SugerenciaBoundary> hints =
            state.boundary_detector->observar(tree.nodes, layout, hover, drag_target);
        perf::reportar_boundaries(
            hints, [](const compositor::SugerenciaBoundary& s) { return s.nodes; },
            [](const compositor::SugerenciaBoundary& s) { return compositor::sugerencia::describir(s); });
    }
    road_anim::paint_exits(state.scene, tree, layout, state, fw, fh, now);
    if (state.selection)
        paint_selection_highlight(state.scene, state.typesetter, tree.nodes, layout, *state.selection);
    const bool ripples_live = road_anim::paint_ripples(state.scene, tree, layout, state, now);
    if (overlay && !overlay_own_texture)
        paint_whole_tree(state.scene, overlay->mounted.nodes, overlay->layout, state.typesetter,
                         overlay->hover);
    if (clock.on) {
        clock.paint = clock.now();
        clock.allocations.paint = perf::MarcasAlloc::ahora();
    }

    // Render, GPU passes, present.
    static_cast<void>(skip_habilitado());  // read here; no frame is ever skipped
    auto rendered = state.renderer.render(state.hal, state.scene, frame,
                                          raster::Color{0.0f, 0.0f, 0.0f, 1.0f}, main_target_pixels(state));
    if (!rendered) aviso_error("render error: " + raster::to_string(rendered.error()));
    if (clock.on) clock.raster = clock.now();
    if (overlay_own_texture) {
        state.scene.reset();
        paint_whole_tree(state.scene, overlay->mounted.nodes, overlay->layout, state.typesetter,
                         overlay->hover);
        if (auto rendered = state.renderer.render_to_view(state.hal.device, state.hal.queue, state.scene,
                                                          frame.overlay_view, width, height,
                                                          raster::Color{0.0f, 0.0f, 0.0f, 0.0f});
            !rendered)
            aviso_error("render overlay error: " + raster::to_string(rendered.error()));
    }
    std::optional<PassTree> overlay_pass;
    if (overlay)
        overlay_pass.emplace(PassTree{overlay->mounted.nodes, overlay->layout, overlay->hover, std::nullopt});
    GpuPassResult passes = record_gpu_passes(
        GpuPassStack{state.hal, state.blur, state.color_filter, state.overlay, state.renderer,
                     state.typesetter, state.over_scratch, state.over_huella, state.over_stream_hashes,
                     state.over_coords},
        frame, PassTree{tree.nodes, layout, hover, drag_target}, overlay_pass, overlay_own_texture, clock.on);
    if (passes.work) {
        if (clock.on) clock.submit_start = clock.now();
        state.hal.queue.submit(passes.encoder.finish());
        if (clock.on) clock.submit_end = clock.now();
    }
    state.main_target_untouched = rendered && !passes.work;
    if (clock.on) clock.gpu = clock.now();
    present_main_frame(*state.surface, std::move(frame), state.hal, state.window);

    if (clock.on) {
        clock.presented = clock.now();
        clock.allocations.fin = perf::MarcasAlloc::ahora();
        perf::FIN_PREVIO = clock.presented;
        perf::FrameSample sample;
        fill_stages(sample, clock, between);
        sample.events = std::exchange(perf::OTROS, 0.0);
        sample.nodes = tree.nodes.size();
        sample.boundary_hits = state.repaint_cache.hits;
        sample.boundary_misses = state.repaint_cache.misses;
        clock.allocations.volcar(sample);
        sample.over_paint = passes.over_paint;
        sample.over_texture = passes.over_texture;
        sample.over_raster = passes.over_raster;
        sample.over_cache_hit = passes.over_cache_hit;
        sample.layout_reused = mounted.reused;
        sample.mount_recycled = mount_recycled;
        sample.layout_recycled = layout_recycled;
        perf::submit(sample);
    }

    if (anims_live || ripples_live) state.window.request_redraw();
    state.last_frame = LastFrame{width,
                                 height,
                                 anims_live,
                                 ripples_live,
                                 overlay.has_value(),
                                 passes.work ? GpuPasses::recorded : GpuPasses::none};
    state.render_cache.reset();
    state.render_cache.emplace(
        RenderCache<Msg>{drag_target, std::move(overlay), std::move(mounted.mounted), std::move(layout)});
    push_a11y_tree(state);
}

}  // namespace detail

// One frame of the main window. The handle serves the wheel movement run
// after the frame.
template <App A>
void handle_redraw(RuntimeState<A>& state, const Handle<typename A::Msg>& handle, Instant now) {
    if (fast_path_allowed(state.render_cache.has_value(), state.drag.has_value(),
                          state.long_press.has_value(), state.last_frame, state.surface->configured_size())) {
        if (detail::redraw_fast(state)) return;
        if (state.rebuild_pending) return;
    }
    detail::redraw_full(state, now);
    // The wheel movement gathered while there was no cache, once a
    // frame has left one.
    if (state.render_cache) run_pending_wheel(state, handle);
}

}  // namespace vossmer::ui
