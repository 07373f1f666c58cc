/*
 * Exercises the three concept passes on small worlds: apply_conceptos adds each concept's layer
 * modifiers with a weight falling linearly from 1 at the centre to 0 at the radius,
 * apply_persuasion pulls agent psi toward a target by that same falloff, and apply_hacks gives
 * agents in range the action and timer of the first concept whose trigger matches. The helpers
 * build concepts with only id, position and radius set, so every other field keeps its default.
 */
#include <florvane-physics/concepts.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace florvane {
namespace {

Concepto concept_at(float x, float y, float radius) {
    Concepto c;
    c.id = "c";
    c.pos_x = x;
    c.pos_y = y;
    c.radius = radius;
    return c;
}

// Same concept with a behaviour hack attached; the duration is what the tests later read back from
// hack_timer.
Concepto hack_at(float x, float y, float radius, Trigger trigger, std::uint8_t action,
                 std::uint32_t duration) {
    Concepto c = concept_at(x, y, radius);
    c.hack = BehaviorHack{trigger, action, duration};
    return c;
}

TEST(Concepts, LayerModifiersFallOffLinearly) {
    World w(10, 10);
    Concepto c = concept_at(5, 5, 2);
    c.mods.materia = 1;
    c.mods.oro = 2;
    w.conceptos.add(c);
    apply_conceptos(w);
    EXPECT_FLOAT_EQ(w.grid.materia[5 + 5 * 10], 1.0f);
    // The diagonal cell lies sqrt(2) from the centre with radius 2, so it gets 1 - 1.414 / 2 ≈
    // 0.293 of the modifier.
    EXPECT_NEAR(w.grid.materia[6 + 6 * 10], 1.0f - std::sqrt(2.0f) / 2.0f, 1e-6f);
    // Distance 2 equals the radius, so the rim cell gets weight 0 and cells beyond it get nothing.
    EXPECT_EQ(w.grid.materia[7 + 5 * 10], 0.0f);
    EXPECT_EQ(w.grid.materia[8 + 5 * 10], 0.0f);
    EXPECT_FLOAT_EQ(w.grid.oro[5 + 5 * 10], 2.0f);
    EXPECT_EQ(w.grid.degradacion, std::vector<float>(100, 0.0f));
    apply_conceptos(w);  // accumulates every tick
    EXPECT_FLOAT_EQ(w.grid.materia[5 + 5 * 10], 2.0f);

    World corner(4, 4);
    // A corner concept reaches past the grid edge; only in-grid cells change, and cell 3 on row 0,
    // exactly 3 away, gets 0.
    Concepto edge = concept_at(0, 0, 3);
    edge.mods.psique = 1;
    corner.conceptos.add(edge);
    apply_conceptos(corner);
    EXPECT_FLOAT_EQ(corner.grid.psique[0], 1.0f);
    EXPECT_FLOAT_EQ(corner.grid.psique[3], 0.0f);
}

TEST(Concepts, ZeroAndNegativeRadius) {
    World w(10, 10);
    // With radius 0 the expectations show no field change and no persuasion, yet the hack still
    // reaches the agent exactly on the centre and not the one 0.5 away.
    Concepto zero = hack_at(5, 5, 0, trigger::Always{}, 1, 3);
    zero.mods.materia = 10;
    zero.persuasion = Persuasion{{1, 1, 1, 1}, 1};
    w.conceptos.add(zero);
    w.lemmings.spawn(5, 5, 10, {});  // exactly on the centre
    w.lemmings.spawn(5.5f, 5, 10, {});
    apply_conceptos(w);
    apply_persuasion(w);
    apply_hacks(w);
    EXPECT_EQ(w.grid.materia, std::vector<float>(100, 0.0f));
    EXPECT_EQ(w.lemmings.psi[0], (Psi{}));
    EXPECT_EQ(w.lemmings.action[0], 1);
    EXPECT_EQ(w.lemmings.hack_timer[0], 3u);
    EXPECT_EQ(w.lemmings.action[1], 0);

    World neg(10, 10);
    // The test expects an agent two cells from a concept of radius -3 to take its hack.
    neg.conceptos.add(hack_at(5, 5, -3, trigger::Always{}, 2, 1));
    neg.lemmings.spawn(7, 5, 10, {});
    apply_hacks(neg);
    EXPECT_EQ(neg.lemmings.action[0], 2);
}

TEST(Concepts, HackPrecedenceTriggersAndTimers) {
    struct Case {
        const char* name;
        float energia;
        std::uint32_t edad;
        std::uint8_t expected;
    };
    // All three concepts share one spot and the first matching one in the order added wins: energy
    // 12 is not below 10 but is below 15, giving action 4, while energy 9 already matches the
    // first, giving 3.
    const Case cases[] = {
        {"first concept's trigger does not match: the second wins", 12, 0, 4},
        {"first concept matches", 9, 0, 3},
        {"EnergiaBajo 15 spares energy exactly 15; EdadSobre 100 spares age 100", 15, 100, 0},
        {"EdadSobre 100 catches 101", 15, 101, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w(10, 10);
        w.conceptos.add(hack_at(5, 5, 3, trigger::EnergiaBajo{10}, 3, 2));
        w.conceptos.add(hack_at(5, 5, 3, trigger::EnergiaBajo{15}, 4, 2));
        w.conceptos.add(hack_at(5, 5, 3, trigger::EdadSobre{100}, 2, 2));
        w.lemmings.spawn(5, 5, c.energia, {});
        w.lemmings.edad[0] = c.edad;
        apply_hacks(w);
        EXPECT_EQ(w.lemmings.action[0], c.expected);
    }

    // Duration 2 set at tick t: held through t + 1, hacked again at t + 2.
    World w(10, 10);
    w.conceptos.add(hack_at(5, 5, 3, trigger::Always{}, 3, 2));
    w.lemmings.spawn(5, 5, 10, {});
    // Trace: this call sets the timer to 2, the next only counts it down to 1 and leaves the
    // cleared action alone, and the third hacks again and sets it back to 2.
    apply_hacks(w);
    EXPECT_EQ(w.lemmings.hack_timer[0], 2u);
    w.lemmings.action[0] = 0;
    apply_hacks(w);
    EXPECT_EQ(w.lemmings.hack_timer[0], 1u);
    EXPECT_EQ(w.lemmings.action[0], 0);
    apply_hacks(w);
    EXPECT_EQ(w.lemmings.hack_timer[0], 2u);
    EXPECT_EQ(w.lemmings.action[0], 3);
}

TEST(Concepts, PersuasionPullsTowardTheTarget) {
    World w(10, 10);
    Concepto c = concept_at(5, 5, 2);
    c.persuasion = Persuasion{{1, 0.5f, 0, 1}, 1};
    w.conceptos.add(c);
    w.lemmings.spawn(5, 5, 10, {0, 0, 0, 0});
    w.lemmings.spawn(6, 5, 10, {0, 0, 0, 0});
    w.lemmings.psi5[0] = 0.3f;
    // Strength 1 at the centre lands exactly on the target; the agent 1 cell away with radius 2
    // moves half way, 0 + (1 - 0) * 0.5 = 0.5 and 0.5 * 0.5 = 0.25, and psi5 is left alone.
    apply_persuasion(w);
    EXPECT_EQ(w.lemmings.psi[0], (Psi{1, 0.5f, 0, 1}));
    EXPECT_EQ(w.lemmings.psi[1], (Psi{0.5f, 0.25f, 0, 0.5f}));
    EXPECT_EQ(w.lemmings.psi5[0], 0.3f);
}

}  // namespace
}  // namespace florvane
