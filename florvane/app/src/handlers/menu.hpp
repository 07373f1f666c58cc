#pragma once
// The menu bar's messages, the toasts' dismissal and the onboarding bar's.

#include <florvane-app/model.hpp>
#include <florvane-app/msg.hpp>
#include <florvane-app/update.hpp>

#include <optional>
#include <string>

namespace florvane {

// The opening fade of a menu: from now, 80 ms, ease-out cubic, 0 to 1.
vossmer::motion::Tween<float> menu_fade_in();

// The command a message runs: a `MenuCommand`'s id, or the hovered row's of
// the open menu for a `MenubarActivate` when that row is enabled; none for
// other messages, a disabled row, a separator or no hovered row.
std::optional<std::string> menu_command_of(const Model& model, const Msg& message);

// Closes the menu bar and hands the command to `handle_menu_command`, whose
// nested `update` has run the plan-request tail.
Model run_menu_command(Model model, std::string command, const AppHandle& handle);

// Opens the menu (hovered none, the edit menu closed) and starts its 80 ms
// fade with the frames that draw it; none closes the bar without a fade.
Model on_msg(Model model, const msg::MenubarOpen& open, const AppHandle& handle);
// Moves the open menu's highlight; nothing with no menu open.
Model on_msg(Model model, const msg::MenubarNav& nav, const AppHandle& handle);
// Reaches `update` only when it runs no command: nothing changes.
Model on_msg(Model model, const msg::MenubarActivate& activate, const AppHandle& handle);
// Never reached through `update`, which hands every `MenuCommand` to
// `run_menu_command` before the visit. It stays because the visit needs an
// overload for every message, and it takes that same road.
Model on_msg(Model model, const msg::MenuCommand& command, const AppHandle& handle);
// A frame of a running animation (a menu's fade): its redraw is its effect,
// the model stays as it was.
Model on_msg(Model model, const msg::AnimFrame& frame, const AppHandle& handle);
// Closes the menu bar and the edit menu, their highlights none.
Model on_msg(Model model, const msg::CloseMenus& close, const AppHandle& handle);
// Removes every toast of that id; an absent id is no error.
Model on_msg(Model model, const msg::DismissToast& dismiss, const AppHandle& handle);
// Hides the onboarding bar.
Model on_msg(Model model, const msg::DismissOnboarding& dismiss, const AppHandle& handle);

}  // namespace florvane
