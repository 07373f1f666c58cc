#pragma once
// The widget gallery: one window showing every widget of the controls, icon,
// menu and text-field libraries in its states, in the "Dark" or the "Light"
// theme, with the menu bar's first dropdown and a context menu with an open
// submenu showing at start. It is an application like any other (model,
// messages, update, view, overlay, keys), so the views are tested without a
// window and the program only hands these functions to the runtime.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <app-bus/menu.hpp>
#include <vossmer-compositor/view.hpp>
#include <vossmer-context-menu/edit_menu.hpp>
#include <vossmer-context-menu/item.hpp>
#include <vossmer-controls/toast_model.hpp>
#include <vossmer-input/key_event.hpp>
#include <vossmer-text-input/events.hpp>
#include <vossmer-text-input/state.hpp>
#include <vossmer-theme/theme.hpp>

namespace vossmer::gallery {

// The window the gallery is laid out for; the layout is fixed, a larger
// window shows more background.
inline constexpr float kWindowWidth = 1000.0f;
inline constexpr float kWindowHeight = 690.0f;

// Which context menu is open.
enum class ContextMenuKind : std::uint8_t { none, object, edit };

// The text fields, in the order the model holds them.
enum class FieldId : std::uint8_t { text, empty, password };
inline constexpr std::size_t kFieldCount = 3;

// Where the gallery stands: the theme, the sliders' values, the live toasts,
// the menus with their keyboard highlights, and three text fields (one with a
// selection, an empty one showing its placeholder, a masked one) with the
// clipboard of their own that the edit menu works on.
struct Model {
    // "Dark" or "Light".
    std::string_view theme = "Dark";
    // What the menus are placed in.
    float viewport_w = kWindowWidth;
    float viewport_h = kWindowHeight;
    std::array<float, 4> sliders{0.0f, 0.35f, 1.0f, 0.7f};
    std::vector<controls::Toast> toasts;
    std::optional<std::size_t> bar_open;
    std::int64_t bar_highlight = -1;
    ContextMenuKind context = ContextMenuKind::none;
    float context_x = 0.0f;
    float context_y = 0.0f;
    std::int64_t context_highlight = -1;
    std::optional<std::size_t> submenu;
    std::array<text_input::TextInputState, kFieldCount> fields;
    // The field that takes the keys, and the one the edit menu works on.
    FieldId focused = FieldId::text;
    FieldId edit_target = FieldId::text;
    // What the fields' clipboard holds; the gallery keeps its own, in memory.
    std::optional<std::string> clipboard;
    // What happened last, shown under the buttons.
    std::string last_event;
};

struct ButtonClicked {
    std::string name;
    bool operator==(const ButtonClicked&) const = default;
};
struct ThemeSwitched {
    bool operator==(const ThemeSwitched&) const = default;
};
struct SliderDragged {
    std::size_t index = 0;
    float change = 0.0f;
    bool operator==(const SliderDragged&) const = default;
};
struct ToastDismissed {
    std::uint64_t id = 0;
    bool operator==(const ToastDismissed&) const = default;
};
// A title of the bar was clicked or entered: the menu to open, none to close.
struct MenuBarToggled {
    std::optional<std::size_t> menu;
    bool operator==(const MenuBarToggled&) const = default;
};
struct MenuCommandChosen {
    std::string command;
    bool operator==(const MenuCommandChosen&) const = default;
};
// A right click, or a button that opens a menu; (x, y) in the window.
struct ContextMenuRequested {
    ContextMenuKind kind = ContextMenuKind::object;
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const ContextMenuRequested&) const = default;
};
struct ContextMenuDismissed {
    bool operator==(const ContextMenuDismissed&) const = default;
};
struct ContextRowChosen {
    std::size_t row = 0;
    bool operator==(const ContextRowChosen&) const = default;
};
struct ContextSubRowChosen {
    std::size_t parent = 0;
    std::size_t row = 0;
    bool operator==(const ContextSubRowChosen&) const = default;
};
struct ContextRowEntered {
    bool has_children = false;
    std::size_t row = 0;
    bool operator==(const ContextRowEntered&) const = default;
};
struct EditActionChosen {
    context_menu::EditAction action = context_menu::EditAction::Undo;
    bool operator==(const EditActionChosen&) const = default;
};
// What a text field reported (a key when it has the focus).
struct FieldEvent {
    FieldId field = FieldId::text;
    text_input::TextInputEvent event;
    bool operator==(const FieldEvent&) const = default;
};
// Tab, or a press on a field.
struct FieldFocused {
    FieldId field = FieldId::text;
    bool operator==(const FieldFocused&) const = default;
};
// Up or down in the topmost open menu.
struct HighlightMoved {
    std::int32_t direction = 1;
    bool operator==(const HighlightMoved&) const = default;
};
// Enter on the topmost open menu.
struct HighlightChosen {
    bool operator==(const HighlightChosen&) const = default;
};

using Msg = std::variant<ButtonClicked, ThemeSwitched, SliderDragged, ToastDismissed, MenuBarToggled,
                         MenuCommandChosen, ContextMenuRequested, ContextMenuDismissed, ContextRowChosen,
                         ContextSubRowChosen, ContextRowEntered, EditActionChosen, FieldEvent, FieldFocused,
                         HighlightMoved, HighlightChosen>;

// The bar's menus: "Archivo" (icons, shortcuts, a disabled entry and
// separators), "Ver" and "Ayuda".
appbus::AppMenu gallery_menus();

// The object menu's rows: icons, a disabled row, a separator, a checked and
// an unchecked row, a submenu parent ("Exportar", row 5), a glyph drawn as
// text and a danger row.
std::vector<context_menu::ContextMenuItem> object_menu_items();
inline constexpr std::size_t kExportRow = 5;

// The gallery at start in the named theme: four toasts, the first dropdown
// open with its second row highlighted, the object menu open at the upper
// right with its "Exportar" submenu, the focused text field holding "Hola,
// galería" with "galería" selected and the password field holding "secreto".
Model initial_model(std::string_view theme = "Dark");

// The theme the model names; "Dark" for an unknown name.
theme::Theme theme_of(const Model& model);

// The edit menu's flags for a text field (masked for the password field).
context_menu::EditFlags field_flags(const Model& model, FieldId field);

Model update(Model model, Msg msg);

// The window's content: the menu bar's titles and the widget panels, with the
// toast stack over them.
compositor::View<Msg> view(const Model& model);

// The open menus over the window: the bar's dropdown, then the context menu;
// none while neither is open. With both open, only the dropdown dims the
// window.
std::optional<compositor::View<Msg>> view_overlay(const Model& model);

// While a menu is open: Escape closes the topmost one, up and down move its
// highlight, Enter chooses the highlighted row, left and right switch the
// bar's menus while no context menu is open. Otherwise Tab moves the focus to
// the next field and every other key goes to the focused field.
std::optional<Msg> on_key(const Model& model, const input::KeyEvent& key);

}  // namespace vossmer::gallery
