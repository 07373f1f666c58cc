#pragma once
// The one writer of the model: applies a message, then asks for a new render
// plan when what the map shows has changed.

#include <florvane-app/app_handle.hpp>
#include <florvane-app/model.hpp>
#include <florvane-app/msg.hpp>

namespace florvane {

// Runs the message's handler on the model, then the plan-request tail
// (`pedir_plan_si_cambio`). A message whose precondition does not hold, or
// whose handling this build does not have, leaves the model as it was.
Model update(Model model, Msg message, const AppHandle& handle);

}  // namespace florvane
