/*
 * Tests the agents' actions on small hand-built worlds. Each case sets energies, traits and cells,
 * calls one action and checks the numbers it leaves behind. neutral() pins the parameters so that
 * the expected values follow from a few rates. Tests that need the poorest pair or the buckets
 * build the tick context with at least 256 agents. The tie test compares the indexed nearest
 * search with the plain one.
 */
#include <florvane-core/start_params.hpp>
#include <florvane-physics/actions.hpp>
#include <florvane-physics/events.hpp>
#include <florvane-physics/tick.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace florvane {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// Neutral parameters: every formula's factor is 1 and nothing else interferes.
SimParams neutral() {
    SimParams p;
    p.move_speed = 1;
    p.move_cost = 0.5f;
    p.extract_rate = 2;
    p.degr_per_extract = 0.25f;
    p.sync_rate = 0.5f;
    p.trade_amount = 1.5f;
    // Replication needs energy above 10, and the child gets half the parent's energy, as the
    // replication cases check.
    p.replicate_threshold = 10;
    p.child_energy_frac = 0.5f;
    p.fight_damage = 4;
    p.absorb_frac = 0.5f;
    p.max_edad = 1000;
    return p;
}

TEST(Actions, ExtractFormulas) {
    struct Case {
        const char* name;
        float materia, corr, mod;
        float energy_after, materia_after, degr_after;
    };
    // With extract_rate 2 and degr_per_extract 0.25, energy 10 becomes 12 and the cell's 10
    // becomes 8. Corruptibility 1 at modulation 1 doubles the take to 4 and the damage to 0.5.
    // Corruptibility -3 takes nothing and adds no damage, while an empty cell still gains 0.25.
    const Case cases[] = {
        {"mod 0 takes extract_rate", 10, 0.9f, 0, 12, 8, 0.25f},
        {"an empty cell is still degraded", 0, 0, 0, 10, 0, 0.25f},
        {"takes no more than the cell holds", 1.5f, 0, 0, 11.5f, 0, 0.25f},
        {"corruptibility scales take and damage", 10, 1, 1, 14, 6, 0.5f},
        {"a factor below zero takes nothing", 10, -3, 1, 10, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w(2, 2);
        w.grid.materia[0] = c.materia;
        // The point (0.2, 0.7) lies in cell 0, the cell set above.
        w.lemmings.spawn(0.2f, 0.7f, 10, {0, 0, 0, c.corr});
        SimParams p = neutral();
        p.psi_effect_modulation = c.mod;
        act_extraer(w, 0, p);
        EXPECT_FLOAT_EQ(w.lemmings.energia[0], c.energy_after);
        EXPECT_FLOAT_EQ(w.grid.materia[0], c.materia_after);
        EXPECT_FLOAT_EQ(w.grid.degradacion[0], c.degr_after);
    }
}

TEST(Actions, TradeAndDegradeFormulas) {
    struct Case {
        const char* name;
        Action action;
        float giver_energy, partner_energy;
        Psi psi;
        float mod;
        float giver_after, partner_after;
    };
    // Trade moves trade_amount 1.5, so 10 and 1 become 8.5 and 2.5, and a giver with 0.5 gives
    // only that. Degrade takes fight_damage 4 from a victim of 20 and absorbs half, so the giver
    // goes from 10 to 12. From a victim of 3 it takes 3 and absorbs 1.5.
    const Case cases[] = {
        {"trade gives trade_amount", Action::Intercambiar, 10, 1, {}, 0, 8.5f, 2.5f},
        {"trade gives at most what it has", Action::Intercambiar, 0.5f, 1, {}, 0, 0, 1.5f},
        {"negative energy gives nothing", Action::Intercambiar, -2, 1, {}, 0, -2, 1},
        {"order over corruption trades more", Action::Intercambiar, 10, 1, {1, 0, 0, 0}, 1, 7, 4},
        {"degrade takes fight_damage, absorbs half", Action::Degradar, 10, 20, {}, 0, 12, 16},
        {"takes at most the victim's energy", Action::Degradar, 10, 3, {}, 0, 11.5f, 0},
        {"fear over corruption -2 takes nothing", Action::Degradar, 10, 20, {0, 2, 0, 0}, 1, 10, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w(4, 4);
        w.lemmings.spawn(1, 1, c.giver_energy, c.psi);
        w.lemmings.spawn(2, 1, c.partner_energy, {});
        w.lemmings.spawn(3, 3, 50, {});  // farther and richer: never the partner
        SimParams p = neutral();
        p.psi_effect_modulation = c.mod;
        if (c.action == Action::Intercambiar)
            act_intercambiar(w, 0, p);
        else
            act_degradar(w, 0, p);
        EXPECT_FLOAT_EQ(w.lemmings.energia[0], c.giver_after);
        EXPECT_FLOAT_EQ(w.lemmings.energia[1], c.partner_after);
    }
}

TEST(Actions, PoorestPartnerAndItsPair) {
    World w(10, 10);
    for (int i = 0; i < 300; ++i)
        w.lemmings.spawn(float(i % 10), float(i / 30), 50.0f + float(i), {});
    // 300 agents keep the poorest pair on. With energies 50 + i, agents 40 and 41 become the
    // lowest once they are set to 1 and 2.
    w.lemmings.energia[40] = 1;
    w.lemmings.energia[41] = 2;
    SimParams p = neutral();
    p.trade_target = TradeTarget::Poorest;
    rebuild_tick_ctx(w, p);
    ASSERT_EQ(w.ctx.poorest, 40u);
    ASSERT_EQ(w.ctx.second_poorest, 41u);
    act_intercambiar(w, 0, p);
    // Agent 0 gives 1.5 to the poorest: 1 + 1.5.
    EXPECT_FLOAT_EQ(w.lemmings.energia[40], 2.5f);
    act_intercambiar(w, 40, p);  // the poorest itself gives to the second
    EXPECT_FLOAT_EQ(w.lemmings.energia[41], 3.5f);
}

// Agents removed after the context was built: by a Kill, which keeps the context
// in step, or one by one as the tick's burials do, which leaves the pair naming
// indices past the population. Either way the actions, and a trade after them,
// find the poorest survivor.
TEST(Actions, PoorestPairAfterAgentsAreRemoved) {
    enum class Removal { kill_event, burial };
    enum class Act { intercambiar, replicar, step };
    struct Case {
        const char* name;
        Removal removal;
        Act act;
        float poorest_after;  // agent 5's energy after the action and one more trade
    };
    const Case cases[] = {
        {"kill, trade", Removal::kill_event, Act::intercambiar, 43},
        {"kill, replicate", Removal::kill_event, Act::replicar, 41.5f},
        {"kill, step", Removal::kill_event, Act::step, 43},
        {"burial, trade", Removal::burial, Act::intercambiar, 43},
        {"burial, replicate", Removal::burial, Act::replicar, 41.5f},
        {"burial, step", Removal::burial, Act::step, 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 270 agents at (2, 2), then 30 poorer ones at (15, 15), the last the poorest.
        World w(20, 20);
        for (int i = 0; i < 300; ++i) {
            const float at = i < 270 ? 2.0f : 15.0f;
            // The first 270 get 100 + i, and the rest get 300 - i, from 30 down to 1, so agent 299
            // is the poorest at first.
            w.lemmings.spawn(at, at, i < 270 ? 100.0f + float(i) : float(300 - i), {});
        }
        w.lemmings.energia[5] = 40;  // the poorest of the survivors
        w.lemmings.energia[7] = 45;
        w.lemmings.action[0] = static_cast<std::uint8_t>(Action::Intercambiar);
        SimParams p = neutral();
        p.trade_target = TradeTarget::Poorest;
        rebuild_tick_ctx(w, p);
        ASSERT_EQ(w.ctx.poorest, 299u);
        if (c.removal == Removal::kill_event) {
            // The Kill removes the 30 agents at (15, 15). The 270 survivors are still at least
            // 256, so the refresh finds agents 5 and 7.
            apply_event(w, event::Kill{15, 15, 1});
            EXPECT_EQ(w.ctx.poorest, 5u);
            EXPECT_EQ(w.ctx.second_poorest, 7u);
        } else {
            // Removed directly, so the context still names 299 and its pair, both past the
            // population.
            for (std::uint64_t i = 300; i-- > 270;)
                w.lemmings.remove(i);
        }
        ASSERT_EQ(w.lemmings.size(), 270u);

        switch (c.act) {
            case Act::intercambiar:
                act_intercambiar(w, 0, p);
                break;
            case Act::replicar:
                act_replicar(w, 0, p);
                ASSERT_EQ(w.lemmings.size(), 271u);
                // Agent 0, with energy 100, gives half of it to its child.
                EXPECT_FLOAT_EQ(w.lemmings.energia[270], 50.0f);
                break;
            case Act::step:
                step_lemming(w, 0, p);
                break;
        }
        // For trade, agent 0's 1.5 and agent 1's 1.5 take 40 to 43. Replication gives agent 5
        // nothing, so only agent 1's trade lands, for 41.5. The step runs agent 0's Intercambiar
        // action, so it ends like a trade.
        act_intercambiar(w, 1, p);
        EXPECT_FLOAT_EQ(w.lemmings.energia[5], c.poorest_after);
    }
}

TEST(Actions, MoveChoosesBestNeighbourWithTies) {
    struct Case {
        const char* name;
        float east, west, south, north;
        float x, y;
        float x_after, y_after;
    };
    // The neighbours' materia decides the move. Equal scores keep east over south, a corner sees
    // only east and south, and scores that are not a number leave the agent in place.
    const Case cases[] = {
        {"best is north", 1, 2, 3, 4, 1, 1, 1, 0},
        {"east and south tie: east", 5, 0, 5, 0, 1, 1, 2, 1},
        {"corner sees east and south only", 0, 0, 0, 0, 0, 0, 1, 0},
        {"NaN scores never win: stays", kNan, kNan, kNan, kNan, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w(3, 3);
        // Cells are row-major on the 3-wide grid, at index x + y × 3.
        const auto at = [&](int x, int y) -> float& { return w.grid.materia[x + y * 3]; };
        const int cx = int(c.x), cy = int(c.y);
        if (cx + 1 < 3) at(cx + 1, cy) = c.east;
        if (cx > 0) at(cx - 1, cy) = c.west;
        if (cy + 1 < 3) at(cx, cy + 1) = c.south;
        if (cy > 0) at(cx, cy - 1) = c.north;
        w.lemmings.spawn(c.x, c.y, 10, {1, 0, 0, 0});
        SimParams p = neutral();
        act_mover(w, 0, p);
        EXPECT_EQ(w.lemmings.x[0], c.x_after);
        EXPECT_EQ(w.lemmings.y[0], c.y_after);
        EXPECT_FLOAT_EQ(w.lemmings.energia[0], 9.5f);  // move cost paid even when staying
    }
}

TEST(Actions, MoveClimbCostAndFearFactor) {
    World w(3, 1);
    w.grid.materia = {0, 2, 8};
    // Fear 1 at modulation 1 makes the move cost 1.5 times move_cost.
    w.lemmings.spawn(1, 0, 10, {1, 1, 0, 0});
    SimParams p = neutral();
    p.relieve = {1, 0, 0, 0, 0};
    p.climb_cost = 0.5f;
    p.psi_effect_modulation = 1;
    act_mover(w, 0, p);
    // East scores 8 - (8 - 2) × 0.5 = 5 over west's 0: climbs 6 at 0.5, pays move 0.5 × 1.5.
    EXPECT_EQ(w.lemmings.x[0], 2.0f);
    EXPECT_FLOAT_EQ(w.lemmings.energia[0], 10 - 3 - 0.75f);
}

TEST(Actions, ReplicateRulesAndPlacement) {
    SimParams p = neutral();
    {
        SCOPED_TRACE("a parent at x 0 heading west gets its child in the same cell");
        World w(4, 4);
        w.lemmings.spawn(0, 2, 30, {0.5f, 0, 0, 0});
        w.lemmings.edad[0] = 1;  // (1 + 0) mod 4 = 1: west
        w.lemmings.action[0] = 4;
        w.lemmings.psi5[0] = 0.9f;
        act_replicar(w, 0, p);
        ASSERT_EQ(w.lemmings.size(), 2u);
        // West of x 0 is off the grid, so the child shares its parent's cell.
        EXPECT_EQ(w.lemmings.x[1], 0.0f);
        EXPECT_EQ(w.lemmings.y[1], 2.0f);
        // child_energy_frac 0.5 splits the energy of 30 evenly. The child copies psi, psi5 and
        // action and starts at age 0.
        EXPECT_EQ(w.lemmings.energia[1], 15.0f);
        EXPECT_EQ(w.lemmings.energia[0], 15.0f);
        EXPECT_EQ(w.lemmings.psi[1], w.lemmings.psi[0]);
        EXPECT_EQ(w.lemmings.psi5[1], 0.9f);
        EXPECT_EQ(w.lemmings.action[1], 4);
        EXPECT_EQ(w.lemmings.edad[1], 0u);
    }
    {
        SCOPED_TRACE("age 3 at index 1: east");
        World w(4, 4);
        w.lemmings.spawn(0, 0, 1, {});
        w.lemmings.spawn(1, 1, 30, {});
        // (3 + 1) mod 4 = 0 is east, so the child goes one cell east of (1, 1).
        w.lemmings.edad[1] = 3;
        act_replicar(w, 1, p);
        EXPECT_EQ(w.lemmings.x[2], 2.0f);
        EXPECT_EQ(w.lemmings.y[2], 1.0f);
    }
    {
        SCOPED_TRACE("refusals: population cap, energy at the threshold");
        World w(4, 4);
        w.lemmings.spawn(1, 1, 30, {});
        w.lemmings.spawn(2, 2, 10, {});
        SimParams capped = p;
        capped.max_population = 2;
        // A population of 2 already meets cap 2.
        act_replicar(w, 0, capped);
        act_replicar(w, 1, p);  // energy 10 is not above the threshold 10
        EXPECT_EQ(w.lemmings.size(), 2u);
        capped.max_population = 3;
        // Cap 3 leaves room for one birth.
        act_replicar(w, 0, capped);
        EXPECT_EQ(w.lemmings.size(), 3u);
    }
    {
        SCOPED_TRACE("density cap counts the parent's block, births included");
        World w(8, 8);
        for (int i = 0; i < 3; ++i)
            w.lemmings.spawn(1, 1, 100, {});
        SimParams dense = p;
        // An 8 by 8 grid in blocks of 4 has 2 by 2 blocks, and all three agents sit in block 0.
        dense.density_block = 4;
        dense.density_cap = 4;
        rebuild_tick_ctx(w, dense);
        act_replicar(w, 0, dense);  // block holds 3 < 4: born, now 4
        act_replicar(w, 1, dense);  // refused
        EXPECT_EQ(w.lemmings.size(), 4u);
        // The birth was added to the density count.
        EXPECT_EQ(w.ctx.density[0], 4u);
    }
}

TEST(Actions, NearestTiesGoToTheLowerIndex) {
    // 255 agents leave the buckets off and 300 turn them on, so the tie rule is checked with the
    // index both off and on.
    for (const int population : {255, 300}) {
        SCOPED_TRACE(testing::Message() << population << " agents");
        World w(64, 64);
        // The agent under test, then the crowd far away, then two equidistant
        // candidates with the higher index first in bucket order.
        w.lemmings.spawn(20, 20, 10, {});
        for (int i = 1; i < population - 2; ++i)
            w.lemmings.spawn(60, 60, 10, {});
        // Both candidates are 5 cells from (20, 20). The tie goes to the lower index even though
        // the west bucket is visited first.
        w.lemmings.spawn(25, 20, 10, {});  // index population - 2, east
        w.lemmings.spawn(15, 20, 10, {});  // index population - 1, west: its bucket is visited first
        rebuild_tick_ctx(w, neutral());
        EXPECT_EQ(w.ctx.bucket_size != 0, population >= 256);
        EXPECT_EQ(nearest_indexed(w, 0), std::uint64_t(population - 2));
        EXPECT_EQ(nearest(w.lemmings, 0), std::uint64_t(population - 2));
    }
    World alone(4, 4);
    alone.lemmings.spawn(1, 1, 1, {});
    // With no other agent there is no nearest.
    EXPECT_EQ(nearest_indexed(alone, 0), std::nullopt);
}

TEST(Actions, SelectActionArgmax) {
    SimParams p = start_params();
    EXPECT_EQ(select_action_argmax({0, 0, 0, 0}, p), 0);  // all zero: ties to Mover
    EXPECT_EQ(select_action_argmax({0, 0, 0, 1}, p), 5);  // Degradar's 1.0 over Extraer's 0.8
    p.action_weights = {};
    // With every weight zero all scores tie at 0, so Mover wins.
    EXPECT_EQ(select_action_argmax({1, 2, 3, 4}, p), 0);
    p.action_weights[3] = {1, 0, 0, 0};
    p.action_weights[4] = {1, 0, 0, 0};
    // Equal scores for actions 3 and 4 go to the lower one, 3.
    EXPECT_EQ(select_action_argmax({1, 0, 0, 0}, p), 3);
    // A trait that is not a number gives action 0.
    EXPECT_EQ(select_action_argmax({kNan, 0, 0, 0}, p), 0);
}

TEST(Actions, UnknownActionDoesNothing) {
    World w(3, 3);
    w.lemmings.spawn(1, 1, 10, {});
    // 9 matches no action, so the step must leave the whole world equal to its copy.
    w.lemmings.action[0] = 9;
    const World before = w;
    step_lemming(w, 0, neutral());
    EXPECT_EQ(w, before);
}

}  // namespace
}  // namespace florvane
