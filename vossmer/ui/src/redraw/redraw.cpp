/*
 * Helpers for the redraw loop. They sort acquire failures into skip, retry or rebuild, and decide
 * whether the fast path may reuse the cached render. They paint a selection highlight over a
 * plain-text node and paint the whole node tree. A frame clock stamps the end of each stage, and
 * fill_stages turns those stamps into per-stage durations for a perf sample.
 */
#include "vossmer-ui/redraw/redraw.hpp"

#include <vossmer-compositor/render/rango.hpp>
#include <vossmer-hal/aviso.hpp>
#include <vossmer-raster/geometry.hpp>

namespace vossmer::ui {

// failures is owned by the caller and counts retryable acquire failures in a row; only this
// function changes or resets it.
AcquireVerdict acquire_failed(const hal::SurfaceError& error, std::uint32_t& failures) {
    switch (error.kind) {
        // Occluded is only counted: the default verdict asks for neither a redraw nor a rebuild,
        // and failures is left unchanged.
        case hal::SurfaceErrorKind::Occluded:
            perf::OCLUIDOS.fetch_add(1);
            return {};
        // DeviceLost goes straight to a rebuild, without touching the counter.
        case hal::SurfaceErrorKind::DeviceLost:
            return {.request_redraw = false, .rebuild = true};
        case hal::SurfaceErrorKind::Lost:
        case hal::SurfaceErrorKind::Outdated:
        case hal::SurfaceErrorKind::OutOfMemory:
        case hal::SurfaceErrorKind::Timeout:
        case hal::SurfaceErrorKind::Other:
            break;
    }
    ++failures;
    // Only the first three failures of a run are logged, so a long run does not flood the log.
    if (failures <= 3)
        hal::aviso::escribir("vossmer-ui: acquire falló ({}), salteo el frame ({}/{})",
                             hal::debug_string(error), failures, max_acquire_failures);
    // For example, with a limit of 5, failures 1 to 4 each ask for a redraw to try again. The
    // fifth logs, resets the counter to 0 and asks for a stack rebuild.
    if (failures < max_acquire_failures) return {.request_redraw = true, .rebuild = false};
    hal::aviso::escribir("vossmer-ui: {} acquire fallidos seguidos (último: {}) → rehago el stack GPU",
                         max_acquire_failures, hal::debug_string(error));
    failures = 0;
    return {.request_redraw = false, .rebuild = true};
}

// Allowed only when nothing is live that would change the picture: no drag, long press,
// animations, ripples, overlay or GPU passes, and the surface size equals the last frame's.
bool fast_path_allowed(bool has_render_cache, bool dragging, bool long_press, const LastFrame& last,
                       PhysicalSize surface) {
    return has_render_cache && !dragging && !long_press && !last.anims_live && !last.ripples_live &&
           !last.overlay_shown && last.gpu_passes == GpuPasses::none && surface.width == last.width &&
           surface.height == last.height;
}

void paint_selection_highlight(raster::Scene& scene, text::Typesetter& typesetter,
                               compositor::BaseNodes nodes, const compositor::ComputedLayout& layout,
                               const TextSelection& selection) {
    const std::optional<SelectableNode> node = selectable_node_in(nodes, layout, selection.selectable);
    if (!node) return;
    // The layout is rebuilt on each call with the same builder painting uses, so the highlight
    // rects match the painted lines.
    const text::Layout laid_out = build_selectable_layout(typesetter, *node->text, node->rect);
    // Range rects are local to the text layout, so each is shifted by the node's origin.
    for (const text::TextRect& r : selection.range.geometry(laid_out))
        scene.fill(raster::FillRule::non_zero, raster::Affine::identity(), raster::Brush(selection_highlight),
                   std::nullopt,
                   raster::Shape(
                       raster::Rect::from_xywh(node->rect.x + r.x, node->rect.y + r.y, r.width, r.height)));
}

void paint_whole_tree(raster::Scene& scene, compositor::BaseNodes nodes,
                      const compositor::ComputedLayout& layout, text::Typesetter& typesetter,
                      std::optional<std::size_t> hover) {
    raster::Affine transform = raster::Affine::identity();
    // Paints nodes 0 up to nodes.size() with the identity transform.
    compositor::rango::paint_range(scene, nodes, layout, typesetter, hover, std::nullopt, 0, nodes.size(),
                                   transform);
}

namespace detail {

void FrameClock::end(FrameStage stage) {
    // With the clock off, nothing is stamped; unset stamps stay default, and fill_stages reads
    // those as 0.
    if (!on) return;
    const PerfClock::time_point now = PerfClock::now();
    ended[static_cast<std::size_t>(stage)] = now;
    switch (stage) {
        case FrameStage::acquire:
            // Allocation marks are taken at stage ends: acquire's end is the start mark and
            // present's end is the final mark.
            allocations.inicio = perf::MarcasAlloc::ahora();
            break;
        case FrameStage::view:
            allocations.view = perf::MarcasAlloc::ahora();
            break;
        case FrameStage::mount:
            allocations.mount = perf::MarcasAlloc::ahora();
            break;
        case FrameStage::layout:
            allocations.layout = perf::MarcasAlloc::ahora();
            break;
        case FrameStage::paint:
            allocations.paint = perf::MarcasAlloc::ahora();
            break;
        case FrameStage::present:
            allocations.fin = perf::MarcasAlloc::ahora();
            // The end of present is also stored process-wide, as the previous frame's end.
            perf::FIN_PREVIO = now;
            break;
        case FrameStage::raster:
        case FrameStage::gpu:
        case FrameStage::submit:
            break;
    }
}

void fill_stages(perf::FrameSample& sample, const FrameClock& clock, double between) {
    const auto span = [](PerfClock::time_point from, PerfClock::time_point to) {
        // If either end is unset, the span is 0.0 rather than a meaningless difference.
        if (from == PerfClock::time_point{} || to == PerfClock::time_point{}) return 0.0;
        return FrameClock::micros(from, to);
    };
    const auto stage = [&](FrameStage from, FrameStage to) { return span(clock.at(from), clock.at(to)); };
    // Acquire is measured from started and submit from submit_started; every other stage runs from
    // the previous stage's end to its own.
    sample.acquire = span(clock.started, clock.at(FrameStage::acquire));
    sample.view = stage(FrameStage::acquire, FrameStage::view);
    sample.mount = stage(FrameStage::view, FrameStage::mount);
    sample.layout = stage(FrameStage::mount, FrameStage::layout);
    sample.paint = stage(FrameStage::layout, FrameStage::paint);
    sample.raster = stage(FrameStage::paint, FrameStage::raster);
    sample.gpu = stage(FrameStage::raster, FrameStage::gpu);
    sample.submit = span(clock.submit_started, clock.at(FrameStage::submit));
    sample.present = stage(FrameStage::gpu, FrameStage::present);
    // Total runs from the end of acquire to the end of present, so time spent waiting in acquire
    // is not included.
    sample.total = stage(FrameStage::acquire, FrameStage::present);
    sample.between = between;
}

}  // namespace detail
}  // namespace vossmer::ui
