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

#include <vossmer-ui/a11y/a11y_tree.hpp>
#include <vossmer-ui/app.hpp>
#include <vossmer-ui/diagnostics/perf.hpp>
#include <vossmer-ui/diagnostics/switches.hpp>
#include <vossmer-ui/diagnostics/timing.hpp>
#include <vossmer-ui/diagnostics/vigia.hpp>
#include <vossmer-ui/handle.hpp>
#include <vossmer-ui/input/pointer_state.hpp>
#include <vossmer-ui/input/wheel.hpp>
#include <vossmer-ui/redraw/frame.hpp>
#include <vossmer-ui/redraw/gpu_passes.hpp>
#include <vossmer-ui/redraw/layout_builders.hpp>
#include <vossmer-ui/redraw/present.hpp>
#include <vossmer-ui/redraw/redraw_anim.hpp>
#include <vossmer-ui/windows/runtime_state.hpp>

#include <vossmer-compositor/cache.hpp>
#include <vossmer-compositor/capas.hpp>
#include <vossmer-compositor/hit.hpp>
#include <vossmer-compositor/sugerencia.hpp>
#include <vossmer-hal/surface.hpp>
#include <vossmer-raster/scene.hpp>

#include <array>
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

// The stages of a full frame, in order; `submit` runs inside `gpu`.
enum class FrameStage : std::uint8_t { acquire, view, mount, layout, paint, raster, gpu, present, submit };
inline constexpr std::size_t frame_stage_count = 9;

// The profiler's record of one full frame: when it started and when each
// stage ended, with the allocations counted at the stage ends that have them.
// Read only when the profiler is on; off, every mark does nothing.
struct FrameClock {
    bool on = perf::activo();
    PerfClock::time_point started;
    std::array<PerfClock::time_point, frame_stage_count> ended{};
    PerfClock::time_point submit_started;
    perf::MarcasAlloc allocations;

    FrameClock() {
        if (on) started = PerfClock::now();
    }
    // Marks the end of `stage` now.
    void end(FrameStage stage);
    PerfClock::time_point at(FrameStage stage) const { return ended[static_cast<std::size_t>(stage)]; }
    static double micros(PerfClock::time_point from, PerfClock::time_point to) {
        return std::chrono::duration<double, std::micro>(to - from).count();
    }
};

// Times one stage of a full frame: it ends when the timer leaves scope. A
// stage runs from the end of the stage before it; `submit` from the timer's
// start.
class StageTimer {
  public:
    StageTimer(FrameClock& clock, FrameStage stage) : clock_(clock), stage_(stage) {
        if (clock_.on && stage_ == FrameStage::submit) clock_.submit_started = PerfClock::now();
    }
    ~StageTimer() { clock_.end(stage_); }
    StageTimer(const StageTimer&) = delete;
    StageTimer& operator=(const StageTimer&) = delete;

  private:
    FrameClock& clock_;
    FrameStage stage_;
};

// Fills the stage intervals of `sample` from `clock`.
void fill_stages(perf::FrameSample& sample, const FrameClock& clock, double between);

// What the renderer may assume of the main frame's target.
template <typename Msg>
raster::TargetPixels main_target_pixels(const WindowState<Msg>& state) {
    return state.main_target_untouched ? raster::TargetPixels::untouched : raster::TargetPixels::unknown;
}

// Fast path; false when the full path must draw the frame (or the device
// was lost, with `rebuild_pending` set).
template <typename Msg>
bool redraw_fast(WindowState<Msg>& state) {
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

// The full path's work between the frame builder's steps: size animations
// reshape the view, enter/exit and hero animations follow the laid-out tree,
// and the profiler times the view, mount and layout stages.
template <typename Msg>
struct RedrawStages {
    WindowState<Msg>& state;
    Instant now;
    FrameClock& clock;
    bool anims_live = false;

    void reshape(compositor::View<Msg>& view) { anims_live = road_anim::reconcile_size(view, state, now); }
    void viewed(const compositor::View<Msg>& view) {
        if (clock.on && !perf::CENSO_HECHO.exchange(true)) {
            std::pair<std::size_t, std::size_t> counts{0, 0};
            compositor::censo_rec(view, counts);
            perf::set_censo(counts.first, counts.second);
        }
        clock.end(FrameStage::view);
    }
    void mounted() { clock.end(FrameStage::mount); }
    void laid_out(compositor::Mounted<Msg>& tree, const compositor::ComputedLayout& layout) {
        anims_live |= road_anim::reconcile_tree(tree, layout, state, now);
        clock.end(FrameStage::layout);
    }
};

// The nodes under the pointer that painting marks: the hovered one (none
// while an overlay is shown) and the drop target of a drag with a payload.
struct FrameHits {
    std::optional<std::size_t> hover;
    std::optional<std::size_t> drag_target;
};

template <typename Msg>
FrameHits find_frame_hits(const WindowState<Msg>& state, const BuiltFrame<Msg>& built) {
    const auto& nodes = built.main.mounted.nodes;
    const float x = static_cast<float>(state.pointer.x);
    const float y = static_cast<float>(state.pointer.y);
    FrameHits hits;
    if (!built.overlay)
        hits.hover =
            compositor::hit::hit_test_pred(nodes, built.layout, compositor::hit::HitQuery::hover, x, y);
    if (state.drag && state.drag->payload)
        hits.drag_target =
            compositor::hit::hit_test_pred(nodes, built.layout, compositor::hit::HitQuery::drop_target, x, y);
    return hits;
}

// Paints the frame into the main scene: the tree through the repaint cache
// (with the boundary hints when they are asked for), the exit ghosts, the
// selection, the ripples and, unless it has a texture of its own, the
// overlay. True while ripples are still running.
template <typename Msg>
bool paint_frame(WindowState<Msg>& state, BuiltFrame<Msg>& built, const FrameHits& hits,
                 bool overlay_own_texture, float width, float height, Instant now) {
    compositor::Mounted<Msg>& tree = built.main.mounted;
    state.scene.reset();
    compositor::cache::paint_cached(state.scene, tree.nodes, built.layout, state.typesetter, hits.hover,
                                    hits.drag_target, state.repaint_cache);
    if (state.boundary_detector) {
        const std::vector<compositor::SugerenciaBoundary> hints =
            state.boundary_detector->observar(tree.nodes, built.layout, hits.hover, hits.drag_target);
        perf::reportar_boundaries(
            hints, [](const compositor::SugerenciaBoundary& s) { return s.nodes; },
            [](const compositor::SugerenciaBoundary& s) { return compositor::sugerencia::describir(s); });
    }
    road_anim::paint_exits(state.scene, tree, built.layout, state, width, height, now);
    if (state.selection)
        paint_selection_highlight(state.scene, state.typesetter, tree.nodes, built.layout, *state.selection);
    const bool ripples_live = road_anim::paint_ripples(state.scene, tree, built.layout, state, now);
    if (built.overlay && !overlay_own_texture)
        paint_whole_tree(state.scene, built.overlay->mounted.nodes, built.overlay->layout, state.typesetter,
                         built.overlay->hover);
    return ripples_live;
}

// Renders the main scene into the frame; true when it rendered.
template <typename Msg>
bool render_frame(WindowState<Msg>& state, hal::Frame& frame) {
    static_cast<void>(skip_habilitado());  // read here; no frame is ever skipped
    auto rendered = state.renderer.render(state.hal, state.scene, frame,
                                          raster::Color{0.0f, 0.0f, 0.0f, 1.0f}, main_target_pixels(state));
    if (!rendered) aviso_error("render error: " + raster::to_string(rendered.error()));
    return rendered.has_value();
}

// The overlay's own texture when it has one, then the GPU passes of both
// trees, submitted when there is work.
template <typename Msg>
GpuPassResult record_frame_passes(WindowState<Msg>& state, hal::Frame& frame, const BuiltFrame<Msg>& built,
                                  const FrameHits& hits, bool overlay_own_texture, FrameClock& clock) {
    if (overlay_own_texture) {
        state.scene.reset();
        paint_whole_tree(state.scene, built.overlay->mounted.nodes, built.overlay->layout, state.typesetter,
                         built.overlay->hover);
        if (auto rendered = state.renderer.render_to_view(state.hal.device, state.hal.queue, state.scene,
                                                          frame.overlay_view, frame.width, frame.height,
                                                          raster::Color{0.0f, 0.0f, 0.0f, 0.0f});
            !rendered)
            aviso_error("render overlay error: " + raster::to_string(rendered.error()));
    }
    std::optional<PassTree> overlay_pass;
    if (built.overlay)
        overlay_pass.emplace(PassTree{built.overlay->mounted.nodes, built.overlay->layout,
                                      built.overlay->hover, std::nullopt});
    GpuPassResult passes = record_gpu_passes(
        GpuPassStack{state.hal, state.blur, state.color_filter, state.overlay, state.renderer,
                     state.typesetter, state.over_scratch, state.over_huella, state.over_stream_hashes,
                     state.over_coords},
        frame, PassTree{built.main.mounted.nodes, built.layout, hits.hover, hits.drag_target}, overlay_pass,
        overlay_own_texture, clock.on);
    if (passes.work) {
        const StageTimer submit(clock, FrameStage::submit);
        state.hal.queue.submit(passes.encoder.finish());
    }
    return passes;
}

// The profiler's sample of a full frame, submitted; nothing when it is off.
template <typename Msg>
void report_frame(const FrameClock& clock, double between, const BuiltFrame<Msg>& built,
                  const compositor::RepaintCache& repaint_cache, const GpuPassResult& passes) {
    if (!clock.on) return;
    perf::FrameSample sample;
    fill_stages(sample, clock, between);
    sample.events = std::exchange(perf::OTROS, 0.0);
    sample.nodes = built.main.mounted.nodes.size();
    sample.boundary_hits = repaint_cache.hits;
    sample.boundary_misses = repaint_cache.misses;
    clock.allocations.volcar(sample);
    sample.over_paint = passes.over_paint;
    sample.over_texture = passes.over_texture;
    sample.over_raster = passes.over_raster;
    sample.over_cache_hit = passes.over_cache_hit;
    sample.layout_reused = built.main.reused;
    sample.mount_recycled = built.mount_recycled;
    sample.layout_recycled = built.layout_recycled;
    perf::submit(sample);
}

// The full path: acquire, build the trees, find the hits, paint, render,
// record the GPU passes, present, report, and keep the trees as the render
// cache (and the accessibility tree).
template <App A>
void redraw_full(RuntimeState<A>& state, Instant now) {
    FrameClock clock;
    const double between =
        clock.on && perf::FIN_PREVIO ? FrameClock::micros(*perf::FIN_PREVIO, clock.started) : 0.0;
    std::optional<hal::Frame> acquired;
    {
        const StageTimer stage(clock, FrameStage::acquire);
        auto result = state.surface->acquire();
        if (!result) {
            const AcquireVerdict verdict = acquire_failed(result.error(), state.acquire_failures);
            if (verdict.rebuild) state.rebuild_pending = true;
            if (verdict.request_redraw) state.window.request_redraw();
            return;
        }
        state.acquire_failures = 0;
        acquired.emplace(std::move(*result));
        if (clock.on) perf::set_tam_view(sizeof(compositor::View<typename A::Msg>));
    }
    hal::Frame& frame = *acquired;
    const std::uint32_t width = frame.width;
    const std::uint32_t height = frame.height;
    const float fw = static_cast<float>(width);
    const float fh = static_cast<float>(height);

    RedrawStages<typename A::Msg> stages{state, now, clock};
    BuiltFrame<typename A::Msg> built = build_main_frame(state, fw, fh, stages);
    const FrameHits hits = find_frame_hits(state, built);
    const bool overlay_own_texture =
        built.overlay && compositor::capas::has_gpu_painter(built.main.mounted.nodes);
    const bool ripples_live = [&] {
        const StageTimer stage(clock, FrameStage::paint);
        return paint_frame(state, built, hits, overlay_own_texture, fw, fh, now);
    }();
    const bool rendered = [&] {
        const StageTimer stage(clock, FrameStage::raster);
        return render_frame(state, frame);
    }();
    GpuPassResult passes = [&] {
        const StageTimer stage(clock, FrameStage::gpu);
        return record_frame_passes(state, frame, built, hits, overlay_own_texture, clock);
    }();
    state.main_target_untouched = rendered && !passes.work;
    {
        const StageTimer stage(clock, FrameStage::present);
        present_main_frame(*state.surface, std::move(frame), state.hal, state.window);
    }
    report_frame(clock, between, built, state.repaint_cache, passes);

    const bool anims_live = stages.anims_live;
    if (anims_live || ripples_live) state.window.request_redraw();
    state.last_frame = LastFrame{width,
                                 height,
                                 anims_live,
                                 ripples_live,
                                 built.overlay.has_value(),
                                 passes.work ? GpuPasses::recorded : GpuPasses::none};
    state.render_cache.reset();
    state.render_cache.emplace(RenderCache<typename A::Msg>{
        hits.drag_target, std::move(built.overlay), std::move(built.main.mounted), std::move(built.layout)});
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
