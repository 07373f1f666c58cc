/*
 * Resolves the selected concept and the rename target of a model by index into the live world's
 * concept list. The index is checked on each call, so a stale selection yields null rather than a
 * wrong element. conceptos_replaced drops the selection, the rename target, the rename flag and
 * the edit menu state when the list is swapped.
 */
#include "florvane-app/selection.hpp"

#include <vector>

namespace florvane {
namespace {

// The selected concept of a model, const or not; none for no or a stale index.
template <class M>
auto* selected_in(M& model) {
    auto& items = model.sim.world.conceptos.items;
    using Pointer = decltype(&items[0]);
    if (!model.selected || *model.selected >= items.size()) return Pointer{nullptr};
    return &items[*model.selected];
}

}  // namespace

Concepto* selected_concepto(Model& model) {
    return selected_in(model);
}

const Concepto* selected_concepto(const Model& model) {
    return selected_in(model);
}

Concepto* rename_concepto(Model& model) {
    // Only while the rename began on the current selection.
    if (model.rename_target != model.selected) return nullptr;
    return selected_concepto(model);
}

bool start_rename(Model& model) {
    const Concepto* concepto = selected_concepto(model);
    if (concepto == nullptr) return false;
    model.rename_field.set_text(concepto->id);
    model.renaming = true;
    model.rename_target = model.selected;
    return true;
}

void conceptos_replaced(Model& model) {
    model.renaming = false;
    model.edit_menu_at.reset();
    model.edit_menu_hovered = -1;
    model.selected.reset();
    model.rename_target.reset();
}

}  // namespace florvane
