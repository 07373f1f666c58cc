#pragma once
// The 2D map's leaf view: the whole of its parent, with a background, carrying
// the canvas painters for the path chosen at this build. Only the installing
// is a template; the painters are made once in the library.

#include <florvane-canvas/paint.hpp>
#include <florvane-render-plan/plan.hpp>

#include <vossmer-compositor/view.hpp>
#include <vossmer-layout/style.hpp>
#include <vossmer-raster/paint.hpp>

#include <memory>
#include <optional>
#include <utility>

namespace florvane {

// A leaf of 100 % × 100 % with `background` when one is given, painting `plan`
// moved by the pan: with the GPU painter and the over-layer painter, or with
// the scene painter alone when `legacy_path` holds. The environment is read at
// each call, so a change takes effect at the next build.
template <typename Msg>
vossmer::compositor::View<Msg> canvas_view_arc(std::shared_ptr<const RenderPlan> plan,
                                               std::optional<vossmer::raster::Color> background, float pan_x,
                                               float pan_y) {
    vossmer::compositor::View<Msg> view;
    view.attrs.style.size = {vossmer::layout::Dimension::percent(1.0f),
                             vossmer::layout::Dimension::percent(1.0f)};
    view.attrs.background = background;
    CanvasPainters painters = canvas_painters(std::move(plan), pan_x, pan_y);
    if (painters.scene) return std::move(view).paint_with(std::move(painters.scene));
    return std::move(view).gpu_paint_with(std::move(painters.gpu)).paint_over(std::move(painters.over));
}

}  // namespace florvane
