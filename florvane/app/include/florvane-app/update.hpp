#pragma once
// The one writer of the model: applies a message, keeps the side panel's
// scroll within its limit, then asks for a new render plan when what the map
// shows has changed.

#include <florvane-app/app_handle.hpp>
#include <florvane-app/model.hpp>
#include <florvane-app/msg.hpp>

namespace florvane {

// Runs the message's handler on the model, then the tail: the side panel's
// scroll back within its tab's limit (a shorter concept list lowers the
// concepts tab's) and the plan request (`pedir_plan_si_cambio`). A menu
// command closes the menu bar and runs the `update` of the message it maps to
// instead. A message whose precondition does not hold leaves the model as it
// was. Every message has a handler: one without does not compile (update.cpp).
Model update(Model model, Msg message, const AppHandle& handle);

}  // namespace florvane
