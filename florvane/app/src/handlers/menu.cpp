/*
 * Drives the menu bar: opening it with a fade, moving the highlight, turning an activation into a
 * command, and closing it, plus dismissing toasts and the onboarding bar. `menu_command_of`
 * resolves a message to a command, and `run_menu_command` closes the bar before dispatching it.
 * The `on_msg` overloads only adjust the open and hovered state. The open menu's index and the
 * hovered row (-1 for none) are the state these functions share.
 */
#include "handlers/menu.hpp"

#include <florvane-app/app_menu.hpp>
#include <florvane-app/jobs.hpp>
#include <vossmer-context-menu/menubar_nav.hpp>

#include <algorithm>
#include <utility>

namespace florvane {
namespace {

// The command of the hovered row of the open menu when that row is enabled.
std::optional<std::string> activated_command(const Model& model) {
    if (!model.menubar_open) return std::nullopt;
    // The menus are rebuilt from the model on each call, so a row's enabled flag follows the
    // current state.
    const appbus::AppMenu menus = app_menu(model);
    const std::size_t open = *model.menubar_open;
    std::optional<std::string> command =
        vossmer::context_menu::menubar_command_at(menus, open, model.menubar_hovered);
    if (!command) return std::nullopt;
    // `menubar_command_at` gives a disabled row's command too.
    const auto rows = vossmer::context_menu::dropdown_items(menus.menus[open]).rows;
    // The hovered index reads the enabled flag of the same row for which a command came back
    // above.
    if (!rows[static_cast<std::size_t>(model.menubar_hovered)].enabled) return std::nullopt;
    return command;
}

}  // namespace

vossmer::motion::Tween<float> menu_fade_in() {
    // A fresh tween is built on each open, so reopening restarts the fade from 0.
    return vossmer::motion::Tween<float>{
        .start = vossmer::motion::Clock::now(),
        .duration = kMenuFade,
        .easing = vossmer::motion::ease_out_cubic,
        .from = 0.0f,
        .to = 1.0f,
    };
}

std::optional<std::string> menu_command_of(const Model& model, const Msg& message) {
    // A `MenuCommand` carries its id directly; a `MenubarActivate` must be resolved against the
    // open menu and its hovered row.
    if (const auto* command = std::get_if<msg::MenuCommand>(&message)) return command->command;
    if (std::holds_alternative<msg::MenubarActivate>(message)) return activated_command(model);
    return std::nullopt;
}

Model run_menu_command(Model model, std::string command, const AppHandle& handle) {
    // Closed before the command runs, so a command that opens a menu is not undone afterwards.
    model.menubar_open.reset();
    return handle_menu_command(std::move(model), std::move(command), handle);
}

Model on_msg(Model model, const msg::MenubarOpen& open, const AppHandle& handle) {
    model.menubar_open = open.menu;
    // A newly opened menu starts with no row highlighted.
    model.menubar_hovered = -1;
    model.edit_menu_at.reset();
    if (open.menu) {
        // With no menu given, the previous fade is left as it was and no frames are started.
        model.menubar_fade = menu_fade_in();
        start_menu_fade_frames(handle);
    }
    return model;
}

Model on_msg(Model model, const msg::MenubarNav& nav, const AppHandle&) {
    if (!model.menubar_open) return model;
    model.menubar_hovered = vossmer::context_menu::menubar_nav(app_menu(model), *model.menubar_open,
                                                               model.menubar_hovered, nav.direction);
    return model;
}

Model on_msg(Model model, const msg::MenubarActivate&, const AppHandle&) {
    return model;
}

Model on_msg(Model model, const msg::MenuCommand& command, const AppHandle& handle) {
    return run_menu_command(std::move(model), command.command, handle);
}

Model on_msg(Model model, const msg::AnimFrame&, const AppHandle&) {
    return model;
}

Model on_msg(Model model, const msg::CloseMenus&, const AppHandle&) {
    model.menubar_open.reset();
    model.menubar_hovered = -1;
    model.edit_menu_at.reset();
    model.edit_menu_hovered = -1;
    return model;
}

Model on_msg(Model model, const msg::DismissToast& dismiss, const AppHandle&) {
    std::erase_if(model.toasts,
                  [&](const vossmer::controls::Toast& toast) { return toast.id == dismiss.id; });
    return model;
}

Model on_msg(Model model, const msg::DismissOnboarding&, const AppHandle&) {
    // The onboarding bar hides through the same `interacted` flag that a canvas click or a camera
    // pan sets.
    model.interacted = true;
    return model;
}

}  // namespace florvane
