#pragma once
// Concept editing: selecting, creating, removing and tuning the concepts of
// the live world, also while a rewound snapshot is on display. A handler that
// needs a valid selection (an index below the number of concepts) or a hack
// and finds none changes nothing; a change that is not a number leaves its
// field as it was.

#include <florvane-app/model.hpp>
#include <florvane-app/msg.hpp>
#include <florvane-app/update.hpp>

namespace florvane {

// The pick reach of a concept is its radius, at most this many cells.
inline constexpr float kMaxPickRadius = 3.0f;
// Where `CrearConcepto` puts a concept: the centre of the map.
inline constexpr float kNewConceptoAt = 120.0f;
inline constexpr std::uint32_t kSpriteCount = 9;

// Sets `interacted`, then selects the first concept in list order whose centre
// lies within its pick reach of the point (the boundary included), else
// creates one at the point, clamped into the map, and selects it.
Model on_msg(Model model, const msg::CanvasClick& click, const AppHandle& handle);
// Creates a concept at the centre of the map, occupied or not, and selects it.
Model on_msg(Model model, const msg::CrearConcepto& create, const AppHandle& handle);
Model on_msg(Model model, const msg::SelectConcepto& select, const AppHandle& handle);
Model on_msg(Model model, const msg::DeselectConcepto& deselect, const AppHandle& handle);
// Nothing selected afterwards in every case; a valid selection is
// swap-removed (through `conceptos_replaced`, which ends a rename) and every
// agent's hack timer reset.
Model on_msg(Model model, const msg::DeleteConcepto& remove, const AppHandle& handle);
// No concepts, every hack timer reset; then `conceptos_replaced`.
Model on_msg(Model model, const msg::LimpiarConceptos& clear, const AppHandle& handle);
// The built-in "default" concepts, then `conceptos_replaced`; hack timers run on.
Model on_msg(Model model, const msg::SembrarConceptos& seed, const AppHandle& handle);

// Tuning the selected concept.
Model on_msg(Model model, const msg::DragConcepto& drag, const AppHandle& handle);
Model on_msg(Model model, const msg::BumpConceptoMod& bump, const AppHandle& handle);
Model on_msg(Model model, const msg::BumpConceptoRadius& bump, const AppHandle& handle);
Model on_msg(Model model, const msg::CycleSprite& cycle, const AppHandle& handle);
// Removes the hack, or adds a new one: always, 30 ticks, "Sincronizar".
Model on_msg(Model model, const msg::ToggleHack& toggle, const AppHandle& handle);
// Always, then energy below 15, then age above 100, then always again.
Model on_msg(Model model, const msg::CycleHackTrigger& cycle, const AppHandle& handle);
Model on_msg(Model model, const msg::CycleForcedAction& cycle, const AppHandle& handle);
// The energy threshold into [0, 100]; the age threshold into [0, 1000] as a
// 32-bit float, truncated.
Model on_msg(Model model, const msg::BumpTriggerValue& bump, const AppHandle& handle);
// The duration into [1, 500] as a 32-bit float, truncated.
Model on_msg(Model model, const msg::BumpHackDuration& bump, const AppHandle& handle);

}  // namespace florvane
