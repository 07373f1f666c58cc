// Concept editing at the level of `update`.

#include <florvane-app/scenario_file.hpp>
#include <florvane-app/start.hpp>
#include <florvane-app/update.hpp>

#include <florvane-core/start_params.hpp>
#include <florvane-core/worldgen.hpp>
#include <suite-testing/temp_env.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <variant>

#include "app_testing.hpp"

namespace florvane {
namespace {

using testing::apply;

// Builds a concept with only id, centre and radius set; every other field keeps the default of
// `Concepto`, so it starts with no hack and zero mods.
Concepto concepto(const char* id, float x, float y, float radius) {
    Concepto c;
    c.id = id;
    c.pos_x = x;
    c.pos_y = y;
    c.radius = radius;
    return c;
}

// Each test builds its own models from `model`, so no state carries over between tests or between
// the cases of one test.
class Editing : public ::testing::Test {
  protected:
    // A small live world with the given concepts and every hack timer at 7.
    Model model(std::vector<Concepto> concepts = {}) const {
        // Starts from the app's first model with an in-memory clipboard and then swaps in a
        // smaller simulation.
        Model m = first_model(std::make_unique<vossmer::clipboard::MemClipboard>());
        Conceptos cs;
        cs.items = std::move(concepts);
        // The lambda holds its own copy of `cs`, so the `Sim` can regenerate a world with the same
        // concepts from any later seed. The lambda also builds the initial world, so both come
        // from the same generator.
        auto factory = [cs](std::uint64_t seed) { return worldgen::seed(seed, 40, 60, cs); };
        // The seed 3 given to `Sim` matches the seed of the world passed in, which keeps the
        // model's recorded seed consistent with its world.
        m.sim = Sim(factory(3), start_params(), 3, 200, 24, 30, true, factory);
        // Setting every timer to 7 lets tests tell an edit that resets the timers (all 0
        // afterwards) from one that leaves them alone (still 7).
        std::ranges::fill(m.sim.world.lemmings.hack_timer, 7u);
        return m;
    }

    // A model whose first concept is selected and carries `hack`.
    Model with_hack(std::optional<BehaviorHack> hack) const {
        // A single concept at index 0, so a selection of 0 is valid and any other index is stale.
        Model m = model({concepto("a", 5, 5, 4)});
        m.sim.world.conceptos.items[0].hack = hack;
        m.selected = 0;
        return m;
    }

    // `all_of` is true on an empty timer vector, so a world with no lemmings passes for any value.
    static bool timers_are(const Model& m, std::uint32_t value) {
        return std::ranges::all_of(m.sim.world.lemmings.hack_timer,
                                   [&](std::uint32_t t) { return t == value; });
    }

    // A temporary directory tied to `XDG_CONFIG_HOME` for as long as the fixture lives.
    suite::testing::TempDir home_{"XDG_CONFIG_HOME"};
};

TEST_F(Editing, CanvasClickPicksWithinReachElseCreates) {
    // Four concepts are set up, so a click that creates a concept appends it at index 4.
    constexpr std::uint64_t kCreated = 4;  // the index of a concept the click adds
    const struct {
        const char* name;
        float x, y;
        std::uint64_t selected;
    } cases[] = {
        {"on the boundary of a radius-10 concept (reach 3)", 23.0f, 20.0f, 0},
        {"just outside that reach", 23.01f, 20.0f, kCreated},
        {"radius 1, within 1", 50.0f, 51.0f, 1},
        {"radius 1, beyond 1", 51.0f, 50.5f, kCreated},
        {"two overlapping: the earlier wins", 80.5f, 80.0f, 2},
    };
    // Each case checks one click: a click inside a concept's reach selects that concept, and a
    // click elsewhere creates a concept there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The model is rebuilt for each case, so a concept created by one case cannot be picked by
        // the next.
        Model m = model({concepto("diez", 20, 20, 10), concepto("uno", 50, 50, 1), concepto("p", 80, 80, 2),
                         concepto("q", 81, 80, 2)});
        // For the boundary case, the click at (23, 20) is exactly 3 from the centre (20, 20), and
        // 3 still counts as within reach. Moving it to 23.01 puts it outside, so a concept is
        // created. For the overlap case, (80.5, 80) is 0.5 from both p and q, and the lower index,
        // 2, is picked.
        m = apply(std::move(m), msg::CanvasClick{c.x, c.y});
        EXPECT_TRUE(m.interacted);
        EXPECT_EQ(m.selected, c.selected);
        // The list grows from 4 to 5 only when the click creates a concept. A pick leaves the
        // count unchanged.
        EXPECT_EQ(m.sim.world.conceptos.items.size(), c.selected == kCreated ? 5u : 4u);
    }
}

TEST_F(Editing, CreationClampsAndNumbers) {
    Model m = model({concepto("centro", 120, 120, 4)});
    // The click lands outside the map on both axes. In the new concept, x is clamped from 300 to
    // 239 and y from -5 to 0.
    m = apply(std::move(m), msg::CanvasClick{300.0f, -5.0f});
    const Concepto& clicked = m.sim.world.conceptos.items.back();
    // After the click there are two concepts, and the new one is called "nuevo-2". The creation
    // below makes the third, "nuevo-3".
    EXPECT_EQ(clicked.id, "nuevo-2");
    EXPECT_EQ(clicked.pos_x, 239.0f);
    EXPECT_EQ(clicked.pos_y, 0.0f);
    // The created concept becomes the selection, at its index 1.
    EXPECT_EQ(m.selected, 1u);

    // The centre is taken: a new concept all the same.
    m = apply(std::move(m), msg::CrearConcepto{});
    ASSERT_EQ(m.sim.world.conceptos.items.size(), 3u);
    const Concepto& created = m.sim.world.conceptos.items[2];
    EXPECT_EQ(created.id, "nuevo-3");
    EXPECT_EQ(created.pos_x, 120.0f);
    EXPECT_EQ(created.pos_y, 120.0f);
    EXPECT_EQ(created.radius, 4.0f);
    EXPECT_FALSE(created.hack);
    EXPECT_EQ(m.selected, 2u);
}

TEST_F(Editing, SelectionAndDeletion) {
    Model m = model({concepto("a", 1, 1, 1), concepto("b", 2, 2, 1), concepto("c", 3, 3, 1)});
    // Index 3 is one past the end of a three-item list, so the selection is refused and stays
    // empty.
    m = apply(std::move(m), msg::SelectConcepto{3});
    EXPECT_FALSE(m.selected);
    m = apply(std::move(m), msg::SelectConcepto{1});
    EXPECT_EQ(m.selected, 1u);
    // A rename target is set as well, so the check can confirm that deleting clears it too.
    m.rename_target = 1;

    // Deleting index 1 removes "b", and "c" moves down to index 1. The selection and rename target
    // are cleared, and every hack timer is reset to 0.
    m = apply(std::move(m), msg::DeleteConcepto{});
    ASSERT_EQ(m.sim.world.conceptos.items.size(), 2u);
    EXPECT_EQ(m.sim.world.conceptos.items[1].id, "c");
    EXPECT_FALSE(m.selected);
    EXPECT_FALSE(m.rename_target);
    EXPECT_TRUE(timers_are(m, 0));

    // No or a stale selection: nothing removed, timers kept, nothing selected.
    for (const std::optional<std::uint64_t> selection :
         {std::optional<std::uint64_t>{}, std::optional<std::uint64_t>{5}}) {
        // The timers are set back to 7 on each pass, so a reset could still be detected after the
        // deletion above.
        std::ranges::fill(m.sim.world.lemmings.hack_timer, 7u);
        m.selected = selection;
        m = apply(std::move(m), msg::DeleteConcepto{});
        EXPECT_EQ(m.sim.world.conceptos.items.size(), 2u);
        EXPECT_TRUE(timers_are(m, 7));
        // A stale index 5 is cleared too, not kept.
        EXPECT_FALSE(m.selected);
    }

    m.selected = 0;
    m = apply(std::move(m), msg::DeselectConcepto{});
    EXPECT_FALSE(m.selected);
}

TEST_F(Editing, ClearingResetsTimersSeedingKeepsThem) {
    Model m = model({concepto("a", 1, 1, 1)});
    m.selected = 0;
    m.rename_target = 0;
    // Clearing empties the list and resets every timer to 0, the same way a deletion does.
    m = apply(std::move(m), msg::LimpiarConceptos{});
    EXPECT_TRUE(m.sim.world.conceptos.items.empty());
    EXPECT_TRUE(timers_are(m, 0));
    EXPECT_FALSE(m.selected);
    EXPECT_FALSE(m.rename_target);

    // The timers, selection and rename target are restored first, so the seeding below is checked
    // against live values.
    std::ranges::fill(m.sim.world.lemmings.hack_timer, 7u);
    m.selected = 0;
    m.rename_target = 0;
    // Seeding replaces the list with `default_conceptos()` but keeps the timers at 7, unlike
    // clearing. The selection and rename target are still dropped.
    m = apply(std::move(m), msg::SembrarConceptos{});
    EXPECT_EQ(m.sim.world.conceptos, default_conceptos());
    EXPECT_FALSE(m.sim.world.conceptos.items.empty());
    EXPECT_TRUE(timers_are(m, 7));
    EXPECT_FALSE(m.selected);
    EXPECT_FALSE(m.rename_target);
}

TEST_F(Editing, TuningClampsAndIgnoresNotANumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        Msg message;
        float x, y, radius, psique;
    } cases[] = {
        {"drag", msg::DragConcepto{3.5f, -1.0f}, 13.5f, 9.0f, 4.0f, 0.5f},
        {"drag off the map", msg::DragConcepto{500.0f, -inf}, 239.0f, 0.0f, 4.0f, 0.5f},
        {"drag by NaN", msg::DragConcepto{nan, 2.0f}, 10.0f, 12.0f, 4.0f, 0.5f},
        {"radius", msg::BumpConceptoRadius{2.5f}, 10.0f, 10.0f, 6.5f, 0.5f},
        {"radius floor", msg::BumpConceptoRadius{-10.0f}, 10.0f, 10.0f, 0.5f, 0.5f},
        {"radius ceiling", msg::BumpConceptoRadius{inf}, 10.0f, 10.0f, 20.0f, 0.5f},
        {"radius NaN", msg::BumpConceptoRadius{nan}, 10.0f, 10.0f, 4.0f, 0.5f},
        {"mod", msg::BumpConceptoMod{1, 0.25f}, 10.0f, 10.0f, 4.0f, 0.75f},
        {"mod ceiling", msg::BumpConceptoMod{1, 3.0f}, 10.0f, 10.0f, 4.0f, 1.0f},
        {"mod floor", msg::BumpConceptoMod{1, -3.0f}, 10.0f, 10.0f, 4.0f, -1.0f},
        {"mod NaN", msg::BumpConceptoMod{1, nan}, 10.0f, 10.0f, 4.0f, 0.5f},
        {"mod slot 4", msg::BumpConceptoMod{4, 0.25f}, 10.0f, 10.0f, 4.0f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = model({concepto("a", 10, 10, 4)});
        // Psique starts at 0.5 rather than 0, so that both the floor and the ceiling of the mod
        // can be reached by a single bump.
        m.sim.world.conceptos.items[0].mods.psique = 0.5f;
        m.selected = 0;
        m = apply(std::move(m), c.message);
        const Concepto& k = m.sim.world.conceptos.items[0];
        EXPECT_EQ(k.pos_x, c.x);
        EXPECT_EQ(k.pos_y, c.y);
        EXPECT_EQ(k.radius, c.radius);
        EXPECT_EQ(k.mods.psique, c.psique);
        // Materia stays 0 in every case, which shows that a bump to slot 1 leaves the other mod
        // alone.
        EXPECT_EQ(k.mods.materia, 0.0f);
    }

    Model m = model({concepto("a", 10, 10, 4)});
    m.selected = 0;
    // The sprite starts at 0 and goes up by one for each cycle. The ninth cycle wraps it back to
    // 0, so the values run 1 to 8 and then 0.
    for (std::uint32_t i = 1; i <= 9; ++i) {
        m = apply(std::move(m), msg::CycleSprite{});
        EXPECT_EQ(m.sim.world.conceptos.items[0].sprite_id, i % 9);
    }
}

TEST_F(Editing, HackToggleAndTriggerCycle) {
    Model m = with_hack(BehaviorHack{trigger::EdadSobre{400}, 5, 120});
    // Toggling removes an existing hack. Toggling again does not bring back the old one; it
    // creates a fresh one.
    m = apply(std::move(m), msg::ToggleHack{});
    EXPECT_FALSE(m.sim.world.conceptos.items[0].hack);
    m = apply(std::move(m), msg::ToggleHack{});
    const BehaviorHack fresh{trigger::Always{}, 2, 30};
    EXPECT_EQ(m.sim.world.conceptos.items[0].hack, fresh);

    // From `Always`, cycling goes to energy below 15, then age above 100, then back to `Always`.
    // Each step resets the trigger's value to that default, which is why the bump of 40 never
    // shows.
    const Trigger cycle[] = {trigger::EnergiaBajo{15.0f}, trigger::EdadSobre{100}, trigger::Always{}};
    // Two rounds show that the cycle repeats rather than stopping at `Always`.
    for (int round = 0; round < 2; ++round) {
        for (const Trigger& expected : cycle) {
            m = apply(std::move(m), msg::BumpTriggerValue{40.0f});  // changed, then dropped by the cycle
            m = apply(std::move(m), msg::CycleHackTrigger{});
            EXPECT_EQ(m.sim.world.conceptos.items[0].hack->trigger, expected);
        }
    }

    // The forced action starts at 2 and goes up by one modulo 6 on each cycle: 3, 4, 5, 0, 1, 2.
    for (std::uint8_t i = 1; i <= 6; ++i) {
        m = apply(std::move(m), msg::CycleForcedAction{});
        EXPECT_EQ(m.sim.world.conceptos.items[0].hack->forced_action, (2 + i) % 6);
    }
}

TEST_F(Editing, TriggerValueAndDuration) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        Trigger trigger;
        std::uint32_t duration;
        std::vector<Msg> messages;
        Trigger expected_trigger;
        std::uint32_t expected_duration;
    } cases[] = {
        {"age +0.9 truncates",
         trigger::EdadSobre{100},
         30,
         {msg::BumpTriggerValue{0.9f}},
         trigger::EdadSobre{100},
         30},
        {"age +250 twice on 600",
         trigger::EdadSobre{600},
         30,
         {msg::BumpTriggerValue{250.0f}, msg::BumpTriggerValue{250.0f}},
         trigger::EdadSobre{1000},
         30},
        {"age below 0",
         trigger::EdadSobre{10},
         30,
         {msg::BumpTriggerValue{-50.0f}},
         trigger::EdadSobre{0},
         30},
        {"age NaN", trigger::EdadSobre{10}, 30, {msg::BumpTriggerValue{nan}}, trigger::EdadSobre{10}, 30},
        {"energy",
         trigger::EnergiaBajo{15.0f},
         30,
         {msg::BumpTriggerValue{2.5f}},
         trigger::EnergiaBajo{17.5f},
         30},
        {"energy ceiling",
         trigger::EnergiaBajo{15.0f},
         30,
         {msg::BumpTriggerValue{200.0f}},
         trigger::EnergiaBajo{100.0f},
         30},
        {"energy NaN",
         trigger::EnergiaBajo{15.0f},
         30,
         {msg::BumpTriggerValue{nan}},
         trigger::EnergiaBajo{15.0f},
         30},
        {"always has no value", trigger::Always{}, 30, {msg::BumpTriggerValue{5.0f}}, trigger::Always{}, 30},
        {"duration 1 - 5", trigger::Always{}, 1, {msg::BumpHackDuration{-5.0f}}, trigger::Always{}, 1},
        {"duration ceiling", trigger::Always{}, 30, {msg::BumpHackDuration{1000.0f}}, trigger::Always{}, 500},
        {"duration +0.5 truncates",
         trigger::Always{},
         30,
         {msg::BumpHackDuration{0.5f}},
         trigger::Always{},
         30},
        {"duration NaN", trigger::Always{}, 30, {msg::BumpHackDuration{nan}}, trigger::Always{}, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = with_hack(BehaviorHack{c.trigger, 2, c.duration});
        // The messages of a case are applied in order, each to the model the previous one
        // produced.
        for (const Msg& message : c.messages)
            m = apply(std::move(m), message);
        // The forced action 2 is expected unchanged, so no bump to a value or a duration touches
        // it.
        const BehaviorHack expected{c.expected_trigger, 2, c.expected_duration};
        EXPECT_EQ(m.sim.world.conceptos.items[0].hack, expected);
    }
}

// Every tuning message without a valid selection, and the hack messages
// without a hack, leave the concepts as they were.
TEST_F(Editing, NoSelectionOrNoHackChangesNothing) {
    // The messages that tune or edit the selected concept. Slot 0 here is a valid slot, so a mod
    // bump is refused only because of the selection.
    const Msg messages[] = {
        msg::DragConcepto{1.0f, 1.0f},
        msg::BumpConceptoMod{0, 0.5f},
        msg::BumpConceptoRadius{1.0f},
        msg::CycleSprite{},
        msg::ToggleHack{},
        msg::CycleHackTrigger{},
        msg::CycleForcedAction{},
        msg::BumpTriggerValue{1.0f},
        msg::BumpHackDuration{1.0f},
    };
    const struct {
        const char* name;
        std::optional<std::uint64_t> selected;
        bool hack_messages_only;
    } selections[] = {{"none", std::nullopt, false}, {"stale", 1, false}, {"no hack", 0, true}};
    for (const auto& s : selections) {
        for (const Msg& message : messages) {
            // Skips every message except the four hack editors by comparing the variant's
            // alternative index with `tag_of` for each of them.
            if (s.hack_messages_only && message.index() != tag_of<msg::CycleHackTrigger> &&
                message.index() != tag_of<msg::CycleForcedAction> &&
                message.index() != tag_of<msg::BumpTriggerValue> &&
                message.index() != tag_of<msg::BumpHackDuration>)
                continue;
            SCOPED_TRACE(std::string(s.name) + " " + std::string(name_of(message)));
            Model m = model({concepto("a", 10, 10, 4)});
            m.selected = s.selected;
            // A copy of the list taken before the message, compared whole afterwards, so a change
            // to any field of any concept is caught.
            const Conceptos before = m.sim.world.conceptos;
            m = apply(std::move(m), message);
            EXPECT_EQ(m.sim.world.conceptos, before);
            // Here a stale selection is kept as it was. Deletion clears it instead.
            EXPECT_EQ(m.selected, s.selected);
        }
    }
}

}  // namespace
}  // namespace florvane
