#pragma once
// The selected concept, the concept a rename writes, and the one road every
// replacement of the live concept list takes. Indices into the list come from
// earlier frames and earlier lists: they are checked here, never trusted.

#include <florvane-app/model.hpp>
#include <florvane-core/world.hpp>

namespace florvane {

// The selected concept of the live world; none without a selection or with an
// index at or past the end of the list.
[[nodiscard]] Concepto* selected_concepto(Model& model);
[[nodiscard]] const Concepto* selected_concepto(const Model& model);

// The concept a rename writes: the one it started on, while that concept is
// the valid selection; none otherwise. A replaced list has forgotten the
// target (`conceptos_replaced`), so it never names a concept of a newer list.
[[nodiscard]] Concepto* rename_concepto(Model& model);

// Starts a rename of the valid selection: the field takes a copy of its `id`
// and the rename remembers the concept. Nothing without a valid selection;
// whether it started.
bool start_rename(Model& model);

// After the live concept list was replaced or lost entries (reseed, the
// restart after an extinction, a loaded pack or scenario, sown, cleared or
// deleted concepts): the rename ends (its field and edit menu closed, keys
// back to the window) and nothing is selected or renamed, so no index taken
// before names a concept of the new list. A concept drag stops with the
// selection it moves.
void conceptos_replaced(Model& model);

}  // namespace florvane
