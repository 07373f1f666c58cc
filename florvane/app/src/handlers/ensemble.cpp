/*
 * Switches the live ensemble on and off and adds its samples to the band, dropping any that arrive
 * while it is off.
 */
#include "handlers/ensemble.hpp"

#include <utility>

namespace florvane {

Model on_msg(Model model, const msg::ToggleEnsemble&, const AppHandle& handle) {
    // Emptied before either branch, so a new run never shows an earlier run's samples.
    model.band.clear();
    if (model.ensemble) {
        model.ensemble.reset();
        return model;
    }
    model.ensemble = EnsembleActor::spawn(model.sim.seed, model.sim.world.conceptos, handle);
    return model;
}

Model on_msg(Model model, const msg::EnsembleSample& sample, const AppHandle&) {
    if (model.ensemble && sample.sample.has_value()) model.band.push(*sample.sample);
    return model;
}

}  // namespace florvane
