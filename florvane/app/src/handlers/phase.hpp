#pragma once
// The phase-diagram lab: its settings, which take effect at the next sweep,
// the sweep's start, its progress and its result. At most one sweep runs; it
// keeps the sweep settings it was started with whatever the settings do meanwhile.

#include <florvane-app/model.hpp>
#include <florvane-app/msg.hpp>
#include <florvane-app/update.hpp>

#include <optional>
#include <string_view>

namespace florvane {

// What a sweep job is handed: its sweep settings with the simulation's seed, a copy of
// the parameters in force and, only when the lab asks for them, the live
// concepts scaled onto the sweep's small worlds.
struct SweepRequest {
    PhaseSpec spec;
    SimParams params;
    std::optional<Conceptos> conceptos;
};
SweepRequest sweep_request(const Model& model);

// The text of the toast a failed sweep raises.
inline constexpr std::string_view kSweepFailedText = "El barrido de fases falló";

// The settings. The levers' cycles never leave both axes on one lever.
Model on_msg(Model model, const msg::CyclePhaseX& cycle, const AppHandle& handle);
Model on_msg(Model model, const msg::CyclePhaseY& cycle, const AppHandle& handle);
Model on_msg(Model model, const msg::CyclePhaseOrder& cycle, const AppHandle& handle);
Model on_msg(Model model, const msg::BumpPhaseSteps& bump, const AppHandle& handle);
Model on_msg(Model model, const msg::BumpPhaseTicks& bump, const AppHandle& handle);
Model on_msg(Model model, const msg::BumpPhaseReps& bump, const AppHandle& handle);
Model on_msg(Model model, const msg::TogglePhaseView& toggle, const AppHandle& handle);
Model on_msg(Model model, const msg::TogglePhaseConceptos& toggle, const AppHandle& handle);
Model on_msg(Model model, const msg::FreezeBaseline& freeze, const AppHandle& handle);
Model on_msg(Model model, const msg::ClearBaseline& clear, const AppHandle& handle);

// Nothing while a sweep runs; otherwise progress (0, steps × steps) and the
// sweep job started on `sweep_request`.
Model on_msg(Model model, const msg::RunPhaseSweep& run, const AppHandle& handle);
// Recorded only while a sweep runs: a late report of a finished sweep is
// dropped.
Model on_msg(Model model, const msg::PhaseProgress& progress, const AppHandle& handle);
// The matrix becomes the current one and the sweep is over, also when none
// was marked running; the baseline stays. A matrix with fewer than two columns
// or rows is a failed sweep's placeholder: it is stored all the same and an
// error toast says so. A matrix whose rows do not match its steps is refused:
// the sweep is over, the current matrix stays, and the same toast says so.
Model on_msg(Model model, const msg::PhaseMatrixReady& ready, const AppHandle& handle);

}  // namespace florvane
