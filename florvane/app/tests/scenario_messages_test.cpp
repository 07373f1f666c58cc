/*
 * Tests that drive `update` with the pack save and load messages and the built-in scenario
 * messages through a detached `AppHandle`, checking what each load replaces and what it leaves
 * alone. Most tests start from `busy_model`, whose running hack timers and selection a load must
 * clear. Afterwards they compare the result with a fresh `busy_model`, using `expect_same_society`
 * for the world or, after dropping the single toast, `expect_same_model` for everything. The
 * fixture's `TempDir` is built with `XDG_CONFIG_HOME`, and `pack()` is the file under it that the
 * save test expects `SavePack` to create and `LoadPack` to read.
 */
#include <florvane-app/scenario_file.hpp>
#include <florvane-app/update.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_testing.hpp"
#include "handlers/scenario.hpp"
#include "menu_testing.hpp"

namespace florvane {
namespace {

using testing::expect_same_model;
using testing::quiet_model;
using vossmer::controls::ToastKind;

class ScenarioMessages : public ::testing::Test {
  protected:
    // The one path the save test asserts exists after `SavePack`; the load tests write their files
    // at the same relative place.
    std::filesystem::path pack() const { return home_.path() / "florvane" / "pack.json"; }

    suite::testing::TempDir home_{"XDG_CONFIG_HOME"};
};

// The world of a model but its concepts and hack timers, which loads change.
void expect_same_society(const Model& a, const Model& b) {
    EXPECT_EQ(a.sim.world.grid, b.sim.world.grid);
    EXPECT_EQ(a.sim.world.lemmings.x, b.sim.world.lemmings.x);
    EXPECT_EQ(a.sim.world.lemmings.energia, b.sim.world.lemmings.energia);
    EXPECT_EQ(a.sim.world.lemmings.psi, b.sim.world.lemmings.psi);
    EXPECT_EQ(a.sim.world.tick, b.sim.world.tick);
    EXPECT_EQ(a.sim.ticks, b.sim.ticks);
    EXPECT_EQ(a.sim.epoch, b.sim.epoch);
}

// Agents with hacks running and a concept selected, as a load finds them.
Model busy_model() {
    Model m = quiet_model();
    // Every seventh agent (indices 0, 7, 14, …) gets a timer of 12, so `all_hacks_idle` is false
    // until a load resets them.
    for (std::size_t i = 0; i < m.sim.world.lemmings.hack_timer.size(); i += 7)
        m.sim.world.lemmings.hack_timer[i] = 12;
    // Both set to 1 so the tests can see a load reset them to `std::nullopt`.
    m.selected = 1;
    m.rename_target = 1;
    return m;
}

// True when every hack timer is zero, including when there are no agents at all.
bool all_hacks_idle(const Model& m) {
    for (const std::uint32_t timer : m.sim.world.lemmings.hack_timer)
        if (timer != 0) return false;
    return true;
}

TEST_F(ScenarioMessages, SaveThenLoadRoundTrips) {
    Model saved = quiet_model();
    // Values that differ from `quiet_model`'s, so finding them after the load shows they came from
    // the file.
    saved.sim.params.move_cost = 0.125f;
    saved.sim.params.big_five = true;
    saved.plan_view.weights = ZWeights{0.5f, -0.25f, 0.75f, 0.0f, 1.0f};
    saved.sim.world.conceptos.items.resize(2);
    saved.sim.world.conceptos.items[1].id = "guardado";
    saved.sim.world.conceptos.items[1].radius = 3.0f;
    saved = update(std::move(saved), msg::SavePack{}, AppHandle::detached());
    ASSERT_TRUE(std::filesystem::is_regular_file(pack()));

    Model m = busy_model();
    // With `sync_relieve` on, the load is expected to copy the loaded weights into
    // `params.relieve`, as checked below.
    m.sync_relieve = true;
    // A separate `busy_model`, because `m` is moved into `update`; the society check against it
    // shows the load left agents, grid and counters untouched.
    const Model before = busy_model();
    m = update(std::move(m), msg::LoadPack{}, AppHandle::detached());

    EXPECT_EQ(m.sim.params.move_cost, 0.125f);
    EXPECT_TRUE(m.sim.params.big_five);
    EXPECT_EQ(m.sim.world.lemmings.psi5.size(), m.sim.world.lemmings.size());
    EXPECT_EQ(m.plan_view.weights, saved.plan_view.weights);
    EXPECT_EQ(m.sim.params.relieve, (std::array<float, 5>{0.5f, -0.25f, 0.75f, 0.0f, 1.0f}))
        << "synced: the loaded weights end in relieve after the loaded parameters";
    EXPECT_EQ(m.sim.world.conceptos, saved.sim.world.conceptos);
    EXPECT_TRUE(all_hacks_idle(m));
    EXPECT_EQ(m.selected, std::nullopt);
    EXPECT_EQ(m.rename_target, std::nullopt);
    expect_same_society(m, before);
    ASSERT_EQ(m.toasts.size(), 1u);
    EXPECT_EQ(m.toasts[0].kind, ToastKind::Success);
    EXPECT_EQ(m.toasts[0].message, "Pack de usuario cargado");
}

TEST_F(ScenarioMessages, ConceptsOnlyFileKeepsParametersAndWeights) {
    // A file holding only an `items` array; parameters and weights must survive because the file
    // names none.
    home_.write("florvane/pack.json", R"({"items": [{"id": "solo", "sprite_id": 0, "pos_x": 1, "pos_y": 2,
        "radius": 3, "mods": {"materia": 0, "psique": 0, "poder": 0, "oro": 0}, "hack": null,
        "persuasion": null}]})");
    Model m = busy_model();
    m.sim.params.move_cost = 0.5f;
    // Snapshots taken before `m` is moved, to compare against after the load.
    const SimParams params = m.sim.params;
    const ZWeights weights = m.plan_view.weights;

    m = update(std::move(m), msg::LoadPack{}, AppHandle::detached());

    ASSERT_EQ(m.sim.world.conceptos.items.size(), 1u);
    EXPECT_EQ(m.sim.world.conceptos.items[0].id, "solo");
    EXPECT_EQ(m.sim.params, params);
    EXPECT_EQ(m.plan_view.weights, weights);
    EXPECT_TRUE(all_hacks_idle(m));
    EXPECT_EQ(m.selected, std::nullopt);
    ASSERT_EQ(m.toasts.size(), 1u);
    EXPECT_EQ(m.toasts[0].kind, ToastKind::Success);
}

TEST_F(ScenarioMessages, FailedLoadsAndSavesChangeNothingButTheToast) {
    // One failing load per entry: how to prepare the home directory and which error toast must
    // result.
    struct Case {
        const char* name;
        void (*prepare)(const suite::testing::TempDir&);
        const char* toast;
    };
    const Case cases[] = {
        {"no file", [](const suite::testing::TempDir&) {}, "No hay pack de usuario guardado"},
        {"garbage",
         [](const suite::testing::TempDir& home) { home.write("florvane/pack.json", "{no es json"); },
         "El pack de usuario está dañado; no se cargó"},
        {"oversized",
         [](const suite::testing::TempDir& home) {
             // One byte over `kPackSizeCap`, so the file is refused for its size alone even though
             // it holds only spaces.
             home.write("florvane/pack.json", std::string(kPackSizeCap + 1, ' '));
         },
         "El pack de usuario está dañado; no se cargó"},
        {"invalid envelope",
         [](const suite::testing::TempDir& home) {
             // Valid JSON whose fields have the wrong types.
             home.write("florvane/pack.json", R"({"conceptos": 3, "params": "no"})");
         },
         "El pack de usuario está dañado; no se cargó"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh home for each case, so a file written by an earlier case cannot reach a later
        // one.
        suite::testing::TempDir home{"XDG_CONFIG_HOME"};
        c.prepare(home);
        Model m = update(busy_model(), msg::LoadPack{}, AppHandle::detached());
        ASSERT_EQ(m.toasts.size(), 1u);
        EXPECT_EQ(m.toasts[0].kind, ToastKind::Error);
        EXPECT_EQ(m.toasts[0].message, c.toast);
        // Clearing the toasts and the toast counter removes the only expected change, so
        // `expect_same_model` checks everything else is unchanged.
        m.toasts.clear();
        m.next_toast_id = 0;
        expect_same_model(m, busy_model());
    }

    // A file where the folder should be: the save fails and says so.
    home_.write("florvane", "no soy una carpeta");
    Model m = update(busy_model(), msg::SavePack{}, AppHandle::detached());
    // The blocking file is left as it was, not replaced by a folder.
    EXPECT_TRUE(std::filesystem::is_regular_file(home_.path() / "florvane"));
    ASSERT_EQ(m.toasts.size(), 1u);
    EXPECT_EQ(m.toasts[0].kind, ToastKind::Error);
    EXPECT_EQ(m.toasts[0].message, "No se pudo guardar el pack de usuario");
    m.toasts.clear();
    m.next_toast_id = 0;
    expect_same_model(m, busy_model());
}

TEST_F(ScenarioMessages, BuiltinScenariosCycleAndLoad) {
    Model m = quiet_model();
    const char* names[] = {"default", "andes", "mesopotamia", "capitalismo"};
    // Number of concepts each built-in scenario is expected to load, in cycle order.
    const std::size_t counts[] = {8, 6, 6, 8};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        // `m` advances with one `CycleScenario` per pass, so on pass i its index is i; after four
        // passes it wraps to 0.
        EXPECT_EQ(m.scenario_index, i);
        Model at = busy_model();
        at.scenario_index = i;
        const Model before = busy_model();
        at = update(std::move(at), msg::LoadScenario{}, AppHandle::detached());
        EXPECT_EQ(at.sim.world.conceptos.items.size(), counts[i]);
        EXPECT_TRUE(all_hacks_idle(at));
        EXPECT_EQ(at.selected, std::nullopt);
        EXPECT_EQ(at.rename_target, std::nullopt);
        expect_same_society(at, before);
        // Unlike a user pack, a built-in scenario leaves the simulation parameters alone.
        EXPECT_EQ(at.sim.params, before.sim.params);
        ASSERT_EQ(at.toasts.size(), 1u);
        EXPECT_EQ(at.toasts[0].kind, ToastKind::Info);
        EXPECT_EQ(at.toasts[0].message, std::string("Scenario «") + names[i] + "» cargado");
        m = update(std::move(m), msg::CycleScenario{}, AppHandle::detached());
    }
    EXPECT_EQ(m.scenario_index, 0u);
}

TEST_F(ScenarioMessages, MalformedBuiltinTextChangesNothingButTheToast) {
    // Text parsed directly under the name "roto", with an `id` given as a number, so loading fails
    // and only the error toast appears.
    Model m = load_scenario_text(busy_model(), "roto", R"({"items": [{"id": 5}]})", AppHandle::detached());
    ASSERT_EQ(m.toasts.size(), 1u);
    EXPECT_EQ(m.toasts[0].kind, ToastKind::Error);
    EXPECT_EQ(m.toasts[0].message, "Scenario «roto» no se pudo cargar");
    m.toasts.clear();
    m.next_toast_id = 0;
    expect_same_model(m, busy_model());
}

}  // namespace
}  // namespace florvane
