#pragma once
// The rename field of the selected concept and its edit menu. The rename is
// live: every handled key writes the field's text into the concept's `id`,
// but only into the concept the rename started on (`rename_target`) and only
// while it is the valid selection; otherwise keys edit the field alone.
// A replaced concept list ends the rename and forgets its target
// (`conceptos_replaced`), so a write never reaches a list other than the one
// the rename started in.
// Every message here is a no-op while no rename is in progress.

#include <florvane-app/model.hpp>
#include <florvane-app/msg.hpp>
#include <florvane-app/update.hpp>

namespace florvane {

// With a valid selection: the field takes a copy of its `id` (caret at the
// end, no history), the rename starts and remembers the concept, and the side
// panel shows the field (the concepts tab, scrolled to it when it was out of
// view).
Model on_msg(Model model, const msg::RenameConcepto& rename, const AppHandle& handle);
Model on_msg(Model model, const msg::EndRename& end, const AppHandle& handle);
// The key to the field; a used key writes the text into the target concept.
Model on_msg(Model model, const msg::RenameKey& key, const AppHandle& handle);
// Pointer and input-method events to the field; they never write the `id`.
Model on_msg(Model model, const msg::RenameInput& input, const AppHandle& handle);
// Opens the edit menu at the point (hovered none, the menu bar closed) with
// its 80 ms fade and the frames that draw it.
Model on_msg(Model model, const msg::OpenEditMenu& open, const AppHandle& handle);
// Moves the edit menu's highlight over the rows the field allows now.
Model on_msg(Model model, const msg::EditMenuStep& step, const AppHandle& handle);
// The hovered row's action, when it has one the field allows: the menu closes
// and the action is applied; otherwise nothing.
Model on_msg(Model model, const msg::EditMenuActivate& activate, const AppHandle& handle);
// The menu closes and the action is applied.
Model on_msg(Model model, const msg::EditMenuAction& action, const AppHandle& handle);

// Applies the action to the field's editor with the model's clipboard; a
// change of text is written into the target concept.
void apply_edit_menu_action(Model& model, vossmer::context_menu::EditAction action);

}  // namespace florvane
