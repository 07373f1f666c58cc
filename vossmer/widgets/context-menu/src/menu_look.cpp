/*
 * Maps a theme onto the context menu's look. Several look fields share one theme colour, and the
 * backdrop is fixed black at alpha 64 of 255. The panel style's corner radius and look.radius are
 * both 10.
 */
#include "vossmer-context-menu/menu_look.hpp"

namespace vossmer::context_menu {

MenuLook themed_menu_look(const theme::Theme& theme) {
    MenuLook look;
    look.background = theme.panel;
    look.row_hover = theme.raised;
    look.row_highlight = theme.selection;
    look.text = look.text_highlight = theme.text;
    look.text_secondary = look.text_disabled = look.title_color = look.icon = theme.text_secondary;
    look.danger = theme.danger;
    look.accent = theme.accent_alt;
    look.border = look.separator = theme.border;
    look.backdrop = theme::rgba8(0, 0, 0, 64);
    look.panel = controls::PanelStyle{.base = theme.panel,
                                      .highlight = theme.accent_alt,
                                      .corner_radius = 10.0,
                                      .highlight_strength = 0.0f,
                                      .gradient_delta = 0.03f};
    look.radius = 10.0;
    return look;
}

}  // namespace vossmer::context_menu
