#pragma once
// Everything slow or periodic the application does off the UI thread. Each job
// is handed owned copies when it starts, never touches the model, and answers
// with one message through its own handle clone. Three model flags keep at
// most one job of a kind running (`psi_pending`, `plan_pending`, the phase
// lab's progress); only the handler of the job's message clears them, so every
// job delivers its message even when its work throws: the exception becomes
// one line "florvane · <job>: <what>" on standard error and the job's failure
// message below.

#include <florvane-app/app_handle.hpp>
#include <florvane-app/job_failure.hpp>
#include <florvane-app/msg.hpp>
#include <florvane-sim/phase.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace qelt {
class ConfigWatcher;
}

namespace vossmer::motion {
class FrameClock;
}

namespace florvane {

struct Model;
struct RecetaPlan;

// The job names of the failure lines.
inline constexpr std::string_view kPlanJob = "plan del mapa";
inline constexpr std::string_view kPsiJob = "métricas psi";
inline constexpr std::string_view kSweepJob = "diagrama de fases";
inline constexpr std::string_view kToastJob = "caducidad de aviso";

inline constexpr std::chrono::milliseconds kTickInterval{90};
inline constexpr float kPsiMoranRadius = 6.0f;
inline constexpr std::chrono::seconds kToastLife{4};
inline constexpr std::chrono::milliseconds kMenuFade{80};

// The tail of every `update`: nothing while a plan job runs or when the
// fingerprint of the driver and the map view equals the last request's;
// otherwise the new fingerprint is remembered, `plan_pending` set and the
// plan job started on a recipe of the displayed world.
void pedir_plan_si_cambio(Model& model, const AppHandle& handle);

// Requests psi metrics of the live agents: nothing while one is pending;
// otherwise a new generation, `psi_pending` set and the job started on a copy
// of the agents.
void despachar_psi(Model& model, const AppHandle& handle);

// The job bodies, as they run on their threads.

// The cooked plan behind a new shared pointer, with the request's fingerprint.
msg::PlanReady cook_plan(const RecetaPlan& receta, std::uint64_t fingerprint);
// The metrics of the agents (Moran radius 6) with the request's generation.
msg::PsiMetricsReady measure_psi(const Lemmings& lemmings, std::uint64_t generation);
// The sweep on `threads` workers, its progress posted through `handle` after
// each row; a failed sweep writes "florvane · diagrama de fases: <error>" and
// gives the placeholder matrix.
msg::PhaseMatrixReady sweep_phase(const PhaseSpec& spec, const SimParams& params,
                                  const std::optional<Conceptos>& conceptos, const AppHandle& handle,
                                  unsigned threads);

// What each job delivers when its work failed.

// No plan: the handler keeps the current one and clears `plan_pending`.
msg::PlanReady plan_failed(std::uint64_t fingerprint);
// Generation 0, which no request carries: the metrics stay, `psi_pending` clears.
msg::PsiMetricsReady psi_failed();
// The 1 × 1 placeholder of a sweep: one 0.0 value and spread, the sweep's
// levers, ranges and repetitions, the order's label, range [0, 1], spread maximum 0.
PhaseMatrix placeholder_matrix(const PhaseSpec& spec);

// Starting the jobs and threads.

// One worker fewer than the machine's cores, at least one: the UI thread keeps
// a core while a sweep runs.
unsigned sweep_workers();

// The nice value of a sweep's threads: the sweep leaves the UI thread its core.
inline constexpr int kSweepNice = 10;
// Lowers the calling thread's scheduling priority to `kSweepNice`; the
// threads it starts afterwards inherit it.
void lower_sweep_priority();

// The phase-sweep job: on its own thread, at the sweep's lower priority, on
// `sweep_workers()` workers; answers `PhaseMatrixReady` after its
// `PhaseProgress` messages.
void start_phase_sweep(const AppHandle& handle, PhaseSpec spec, SimParams params,
                       std::optional<Conceptos> conceptos);

// The toast-expiry job: sleeps four seconds on `clock`, then `DismissToast`
// with the id.
void start_toast_expiry(const AppHandle& handle, std::uint64_t id,
                        std::shared_ptr<vossmer::motion::FrameClock> clock);

// The frame thread of a menu fade: `AnimFrame` at once and about every 16 ms
// for 80 ms and a little more.
void start_menu_fade_frames(const AppHandle& handle);

// The 90 ms tick timer (not started for a detached handle).
void start_tick(const AppHandle& handle);

// The configuration watcher, posting `ConfigChanged` with each reloaded
// configuration; none, after the line "florvane · qelt-config watcher: " and
// the error's text, when it cannot start.
std::optional<qelt::ConfigWatcher> start_config_watcher(const AppHandle& handle);

}  // namespace florvane
