/*
 * Drives the phase lab: its axes, order and grid settings, its baseline, the launch of a
 * background sweep, the sweep's progress reports and its finished matrix. A set `progress` marks a
 * sweep in flight: `RunPhaseSweep` refuses to start a second one, `PhaseProgress` updates it only
 * while it is set, and `PhaseMatrixReady` clears it. Each sweep is built from the lab's spec for
 * the simulation's seed, the current parameters and, when the lab asks for them, scaled concepts.
 */
#include "handlers/phase.hpp"

#include <florvane-app/jobs.hpp>
#include <florvane-app/push_toast.hpp>

#include <string>
#include <utility>

namespace florvane {

SweepRequest sweep_request(const Model& model) {
    const PhaseLab& lab = model.phase_lab;
    SweepRequest request{lab.spec(model.sim.seed), model.sim.params, std::nullopt};
    // Without `with_conceptos` the concepts field stays nullopt.
    if (lab.with_conceptos) request.conceptos = scaled_conceptos(model.sim.world.conceptos);
    return request;
}

Model on_msg(Model model, const msg::CyclePhaseX&, const AppHandle&) {
    model.phase_lab.cycle_x();
    return model;
}

Model on_msg(Model model, const msg::CyclePhaseY&, const AppHandle&) {
    model.phase_lab.cycle_y();
    return model;
}

Model on_msg(Model model, const msg::CyclePhaseOrder&, const AppHandle&) {
    model.phase_lab.cycle_order();
    return model;
}

Model on_msg(Model model, const msg::BumpPhaseSteps& bump, const AppHandle&) {
    model.phase_lab.bump_steps(bump.change);
    return model;
}

Model on_msg(Model model, const msg::BumpPhaseTicks& bump, const AppHandle&) {
    model.phase_lab.bump_ticks(bump.change);
    return model;
}

Model on_msg(Model model, const msg::BumpPhaseReps& bump, const AppHandle&) {
    model.phase_lab.bump_reps(bump.change);
    return model;
}

Model on_msg(Model model, const msg::TogglePhaseView&, const AppHandle&) {
    model.phase_lab.toggle_view();
    return model;
}

Model on_msg(Model model, const msg::TogglePhaseConceptos&, const AppHandle&) {
    model.phase_lab.with_conceptos = !model.phase_lab.with_conceptos;
    return model;
}

Model on_msg(Model model, const msg::FreezeBaseline&, const AppHandle&) {
    model.phase_lab.freeze_baseline();
    return model;
}

Model on_msg(Model model, const msg::ClearBaseline&, const AppHandle&) {
    model.phase_lab.clear_baseline();
    return model;
}

Model on_msg(Model model, const msg::RunPhaseSweep&, const AppHandle& handle) {
    PhaseLab& lab = model.phase_lab;
    if (lab.progress) return model;
    // The total starts at steps × steps until the job reports its own. Example: 8 steps gives 0 of
    // 64.
    lab.progress = std::pair<std::uint64_t, std::uint64_t>{0, lab.steps * lab.steps};
    SweepRequest request = sweep_request(model);
    start_phase_sweep(handle, std::move(request.spec), std::move(request.params),
                      std::move(request.conceptos));
    return model;
}

Model on_msg(Model model, const msg::PhaseProgress& progress, const AppHandle&) {
    // A report that arrives after the matrix, once `progress` has been reset, is ignored.
    if (model.phase_lab.progress) model.phase_lab.progress = std::pair{progress.done, progress.total};
    return model;
}

Model on_msg(Model model, const msg::PhaseMatrixReady& ready, const AppHandle& handle) {
    PhaseLab& lab = model.phase_lab;
    // Cleared first, so a missing or malformed result still ends the in-flight state and allows a
    // new run.
    lab.progress.reset();
    if (!ready.matrix.has_value()) return model;
    // A matrix whose rows do not match its steps is refused, and the previous `current` is kept.
    if (!ready.matrix->rows_match_steps()) {
        raise_toast(model, handle, vossmer::controls::ToastKind::Error, std::string(kSweepFailedText));
        return model;
    }
    lab.current = *ready.matrix;
    // Stored even when an axis has fewer than two steps, but reported as a failure.
    if (lab.current->x_steps < 2 || lab.current->y_steps < 2)
        raise_toast(model, handle, vossmer::controls::ToastKind::Error, std::string(kSweepFailedText));
    return model;
}

}  // namespace florvane
