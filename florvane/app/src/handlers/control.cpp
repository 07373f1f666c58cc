/*
 * Implements the simulation-control handlers, each taking the model by value and returning it
 * changed. The tick handler is the hub: it advances the simulation, then feeds the lab, the
 * stability loop, the psi job, the ensemble and the 3D view from the stepped world.
 */
#include "handlers/control.hpp"

#include <florvane-app/jobs.hpp>
#include <florvane-app/selection.hpp>
#include <florvane-sim/world_stats.hpp>
#include <florvane-voxel/view3d.hpp>
#include <suite-base/saturate.hpp>

#include <algorithm>
#include <cmath>
#include <variant>

namespace florvane {
namespace {

bool tribus_mode(const Model& model) {
    // Only the Tribus render mode of the plan view asks the driver for clustering.
    return std::holds_alternative<render_mode::Tribus>(model.plan_view.plan_config.mode);
}

bool third_tick(const Sim& sim) {
    return sim.ticks % 3 == 0;
}

}  // namespace

void revoxelize_live_world(Model& model) {
    if (!model.view3d) return;
    revoxelize_world(*model.view3d, model.sim.world, model.plan_view.plan_config.palette);
}

Model on_msg(Model model, const msg::Tick&, const AppHandle& handle) {
    Sim& sim = model.sim;
    if (!sim.running || sim.rewind != 0) return model;

    const std::uint64_t epoch = sim.epoch;
    sim.advance(tribus_mode(model) ? Clustering::yes : Clustering::no);
    // A changed epoch marks a world that died out and was regenerated inside `advance`. Only then
    // are the old world's dependents reset.
    if (sim.epoch != epoch) {
        conceptos_replaced(model);
        model.lab.clear();
        model.band.clear();
        if (model.ensemble) model.ensemble->reseed(sim.seed, sim.world.conceptos);
    }
    if (model.stability) (void)model.stability->observe(sim.world, sim.params, sim.ticks);
    if (third_tick(sim)) {
        const PsiMetrics accepted = model.psi_metrics;
        const WorldStats stats = WorldStats::from_world(sim.world);
        model.lab.sample(sim.world, accepted, stats);
    }
    despachar_psi(model, handle);
    if (model.ensemble) model.ensemble->step(sim.params);
    if (model.mode_3d && third_tick(sim)) revoxelize_live_world(model);
    return model;
}

Model on_msg(Model model, const msg::TogglePlay&, const AppHandle&) {
    model.sim.running = !model.sim.running;
    return model;
}

Model on_msg(Model model, const msg::Reseed&, const AppHandle&) {
    model.sim.reseed();
    conceptos_replaced(model);
    model.lab.clear();
    model.band.clear();
    if (model.ensemble) model.ensemble->reseed(model.sim.seed, model.sim.world.conceptos);
    model.psi_generation += 1;
    return model;
}

Model on_msg(Model model, const msg::BumpRewind& bump, const AppHandle&) {
    const std::uint64_t length = model.sim.history.size();
    // The last valid offset is length - 1, and an empty history gives 0. For a history of 10 at
    // offset 2, a change of +15 gives 17, which is clamped to 9.
    const float limit = static_cast<float>(length == 0 ? 0 : length - 1);
    const float offset = std::clamp(static_cast<float>(model.sim.rewind) + bump.change, 0.0f, limit);
    model.sim.rewind = suite::saturate_cast<std::uint64_t>(offset);
    return model;
}

Model on_msg(Model model, const msg::RewindHome&, const AppHandle&) {
    model.sim.rewind = 0;
    return model;
}

Model on_msg(Model model, const msg::ToggleStability&, const AppHandle&) {
    if (model.stability) {
        model.stability.reset();
        return model;
    }
    // A negative target is raised to 0 before the controller is built.
    model.stability = StabilityController::for_population(std::max(model.stability_target, 0.0f));
    return model;
}

Model on_msg(Model model, const msg::BumpStabilityTarget& bump, const AppHandle&) {
    if (std::isnan(bump.change)) return model;
    model.stability_target = std::clamp(model.stability_target + bump.change, 0.0f, kMaxStabilityTarget);
    // A closed loop picks up the new target at once; an open one receives it when the next
    // controller is built from `stability_target`.
    if (model.stability) model.stability->target = model.stability_target;
    return model;
}

}  // namespace florvane
