#pragma once
// The ready-to-show spec of a text field's editing menu, titled "Edición".

#include <algorithm>
#include <utility>

#include <vossmer-theme/theme.hpp>

#include "vossmer-context-menu/context_menu.hpp"
#include "vossmer-context-menu/edit_menu.hpp"
#include "vossmer-context-menu/menu_look.hpp"

namespace vossmer::context_menu {

// The spec of the edit menu at (x, y) for the flags, with no keyboard
// highlight; a chosen row gives `on_action` of its action.
template <typename Msg, typename OnAction>
ContextMenuSpec<Msg> edit_context_menu(float x, float y, float viewport_w, float viewport_h,
                                       const theme::Theme& theme, const EditFlags& flags, Msg on_close,
                                       OnAction on_action) {
    EditEntries menu = entries(flags);
    ContextMenuSpec<Msg> spec;
    spec.items = std::move(menu.rows);
    spec.title = "Edición";
    spec.on_close = std::move(on_close);
    spec.on_pick = compositor::make_handler<Msg(std::size_t)>(
        [actions = std::move(menu.actions), on_action = std::move(on_action)](std::size_t row) {
            return on_action(actions[std::min(row, actions.size() - 1)]);
        });
    spec.x = x;
    spec.y = y;
    spec.viewport_w = viewport_w;
    spec.viewport_h = viewport_h;
    spec.hovered = -1;
    apply_look(spec, themed_menu_look(theme));
    return spec;
}

}  // namespace vossmer::context_menu
