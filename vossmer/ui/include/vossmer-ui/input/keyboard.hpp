#pragma once
// The keyboard pipeline of the main window: the diagnostic line, the
// synthetic repeat's bookkeeping, Tab focus traversal, the copy of selected
// text with Ctrl or Meta + C, and last `App::on_key`.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/apply.hpp>
#include <vossmer-ui/handle.hpp>
#include <vossmer-ui/input/hit_cache.hpp>
#include <vossmer-ui/input/keys.hpp>
#include <vossmer-ui/windows/runtime_state.hpp>

#include <vossmer-compositor/hit.hpp>

#include <functional>
#include <string_view>

namespace vossmer::ui {

// Where a copied selection goes: `copy_to_clipboard` in the runtime.
using CopySink = std::function<void(std::string_view)>;

namespace detail {

// Tab and Shift+Tab over the focus ids of the main tree's laid-out nodes;
// false (nothing done) without a cache or a focusable node.
template <typename Msg>
bool traverse_focus(WindowState<Msg>& state, bool backwards) {
    if (!state.render_cache) return false;
    const auto ids =
        compositor::hit::focus_order(state.render_cache->mounted.nodes, state.render_cache->layout);
    if (ids.empty()) return false;
    state.focus = compositor::hit::next_focus(ids, state.focus, backwards);
    state.invalidar_render();
    state.window.request_redraw();
    return true;
}

// The selected piece of the selection's text; false (nothing copied) without
// a selection, a cache, its node, or a non-empty piece on character
// boundaries.
template <typename Msg>
bool copy_selection(WindowState<Msg>& state, const CopySink& copy) {
    if (!state.selection || !state.render_cache) return false;
    const auto node = selectable_by_key(*state.render_cache, state.selection->selectable);
    if (!node) return false;
    const auto piece = recorte_de_texto(node->text->text, state.selection->range.text_range());
    if (!piece || piece->empty()) return false;
    copy(*piece);
    return true;
}

}  // namespace detail

// One key event of the main window at `now` (the loop's clock).
template <App A>
void handle_keyboard_input(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                           const KeyboardInput& event, motion::Clock::time_point now, const CopySink& copy) {
    depurar_tecla(event, state.modifiers);
    anotar_repeticion(state.key_repeat, state.platform_repeat, event, state.modifiers, now);
    input::KeyEvent key = key_event_of(event, state.modifiers, event.repeat);
    if (!key.released) {
        if (key.key.is(input::NamedKey::Tab) && detail::traverse_focus(state, key.shift)) return;
        if ((key.ctrl || key.meta) && key_is_char(key.key, U'c') && detail::copy_selection(state, copy))
            return;
    }
    apply_handler_message(state, handle, A::on_key(*state.model, key));
}

}  // namespace vossmer::ui
