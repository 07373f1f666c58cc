/*
 * Builds the application's menu bar from constant tables and maps chosen command ids back to
 * messages. Each menu table lists entries that carry a label rule, a command id, an optional
 * shortcut, a separator flag and an enabling rule. `app_menu` walks the tables at every call and
 * resolves labels and enabled states against the current model. `menubar_spec` wraps a built bar
 * with handlers that only wrap the opened index or chosen id into `MenubarOpen` and `MenuCommand`.
 * `handle_menu_command` later looks an id up in `kCommands` and runs `update` with the message
 * found there.
 */
#include "florvane-app/app_menu.hpp"

#include <florvane-app/menubar_spec.hpp>
#include <florvane-app/selection.hpp>
#include <florvane-app/window_size.hpp>
#include <tresk-localize/localize.hpp>
#include <vossmer-compositor/handlers.hpp>

#include <array>
#include <span>
#include <utility>

namespace florvane {
namespace {

// How an entry's label is found.
enum class Label : std::uint8_t {
    fixed,       // the text itself, Spanish in every locale
    message,     // a message id, looked up at every build
    play_pause,  // "Pausar" while the simulation runs, else "Reproducir"
};

// When an entry can be chosen.
enum class Enabled : std::uint8_t {
    always,
    can_undo,       // renaming, with an edit to undo
    can_redo,       // renaming, with an edit to redo
    has_selection,  // renaming, with a selection in the field
    renaming,       // the rename field is active
    has_text,       // renaming, the field not empty
    selected,       // a concept is selected
    rewound,        // the map shows a past world
};

enum class Separator : bool { no, yes };

// One row of a menu: `label` is read by the rule `kind` names, `command` is the id
// `command_message` matches in `kCommands`, and `enabled` names a rule checked against the model
// at each build.
struct Entry {
    std::string_view label;
    Label kind;
    std::string_view command;
    std::string_view shortcut;  // empty: none
    Separator separator;
    Enabled enabled;
};

// A menu's title is resolved by the same `Label` rules as its entries; `entries` views one of the
// constexpr arrays below, which live for the whole program.
struct MenuTable {
    std::string_view title;
    Label kind;
    std::span<const Entry> entries;
};

constexpr std::array kArchivo{
    Entry{"florvane-load-pack", Label::message, "file.loadpack", "", Separator::no, Enabled::always},
    Entry{"florvane-save-pack", Label::message, "file.savepack", "", Separator::yes, Enabled::always},
    Entry{"Ciclar scenario", Label::fixed, "file.cyclescenario", "", Separator::no, Enabled::always},
    Entry{"Cargar scenario", Label::fixed, "file.loadscenario", "", Separator::no, Enabled::always},
};

constexpr std::array kEditar{
    Entry{"Deshacer", Label::fixed, "edit.undo", "Ctrl+Z", Separator::no, Enabled::can_undo},
    Entry{"Rehacer", Label::fixed, "edit.redo", "Ctrl+Y", Separator::no, Enabled::can_redo},
    Entry{"Cortar", Label::fixed, "edit.cut", "Ctrl+X", Separator::yes, Enabled::has_selection},
    Entry{"Copiar", Label::fixed, "edit.copy", "Ctrl+C", Separator::no, Enabled::has_selection},
    Entry{"Pegar", Label::fixed, "edit.paste", "Ctrl+V", Separator::no, Enabled::renaming},
    Entry{"florvane-select-all", Label::message, "edit.selectall", "Ctrl+A", Separator::yes,
          Enabled::has_text},
    Entry{"Renombrar concepto…", Label::fixed, "concepto.rename", "", Separator::no, Enabled::selected},
    Entry{"florvane-delete-concept", Label::message, "concepto.delete", "", Separator::no, Enabled::selected},
};

constexpr std::array kSimulacion{
    Entry{"", Label::play_pause, "sim.toggleplay", "Espacio", Separator::no, Enabled::always},
    Entry{"Re-sembrar mundo", Label::fixed, "sim.reseed", "", Separator::yes, Enabled::always},
    Entry{"Sembrar conceptos", Label::fixed, "sim.sembrar", "", Separator::no, Enabled::always},
    Entry{"Limpiar conceptos", Label::fixed, "sim.limpiar", "", Separator::no, Enabled::always},
    Entry{"florvane-create-concept", Label::message, "sim.crear", "", Separator::yes, Enabled::always},
    Entry{"Big Five ψ", Label::fixed, "sim.bigfive", "", Separator::no, Enabled::always},
    Entry{"florvane-policy-psi", Label::message, "sim.psipolicy", "", Separator::no, Enabled::always},
    Entry{"Estabilidad (lazo cerrado)", Label::fixed, "sim.stability", "", Separator::yes, Enabled::always},
    Entry{"florvane-back-to-present", Label::message, "sim.rewindhome", "", Separator::no, Enabled::rewound},
};

constexpr std::array kVer{
    // The separator of a first entry is kept in the model; the bar ignores it.
    Entry{"Vista voxel 3D", Label::fixed, "view.mode3d", "", Separator::yes, Enabled::always},
    Entry{"florvane-cycle-render", Label::message, "view.rendermode", "", Separator::no, Enabled::always},
    Entry{"Trayectorias", Label::fixed, "view.trails", "", Separator::no, Enabled::always},
    Entry{"Textura procedural", Label::fixed, "view.texture", "", Separator::no, Enabled::always},
    Entry{"Terrazas andinas", Label::fixed, "view.andina", "", Separator::yes, Enabled::always},
    Entry{"florvane-sync-relief", Label::message, "view.syncrelieve", "", Separator::no, Enabled::always},
};

constexpr std::array kAyuda{
    Entry{"florvane-show-guide", Label::message, "help.onboarding", "", Separator::no, Enabled::always},
};

// The bar's menus left to right; the `open` index given to `menubar_spec` counts into this order,
// because `app_menu` keeps it.
constexpr std::array kMenus{
    MenuTable{"Archivo", Label::fixed, kArchivo},
    MenuTable{"Editar", Label::fixed, kEditar},
    MenuTable{"florvane-simulation", Label::message, kSimulacion},
    MenuTable{"Ver", Label::fixed, kVer},
    MenuTable{"Ayuda", Label::fixed, kAyuda},
};

// Message ids are translated at every call, so the bar follows the locale current at that build;
// the play/pause entry's stored label is empty, so its text comes only from `model.sim.running`.
std::string label_of(std::string_view label, Label kind, const Model& model) {
    switch (kind) {
        case Label::message:
            return tresk::t(label);
        case Label::play_pause:
            return model.sim.running ? "Pausar" : "Reproducir";
        case Label::fixed:
            break;
    }
    // Fixed labels, and any value outside the enumerators, give the stored text unchanged.
    return std::string(label);
}

// Every editing rule requires `model.renaming` first, so with the rename field closed Undo, Redo,
// Cut, Copy, Paste and Select all stay disabled whatever the editor still holds. For example,
// renaming with an empty field gives Paste enabled but Select all disabled.
bool is_enabled(Enabled rule, const Model& model) {
    const vossmer::editor::EditorState& editor = model.rename_field.editor;
    switch (rule) {
        case Enabled::always:
            return true;
        case Enabled::can_undo:
            return model.renaming && editor.undo.undo_len() > 0;
        case Enabled::can_redo:
            return model.renaming && editor.undo.redo_len() > 0;
        case Enabled::has_selection:
            return model.renaming && editor.has_selection();
        case Enabled::renaming:
            return model.renaming;
        case Enabled::has_text:
            return model.renaming && !editor.is_empty();
        case Enabled::selected:
            // Goes through `selected_concepto`, so a selection index at or past the end of the
            // list disables Rename and Delete instead of naming a concept.
            return selected_concepto(model) != nullptr;
        case Enabled::rewound:
            return model.sim.rewind != 0;
    }
    // Reached only by a value outside the enumerators.
    return false;
}

// The 28 commands; the edit ones are the edit menu's actions.
using vossmer::context_menu::EditAction;
// An id and a captureless function that builds a fresh message each time the id is looked up.
struct Command {
    std::string_view id;
    Msg (*message)();
};
// Ids are compared exactly, so a menu entry's `command` must match one of these character for
// character, or choosing it does nothing.
constexpr std::array<Command, 28> kCommands{{
    {"file.loadpack", []() -> Msg { return msg::LoadPack{}; }},
    {"file.savepack", []() -> Msg { return msg::SavePack{}; }},
    {"file.cyclescenario", []() -> Msg { return msg::CycleScenario{}; }},
    {"file.loadscenario", []() -> Msg { return msg::LoadScenario{}; }},
    {"edit.undo", []() -> Msg { return msg::EditMenuAction{EditAction::Undo}; }},
    {"edit.redo", []() -> Msg { return msg::EditMenuAction{EditAction::Redo}; }},
    {"edit.cut", []() -> Msg { return msg::EditMenuAction{EditAction::Cut}; }},
    {"edit.copy", []() -> Msg { return msg::EditMenuAction{EditAction::Copy}; }},
    {"edit.paste", []() -> Msg { return msg::EditMenuAction{EditAction::Paste}; }},
    {"edit.selectall", []() -> Msg { return msg::EditMenuAction{EditAction::SelectAll}; }},
    {"concepto.rename", []() -> Msg { return msg::RenameConcepto{}; }},
    {"concepto.delete", []() -> Msg { return msg::DeleteConcepto{}; }},
    {"sim.toggleplay", []() -> Msg { return msg::TogglePlay{}; }},
    {"sim.stability", []() -> Msg { return msg::ToggleStability{}; }},
    {"sim.reseed", []() -> Msg { return msg::Reseed{}; }},
    {"sim.sembrar", []() -> Msg { return msg::SembrarConceptos{}; }},
    {"sim.limpiar", []() -> Msg { return msg::LimpiarConceptos{}; }},
    {"sim.crear", []() -> Msg { return msg::CrearConcepto{}; }},
    {"sim.bigfive", []() -> Msg { return msg::ToggleBigFive{}; }},
    {"sim.psipolicy", []() -> Msg { return msg::TogglePsiPolicy{}; }},
    {"sim.rewindhome", []() -> Msg { return msg::RewindHome{}; }},
    {"view.mode3d", []() -> Msg { return msg::ToggleMode3d{}; }},
    {"view.rendermode", []() -> Msg { return msg::CycleRenderMode{}; }},
    {"view.trails", []() -> Msg { return msg::ToggleTrails{}; }},
    {"view.texture", []() -> Msg { return msg::ToggleTexture{}; }},
    {"view.andina", []() -> Msg { return msg::ToggleAndina{}; }},
    {"view.syncrelieve", []() -> Msg { return msg::ToggleSyncRelieve{}; }},
    {"help.onboarding", []() -> Msg { return msg::DismissOnboarding{}; }},
}};

}  // namespace

// Rebuilt from scratch at each call, so labels and enabled flags always reflect the model passed
// in; nothing is kept between calls.
appbus::AppMenu app_menu(const Model& model) {
    appbus::AppMenu bar;
    bar.menus.reserve(kMenus.size());
    for (const MenuTable& table : kMenus) {
        appbus::Menu menu(label_of(table.title, table.kind, model));
        menu.items.reserve(table.entries.size());
        for (const Entry& entry : table.entries) {
            appbus::MenuItem item(label_of(entry.label, entry.kind, model), std::string(entry.command));
            // An empty shortcut string leaves the optional empty, so the item shows no shortcut at
            // all rather than an empty one.
            if (!entry.shortcut.empty()) item.shortcut.emplace(entry.shortcut);
            // The flag is taken at build time only; a bar built before the model changed keeps its
            // old states until `app_menu` runs again.
            item.enabled = is_enabled(entry.enabled, model);
            item.separator_before = entry.separator == Separator::yes;
            menu.items.push_back(std::move(item));
        }
        bar.menus.push_back(std::move(menu));
    }
    return bar;
}

// The handlers read no model; they only turn the bar's toggle (an index, or none to close) and a
// chosen command id into messages that `update` handles on a later pass.
vossmer::context_menu::MenuBarSpec<Msg> menubar_spec(const appbus::AppMenu& menus,
                                                     std::optional<std::size_t> open,
                                                     const vossmer::theme::Theme& theme) {
    using vossmer::compositor::make_handler;
    return vossmer::context_menu::MenuBarSpec<Msg>{
        .open = open,
        .menus = menus,
        .theme = theme,
        .on_toggle = make_handler<Msg(std::optional<std::size_t>)>(
            [](std::optional<std::size_t> menu) -> Msg { return msg::MenubarOpen{menu}; }),
        .on_command = make_handler<Msg(std::string)>(
            [](std::string command) -> Msg { return msg::MenuCommand{std::move(command)}; }),
        .viewport_w = kWindowWidth,
        .viewport_h = kWindowHeight,
        .bar_height = kMenubarHeight,
    };
}

// A linear search over the table; the first matching id wins, and an unknown id gives none.
std::optional<Msg> command_message(std::string_view id) {
    for (const Command& command : kCommands)
        if (command.id == id) return command.message();
    return std::nullopt;
}

// An unknown id returns the model as it came, without `update`'s tail; a known one goes through
// `update`, so it gets the same scroll clamp and plan request as the message sent directly.
Model handle_menu_command(Model model, std::string id, const AppHandle& handle) {
    std::optional<Msg> message = command_message(id);
    if (!message) return model;
    return update(std::move(model), std::move(*message), handle);
}

}  // namespace florvane
