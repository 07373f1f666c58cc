/*
 * Applies the plan job's answer; clearing the pending flag lets the next request spawn.
 */
#include "handlers/plan.hpp"

namespace florvane {

Model on_msg(Model model, const msg::PlanReady& ready, const AppHandle&) {
    if (ready.plan) model.plan = ready.plan;
    model.plan_pending = false;
    return model;
}

}  // namespace florvane
