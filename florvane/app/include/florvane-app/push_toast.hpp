#pragma once
// Raising the application's toasts: each takes the next id, lives four seconds
// and leaves the list when its expiry job or its close control dismisses it.

#include <florvane-app/model.hpp>
#include <florvane-app/update.hpp>

#include <vossmer-controls/toast_model.hpp>

#include <string>

namespace florvane {

// Appends `toast` to `toasts` and starts its expiry job on `toast_clock` (the
// system clock when the model has none); the job owns only the id.
void push_toast(Model& model, const AppHandle& handle, vossmer::controls::Toast toast);

// A toast of `kind` (info, success or error) with `text`, the id taken from
// `next_toast_id`, which then rises by one, and a four-second life, pushed.
// A warning, which the application never raises, is raised as information.
void raise_toast(Model& model, const AppHandle& handle, vossmer::controls::ToastKind kind, std::string text);

}  // namespace florvane
