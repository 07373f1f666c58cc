#pragma once
// The live ensemble switched on and off, and its samples.

#include <florvane-app/model.hpp>
#include <florvane-app/msg.hpp>
#include <florvane-app/update.hpp>

namespace florvane {

// Empties the band, then stops a running ensemble (`ensemble` none) or spawns
// one with the simulation's seed, a copy of the live concepts and a clone of
// the handle.
Model on_msg(Model model, const msg::ToggleEnsemble& toggle, const AppHandle& handle);
// Appended to the band while the ensemble runs; dropped otherwise (a sample
// posted before the ensemble was switched off).
Model on_msg(Model model, const msg::EnsembleSample& sample, const AppHandle& handle);

}  // namespace florvane
