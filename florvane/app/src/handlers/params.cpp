/*
 * Handles the side panel's parameter edits, relief weights and policy switches, the map's render
 * options, the 2D and 3D cameras, the panel's tab and scroll, and configuration changes. Each
 * handler edits one area of the model and returns it. Numeric changes are checked for NaN before
 * `std::clamp`, because a NaN compares false against both bounds and would pass through unchanged.
 * Relief weights live in `plan_view` and reach the simulation's `relieve` only through
 * `copy_relief`. Cycling the render mode can also recluster the simulation's tribes.
 */
#include "handlers/params.hpp"

#include "handlers/control.hpp"

#include <florvane-app/panel_measures.hpp>
#include <florvane-app/param_slot.hpp>
#include <florvane-app/scenario_file.hpp>
#include <qelt-config/config.hpp>
#include <suite-base/saturate.hpp>
#include <tresk-localize/localize.hpp>
#include <vossmer-theme-qelt/theme_from_qelt.hpp>

#include <algorithm>
#include <cmath>
#include <variant>

namespace florvane {
namespace {

// Maps weight indices 0 to 4 to their fields, in the same order that `copy_relief` writes them;
// any other index gives null, which the bump handler treats as no change.
float* weight_at(ZWeights& w, std::uint8_t index) {
    switch (index) {
        case 0:
            return &w.materia;
        case 1:
            return &w.psique;
        case 2:
            return &w.poder;
        case 3:
            return &w.oro;
        case 4:
            return &w.degradacion;
        default:
            return nullptr;
    }
}

// Writes the five view weights into the physics' relief in the order materia, psique, poder, oro,
// degradacion.
void copy_relief(Model& model) {
    const ZWeights& w = model.plan_view.weights;
    model.sim.params.relieve = {w.materia, w.psique, w.poder, w.oro, w.degradacion};
}

// The visitor holds the simulation by reference, so that entering Tribus can refresh its clusters.
struct NextMode {
    Sim& sim;

    RenderMode operator()(const render_mode::Compuesto&) const {
        return render_mode::Heatmap{RenderLayer::Materia};
    }
    RenderMode operator()(const render_mode::Heatmap& heatmap) const {
        // Degradacion is the last heatmap layer; `>=` also sends any layer past it to Tribus.
        if (heatmap.layer >= RenderLayer::Degradacion) {
            sim.refresh_clusters();
            return render_mode::Tribus{};
        }
        // Steps to the next layer by its underlying value; the check above keeps the result inside
        // the enum.
        return render_mode::Heatmap{static_cast<RenderLayer>(static_cast<std::uint8_t>(heatmap.layer) + 1)};
    }
    RenderMode operator()(const render_mode::Tribus&) const { return render_mode::Compuesto{}; }
};

}  // namespace

Model on_msg(Model model, const msg::BumpParam& bump, const AppHandle&) {
    // An invalid slot is rejected before `info` looks it up.
    if (!is_param_slot(static_cast<std::uint8_t>(bump.slot)) || std::isnan(bump.change)) return model;
    const ParamSlotInfo& row = info(bump.slot);
    SimParams& params = model.sim.params;
    // Example: a value of 7.5 with a change of +5 and a maximum of 10 gives 10. The lower bound is
    // 0 for every slot.
    const float value = std::clamp(param_value(params, bump.slot) + bump.change, 0.0f, row.max);
    // Whole-number slots are written through the member pointer to the integer field, the others
    // through the pointer to the float field.
    if (row.integer())
        params.*row.whole = suite::saturate_cast<std::uint32_t>(value);
    else
        params.*row.real = value;
    return model;
}

Model on_msg(Model model, const msg::BumpZWeight& bump, const AppHandle&) {
    float* weight = weight_at(model.plan_view.weights, bump.index);
    if (!weight || std::isnan(bump.change)) return model;
    *weight = std::clamp(*weight + bump.change, edit_range::kZWeightMin, edit_range::kZWeightMax);
    // The relief follows the weights only while sync is on; otherwise it keeps its last copied
    // values.
    if (model.sync_relieve) copy_relief(model);
    return model;
}

Model on_msg(Model model, const msg::ToggleSyncRelieve&, const AppHandle&) {
    model.sync_relieve = !model.sync_relieve;
    if (model.sync_relieve) copy_relief(model);
    return model;
}

Model on_msg(Model model, const msg::ToggleBigFive&, const AppHandle&) {
    SimParams& params = model.sim.params;
    params.big_five = !params.big_five;
    // Gives every agent a fifth trait value before a tick can read it; turning the flag off leaves
    // the values in place.
    if (params.big_five) model.sim.world.lemmings.ensure_psi5_len();
    return model;
}

Model on_msg(Model model, const msg::TogglePsiPolicy&, const AppHandle&) {
    SimParams& params = model.sim.params;
    if (params.action_policy == ActionPolicy::Fixed) {
        // A zero period is replaced; a period already set is kept.
        if (params.policy_reeval_period == 0) params.policy_reeval_period = kPsiPolicyPeriod;
        params.action_policy = ActionPolicy::PsiArgmax;
        return model;
    }
    params.action_policy = ActionPolicy::Fixed;
    return model;
}

Model on_msg(Model model, const msg::ToggleAndina&, const AppHandle&) {
    std::uint32_t& levels = model.plan_view.plan_config.terrace_levels;
    levels = levels == 0 ? kAndinaTerraces : 0;
    return model;
}

Model on_msg(Model model, const msg::CycleRenderMode&, const AppHandle&) {
    RenderMode& mode = model.plan_view.plan_config.mode;
    // `NextMode` may call `refresh_clusters` on `model.sim`, so this visit can change the
    // simulation as well as the mode.
    mode = std::visit(NextMode{model.sim}, mode);
    return model;
}

Model on_msg(Model model, const msg::ToggleTrails&, const AppHandle&) {
    model.plan_view.show_trails = !model.plan_view.show_trails;
    return model;
}

Model on_msg(Model model, const msg::ToggleTexture&, const AppHandle&) {
    model.plan_view.plan_config.texture = !model.plan_view.plan_config.texture;
    return model;
}

Model on_msg(Model model, const msg::SelectPanelTab& select, const AppHandle&) {
    // An out-of-range tab is ignored, so `panel_tab` is only ever set to a valid index here.
    if (select.tab >= kPanelScrollLimits.size()) return model;
    model.panel_tab = select.tab;
    model.panel_scroll = 0.0f;
    return model;
}

float panel_scroll_limit(const Model& model) {
    // A stored tab past the last falls back to Mundo's limit, so the array is never read past its
    // end.
    const std::uint8_t tab = model.panel_tab < kPanelScrollLimits.size() ? model.panel_tab : kTabMundo;
    const float limit = kPanelScrollLimits[tab];
    const std::size_t concepts = model.sim.world.conceptos.items.size();
    // With more than eight concepts, the limit grows by the distance the rename field moves down.
    // Example: with 10 concepts it rises by rename_field_top(10) - rename_field_top(8).
    if (tab != kTabConceptos || concepts <= kConceptsInScrollLimit) return limit;
    return limit + rename_field_top(concepts) - rename_field_top(kConceptsInScrollLimit);
}

void keep_panel_scroll_in_limit(Model& model) {
    // This only lowers the scroll; a scroll already within the limit is kept.
    model.panel_scroll = std::min(model.panel_scroll, panel_scroll_limit(model));
}

Model on_msg(Model model, const msg::ScrollPanel& scroll, const AppHandle&) {
    if (std::isnan(scroll.change)) return model;
    model.panel_scroll =
        std::clamp(model.panel_scroll + scroll.change * kPanelScrollStep, 0.0f, panel_scroll_limit(model));
    return model;
}

Model on_msg(Model model, const msg::PanCamera& pan, const AppHandle&) {
    model.interacted = true;
    // `isfinite` rather than `isnan`: an infinite change would otherwise pin the pan to ±kMaxPan.
    if (std::isfinite(pan.dx)) model.pan.first = std::clamp(model.pan.first + pan.dx, -kMaxPan, kMaxPan);
    if (std::isfinite(pan.dy)) model.pan.second = std::clamp(model.pan.second + pan.dy, -kMaxPan, kMaxPan);
    return model;
}

Model on_msg(Model model, const msg::ZoomCamera& zoom, const AppHandle&) {
    // Set before the NaN check, so even an ignored zoom counts as interaction.
    model.interacted = true;
    if (std::isnan(zoom.steps)) return model;
    float& scale = model.plan_view.proj.scale;
    // Example: scale 1 with 3 steps gives 1.1^3 ≈ 1.331, and negative steps zoom out. An infinite
    // step count lands on a bound.
    scale = std::clamp(scale * std::pow(kZoomStep, zoom.steps), kMinZoom, kMaxZoom);
    return model;
}

Model on_msg(Model model, const msg::ResetCamera&, const AppHandle&) {
    model.pan = {0.0f, 0.0f};
    // A default-constructed PlanView supplies the starting projection, so the reset matches a
    // fresh view.
    model.plan_view.proj = PlanView{}.proj;
    return model;
}

Model on_msg(Model model, const msg::ToggleMode3d&, const AppHandle&) {
    model.mode_3d = !model.mode_3d;
    // Runs only on turning 3D on; turning it off leaves the voxel data as it was.
    if (model.mode_3d) revoxelize_live_world(model);
    return model;
}

Model on_msg(Model model, const msg::Orbit3d& orbit, const AppHandle&) {
    if (std::isfinite(orbit.dx)) model.cam_yaw -= orbit.dx * kOrbitPerPixel;
    // The pitch is checked only for NaN, because an infinite dy clamps to ±1.45; the unbounded yaw
    // needs a finite dx.
    if (!std::isnan(orbit.dy))
        model.cam_pitch = std::clamp(model.cam_pitch + orbit.dy * kOrbitPerPixel, -kMaxPitch, kMaxPitch);
    return model;
}

Model on_msg(Model model, const msg::Zoom3d& zoom, const AppHandle&) {
    if (std::isnan(zoom.change)) return model;
    // Example: a change of 2 gives a factor of 1.2; a change of 10 would give 2.0, which is held
    // to 1.5.
    const float factor = std::clamp(1.0f + zoom.change * 0.1f, 0.5f, 1.5f);
    model.cam_distance = std::clamp(model.cam_distance * factor, kMinCamDistance, kMaxCamDistance);
    return model;
}

Model on_msg(Model model, const msg::ConfigChanged& changed, const AppHandle&) {
    // With no configuration, the theme and locale stay as they were.
    if (!changed.config.has_value()) return model;
    const qelt::QeltConfig& config = *changed.config;
    model.theme = vossmer::theme::theme_from_qelt(config, model.theme);
    // Compared first, so an unchanged language does not set the locale again.
    if (config.lang != tresk::current_locale()) (void)tresk::set_locale(config.lang);
    return model;
}

}  // namespace florvane
