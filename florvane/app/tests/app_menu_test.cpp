/*
 * Checks the application menu bar built by `app_menu`. Its five menus must match a table of the
 * es-PE entries in label, command id, shortcut and separator, and its labels follow the locale
 * active when the bar is built. Enabled flags follow rename state, selection and rewind, and
 * `menubar_spec` must wire the toggle and command messages. Each command id run by
 * `handle_menu_command` must leave the same model as its message sent straight to `update`,
 * unknown ids and refused states must change nothing, and a `MenuCommand` through `update` must
 * close the bar and request one plan.
 */
#include <florvane-app/app_menu.hpp>
#include <florvane-app/menubar_spec.hpp>
#include <florvane-app/update.hpp>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_testing.hpp"
#include "menu_testing.hpp"

namespace florvane {
namespace {

using testing::expect_same_model;
using testing::quiet_model;
using testing::Recorder;
using testing::typed;
using vossmer::context_menu::EditAction;
using vossmer::input::Key;
using vossmer::input::KeyEvent;

// One expected entry: `menu` indexes the bar's menus, an absent `shortcut` means the item has
// none, and `separator` is compared with `separator_before`.
struct Row {
    std::size_t menu;
    std::string_view label;
    std::string_view command;
    std::optional<std::string_view> shortcut;
    bool separator;
};

// The bar in es-PE, paused, entry by entry.
constexpr std::array<Row, 28> kRows{{
    {0, "Cargar pack de usuario", "file.loadpack", {}, false},
    {0, "Guardar pack de usuario", "file.savepack", {}, true},
    {0, "Ciclar scenario", "file.cyclescenario", {}, false},
    {0, "Cargar scenario", "file.loadscenario", {}, false},
    {1, "Deshacer", "edit.undo", "Ctrl+Z", false},
    {1, "Rehacer", "edit.redo", "Ctrl+Y", false},
    {1, "Cortar", "edit.cut", "Ctrl+X", true},
    {1, "Copiar", "edit.copy", "Ctrl+C", false},
    {1, "Pegar", "edit.paste", "Ctrl+V", false},
    {1, "Seleccionar todo", "edit.selectall", "Ctrl+A", true},
    {1, "Renombrar concepto…", "concepto.rename", {}, false},
    {1, "Borrar concepto", "concepto.delete", {}, false},
    {2, "Reproducir", "sim.toggleplay", "Espacio", false},
    {2, "Re-sembrar mundo", "sim.reseed", {}, true},
    {2, "Sembrar conceptos", "sim.sembrar", {}, false},
    {2, "Limpiar conceptos", "sim.limpiar", {}, false},
    {2, "Crear concepto", "sim.crear", {}, true},
    {2, "Big Five ψ", "sim.bigfive", {}, false},
    {2, "Política de acción ψ", "sim.psipolicy", {}, false},
    {2, "Estabilidad (lazo cerrado)", "sim.stability", {}, true},
    {2, "Volver al presente", "sim.rewindhome", {}, false},
    {3, "Vista voxel 3D", "view.mode3d", {}, true},
    {3, "Ciclar modo de render", "view.rendermode", {}, false},
    {3, "Trayectorias", "view.trails", {}, false},
    {3, "Textura procedural", "view.texture", {}, false},
    {3, "Terrazas andinas", "view.andina", {}, true},
    {3, "Sincronizar relieve físico", "view.syncrelieve", {}, false},
    {4, "Mostrar guía de uso", "help.onboarding", {}, false},
}};

// Flattens menus in order so entry i lines up with `kRows[i]`; the pointers point into `bar`,
// which must outlive the vector.
std::vector<const appbus::MenuItem*> entries_of(const appbus::AppMenu& bar) {
    std::vector<const appbus::MenuItem*> entries;
    for (const appbus::Menu& menu : bar.menus)
        for (const appbus::MenuItem& item : menu.items)
            entries.push_back(&item);
    return entries;
}

class AppMenuTest : public ::testing::Test {
  protected:
    // Gives each test its own configuration folder through XDG_CONFIG_HOME, so packs saved by one
    // test are not loaded by another.
    suite::testing::TempDir home_{"XDG_CONFIG_HOME"};
};

TEST_F(AppMenuTest, HasTheFiveMenusAndTheirEntriesInOrder) {
    Model m = quiet_model();
    m.sim.running = false;
    const appbus::AppMenu bar = app_menu(m);

    ASSERT_EQ(bar.menus.size(), 5u);
    const std::array<std::string_view, 5> titles{"Archivo", "Editar", "Simulación", "Ver", "Ayuda"};
    std::size_t row = 0;
    for (std::size_t menu = 0; menu < 5; ++menu) {
        EXPECT_EQ(bar.menus[menu].title, titles[menu]);
        for (const appbus::MenuItem& item : bar.menus[menu].items) {
            // Stops before reading past the table if the bar has more entries than `kRows`; the
            // check after the loop catches a bar with fewer.
            ASSERT_LT(row, kRows.size());
            const Row& expected = kRows[row++];
            SCOPED_TRACE(expected.command);
            EXPECT_EQ(expected.menu, menu);
            EXPECT_EQ(item.label, expected.label);
            EXPECT_EQ(item.command, expected.command);
            EXPECT_EQ(item.shortcut,
                      expected.shortcut ? std::optional<std::string>(*expected.shortcut) : std::nullopt);
            EXPECT_EQ(item.separator_before, expected.separator);
            EXPECT_EQ(item.icon, std::nullopt);
        }
    }
    EXPECT_EQ(row, kRows.size());

    // Running swaps the first Simulation label to "Pausar" while its command id stays
    // "sim.toggleplay".
    m.sim.running = true;
    EXPECT_EQ(app_menu(m).menus[2].items[0].label, "Pausar");
    EXPECT_EQ(app_menu(m).menus[2].items[0].command, "sim.toggleplay");
}

TEST_F(AppMenuTest, MessageLabelsFollowTheLocaleAtTheNextBuild) {
    Model m = quiet_model();
    m.sim.running = false;
    // The bar is built under en-US and the locale is restored before any check, so the labels
    // prove they were fixed at build time.
    ASSERT_TRUE(tresk::set_locale("en-US"));
    const appbus::AppMenu bar = app_menu(m);
    (void)tresk::set_locale("es-PE");

    const std::vector<const appbus::MenuItem*> entries = entries_of(bar);
    ASSERT_EQ(entries.size(), kRows.size());
    const std::array<std::pair<std::string_view, std::string_view>, 11> english{{
        {"file.loadpack", "Load user pack"},
        {"file.savepack", "Save user pack"},
        {"edit.selectall", "Select all"},
        {"concepto.delete", "Delete concept"},
        {"sim.crear", "Create concept"},
        {"sim.psipolicy", "ψ action policy"},
        {"sim.rewindhome", "Back to the present"},
        {"view.rendermode", "Cycle render mode"},
        {"view.syncrelieve", "Sync physical relief"},
        {"help.onboarding", "Show the user guide"},
        {"", ""},
    }};
    EXPECT_EQ(bar.menus[2].title, "Simulation");
    EXPECT_EQ(bar.menus[1].title, "Editar");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(kRows[i].command);
        // The expected label stays the Spanish one from `kRows` unless the command appears in
        // `english`; the empty pair matches no command.
        std::string_view label = kRows[i].label;
        for (const auto& [command, text] : english)
            if (command == kRows[i].command) label = text;
        EXPECT_EQ(entries[i]->label, label);
    }
}

TEST_F(AppMenuTest, EnablesEntriesByTheModel) {
    // One model state: a name, a setter applied to a reset model, and the nine enabled flags
    // expected for the gated commands, in the order of `gated`.
    struct State {
        const char* name;
        void (*set)(Model&);
        // undo, redo, cut, copy, paste, select all, rename, delete, back to the present
        std::array<bool, 9> enabled;
    };
    const std::array<State, 9> states{{
        {"not renaming", [](Model&) {}, {false, false, false, false, false, false, false, false, false}},
        {"renaming, empty",
         [](Model& m) { m.renaming = true; },
         {false, false, false, false, true, false, false, false, false}},
        {"renaming, text",
         [](Model& m) {
             m.renaming = true;
             m.rename_field.set_text("abc");
         },
         {false, false, false, false, true, true, false, false, false}},
        {"renaming, selection",
         [](Model& m) {
             m.renaming = true;
             m.rename_field.set_text("abc");
             m.rename_field.select_all();
         },
         {false, false, true, true, true, true, false, false, false}},
        {"renaming, undo",
         [](Model& m) {
             m.renaming = true;
             (void)m.rename_field.apply_key(typed("x"));
         },
         {true, false, false, false, true, true, false, false, false}},
        {"renaming, redo",
         [](Model& m) {
             m.renaming = true;
             (void)m.rename_field.apply_key(typed("x"));
             (void)m.rename_field.apply_key(vossmer::context_menu::ctrl_char("z"));
         },
         {false, true, false, false, true, false, false, false, false}},
        {"history but not renaming",
         [](Model& m) {
             (void)m.rename_field.apply_key(typed("x"));
             m.rename_field.select_all();
         },
         {false, false, false, false, false, false, false, false, false}},
        {"selected",
         [](Model& m) { m.selected = 0; },
         {false, false, false, false, false, false, true, true, false}},
        {"rewound",
         [](Model& m) { m.sim.rewind = 3; },
         {false, false, false, false, false, false, false, false, true}},
    }};
    // Any command not listed here is expected to be enabled in every state.
    const std::array<std::string_view, 9> gated{"edit.undo",       "edit.redo",       "edit.cut",
                                                "edit.copy",       "edit.paste",      "edit.selectall",
                                                "concepto.rename", "concepto.delete", "sim.rewindhome"};
    Model m = quiet_model();
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        // Each state starts from the same reset fields, so the setup of one state does not leak
        // into the next.
        m.renaming = false;
        m.selected.reset();
        m.sim.rewind = 0;
        m.rename_field = vossmer::text_input::TextInputState();
        // For example, "renaming, text" has text but no selection and no history: paste and
        // select-all are on, while cut, copy and undo stay off. "history but not renaming" keeps
        // all nine off, though the field has history and a selection.
        state.set(m);
        const appbus::AppMenu bar = app_menu(m);
        for (const appbus::MenuItem* item : entries_of(bar)) {
            SCOPED_TRACE(item->command);
            bool expected = true;
            for (std::size_t g = 0; g < gated.size(); ++g)
                if (item->command == gated[g]) expected = state.enabled[g];
            EXPECT_EQ(item->enabled, expected);
        }
    }
}

TEST_F(AppMenuTest, MenubarSpecWiresTheMessages) {
    Model m = quiet_model();
    const appbus::AppMenu bar = app_menu(m);
    const auto spec = menubar_spec(bar, 3, m.theme);

    EXPECT_EQ(spec.open, 3u);
    // The spec must refer to the very bar and theme passed in, compared by address, not to copies.
    EXPECT_EQ(&spec.menus, &bar);
    EXPECT_EQ(&spec.theme, &m.theme);
    EXPECT_EQ((*spec.on_toggle)(2), Msg{msg::MenubarOpen{2}});
    EXPECT_EQ((*spec.on_toggle)(std::nullopt), Msg{msg::MenubarOpen{std::nullopt}});
    EXPECT_EQ((*spec.on_command)("view.trails"), Msg{msg::MenuCommand{"view.trails"}});
    EXPECT_EQ(spec.viewport_w, 1120.0f);
    EXPECT_EQ(spec.viewport_h, 720.0f);
    EXPECT_EQ(spec.bar_height, 30.0f);
}

// A model where every command has something to act on: paused, a concept
// selected and being renamed, the field's text selected with an edit to undo,
// text on the clipboard, the view rewound.
Model busy_model() {
    Model m = quiet_model();
    m.sim.running = false;
    m.selected = 0;
    m = update(std::move(m), msg::RenameConcepto{}, AppHandle::detached());
    m = update(std::move(m), msg::RenameKey{typed("x")}, AppHandle::detached());
    m.rename_field.select_all();
    m.clipboard->set("pegado");
    m.sim.rewind = 1;
    m.menubar_open = 1;
    return m;
}

TEST_F(AppMenuTest, EachCommandAppliesItsMessage) {
    // The 28 pairs cover the same commands as `kRows`; "help.onboarding" maps to
    // `DismissOnboarding`.
    const std::array<std::pair<std::string_view, Msg>, 28> commands{{
        {"file.loadpack", msg::LoadPack{}},
        {"file.savepack", msg::SavePack{}},
        {"file.cyclescenario", msg::CycleScenario{}},
        {"file.loadscenario", msg::LoadScenario{}},
        {"edit.undo", msg::EditMenuAction{EditAction::Undo}},
        {"edit.redo", msg::EditMenuAction{EditAction::Redo}},
        {"edit.cut", msg::EditMenuAction{EditAction::Cut}},
        {"edit.copy", msg::EditMenuAction{EditAction::Copy}},
        {"edit.paste", msg::EditMenuAction{EditAction::Paste}},
        {"edit.selectall", msg::EditMenuAction{EditAction::SelectAll}},
        {"concepto.rename", msg::RenameConcepto{}},
        {"concepto.delete", msg::DeleteConcepto{}},
        {"sim.toggleplay", msg::TogglePlay{}},
        {"sim.stability", msg::ToggleStability{}},
        {"sim.reseed", msg::Reseed{}},
        {"sim.sembrar", msg::SembrarConceptos{}},
        {"sim.limpiar", msg::LimpiarConceptos{}},
        {"sim.crear", msg::CrearConcepto{}},
        {"sim.bigfive", msg::ToggleBigFive{}},
        {"sim.psipolicy", msg::TogglePsiPolicy{}},
        {"sim.rewindhome", msg::RewindHome{}},
        {"view.mode3d", msg::ToggleMode3d{}},
        {"view.rendermode", msg::CycleRenderMode{}},
        {"view.trails", msg::ToggleTrails{}},
        {"view.texture", msg::ToggleTexture{}},
        {"view.andina", msg::ToggleAndina{}},
        {"view.syncrelieve", msg::ToggleSyncRelieve{}},
        {"help.onboarding", msg::DismissOnboarding{}},
    }};
    for (const auto& [id, message] : commands) {
        SCOPED_TRACE(id);
        // Each command on its own configuration folder: a save must not feed
        // the next command's load.
        suite::testing::TempDir home{"XDG_CONFIG_HOME"};
        EXPECT_EQ(command_message(id), message);
        // Both built before either runs: a saved pack would feed the second.
        Model first = busy_model();
        Model second = busy_model();
        // Running a command by id and sending its message directly must give equal models for
        // every command.
        const Model by_command =
            handle_menu_command(std::move(first), std::string(id), AppHandle::detached());
        const Model direct = update(std::move(second), message, AppHandle::detached());
        expect_same_model(by_command, direct);
    }
}

TEST_F(AppMenuTest, OtherIdsAndRefusedStatesChangeNothing) {
    // Ids that differ by case, a trailing space or a truncated name must map to no message and
    // leave the model equal to a fresh `busy_model`.
    for (const std::string id : {"", "FILE.LOADPACK", "file.loadpack ", "file.load"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(command_message(id), std::nullopt);
        const Model after = handle_menu_command(busy_model(), id, AppHandle::detached());
        expect_same_model(after, busy_model());
    }

    Model idle = quiet_model();
    idle.rename_field.set_text("abc");
    (void)idle.rename_field.apply_key(typed("x"));
    // Undo is refused while not renaming, so the field keeps "abcx" even though it has an edit to
    // undo.
    const Model undone = handle_menu_command(std::move(idle), "edit.undo", AppHandle::detached());
    EXPECT_EQ(undone.rename_field.text(), "abcx");

    Model unselected = quiet_model();
    const std::size_t count = unselected.sim.world.conceptos.items.size();
    // With nothing selected, delete must keep the concept count unchanged.
    unselected = handle_menu_command(std::move(unselected), "concepto.delete", AppHandle::detached());
    EXPECT_EQ(unselected.sim.world.conceptos.items.size(), count);
}

TEST_F(AppMenuTest, MenuCommandClosesTheBarAndRunsTheTailOnce) {
    // The start has no plan pending and a fingerprint that matches its view, so only the toggled
    // view can cause a plan request.
    const auto start = [] {
        Model m = quiet_model();
        m.plan_pending = false;
        m.plan_fingerprint = render_fingerprint(m.sim, m.plan_view);
        return m;
    };
    // The reference result: the same toggle sent directly to `update`.
    const Model toggled = update(start(), msg::ToggleTrails{}, AppHandle::detached());
    Recorder recorder;
    Model m = start();
    m.menubar_open = 3;

    m = update(std::move(m), msg::MenuCommand{"view.trails"}, recorder.handle());

    EXPECT_EQ(m.menubar_open, std::nullopt);
    EXPECT_EQ(m.plan_view.show_trails, toggled.plan_view.show_trails);
    // The tail ran after the toggle, so the stored fingerprint is that of the flipped view.
    EXPECT_EQ(m.plan_fingerprint, render_fingerprint(m.sim, m.plan_view));
    EXPECT_EQ(m.plan_pending, toggled.plan_pending);
    if (m.plan_pending) {
        // One request, for the flipped view; a second tail would find it
        // pending and start nothing.
        const auto plans = recorder.wait_for_kind<msg::PlanReady>(1);
        // The delivered plan carries the fingerprint of the flipped view, not of the view before
        // the command.
        EXPECT_EQ(plans.front().fingerprint, m.plan_fingerprint);
    }
}

}  // namespace
}  // namespace florvane
