/*
 * Starts the program's background jobs and builds the messages they answer with. Each job captures
 * copies of what it needs (a render recipe, the agents, the sweep settings), so it never reads the
 * model while it runs. Its work runs inside guard_job, whose fallback builds a failure message
 * instead. The plan and psi jobs are gated by pending flags on the model, and the PlanReady
 * handler clears the plan's flag. The sweep job dispatches progress as it goes, then returns its
 * matrix or a one-cell placeholder. The tick, toast expiry, menu fade frames and the config
 * watcher are started here as well.
 */
#include "florvane-app/jobs.hpp"

#include <florvane-app/model.hpp>
#include <florvane-app/sim.hpp>
#include <qelt-config/config.hpp>
#include <vossmer-motion/animate.hpp>
#include <vossmer-ui/handle.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

namespace florvane {

// The whole line, such as "florvane · <job>: <what>", is built first and written with a single
// fputs.
void report_job_failure(std::string_view job, std::string_view what) {
    std::string line = "florvane · ";
    line += job;
    line += ": ";
    line += what;
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

void pedir_plan_si_cambio(Model& model, const AppHandle& handle) {
    // At most one plan job at a time. A change made meanwhile is picked up on a later call,
    // because the fingerprint is compared again once the flag is cleared.
    if (model.plan_pending) return;
    const std::uint64_t fingerprint = render_fingerprint(model.sim, model.plan_view);
    if (fingerprint == model.plan_fingerprint) return;
    // The fingerprint is stored when the job starts. An unchanged model then spawns no second job,
    // even when this one fails, because plan_failed answers with the same fingerprint.
    model.plan_fingerprint = fingerprint;
    model.plan_pending = true;
    handle.spawn([receta = RecetaPlan::de(model.sim, model.plan_view), fingerprint]() mutable -> Msg {
        msg::PlanReady ready = guard_job(
            kPlanJob, [&] { return cook_plan(receta, fingerprint); },
            [&] { return plan_failed(fingerprint); });
        // The world clone goes before the answer does.
        RecetaPlan released = std::move(receta);
        return ready;
    });
}

void despachar_psi(Model& model, const AppHandle& handle) {
    if (model.psi_pending) return;
    // Each dispatch gets a fresh generation, carried into its answer; a failed job answers with
    // generation 0.
    model.psi_generation += 1;
    model.psi_pending = true;
    handle.spawn(
        [lemmings = Lemmings(model.sim.world.lemmings), generation = model.psi_generation]() mutable -> Msg {
            msg::PsiMetricsReady ready = guard_job(
                kPsiJob, [&] { return measure_psi(lemmings, generation); }, [] { return psi_failed(); });
            // As in the plan job, the copy is moved into a local, so it is freed inside the job
            // before the answer is returned.
            Lemmings released = std::move(lemmings);
            return ready;
        });
}

msg::PlanReady cook_plan(const RecetaPlan& receta, std::uint64_t fingerprint) {
    return msg::PlanReady{fingerprint, std::make_shared<const RenderPlan>(receta.cocinar())};
}

msg::PsiMetricsReady measure_psi(const Lemmings& lemmings, std::uint64_t generation) {
    return msg::PsiMetricsReady{generation, PsiMetrics::from_lemmings(lemmings, kPsiMoranRadius)};
}

msg::PhaseMatrixReady sweep_phase(const PhaseSpec& spec, const SimParams& params,
                                  const std::optional<Conceptos>& conceptos, const AppHandle& handle,
                                  unsigned threads) {
    // compute_phase calls this with cells done and cells in total, and each call becomes one
    // PhaseProgress message.
    const PhaseProgress progress = [&handle](std::uint64_t done, std::uint64_t total) {
        handle.dispatch(msg::PhaseProgress{done, total});
    };
    std::expected<PhaseMatrix, std::string> matrix =
        phase::compute_phase(spec, params, conceptos, progress, threads);
    // A failed sweep is logged and answered with the placeholder, whose single cell the
    // PhaseMatrixReady handler takes as a failed sweep.
    if (!matrix) {
        report_job_failure(kSweepJob, matrix.error());
        return msg::PhaseMatrixReady{Box(placeholder_matrix(spec))};
    }
    return msg::PhaseMatrixReady{Box(std::move(*matrix))};
}

msg::PlanReady plan_failed(std::uint64_t fingerprint) {
    return msg::PlanReady{fingerprint, nullptr};
}

msg::PsiMetricsReady psi_failed() {
    return msg::PsiMetricsReady{0, PsiMetrics{}};
}

PhaseMatrix placeholder_matrix(const PhaseSpec& spec) {
    PhaseMatrix matrix;
    // One value cell and one std cell, with x_steps and y_steps both 1, mark the placeholder. The
    // axes, ranges, order label and reps still describe the sweep that was asked for.
    matrix.values = {{0.0f}};
    matrix.std = {{0.0f}};
    matrix.x_param = spec.x_param;
    matrix.y_param = spec.y_param;
    matrix.order_label = std::string(label(spec.order));
    matrix.x_steps = 1;
    matrix.y_steps = 1;
    matrix.reps = spec.reps;
    matrix.x_min = spec.x_min;
    matrix.x_max = spec.x_max;
    matrix.y_min = spec.y_min;
    matrix.y_max = spec.y_max;
    matrix.min = 0.0f;
    matrix.max = 1.0f;
    matrix.std_max = 0.0f;
    return matrix;
}

unsigned sweep_workers() {
    const unsigned cores = std::thread::hardware_concurrency();
    // One core is left free: 8 reported cores give 7 workers, while 1 core, or 0 when the count is
    // unknown, gives 1.
    return cores > 1 ? cores - 1 : 1;
}

void lower_sweep_priority() {
    // Linux keeps the nice value per thread: this lowers the calling thread
    // only, and the threads it starts inherit it. Raising the value is always
    // allowed; should it fail, the sweep runs at the normal priority.
    (void)setpriority(PRIO_PROCESS, 0, kSweepNice);
}

void start_phase_sweep(const AppHandle& handle, PhaseSpec spec, SimParams params,
                       std::optional<Conceptos> conceptos) {
    handle.spawn(
        [handle = handle.clone(), spec = std::move(spec), params, conceptos = std::move(conceptos)]() -> Msg {
            // Called first, before compute_phase starts any worker thread.
            lower_sweep_priority();
            return guard_job(
                kSweepJob, [&] { return sweep_phase(spec, params, conceptos, handle, sweep_workers()); },
                [&] { return msg::PhaseMatrixReady{Box(placeholder_matrix(spec))}; });
        });
}

void start_toast_expiry(const AppHandle& handle, std::uint64_t id,
                        std::shared_ptr<vossmer::motion::FrameClock> clock) {
    handle.spawn([id, clock = std::move(clock)]() -> Msg {
        // A failed sleep still dismisses the toast: the fallback does nothing and DismissToast is
        // returned either way.
        guard_job(
            kToastJob, [&] { clock->sleep_for(kToastLife); }, [] {});
        return msg::DismissToast{id};
    });
}

void start_menu_fade_frames(const AppHandle& handle) {
    // AnimFrame messages for the length of kMenuFade, so the fading menu is redrawn on each frame.
    vossmer::motion::animate(handle, kMenuFade, [] { return Msg{msg::AnimFrame{}}; });
}

void start_tick(const AppHandle& handle) {
    handle.spawn_periodic(kTickInterval, [] { return Msg{msg::Tick{}}; });
}

std::optional<qelt::ConfigWatcher> start_config_watcher(const AppHandle& handle) {
    // Each new config is dispatched as a ConfigChanged message rather than applied here.
    auto watcher = qelt::ConfigWatcher::spawn([handle = handle.clone()](qelt::QeltConfig config) {
        handle.dispatch(msg::ConfigChanged{Box(std::move(config))});
    });
    // Without a watcher the program runs on: the reason goes to stderr and nullopt is returned.
    if (!watcher) {
        std::string line = "florvane · qelt-config watcher: " + qelt::to_string(watcher.error()) + '\n';
        std::fputs(line.c_str(), stderr);
        return std::nullopt;
    }
    return std::move(*watcher);
}

}  // namespace florvane
