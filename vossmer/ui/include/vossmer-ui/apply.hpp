#pragma once
// The one procedure by which every input path applies a message that a view
// handler or `App::on_key` returned: take the model out, run `update` through
// the watchdog, put the model back, drop the render cache and ask the main
// window for a redraw.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/diagnostics/vigia.hpp>
#include <vossmer-ui/handle.hpp>
#include <vossmer-ui/windows/runtime_state.hpp>

#include <optional>
#include <source_location>
#include <utility>
#include <vector>

namespace vossmer::ui {

// `update` with the message; the state's model must be present (it always is
// outside `update`).
template <App A>
void apply_handler_message(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                           typename A::Msg message,
                           std::source_location where = std::source_location::current()) {
    typename A::Model model = std::move(*state.model);
    state.model.reset();
    state.model.emplace(vigia::aplicar_update<A>(std::move(model), std::move(message), handle, where));
    state.invalidar_render();
    state.window.request_redraw();
}

// The same for a message that may be absent: nothing happens without one.
template <App A>
void apply_handler_message(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                           std::optional<typename A::Msg> message,
                           std::source_location where = std::source_location::current()) {
    if (message) apply_handler_message(state, handle, std::move(*message), where);
}

// Several messages with one model hand-over, one invalidation and one redraw
// request; nothing at all for an empty list.
template <App A>
void apply_handler_messages(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                            std::vector<typename A::Msg> messages,
                            std::source_location where = std::source_location::current()) {
    if (messages.empty()) return;
    typename A::Model model = std::move(*state.model);
    state.model.reset();
    for (typename A::Msg& message : messages)
        model = vigia::aplicar_update<A>(std::move(model), std::move(message), handle, where);
    state.model.emplace(std::move(model));
    state.invalidar_render();
    state.window.request_redraw();
}

}  // namespace vossmer::ui
