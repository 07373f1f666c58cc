#pragma once
// The answers of the background jobs other than the render plan's.

#include <florvane-app/model.hpp>
#include <florvane-app/msg.hpp>
#include <florvane-app/update.hpp>

namespace florvane {

// Keeps the metrics only when they answer the latest request (generation 0,
// a failed job's, answers none) and clears `psi_pending` in every case.
Model on_msg(Model model, const msg::PsiMetricsReady& ready, const AppHandle& handle);

}  // namespace florvane
