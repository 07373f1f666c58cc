/*
 * Handles the edits of concepts and their behavior hacks: picking or placing on the map, creating,
 * deleting, moving and resizing, and cycling or bumping a hack's trigger, forced action and
 * duration. Most handlers act on the selected concept through `selected_concepto` and do nothing
 * without one. Every numeric change goes through the `bumped` helpers, which clamp the result and
 * ignore a change that is not a number. Edits that replace or shrink the concept list call
 * `conceptos_replaced`.
 */
#include "handlers/editing.hpp"

#include <florvane-app/scenario_file.hpp>
#include <florvane-app/selection.hpp>
#include <florvane-app/sim.hpp>
#include <suite-base/saturate.hpp>

#include <algorithm>
#include <cmath>
#include <variant>

namespace florvane {
namespace {

BehaviorHack* selected_hack(Model& model) {
    Concepto* concepto = selected_concepto(model);
    // Null both when nothing is selected and when the selected concept carries no hack.
    return concepto && concepto->hack ? &*concepto->hack : nullptr;
}

// `value` plus `change` into [lo, hi]; a change that is not a number keeps it.
float bumped(float value, float change, float lo, float hi) {
    if (std::isnan(change)) return value;
    return std::clamp(value + change, lo, hi);
}

// The same for a whole number, computed as a 32-bit float and truncated.
std::uint32_t bumped(std::uint32_t value, float change, float lo, float hi) {
    if (std::isnan(change)) return value;
    // The sum is clamped as a float, then converted. With bounds 0 and 100, value 30 plus 2.6
    // gives 32.6, stored as 32, and value 10 plus -15 clamps to 0.
    return suite::saturate_cast<std::uint32_t>(std::clamp(static_cast<float>(value) + change, lo, hi));
}

void reset_hack_timers(Model& model) {
    std::ranges::fill(model.sim.world.lemmings.hack_timer, 0u);
}

// Slots 0 to 3 map to the four layer modifiers; any other slot yields null and the bump is
// ignored.
float* mod_slot(LayerMods& mods, std::uint8_t slot) {
    switch (slot) {
        case 0:
            return &mods.materia;
        case 1:
            return &mods.psique;
        case 2:
            return &mods.poder;
        case 3:
            return &mods.oro;
        default:
            return nullptr;
    }
}

struct NextTrigger {
    // Each press advances the trigger kind and sets the new kind's default value, so a bumped
    // threshold does not carry over: Always, then EnergiaBajo 15, then EdadSobre 100, then Always
    // again.
    Trigger operator()(const trigger::Always&) const { return trigger::EnergiaBajo{15.0f}; }
    Trigger operator()(const trigger::EnergiaBajo&) const { return trigger::EdadSobre{100}; }
    Trigger operator()(const trigger::EdadSobre&) const { return trigger::Always{}; }
};

}  // namespace

Model on_msg(Model model, const msg::CanvasClick& click, const AppHandle&) {
    model.interacted = true;
    const std::vector<Concepto>& items = model.sim.world.conceptos.items;
    for (std::uint64_t i = 0; i < items.size(); ++i) {
        const Concepto& c = items[i];
        // The pick circle is the concept's radius capped at kMaxPickRadius, compared squared to
        // avoid a root. With reach 5, a click at dx 3, dy 4 gives 25 ≤ 25, which selects the
        // concept.
        const float reach = std::min(c.radius, kMaxPickRadius);
        const float dx = click.x - c.pos_x;
        const float dy = click.y - c.pos_y;
        if (dx * dx + dy * dy <= reach * reach) {
            // Where circles overlap, the first concept in list order wins.
            model.selected = i;
            return model;
        }
    }
    // A click that hits no concept places a new one there instead.
    spawn_concepto_at(model.sim, model.selected, click.x, click.y);
    return model;
}

Model on_msg(Model model, const msg::CrearConcepto&, const AppHandle&) {
    spawn_concepto_at(model.sim, model.selected, kNewConceptoAt, kNewConceptoAt);
    return model;
}

Model on_msg(Model model, const msg::SelectConcepto& select, const AppHandle&) {
    // An out-of-range index leaves the selection as it was.
    if (select.index < model.sim.world.conceptos.items.size()) model.selected = select.index;
    return model;
}

Model on_msg(Model model, const msg::DeselectConcepto&, const AppHandle&) {
    model.selected.reset();
    return model;
}

Model on_msg(Model model, const msg::DeleteConcepto&, const AppHandle&) {
    // When `selected_concepto` finds nothing, the selection is cleared and nothing is removed.
    if (selected_concepto(model) == nullptr) {
        model.selected.reset();
        return model;
    }
    // The index is read before `conceptos_replaced` runs and is then used for the removal.
    const std::uint64_t index = *model.selected;
    conceptos_replaced(model);
    model.sim.world.conceptos.remove(index);
    // Every lemming's hack timer is zeroed once the list has shrunk, here and when the list is
    // cleared.
    reset_hack_timers(model);
    return model;
}

Model on_msg(Model model, const msg::LimpiarConceptos&, const AppHandle&) {
    model.sim.world.conceptos.clear();
    reset_hack_timers(model);
    conceptos_replaced(model);
    return model;
}

Model on_msg(Model model, const msg::SembrarConceptos&, const AppHandle&) {
    model.sim.world.conceptos = default_conceptos();
    conceptos_replaced(model);
    return model;
}

Model on_msg(Model model, const msg::DragConcepto& drag, const AppHandle&) {
    if (Concepto* c = selected_concepto(model)) {
        c->pos_x = bumped(c->pos_x, drag.dx, edit_range::kPosMin, edit_range::kPosMax);
        c->pos_y = bumped(c->pos_y, drag.dy, edit_range::kPosMin, edit_range::kPosMax);
    }
    return model;
}

Model on_msg(Model model, const msg::BumpConceptoMod& bump, const AppHandle&) {
    Concepto* c = selected_concepto(model);
    if (!c) return model;
    if (float* mod = mod_slot(c->mods, bump.slot))
        *mod = bumped(*mod, bump.change, edit_range::kModMin, edit_range::kModMax);
    return model;
}

Model on_msg(Model model, const msg::BumpConceptoRadius& bump, const AppHandle&) {
    if (Concepto* c = selected_concepto(model))
        c->radius = bumped(c->radius, bump.change, edit_range::kRadiusMin, edit_range::kRadiusMax);
    return model;
}

Model on_msg(Model model, const msg::CycleSprite&, const AppHandle&) {
    // Wraps to 0 after kSpriteCount - 1.
    if (Concepto* c = selected_concepto(model)) c->sprite_id = (c->sprite_id + 1) % kSpriteCount;
    return model;
}

Model on_msg(Model model, const msg::ToggleHack&, const AppHandle&) {
    Concepto* c = selected_concepto(model);
    if (!c) return model;
    if (c->hack) {
        c->hack.reset();
        return model;
    }
    // A new hack always fires, forcing Sincronizar for a duration of 30.
    c->hack = BehaviorHack{.trigger = trigger::Always{},
                           .forced_action = static_cast<std::uint8_t>(Action::Sincronizar),
                           .duration = 30};
    return model;
}

Model on_msg(Model model, const msg::CycleHackTrigger&, const AppHandle&) {
    if (BehaviorHack* hack = selected_hack(model)) hack->trigger = std::visit(NextTrigger{}, hack->trigger);
    return model;
}

Model on_msg(Model model, const msg::CycleForcedAction&, const AppHandle&) {
    if (BehaviorHack* hack = selected_hack(model))
        hack->forced_action = static_cast<std::uint8_t>((hack->forced_action + 1) % kActionCount);
    return model;
}

Model on_msg(Model model, const msg::BumpTriggerValue& bump, const AppHandle&) {
    BehaviorHack* hack = selected_hack(model);
    if (!hack) return model;
    // Only the active trigger kind has a value to bump; with Always the change is ignored.
    if (auto* energia = std::get_if<trigger::EnergiaBajo>(&hack->trigger))
        energia->value =
            bumped(energia->value, bump.change, edit_range::kEnergiaBajoMin, edit_range::kEnergiaBajoMax);
    if (auto* edad = std::get_if<trigger::EdadSobre>(&hack->trigger))
        edad->value = bumped(edad->value, bump.change, 0.0f, static_cast<float>(edit_range::kEdadSobreMax));
    return model;
}

Model on_msg(Model model, const msg::BumpHackDuration& bump, const AppHandle&) {
    if (BehaviorHack* hack = selected_hack(model))
        hack->duration = bumped(hack->duration, bump.change, static_cast<float>(edit_range::kDurationMin),
                                static_cast<float>(edit_range::kDurationMax));
    return model;
}

}  // namespace florvane
