#pragma once
// The colours and panel style that the edit menu and the menu bar's dropdown
// take from a theme.

#include <vossmer-controls/panel.hpp>
#include <vossmer-theme/theme.hpp>

#include "vossmer-context-menu/context_menu.hpp"

namespace vossmer::context_menu {

struct MenuLook {
    theme::Rgba background, row_hover, row_highlight, text, text_highlight, text_secondary, text_disabled,
        danger, title_color, icon, accent, border, separator, backdrop;
    controls::PanelStyle panel;
    double radius = 0.0;
};

// Panel `panel`, rows `raised` under the pointer and `selection` when
// highlighted, text `text`, secondary text `text_secondary`, accent
// `accent_alt`, lines `border`, backdrop black at 64/255, radius 10.
MenuLook themed_menu_look(const theme::Theme& theme);

template <typename Msg>
void apply_look(ContextMenuSpec<Msg>& spec, const MenuLook& look) {
    spec.background = look.background;
    spec.row_hover = look.row_hover;
    spec.row_highlight = look.row_highlight;
    spec.text = look.text;
    spec.text_highlight = look.text_highlight;
    spec.text_secondary = look.text_secondary;
    spec.text_disabled = look.text_disabled;
    spec.danger = look.danger;
    spec.title_color = look.title_color;
    spec.icon = look.icon;
    spec.accent = look.accent;
    spec.border = look.border;
    spec.separator = look.separator;
    spec.backdrop = look.backdrop;
    spec.panel = look.panel;
    spec.radius = look.radius;
}

}  // namespace vossmer::context_menu
