#pragma once
// Simulation control: the tick and the measuring that rides on it, play,
// reseed, rewind and the stability loop.

#include <florvane-app/model.hpp>
#include <florvane-app/msg.hpp>
#include <florvane-app/update.hpp>

namespace florvane {

// The stability loop's target stays in [0, kMaxStabilityTarget].
inline constexpr float kMaxStabilityTarget = 8000.0f;

// Writes the live world (also while the map is rewound) into the shared 3D
// view with the palette of the map; nothing without a view.
void revoxelize_live_world(Model& model);

// Nothing when paused or rewound. Otherwise, in this order: one step of the
// driver (tribes refreshed only in Tribus mode); when the world died out and
// was regenerated, its new concepts through `conceptos_replaced` and both lab
// rings emptied; the closed loop observes the world after the step; on every
// third tick (the counter after the step a multiple of 3, 0 included) a lab
// sample with the psi figures accepted before this tick; a psi job when none is
// pending; a running ensemble reseeded with the world (when it was regenerated)
// and stepped with the parameters the loop left; and, in 3D mode on every third
// tick, the 3D view rewritten.
Model on_msg(Model model, const msg::Tick& tick, const AppHandle& handle);
// Flips the running flag; the rewind ring and the counters stay.
Model on_msg(Model model, const msg::TogglePlay& toggle, const AppHandle& handle);
// A new world from the next seed whatever the running flag (which stays), its
// concepts through `conceptos_replaced`, back to the present, lab rings
// emptied, a running ensemble reseeded with the new world, and a new psi
// generation so that a result still in flight for the old world is dropped.
Model on_msg(Model model, const msg::Reseed& reseed, const AppHandle& handle);
// The offset plus the change (as a 32-bit float) clamped into the history,
// truncated; a change that is not a number gives 0, the present.
Model on_msg(Model model, const msg::BumpRewind& bump, const AppHandle& handle);
// Back to the present; the live world was never changed by rewinding.
Model on_msg(Model model, const msg::RewindHome& home, const AppHandle& handle);
// Opens the loop (the parameter keeps its last value) or closes it with a new,
// unprimed controller of the application's range, gains and period.
Model on_msg(Model model, const msg::ToggleStability& toggle, const AppHandle& handle);
// The target plus the change into [0, 8000], copied into a closed controller;
// a change that is not a number changes nothing.
Model on_msg(Model model, const msg::BumpStabilityTarget& bump, const AppHandle& handle);

}  // namespace florvane
