#pragma once
// The map panes of the main window and the two bars above them. The pointer
// handlers of the map are plain functions of the records they capture when the
// view is built, so that tests can call them as the runtime would.

#include <florvane-app/model.hpp>
#include <florvane-app/msg.hpp>
#include <florvane-iso/iso.hpp>
#include <florvane-render-plan/plan.hpp>
#include <vossmer-compositor/view.hpp>
#include <vossmer-theme/theme.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace florvane {

using AppView = vossmer::compositor::View<Msg>;

// The background of the 2D map: the bytes (11, 13, 18, 255).
inline constexpr vossmer::raster::Color kMapBackground{0.043137256f, 0.050980397f, 0.07058824f, 1.0f};

// The smallest scale the inverse projection divides by.
inline constexpr float kMinScale = 1.1920929e-7f;

// Written by the press on the 2D map, read by the drag that follows it: made
// fresh at every view build, so a drag reads its own press.
using DragOnConcept = std::shared_ptr<bool>;

// What the 2D map's press handler captures at the build.
struct MapPress {
    IsoProjector proj;
    DragOnConcept drag_on_concept;
    std::pair<float, float> bounds_centre{0.0f, 0.0f};  // of the plan, plan units
    std::pair<float, float> pan{0.0f, 0.0f};            // pixels
    // The selected concept's base point in plan units; none without a selection.
    std::optional<std::pair<float, float>> anchor{};
};

// What the 2D map's drag handler captures at the build.
struct MapDrag {
    IsoProjector proj;
    DragOnConcept drag_on_concept;
};

// A press at (x, y) of a node w × h: decides the drag mode, then a
// `CanvasClick` at the grid point under the pointer when it lies on the map.
std::optional<Msg> map_press(const MapPress& record, float x, float y, float w, float h);
// A drag step (dx, dy) since the previous one: `DragConcepto` in grid cells
// when the press was on the selected concept, else `PanCamera`.
std::optional<Msg> map_drag(const MapDrag& record, bool ended, float dx, float dy);
// `ZoomCamera` of a vertical wheel movement.
std::optional<Msg> map_wheel(float dx, float dy);
// `Orbit3d` of a drag step of the 3D pane.
std::optional<Msg> drag_3d(bool ended, float dx, float dy);
// `Zoom3d` of a vertical wheel movement on the 3D pane.
std::optional<Msg> wheel_3d(float dx, float dy);

// The press record of the model's 2D map, with a fresh drag cell.
MapPress map_press_record(const Model& model);

// The 2D pane: the canvas of the plan inside a clipping view that takes the
// width the side panel leaves. No pointer handlers.
AppView canvas_pane(std::shared_ptr<const RenderPlan> plan, float pan_x, float pan_y);
// The 2D pane of the model with its press, drag and wheel handlers. A click
// reaches the press handler at its release only; a drag sends no click.
AppView canvas_pane_with_input(const Model& model);
// The 3D pane: the model's `View3d` drawn through its orbit camera, inside the
// pane's rectangle only.
AppView canvas_pane_3d(const Model& model);

// The status bar: map size, population, epoch, tick and whether the
// simulation runs.
AppView status_bar(const Model& model, const vossmer::theme::Theme& theme);
// The text of the status bar's left side.
std::string status_text(const Model& model);
// The one-line guide to the map's gestures, with its close button.
AppView onboarding_bar(const vossmer::theme::Theme& theme);

}  // namespace florvane
