#include "florvane-app/update.hpp"

#include <florvane-app/jobs.hpp>

#include <concepts>
#include <cstddef>
#include <utility>
#include <variant>

// Every message's handler is an overload of `on_msg(Model, const msg::X&,
// const AppHandle&)`, declared in a private header per concern under
// handlers/ and defined in its own source file. A message without one does
// not compile: adding a message takes its handler, and adding a concern takes
// one #include line below and one source line in CMakeLists.txt.
#include "handlers/control.hpp"
#include "handlers/editing.hpp"
#include "handlers/ensemble.hpp"
#include "handlers/jobs.hpp"
#include "handlers/menu.hpp"
#include "handlers/params.hpp"
#include "handlers/phase.hpp"
#include "handlers/plan.hpp"
#include "handlers/rename.hpp"
#include "handlers/scenario.hpp"

namespace florvane {
namespace {

template <class M>
concept Handled = requires(Model model, const M& message, const AppHandle& handle) {
    { on_msg(std::move(model), message, handle) } -> std::same_as<Model>;
};

// Names the message that has no handler in the compiler's report.
template <class M>
constexpr bool has_handler() {
    static_assert(Handled<M>, "this message has no on_msg handler");
    return true;
}

static_assert([]<std::size_t... I>(std::index_sequence<I...>) {
    return (has_handler<std::variant_alternative_t<I, Msg>>() && ...);
}(std::make_index_sequence<kMsgCount>{}));

}  // namespace

Model update(Model model, Msg message, const AppHandle& handle) {
    // Menu commands belong here, before the visit: `MenuCommand`, and a
    // `MenubarActivate` that runs a command, close the menu bar and return the
    // model of the nested `update` of the mapped message, which has run the
    // tail itself.
    if (std::optional<std::string> command = menu_command_of(model, message))
        return run_menu_command(std::move(model), std::move(*command), handle);
    model = std::visit([&](const auto& m) { return on_msg(std::move(model), m, handle); }, message);
    keep_panel_scroll_in_limit(model);
    pedir_plan_si_cambio(model, handle);
    return model;
}

}  // namespace florvane
