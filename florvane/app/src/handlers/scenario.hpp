#pragma once
// The user scenario file and the built-in scenarios. Loading replaces the live
// world's concepts and, from the file, the parameters and relief weights;
// never the grid, the agents or the counters.

#include <florvane-app/model.hpp>
#include <florvane-app/msg.hpp>
#include <florvane-app/update.hpp>

#include <string_view>

namespace florvane {

// Saves the parameters in force, the relief weights and the live concepts;
// a success toast when the file was written, else an error toast. The model
// is otherwise unchanged.
Model on_msg(Model model, const msg::SavePack& save, const AppHandle& handle);
// Reads the whole user scenario first; with one, its concepts, then its
// parameters (the fifth trait sized when Big Five is on) and weights (into
// `relieve` too while synced), hack timers 0, no selection and no rename
// target, and a success toast. Without one nothing changes but an error
// toast: no file, or a damaged one.
Model on_msg(Model model, const msg::LoadPack& load, const AppHandle& handle);
// The next of the four built-in scenarios.
Model on_msg(Model model, const msg::CycleScenario& cycle, const AppHandle& handle);
// Loads the built-in scenario at `scenario_index` through `load_scenario_text`.
Model on_msg(Model model, const msg::LoadScenario& load, const AppHandle& handle);

// The concepts of `text` (a bare concepts object) into the live world, hack
// timers 0, no selection and no rename target, and the information toast
// "Scenario «<name>» cargado"; a text that does not parse changes nothing but
// the error toast "Scenario «<name>» no se pudo cargar".
Model load_scenario_text(Model model, std::string_view name, std::string_view text, const AppHandle& handle);

}  // namespace florvane
