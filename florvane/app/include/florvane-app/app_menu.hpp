#pragma once
// The menu bar's model, derived afresh from the application model by every
// caller, and the map from its command ids to messages.

#include <florvane-app/model.hpp>
#include <florvane-app/msg.hpp>
#include <florvane-app/update.hpp>

#include <app-bus/menu.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace florvane {

// The five menus "Archivo", "Editar", the simulation's, "Ver" and "Ayuda" with
// their 28 entries. Labels that are message ids are looked up in the current
// locale at every call; the simulation's first entry reads "Pausar" while the
// simulation runs, else "Reproducir". The edit entries are enabled by the
// rename field (active, history, selection, text), the two concept entries by
// a selection, "Volver al presente" by a rewound view; all others always.
[[nodiscard]] appbus::AppMenu app_menu(const Model& model);

// The message a command id stands for, by exact byte comparison; none for
// any other id (another letter case, a trailing blank, an empty id).
[[nodiscard]] std::optional<Msg> command_message(std::string_view id);

// `update` of the command's message, which runs the plan-request tail itself;
// an unknown id gives the model back unchanged. No enabled flag is checked:
// the message's own handler decides what the command does in this state.
[[nodiscard]] Model handle_menu_command(Model model, std::string id, const AppHandle& handle);

}  // namespace florvane
