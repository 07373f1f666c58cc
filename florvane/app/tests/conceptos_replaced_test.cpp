// Every road that replaces the live concept list or removes entries from it
// ends a rename, forgets the indices into the old list and leaves the side
// panel's scroll within the shorter list's limit; random message sequences
// keep the selection, the rename target and the pan sane.

#include <florvane-app/on_key.hpp>
#include <florvane-app/panel_measures.hpp>
#include <florvane-app/scenario_file.hpp>
#include <florvane-app/selection.hpp>
#include <florvane-app/update.hpp>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "app_testing.hpp"
#include "handlers/params.hpp"
#include "menu_testing.hpp"

namespace florvane {
namespace {

using testing::apply;
using testing::named;
using testing::quiet_model;
using testing::typed;
using vossmer::context_menu::EditAction;
using vossmer::input::NamedKey;

// The restart after an extinction: a world without agents, then a tick.
Model extinguish(Model m) {
    m.sim.running = true;
    m.sim.world.lemmings = Lemmings{};
    return apply(std::move(m), msg::Tick{});
}

// A saved pack whose first concept is "otro-del-pack": every new world
// (reseed, restart) and `LoadPack` take its two concepts.
void save_pack() {
    Conceptos conceptos;
    conceptos.items.resize(2);
    conceptos.items[0].id = "otro-del-pack";
    conceptos.items[0].radius = 2.0f;
    conceptos.items[1].id = "segundo-del-pack";
    conceptos.items[1].radius = 2.0f;
    ASSERT_TRUE(save_user_escenario(SimParams{}, ZWeights{}, conceptos));
}

// Each case runs in a configuration folder of its own, where the pack is saved.
using Home = suite::testing::TempDir;

// A road that replaces the live concept list or removes from it; the first two
// bring the saved pack's concepts.
struct Road {
    const char* name;
    Model (*replace)(Model);
};
const Road kRoads[] = {
    {"reseed", [](Model m) { return apply(std::move(m), msg::Reseed{}); }},
    {"restart after an extinction", extinguish},
    {"load pack", [](Model m) { return apply(std::move(m), msg::LoadPack{}); }},
    {"load scenario", [](Model m) { return apply(std::move(m), msg::LoadScenario{}); }},
    {"sow", [](Model m) { return apply(std::move(m), msg::SembrarConceptos{}); }},
    {"clear", [](Model m) { return apply(std::move(m), msg::LimpiarConceptos{}); }},
    {"clear from the menu", [](Model m) { return apply(std::move(m), msg::MenuCommand{"sim.limpiar"}); }},
    {"delete", [](Model m) { return apply(std::move(m), msg::DeleteConcepto{}); }},
};

// The reported fault, as it was found: a key after a reseed (or a restart)
// wrote the old field's text into the pack's concept at index 0.
TEST(ConceptosReplaced, RenameDoesNotWriteIntoTheNewList) {
    for (const Road& road : std::span(kRoads).first(2)) {
        SCOPED_TRACE(road.name);
        const Home home{"XDG_CONFIG_HOME"};
        Model m = quiet_model();
        save_pack();
        ASSERT_EQ(m.sim.world.conceptos.items[0].id, "iglesia");

        m = apply(std::move(m), msg::SelectConcepto{0});
        m = apply(std::move(m), msg::RenameConcepto{});
        ASSERT_TRUE(m.renaming);
        m = road.replace(std::move(m));
        ASSERT_EQ(m.sim.world.conceptos.items[0].id, "otro-del-pack");
        m = apply(std::move(m), msg::SelectConcepto{0});
        m = apply(std::move(m), msg::RenameKey{typed("Z")});

        EXPECT_EQ(m.sim.world.conceptos.items[0].id, "otro-del-pack");
        EXPECT_FALSE(m.renaming);
        // The keys are the window's again: Space pauses.
        EXPECT_EQ(on_key(m, typed(" ")), Msg(msg::TogglePlay{}));
    }
}

// Each road ends a rename with its edit menu, and leaves no selection or
// rename target behind, also not one past the end of a shorter list.
TEST(ConceptosReplaced, EveryRoadEndsTheRenameAndForgetsTheIndices) {
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        const Home home{"XDG_CONFIG_HOME"};
        Model m = quiet_model();
        save_pack();
        const std::uint64_t last = m.sim.world.conceptos.items.size() - 1;
        ASSERT_GT(last, 2u);
        m = apply(std::move(m), msg::SelectConcepto{last});
        m = apply(std::move(m), msg::RenameConcepto{});
        m = apply(std::move(m), msg::OpenEditMenu{10.0f, 10.0f});
        ASSERT_TRUE(m.edit_menu_at);

        m = road.replace(std::move(m));

        EXPECT_FALSE(m.renaming);
        EXPECT_EQ(m.edit_menu_at, std::nullopt);
        EXPECT_EQ(m.selected, std::nullopt);
        EXPECT_EQ(m.rename_target, std::nullopt);
    }
}

// The concepts tab of a long list scrolled to its end: after each road the
// panel rests at the end of the shorter list's tab, not past it, where it
// would show nothing but its background.
TEST(ConceptosReplaced, EveryRoadKeepsThePanelScrollWithinTheTabsLimit) {
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        const Home home{"XDG_CONFIG_HOME"};
        Model m = quiet_model();
        save_pack();
        while (m.sim.world.conceptos.items.size() < 30)
            m = apply(std::move(m), msg::CrearConcepto{});
        m = apply(std::move(m), msg::SelectConcepto{29});
        m = apply(std::move(m), msg::SelectPanelTab{kTabConceptos});
        m = apply(std::move(m), msg::ScrollPanel{1000.0f});
        const float end = m.panel_scroll;
        ASSERT_EQ(end, panel_scroll_limit(m));
        ASSERT_GT(end, 1000.0f);

        m = road.replace(std::move(m));

        ASSERT_LT(m.sim.world.conceptos.items.size(), 30u);
        EXPECT_EQ(m.panel_tab, kTabConceptos);
        EXPECT_LT(m.panel_scroll, end);
        EXPECT_EQ(m.panel_scroll, panel_scroll_limit(m));
    }
}

// Identities of the concepts of the live list, kept by the test alone: a
// concept keeps its token while it stays in the list, whatever its index.
struct Tokens {
    std::vector<std::uint64_t> of;
    std::uint64_t next = 0;

    void fresh(std::size_t count) {
        of.clear();
        for (std::size_t i = 0; i < count; ++i)
            of.push_back(next++);
    }
};

// One random step: the message, whether it replaces the whole list, and
// whether it is the restart after an extinction.
struct Step {
    Msg message;
    bool replaces = false;
    bool extinction = false;
};

using Random = std::mt19937_64;

std::uint64_t pick(Random& random, std::uint64_t n) {
    return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(random);
}

// The steps and how often each comes: selections, renames and keys often, so
// that renames meet the roads that replace the list.
struct StepKind {
    std::uint64_t weight;
    Step (*make)(Random&, const Model&);
};
const StepKind kSteps[] = {
    {8,
     [](Random& r, const Model& m) -> Step {
         return {msg::SelectConcepto{pick(r, m.sim.world.conceptos.items.size() + 1)}};
     }},
    {4, [](Random&, const Model&) -> Step { return {msg::RenameConcepto{}}; }},
    {8,
     [](Random& r, const Model&) -> Step {
         return {msg::RenameKey{typed(std::string(1, static_cast<char>('a' + pick(r, 26))))}};
     }},
    {1, [](Random&, const Model&) -> Step { return {msg::RenameKey{named(NamedKey::Backspace)}}; }},
    {1,
     [](Random& r, const Model&) -> Step {
         return {msg::EditMenuAction{pick(r, 2) == 0 ? EditAction::Undo : EditAction::SelectAll}};
     }},
    {1,
     [](Random&, const Model&) -> Step {
         return {msg::Reseed{}, true};
     }},
    {1,
     [](Random&, const Model&) -> Step {
         return {msg::Tick{}, true, true};
     }},
    {1,
     [](Random&, const Model&) -> Step {
         return {msg::LoadPack{}, true};
     }},
    {1,
     [](Random&, const Model&) -> Step {
         return {msg::LoadScenario{}, true};
     }},
    {1,
     [](Random&, const Model&) -> Step {
         return {msg::SembrarConceptos{}, true};
     }},
    {1,
     [](Random&, const Model&) -> Step {
         return {msg::LimpiarConceptos{}, true};
     }},
    {1, [](Random&, const Model&) -> Step { return {msg::DeleteConcepto{}}; }},
    {1, [](Random&, const Model&) -> Step { return {msg::CrearConcepto{}}; }},
    {1,
     [](Random& r, const Model&) -> Step {
         return {msg::CanvasClick{static_cast<float>(pick(r, 240)), static_cast<float>(pick(r, 240))}};
     }},
    {1, [](Random&, const Model&) -> Step { return {msg::DeselectConcepto{}}; }},
    {1, [](Random&, const Model&) -> Step { return {msg::CycleScenario{}}; }},
    {2,
     [](Random& r, const Model&) -> Step {
         const float hostile[] = {FLT_MAX,
                                  -FLT_MAX,
                                  std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN(),
                                  1e30f,
                                  37.5f};
         return {msg::PanCamera{hostile[pick(r, 6)], hostile[pick(r, 6)]}};
     }},
};

Step random_step(Random& random, const Model& m) {
    std::uint64_t total = 0;
    for (const StepKind& kind : kSteps)
        total += kind.weight;
    std::uint64_t at = pick(random, total);
    for (const StepKind& kind : kSteps) {
        if (at < kind.weight) return kind.make(random, m);
        at -= kind.weight;
    }
    return {msg::DeselectConcepto{}};
}

TEST(ConceptosReplaced, RandomSequencesKeepTheInvariants) {
    const Home home{"XDG_CONFIG_HOME"};
    save_pack();
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        Random random(seed);
        Model m = quiet_model();
        m.sim.running = false;  // only the extinction steps tick
        Tokens tokens;
        tokens.fresh(m.sim.world.conceptos.items.size());
        std::optional<std::uint64_t> renamed;  // the token of the concept the rename began on
        for (int i = 0; i < 150; ++i) {
            const Step step = random_step(random, m);
            SCOPED_TRACE(::testing::Message() << "step " << i << " " << name_of(step.message));
            const std::vector<Concepto> before = m.sim.world.conceptos.items;
            const std::optional<std::uint64_t> selected_before = m.selected;
            m = step.extinction ? extinguish(std::move(m)) : apply(std::move(m), step.message);
            const std::vector<Concepto>& after = m.sim.world.conceptos.items;

            if (step.replaces) {
                tokens.fresh(after.size());
            } else if (after.size() + 1 == before.size()) {
                const std::uint64_t gone = *selected_before;
                tokens.of[gone] = tokens.of.back();
                tokens.of.pop_back();
            } else if (after.size() == before.size() + 1) {
                tokens.of.push_back(tokens.next++);
            } else {
                ASSERT_EQ(after.size(), before.size());
                for (std::size_t c = 0; c < after.size(); ++c) {
                    if (after[c].id == before[c].id) continue;
                    SCOPED_TRACE(::testing::Message() << "renamed concept " << c);
                    ASSERT_TRUE(renamed.has_value());
                    EXPECT_EQ(tokens.of[c], *renamed) << "a rename wrote into another concept";
                }
            }
            if (std::holds_alternative<msg::RenameConcepto>(step.message) && selected_concepto(m))
                renamed = tokens.of[*m.selected];

            ASSERT_EQ(tokens.of.size(), after.size());
            EXPECT_TRUE(!m.selected || *m.selected < after.size()) << "selection past the end";
            EXPECT_TRUE(!m.rename_target || *m.rename_target < after.size()) << "rename target past the end";
            EXPECT_TRUE(std::isfinite(m.pan.first) && std::isfinite(m.pan.second)) << "pan not finite";
        }
    }
}

}  // namespace
}  // namespace florvane
