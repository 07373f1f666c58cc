/*
 * Replaces the live world's concepts from the user scenario file or from a built-in scenario's
 * text, and saves the parameters in force, the relief weights and the concepts to that file. Each
 * load that succeeds ends in forget_old_conceptos, which zeroes the agents' hack timers and calls
 * conceptos_replaced. Each outcome raises exactly one toast through raise_toast: localized texts
 * for the pack file, fixed Spanish texts for the built-ins. The model comes in by value and leaves
 * unchanged apart from the toast when a load fails.
 */
#include "handlers/scenario.hpp"

#include <florvane-app/push_toast.hpp>
#include <florvane-app/scenario_file.hpp>
#include <florvane-app/selection.hpp>
#include <tresk-localize/localize.hpp>

#include <algorithm>
#include <string>
#include <utility>

namespace florvane {
namespace {

using vossmer::controls::ToastKind;

// After new concepts: agents leave their hacks, and no index into the old
// list survives.
void forget_old_conceptos(Model& model) {
    // Every agent's timer is zeroed, not only those of agents hacked by a concept that went away.
    std::ranges::fill(model.sim.world.lemmings.hack_timer, 0u);
    conceptos_replaced(model);
}

// "Scenario «<name>" and the rest; these texts stay Spanish in every locale.
std::string scenario_text(std::string_view name, std::string_view rest) {
    std::string text = "Scenario «";
    text.append(name);
    text.append(rest);
    return text;
}

}  // namespace

Model on_msg(Model model, const msg::SavePack&, const AppHandle& handle) {
    const auto written =
        save_user_escenario(model.sim.params, model.plan_view.weights, model.sim.world.conceptos);
    if (written)
        raise_toast(model, handle, ToastKind::Success, tresk::t("florvane-pack-saved"));
    else
        raise_toast(model, handle, ToastKind::Error, tresk::t("florvane-pack-save-failed"));
    return model;
}

Model on_msg(Model model, const msg::LoadPack&, const AppHandle& handle) {
    std::expected<Escenario, NoEscenario> escenario = load_user_escenario_or_reason();
    if (!escenario) {
        // Only a missing file gets the "none" text; any other reason is shown as a damaged file.
        const bool none = escenario.error() == NoEscenario::no_file;
        raise_toast(model, handle, ToastKind::Error,
                    tresk::t(none ? "florvane-pack-none" : "florvane-pack-corrupt"));
        return model;
    }
    model.sim.world.conceptos = std::move(escenario->conceptos);
    if (escenario->params) {
        model.sim.params = *escenario->params;
        // Runs only when the file's parameters turn Big Five on, so the agents' fifth-trait
        // storage is sized before it is used.
        if (model.sim.params.big_five) model.sim.world.lemmings.ensure_psi5_len();
    }
    if (escenario->weights) {
        const ZWeights& w = *escenario->weights;
        model.plan_view.weights = w;
        // This runs after the file's parameters were assigned, so while synced the file's weights
        // overwrite the `relieve` those parameters brought, field by field in this order.
        if (model.sync_relieve)
            model.sim.params.relieve = {w.materia, w.psique, w.poder, w.oro, w.degradacion};
    }
    forget_old_conceptos(model);
    raise_toast(model, handle, ToastKind::Success, tresk::t("florvane-pack-loaded"));
    return model;
}

Model on_msg(Model model, const msg::CycleScenario&, const AppHandle&) {
    // Wraps around: with n built-ins, index n − 1 goes back to 0.
    model.scenario_index = (model.scenario_index + 1) % builtin_escenarios().size();
    return model;
}

Model on_msg(Model model, const msg::LoadScenario&, const AppHandle& handle) {
    const auto builtins = builtin_escenarios();
    // The modulo keeps a stale index inside the list: 5 with four built-ins picks 5 % 4 = 1.
    const BuiltinEscenario& escenario = builtins[model.scenario_index % builtins.size()];
    return load_scenario_text(std::move(model), escenario.name, escenario.text, handle);
}

Model load_scenario_text(Model model, std::string_view name, std::string_view text, const AppHandle& handle) {
    JsonResult<Conceptos> conceptos = conceptos_from_text(text);
    // A text that does not parse leaves the world as it was; only the error toast is raised.
    if (!conceptos) {
        raise_toast(model, handle, ToastKind::Error, scenario_text(name, "» no se pudo cargar"));
        return model;
    }
    model.sim.world.conceptos = std::move(*conceptos);
    forget_old_conceptos(model);
    raise_toast(model, handle, ToastKind::Info, scenario_text(name, "» cargado"));
    return model;
}

}  // namespace florvane
