#pragma once
// The answer of the render-plan job.

#include <florvane-app/model.hpp>
#include <florvane-app/msg.hpp>
#include <florvane-app/update.hpp>

namespace florvane {

// Installs the plan whatever its fingerprint (a job that failed brings none and
// the current plan stays) and clears `plan_pending`.
Model on_msg(Model model, const msg::PlanReady& ready, const AppHandle& handle);

}  // namespace florvane
