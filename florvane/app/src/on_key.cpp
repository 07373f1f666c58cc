/*
 * Turns a key event into at most one message, taking the first case that applies: a released key,
 * an open menu bar, an open edit menu, a rename in progress, then the global shortcuts. A released
 * key reaches only the rename field.
 */
#include "florvane-app/on_key.hpp"

#include <florvane-app/app_menu.hpp>

namespace florvane {
namespace {

using vossmer::input::KeyEvent;
using vossmer::input::NamedKey;

std::optional<Msg> menubar_key(std::size_t open, std::size_t menus, const KeyEvent& key) {
    // With no menus, n is 1, so the modulo never divides by zero. With 3 menus and menu 0 open,
    // Left opens (0 + 3 − 1) % 3 = 2.
    const std::size_t n = menus == 0 ? 1 : menus;
    switch (key.key.named().value_or(NamedKey::Other)) {
        case NamedKey::Enter:
            return msg::MenubarActivate{};
        case NamedKey::Escape:
            return msg::CloseMenus{};
        case NamedKey::ArrowUp:
            return msg::MenubarNav{-1};
        case NamedKey::ArrowDown:
            return msg::MenubarNav{1};
        case NamedKey::ArrowLeft:
            return msg::MenubarOpen{(open + n - 1) % n};
        case NamedKey::ArrowRight:
            return msg::MenubarOpen{(open + 1) % n};
        default:
            return std::nullopt;
    }
}

std::optional<Msg> edit_menu_key(const KeyEvent& key) {
    switch (key.key.named().value_or(NamedKey::Other)) {
        case NamedKey::Enter:
            return msg::EditMenuActivate{};
        case NamedKey::Escape:
            return msg::CloseMenus{};
        case NamedKey::ArrowUp:
            return msg::EditMenuStep{-1};
        case NamedKey::ArrowDown:
            return msg::EditMenuStep{1};
        default:
            return std::nullopt;
    }
}

// The SDL back end reports the space bar as the named key with the text " ".
bool is_space(const KeyEvent& key) {
    return key.key.is(NamedKey::Space) || key.key.is_character(" ");
}

// One byte that is "r" once A to Z are folded to lower case.
bool is_letter_r(const KeyEvent& key) {
    const std::string* text = key.key.character();
    return text != nullptr && text->size() == 1 && ((*text)[0] == 'r' || (*text)[0] == 'R');
}

}  // namespace

std::optional<Msg> on_key(const Model& model, const KeyEvent& key) {
    if (key.released) {
        if (model.renaming) return msg::RenameKey{key};
        return std::nullopt;
    }
    if (model.menubar_open) return menubar_key(*model.menubar_open, app_menu(model).menus.size(), key);
    if (model.edit_menu_at) return edit_menu_key(key);
    if (model.renaming) {
        // During a rename, Enter and Escape end it instead of reaching the field.
        if (key.key.is(NamedKey::Enter) || key.key.is(NamedKey::Escape)) return msg::EndRename{};
        return msg::RenameKey{key};
    }
    // Space with Ctrl, Alt or Meta held does not toggle play, while Shift does not stop it.
    if (is_space(key) && !key.ctrl && !key.alt && !key.meta) return msg::TogglePlay{};
    // Unlike space, r or R resets the camera whatever modifiers are held.
    if (is_letter_r(key)) return msg::ResetCamera{};
    return std::nullopt;
}

}  // namespace florvane
