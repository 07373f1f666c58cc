// The gallery's model side: its menus, its start, the messages and the keys.

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include <vossmer-clipboard/clipboard.hpp>
#include <vossmer-context-menu/menubar_nav.hpp>
#include <vossmer-text-editor/state.hpp>

#include "vossmer-gallery/gallery.hpp"

namespace vossmer::gallery {
namespace {

using context_menu::ContextMenuItem;
using context_menu::EditAction;

// Where the object menu opens at start: its panel against the right edge, so
// that the submenu opens to the left.
constexpr float kObjectMenuX = kWindowWidth - 256.0f;
// Same top as the buttons panel in the view, so the object menu opens level with it.
constexpr float kObjectMenuY = 42.0f;

// Text placed in the first field at start; initial_model selects from column 6 to column 13, which
// covers "galería" if columns count characters.
constexpr const char* kFieldText = "Hola, galería";

// Spanish label for an edit action. SelectAll breaks out to the trailing return, so any value
// outside the listed cases also gets a label and every path returns.
std::string action_name(EditAction action) {
    switch (action) {
        case EditAction::Undo:
            return "Deshacer";
        case EditAction::Redo:
            return "Rehacer";
        case EditAction::Cut:
            return "Cortar";
        case EditAction::Copy:
            return "Copiar";
        case EditAction::Paste:
            return "Pegar";
        case EditAction::Delete:
            return "Eliminar";
        case EditAction::SelectAll:
            break;
    }
    return "Seleccionar todo";
}

// Spanish label for a key outcome. Ignored and any unlisted value fall through to "sin efecto".
std::string outcome_name(editor::KeyOutcome outcome) {
    switch (outcome) {
        case editor::KeyOutcome::Edited:
            return "editado";
        case editor::KeyOutcome::Handled:
            return "hecho";
        case editor::KeyOutcome::Ignored:
            break;
    }
    return "sin efecto";
}

// Builds a row with only a label; a null icon or shortcut leaves that field unset rather than
// setting it to an empty string.
ContextMenuItem row(const char* label, const char* icon = nullptr, const char* shortcut = nullptr) {
    ContextMenuItem item;
    item.label = label;
    if (icon) item.icon = std::string(icon);
    if (shortcut) item.shortcut = std::string(shortcut);
    return item;
}

// Indexes the fields by FieldId's numeric value. initial_model builds three states with the last
// one masked, so the FieldId values must follow that order.
text_input::TextInputState& field_at(Model& model, FieldId field) {
    return model.fields[static_cast<std::size_t>(field)];
}

// Loads a scratch in-memory clipboard from the model's text, or leaves it empty when the model has
// none. Callers write board.get() back into model.clipboard afterwards, which is how cuts and
// copies persist between messages.
clipboard::MemClipboard clipboard_holding(const std::optional<std::string>& text) {
    clipboard::MemClipboard board;
    if (text) board.set(*text);
    return board;
}

// Closes the context menu with nothing highlighted (-1) and no submenu, so the next menu does not
// open with stale state.
Model close_context(Model model) {
    model.context = ContextMenuKind::none;
    model.context_highlight = -1;
    model.submenu.reset();
    return model;
}

// Closes the menu bar dropdown and clears its highlight to -1.
Model close_bar(Model model) {
    model.bar_open.reset();
    model.bar_highlight = -1;
    return model;
}

// The highlight of the topmost open menu moved by `direction`.
Model move_highlight(Model model, std::int32_t direction) {
    // A context menu is drawn over the bar dropdown, so when one is open it takes the arrow keys
    // and the bar's highlight stays put.
    switch (model.context) {
        case ContextMenuKind::object:
            model.context_highlight =
                context_menu::step_highlight(object_menu_items(), model.context_highlight, direction);
            // Stepping off the row that owns the open submenu closes it. For example, with the
            // submenu of row 5 open, a step to row 6 resets it.
            if (model.submenu && static_cast<std::int64_t>(*model.submenu) != model.context_highlight)
                model.submenu.reset();
            return model;
        case ContextMenuKind::edit:
            // The edit menu's stepping depends on which actions are enabled for the target field,
            // so the flags are rebuilt on every step.
            model.context_highlight = context_menu::edit_menu_step(field_flags(model, model.edit_target),
                                                                   model.context_highlight, direction);
            return model;
        case ContextMenuKind::none:
            break;
    }
    // Reached only when no context menu is open; with no dropdown open either, the model is
    // returned unchanged.
    if (model.bar_open)
        model.bar_highlight =
            context_menu::menubar_nav(gallery_menus(), *model.bar_open, model.bar_highlight, direction);
    return model;
}

// The message Enter stands for in the topmost open menu; none when the
// highlight is on nothing that can be chosen.
std::optional<Msg> chosen_row(const Model& model) {
    // A highlight of -1 means nothing is highlighted, so Enter chooses nothing in the object menu.
    if (model.context_highlight >= 0 && model.context == ContextMenuKind::object) {
        const auto row = static_cast<std::size_t>(model.context_highlight);
        const std::vector<ContextMenuItem> rows = object_menu_items();
        // Out-of-range, disabled and separator rows yield no message. For example, row 1 ("Pegar")
        // is disabled, so Enter on it does nothing.
        if (row >= rows.size() || !rows[row].enabled || rows[row].separator) return std::nullopt;
        // A row with children opens its submenu, just as hovering it would, instead of being
        // chosen.
        if (!rows[row].children.empty()) return Msg(ContextRowEntered{true, row});
        return Msg(ContextRowChosen{row});
    }
    if (model.context == ContextMenuKind::edit) {
        const std::optional<EditAction> action =
            context_menu::edit_menu_action_at(field_flags(model, model.edit_target), model.context_highlight);
        if (!action) return std::nullopt;
        return Msg(EditActionChosen{*action});
    }
    // The bar dropdown answers Enter only when no context menu is above it.
    if (model.context == ContextMenuKind::none && model.bar_open) {
        const std::optional<std::string> command =
            context_menu::menubar_command_at(gallery_menus(), *model.bar_open, model.bar_highlight);
        if (!command) return std::nullopt;
        return Msg(MenuCommandChosen{*command});
    }
    return std::nullopt;
}

// Visitor that update runs over a Msg. It holds the model by value; each overload changes it for
// one message kind and moves it out as the result.
struct Apply {
    Model model;

    Model operator()(const ButtonClicked& m) {
        model.last_event = "Botón: " + m.name;
        return std::move(model);
    }
    Model operator()(const ThemeSwitched&) {
        // Any theme name other than "Dark" becomes "Dark".
        model.theme = model.theme == "Dark" ? "Light" : "Dark";
        model.last_event = "Tema: " + std::string(model.theme);
        return std::move(model);
    }
    Model operator()(const SliderDragged& m) {
        // Slider indices outside the list are ignored. The new value is clamped to [0, 1], so 0.9
        // plus a change of 0.3 gives 1.0.
        if (m.index >= model.sliders.size()) return std::move(model);
        float& value = model.sliders[m.index];
        value = std::clamp(value + m.change, 0.0f, 1.0f);
        return std::move(model);
    }
    Model operator()(const ToastDismissed& m) {
        // Removes every toast with this id; an unknown id leaves the list unchanged.
        std::erase_if(model.toasts, [&](const controls::Toast& toast) { return toast.id == m.id; });
        return std::move(model);
    }
    Model operator()(const MenuBarToggled& m) {
        const std::size_t count = gallery_menus().menus.size();
        // No menu, or an index past the last menu, closes the bar. Opening one closes any context
        // menu first, so at most one of the two is open after this message.
        if (!m.menu || *m.menu >= count) return close_bar(std::move(model));
        model = close_context(std::move(model));
        model.bar_open = m.menu;
        model.bar_highlight = -1;
        return std::move(model);
    }
    Model operator()(const MenuCommandChosen& m) {
        model = close_bar(std::move(model));
        // The theme command reuses the ThemeSwitched handler, so last_event reads "Tema: …" rather
        // than "Orden: …".
        if (m.command == "view.theme") return (*this)(ThemeSwitched{});
        model.last_event = "Orden: " + m.command;
        return std::move(model);
    }
    Model operator()(const ContextMenuRequested& m) {
        // Both kinds of menu are closed first, so a new context menu starts with no highlight and
        // no submenu.
        model = close_bar(close_context(std::move(model)));
        model.context = m.kind;
        model.context_x = m.x;
        model.context_y = m.y;
        return std::move(model);
    }
    Model operator()(const ContextMenuDismissed&) { return close_context(std::move(model)); }
    Model operator()(const ContextRowChosen& m) {
        const std::vector<ContextMenuItem> rows = object_menu_items();
        // A click on a submenu parent opens its submenu instead.
        if (m.row < rows.size() && !rows[m.row].children.empty())
            return (*this)(ContextRowEntered{true, m.row});
        model = close_context(std::move(model));
        // An out-of-range row still closes the menu but records no event.
        if (m.row < rows.size()) model.last_event = "Menú: " + rows[m.row].label;
        return std::move(model);
    }
    Model operator()(const ContextSubRowChosen& m) {
        const std::vector<ContextMenuItem> rows = object_menu_items();
        model = close_context(std::move(model));
        // The event is recorded only when both the parent row and the child row are in range; the
        // menu closes either way.
        if (m.parent < rows.size() && m.row < rows[m.parent].children.size())
            model.last_event = "Menú: " + rows[m.parent].label + " › " + rows[m.parent].children[m.row].label;
        return std::move(model);
    }
    Model operator()(const ContextRowEntered& m) {
        // Only the object menu has submenus, so hover messages are dropped while the edit menu is
        // open.
        if (model.context != ContextMenuKind::object) return std::move(model);
        model.context_highlight = static_cast<std::int64_t>(m.row);
        // Hovering a row without children closes any submenu that was open.
        model.submenu = m.has_children ? std::optional<std::size_t>(m.row) : std::nullopt;
        return std::move(model);
    }
    Model operator()(const EditActionChosen& m) {
        model = close_context(std::move(model));
        // Focus returns to the field the edit menu was opened for before the action is applied to
        // it.
        model.focused = model.edit_target;
        text_input::TextInputState& field = field_at(model, model.edit_target);
        // A masked field's text never reaches the clipboard.
        if (field.masked && (m.action == EditAction::Cut || m.action == EditAction::Copy))
            return std::move(model);
        clipboard::MemClipboard board = clipboard_holding(model.clipboard);
        // The action runs against the scratch clipboard, and the clipboard's contents are then
        // copied back, so Paste sees what an earlier Cut or Copy stored.
        const editor::KeyOutcome outcome = context_menu::apply(field.editor, m.action, board);
        model.clipboard = board.get();
        model.last_event = "Edición: " + action_name(m.action) + " (" + outcome_name(outcome) + ")";
        return std::move(model);
    }
    Model operator()(const FieldEvent& m) {
        // A secondary click opens the edit menu at the pointer. It goes through
        // ContextMenuRequested, which closes the bar and any earlier menu, and only then sets the
        // target and focus.
        if (const auto* click = std::get_if<text_input::SecondaryClick>(&m.event)) {
            model = (*this)(ContextMenuRequested{ContextMenuKind::edit, click->x, click->y});
            model.edit_target = m.field;
            model.focused = m.field;
            return std::move(model);
        }
        // A pointer press moves focus to that field before the field handles the event.
        if (std::holds_alternative<text_input::PointerDown>(m.event)) model.focused = m.field;
        clipboard::MemClipboard board = clipboard_holding(model.clipboard);
        (void)field_at(model, m.field).handle(m.event, board);
        model.clipboard = board.get();
        return std::move(model);
    }
    Model operator()(const FieldFocused& m) {
        model.focused = m.field;
        return std::move(model);
    }
    Model operator()(const HighlightMoved& m) { return move_highlight(std::move(model), m.direction); }
    // Resolves what Enter stands for and passes it back through update, so a key choice has the
    // same effect as clicking that row.
    Model operator()(const HighlightChosen&) {
        const std::optional<Msg> chosen = chosen_row(model);
        if (!chosen) return std::move(model);
        return update(std::move(model), *chosen);
    }
};

}  // namespace

// The menus are rebuilt on every call. Their order (Archivo 0, Ver 1, Ayuda 2) gives the indices
// held in bar_open and used by MenuBarToggled.
appbus::AppMenu gallery_menus() {
    appbus::MenuItem save = appbus::MenuItem("Guardar", "file.save").with_shortcut("Ctrl+S");
    save.icon = "💾";
    appbus::MenuItem open = appbus::MenuItem("Abrir…", "file.open").with_shortcut("Ctrl+O");
    open.icon = "📂";
    // Print is disabled and, like Quit, has a separator drawn before it.
    appbus::MenuItem print("Imprimir", "file.print");
    print.enabled = false;
    print.separator_before = true;
    appbus::MenuItem quit = appbus::MenuItem("Salir", "file.quit").with_shortcut("Ctrl+Q");
    quit.separator_before = true;
    appbus::MenuItem theme("Cambiar de tema", "view.theme");
    theme.icon = "🎨";
    return appbus::AppMenu{}
        .menu(appbus::Menu("Archivo")
                  .item(appbus::MenuItem("Nuevo", "file.new").with_shortcut("Ctrl+N"))
                  .item(std::move(open))
                  .item(std::move(save))
                  .item(std::move(print))
                  .item(std::move(quit)))
        .menu(appbus::Menu("Ver").item(std::move(theme)).item(appbus::MenuItem("Rejilla", "view.grid")))
        .menu(appbus::Menu("Ayuda").item(appbus::MenuItem("Acerca de la galería", "help.about")));
}

// Row indices into this list are what ContextRowChosen and ContextRowEntered carry. "Exportar"
// sits at index 5 (Copiar, Pegar, separator, grid, axes, Exportar), which the start state opens
// through kExportRow.
std::vector<ContextMenuItem> object_menu_items() {
    ContextMenuItem paste = row("Pegar", "⎘", "Ctrl+V");
    paste.enabled = false;
    ContextMenuItem grid = row("Mostrar rejilla");
    grid.checkmark = true;
    ContextMenuItem axes = row("Mostrar ejes");
    axes.checkmark = false;
    ContextMenuItem export_as = row("Exportar", "⧉");
    ContextMenuItem csv = row("Como CSV");
    csv.enabled = false;
    // The CSV child is disabled.
    export_as.children = {row("Como PNG", "🖼"), row("Como SVG"), csv};
    ContextMenuItem remove = row("Borrar", "🗑", "Supr");
    remove.danger = true;
    return {row("Copiar", "⧉", "Ctrl+C"), paste, ContextMenuItem::separator_row(), grid, axes, export_as,
            row("Símbolo", "Ж"),          remove};
}

Model initial_model(std::string_view theme) {
    using namespace std::chrono_literals;
    Model model;
    // Any name other than "Light" starts the gallery dark.
    model.theme = theme == "Light" ? "Light" : "Dark";
    // The toasts never expire on their own here; a fixed time keeps views equal.
    const controls::Toast::Clock::time_point start{};
    model.toasts = {
        controls::Toast::info(1, "Mundo guardado", 1h, start),
        controls::Toast::success(2, "Exportación terminada", 1h, start),
        controls::Toast::info(3, "Memoria casi llena", 1h, start),
        controls::Toast::error(4, "No se pudo abrir el archivo", 1h, start),
    };
    // The third toast is built as info and then switched to the warning kind.
    model.toasts[2].kind = controls::ToastKind::Warning;
    // The start state shows the first bar menu and the object menu with its Export submenu open at
    // the same time. The update handlers that open one of these menus close the other.
    model.bar_open = 0;
    model.bar_highlight = 1;
    model.context = ContextMenuKind::object;
    model.context_x = kObjectMenuX;
    model.context_y = kObjectMenuY;
    model.context_highlight = static_cast<std::int64_t>(kExportRow);
    model.submenu = kExportRow;
    model.fields = {text_input::TextInputState(), text_input::TextInputState(),
                    text_input::TextInputState::make_masked()};
    text_input::TextInputState& text = field_at(model, FieldId::text);
    text.set_text(kFieldText);
    // Selection anchored at column 6 with the cursor at column 13, which selects the rest of the
    // line.
    text.editor.cursor =
        editor::Cursor{.anchor = editor::Position{0, 6}, .line = 0, .col = 13, .preferred_col = 13};
    // The password field is the masked one, so its text is shown hidden and Cut and Copy skip it.
    field_at(model, FieldId::password).set_text("secreto");
    return model;
}

theme::Theme theme_of(const Model& model) {
    // An unknown theme name falls back to the default theme.
    return theme::Theme::by_name(model.theme).value_or(theme::Theme::default_theme());
}

// Enabled actions come from the field's editor state and mask; Paste counts as available only when
// the model's clipboard holds text.
context_menu::EditFlags field_flags(const Model& model, FieldId field) {
    const text_input::TextInputState& state = model.fields[static_cast<std::size_t>(field)];
    return context_menu::EditFlags::from_editor_with_paste(state.editor, state.masked,
                                                           model.clipboard.has_value());
}

Model update(Model model, Msg msg) {
    // Each message kind is routed to its Apply overload; Apply starts from the moved-in model.
    return std::visit(Apply{std::move(model)}, msg);
}

std::optional<Msg> on_key(const Model& model, const input::KeyEvent& key) {
    const bool context_open = model.context != ContextMenuKind::none;
    // With no menu open, every key goes to the focused field except an unmodified Tab press, which
    // cycles focus between fields.
    if (!context_open && !model.bar_open) {
        if (!key.released && key.key.is(input::NamedKey::Tab) && !key.ctrl && !key.alt && !key.meta) {
            // Shift+Tab adds count − 1, which is one step back modulo the count. For example, with
            // 3 fields and focus on 0, this gives (0 + 2) % 3 = 2.
            const std::size_t step = key.shift ? kFieldCount - 1 : 1;
            const auto next = (static_cast<std::size_t>(model.focused) + step) % kFieldCount;
            return Msg(FieldFocused{static_cast<FieldId>(next)});
        }
        return Msg(FieldEvent{model.focused, key});
    }
    // While a menu is open, key releases and keys without a name are swallowed and never reach the
    // field.
    if (key.released) return std::nullopt;
    const std::optional<input::NamedKey> named = key.key.named();
    if (!named) return std::nullopt;
    switch (*named) {
        case input::NamedKey::Escape:
            // Escape closes the context menu first; only when none is open does it close the bar.
            if (context_open) return Msg(ContextMenuDismissed{});
            return Msg(MenuBarToggled{std::nullopt});
        case input::NamedKey::ArrowUp:
            return Msg(HighlightMoved{-1});
        case input::NamedKey::ArrowDown:
            return Msg(HighlightMoved{1});
        case input::NamedKey::Enter:
            return Msg(HighlightChosen{});
        case input::NamedKey::ArrowLeft:
        case input::NamedKey::ArrowRight: {
            // Left and Right only switch bar menus. Here the bar must be open, because the first
            // branch did not return. For example, with 3 menus and menu 0 open, Left gives (0 + 2)
            // % 3 = 2.
            if (context_open) return std::nullopt;
            const std::size_t count = gallery_menus().menus.size();
            const std::size_t step = *named == input::NamedKey::ArrowLeft ? count - 1 : 1;
            return Msg(MenuBarToggled{(*model.bar_open + step) % count});
        }
        default:
            return std::nullopt;
    }
}

}  // namespace vossmer::gallery
