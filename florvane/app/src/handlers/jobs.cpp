/*
 * Accepts the psi metrics job's answer, dropping stale or failed results by generation.
 */
#include "handlers/jobs.hpp"

namespace florvane {

Model on_msg(Model model, const msg::PsiMetricsReady& ready, const AppHandle&) {
    if (ready.generation != 0 && ready.generation == model.psi_generation) model.psi_metrics = ready.metrics;
    model.psi_pending = false;
    return model;
}

}  // namespace florvane
