/*
 * Builds the 2D map pane and the 3D voxel pane and turns their pointer input into messages. For
 * the map, the model is copied into a press record (projector, plan bounds centre, pan, the
 * selected concept's projected point) and a drag record that shares one heap flag with it. The
 * press handler sets that flag, and the drag handler reads it to choose between dragging the
 * concept and panning. The 3D pane paints the voxel view through an orbit camera, and its drags
 * and wheel turns become orbit and zoom messages.
 */
#include "florvane-app/panes.hpp"

#include <florvane-app/scenario_file.hpp>
#include <florvane-app/selection.hpp>
#include <florvane-canvas/view.hpp>
#include <florvane-voxel/view3d.hpp>
#include <vossmer-3d/camera.hpp>
#include <vossmer-3d/viewport.hpp>

#include <algorithm>
#include <cmath>

namespace florvane {

namespace {

using vossmer::layout::Dimension;

// The projector with its scale kept at or above the smallest one the inverse
// divides by.
IsoProjector invertible(IsoProjector proj) {
    // A projector whose scale is 0 or below `kMinScale` is given `kMinScale`, so `unproject` never
    // divides by a smaller scale.
    proj.scale = std::max(proj.scale, kMinScale);
    return proj;
}

// Zero in both axes; a NaN is not zero.
bool no_movement(float dx, float dy) {
    return dx == 0.0f && dy == 0.0f;
}

// The outer view of both panes: the width the side panel leaves, the full
// height, clipping what it holds.
AppView pane_frame(AppView content) {
    AppView pane;
    pane.attrs.style.size = {Dimension::automatic(), Dimension::percent(1.0f)};
    // A zero minimum size and a zero basis with grow 1 let the pane take only the width left over,
    // shrinking below its content's own size.
    pane.attrs.style.min_size = {Dimension::length(0.0f), Dimension::length(0.0f)};
    pane.attrs.style.flex_grow = 1.0f;
    pane.attrs.style.flex_basis = Dimension::length(0.0f);
    pane.attrs.clip = true;
    std::vector<AppView> children;
    children.push_back(std::move(content));
    return std::move(pane).children(std::move(children));
}

}  // namespace

std::optional<Msg> map_press(const MapPress& record, float x, float y, float w, float h) {
    // The pane's centre maps to the plan bounds' centre, less the pan. For example, w = 800, x =
    // 500, a bounds centre x of 100 and a pan x of 20 give px = 100 + (500 − 400) − 20 = 180.
    const float px = record.bounds_centre.first + (x - w * 0.5f) - record.pan.first;
    const float py = record.bounds_centre.second + (y - h * 0.5f) - record.pan.second;
    bool on_concept = false;
    if (record.anchor) {
        const float ex = px - record.anchor->first;
        const float ey = py - record.anchor->second;
        // The press counts as on the concept within a radius of 30 plan units: ex = 18 and ey = 24
        // give 324 + 576 = 900, just inside.
        on_concept = ex * ex + ey * ey <= 900.0f;
    }
    // Every press overwrites the shared flag, so a press away from the concept turns the drag that
    // follows back into a pan.
    if (record.drag_on_concept) *record.drag_on_concept = on_concept;
    const GridPoint at = invertible(record.proj).unproject(px, py);
    const auto on_map = [](float c) { return c >= 0.0f && c <= kMapLastCell; };
    // A point outside 0..kMapLastCell on either axis sends nothing, though the flag has already
    // been written.
    if (!on_map(at.x) || !on_map(at.y)) return std::nullopt;
    return msg::CanvasClick{at.x, at.y};
}

std::optional<Msg> map_drag(const MapDrag& record, bool ended, float dx, float dy) {
    if (ended) return std::nullopt;
    if (record.drag_on_concept && *record.drag_on_concept) {
        // The pointer delta itself goes through the inverse projection, giving the concept's step
        // in grid units.
        const GridPoint step = invertible(record.proj).unproject(dx, dy);
        if (no_movement(step.x, step.y)) return std::nullopt;
        return msg::DragConcepto{step.x, step.y};
    }
    if (no_movement(dx, dy)) return std::nullopt;
    return msg::PanCamera{dx, dy};
}

std::optional<Msg> map_wheel(float, float dy) {
    // Only vertical wheel motion zooms; a zero dy sends nothing.
    if (dy == 0.0f) return std::nullopt;
    return msg::ZoomCamera{dy};
}

std::optional<Msg> drag_3d(bool ended, float dx, float dy) {
    if (ended) return std::nullopt;
    return msg::Orbit3d{dx, dy};
}

std::optional<Msg> wheel_3d(float, float dy) {
    if (dy == 0.0f) return std::nullopt;
    return msg::Zoom3d{dy};
}

MapPress map_press_record(const Model& model) {
    MapPress record;
    record.proj = model.plan_view.proj;
    record.drag_on_concept = std::make_shared<bool>(false);
    // `model.plan` is dereferenced, so a plan must exist before the map's input is built.
    const Viewport& bounds = model.plan->bounds;
    record.bounds_centre = {(bounds.min_x + bounds.max_x) * 0.5f, (bounds.min_y + bounds.max_y) * 0.5f};
    record.pan = model.pan;
    // The live world's concepts, which the plan shows also while rewound.
    if (const Concepto* c = selected_concepto(model)) {
        const PlanPoint base = record.proj.project(c->pos_x, c->pos_y, 0.0f);
        record.anchor = std::pair{base.x, base.y};
    }
    return record;
}

AppView canvas_pane(std::shared_ptr<const RenderPlan> plan, float pan_x, float pan_y) {
    return pane_frame(canvas_view_arc<Msg>(std::move(plan), kMapBackground, pan_x, pan_y));
}

AppView canvas_pane_with_input(const Model& model) {
    MapPress press = map_press_record(model);
    // Holds the same projector and the same flag pointer as `press`, which is how the press result
    // reaches the drag.
    MapDrag drag{press.proj, press.drag_on_concept};
    AppView pane = canvas_pane(model.plan, model.pan.first, model.pan.second);
    // A drag payload makes the runtime hold the press message until the
    // release and drop it once the pointer has moved: a click selects or
    // creates, a pan creates nothing. Nothing in the window accepts the drop.
    pane.rare_attrs_mut().drag_payload = 0;
    return std::move(pane)
        .on_click_at([press = std::move(press)](float x, float y, float w, float h) {
            return map_press(press, x, y, w, h);
        })
        .draggable_at([drag = std::move(drag)](bool ended, float dx, float dy, float, float) {
            return map_drag(drag, ended, dx, dy);
        })
        .on_scroll([](float dx, float dy) { return map_wheel(dx, dy); });
}

AppView canvas_pane_3d(const Model& model) {
    AppView content;
    content.attrs.style.size = {Dimension::percent(1.0f), Dimension::percent(1.0f)};
    const vossmer::v3d::Camera3d camera =
        vossmer::v3d::Camera3d::orbit({0.0f, 0.0f, 0.0f}, model.cam_yaw, model.cam_pitch, model.cam_distance);
    content = std::move(content)
                  .gpu_paint_with([view = model.view3d, camera](
                                      const vossmer::gpu::Device& device, const vossmer::gpu::Queue& queue,
                                      vossmer::gpu::CommandEncoder& encoder,
                                      const vossmer::gpu::TextureView& target,
                                      const vossmer::compositor::Rect& rect, std::uint32_t target_width,
                                      std::uint32_t target_height) {
                      // Without a 3D view this paints nothing, but the pane still takes its space
                      // and its drags and wheel turns.
                      if (!view) return;
                      paint_view3d(*view, device, queue, encoder, target, target_width, target_height,
                                   vossmer::v3d::Viewport{rect.x, rect.y, rect.w, rect.h}, camera);
                  })
                  .draggable([](bool ended, float dx, float dy) { return drag_3d(ended, dx, dy); })
                  .on_scroll([](float dx, float dy) { return wheel_3d(dx, dy); });
    return pane_frame(std::move(content));
}

}  // namespace florvane
