/*
 * Runs tick::tick and tick::run on small worlds to pin the order of the phases inside a tick, how
 * deaths return energy to the grid, the agent count at which the context builds its poorest pair
 * and buckets, the re-choice and desperation rules for hacked agents, and the tick counter's
 * saturation. Larger runs check that two identical runs hash the same and match a pinned hash,
 * that extreme parameter values still complete the requested ticks, and that warm ticks make no
 * heap allocation as the process counter sees it.
 */
#include <florvane-core/start_params.hpp>
#include <florvane-core/world_hash.hpp>
#include <florvane-core/worldgen.hpp>
#include <florvane-physics/contagion.hpp>
#include <florvane-physics/diffusion.hpp>
#include <florvane-physics/tick.hpp>
#include <suite-base/alloc_counter.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace florvane {
namespace {

// Raises max_edad to 1000 so agents in these short runs do not die of age.
SimParams quiet() {
    SimParams p;
    p.max_edad = 1000;
    return p;
}

TEST(Tick, PhaseOrderShowsInTheResult) {
    {
        SCOPED_TRACE("persuasion comes before the re-choice of actions");
        World w(5, 5);
        Concepto c;
        c.pos_x = 2;
        c.pos_y = 2;
        c.radius = 1;
        c.persuasion = Persuasion{{1, 0, 0, 0}, 1};
        w.conceptos.add(c);
        w.lemmings.spawn(2, 2, 10, {0, 0, 0, 0});
        SimParams p = quiet();
        p.action_policy = ActionPolicy::PsiArgmax;
        p.policy_reeval_period = 20;
        p.action_weights[1] = {1, 0, 0, 0};  // Extraer follows orden
        // The agent starts with zero psi, and only persuasion can raise orden to 1 before the
        // argmax; the expected action 1 needs persuasion to run first.
        tick::tick(w, p);
        EXPECT_EQ(w.lemmings.action[0], 1);
    }
    {
        SCOPED_TRACE("concept fields come before saturation");
        World w(3, 3);
        w.grid.materia[4] = 100;
        Concepto c;
        c.pos_x = 1;
        c.pos_y = 1;
        c.radius = 1;
        c.mods.materia = 100;
        w.conceptos.add(c);
        SimParams p = quiet();
        p.field_saturation = 150;
        // Had saturation come first, 100 would pass the cap of 150 and the concept would then lift
        // it to 200; the expected 150 means the concept added its 100 first and the sum was
        // clipped.
        tick::tick(w, p);
        EXPECT_EQ(w.grid.materia[4], 150.0f);
    }
    {
        SCOPED_TRACE("metabolism comes before the energy cap, ageing before deaths");
        World w(3, 3);
        w.lemmings.spawn(1, 1, 200, {});
        w.lemmings.action[0] = 9;
        SimParams p = quiet();
        p.metabolic_cost = 10;
        p.max_energy = 150;
        // 200 - 10 = 190 is capped to 150; capping first would give 150 - 10 = 140.
        tick::tick(w, p);
        EXPECT_EQ(w.lemmings.energia[0], 150.0f);
        p.max_edad = 1;  // age becomes 2 > 1: dies in this tick
        tick::tick(w, p);
        EXPECT_TRUE(w.lemmings.empty());
    }
}

TEST(Tick, DeathsReturnPositiveEnergyToTheirCell) {
    World w(4, 4);
    w.lemmings.spawn(1.2f, 1.7f, 5, {});
    w.lemmings.spawn(1.9f, 1.1f, 7, {});
    w.lemmings.spawn(3, 3, -5, {});
    w.lemmings.spawn(0, 0, 10, {});
    for (auto& a : w.lemmings.action)
        a = 9;
    SimParams p = quiet();
    p.max_edad = 0;  // everyone dies at the end of the tick
    tick::tick(w, p);
    EXPECT_TRUE(w.lemmings.empty());
    // Both agents at (1.2, 1.7) and (1.9, 1.1) fall in cell (1, 1), so 5 + 7 = 12 returns there;
    // the agent with -5 adds nothing, leaving cell (3, 3) at 0.
    EXPECT_EQ(w.grid.materia[1 + 1 * 4], 12.0f);
    EXPECT_EQ(w.grid.materia[3 + 3 * 4], 0.0f);
    EXPECT_EQ(w.grid.materia[0], 10.0f);
}

TEST(Tick, IndexAndPoorestPairFrom256Agents) {
    // 255 and 256 agents straddle the threshold: only at 256 does the context hold a poorest and
    // second poorest agent and use buckets, of size 8 by default or density_block when set.
    for (const int n : {255, 256}) {
        SCOPED_TRACE(testing::Message() << n << " agents");
        World w = worldgen::seed(1, 40, static_cast<std::uint64_t>(n), {});
        SimParams p = quiet();
        rebuild_tick_ctx(w, p);
        EXPECT_EQ(w.ctx.poorest.has_value(), n == 256);
        EXPECT_EQ(w.ctx.second_poorest.has_value(), n == 256);
        EXPECT_EQ(w.ctx.bucket_size, n == 256 ? 8u : 0u);
        p.density_block = 5;
        rebuild_tick_ctx(w, p);
        EXPECT_EQ(w.ctx.bucket_size, n == 256 ? 5u : 0u);
        // The density grid exists at either count: 40 / 5 = 8 columns and 8 * 8 = 64 cells.
        EXPECT_EQ(w.ctx.density_cols, 8u);
        EXPECT_EQ(w.ctx.density.size(), 64u);
    }
}

TEST(Tick, ReChoiceFollowsThePeriodAndSparesHackedAgents) {
    World w(4, 4);
    w.lemmings.spawn(1, 1, 10, {1, 0, 0, 0});
    w.lemmings.spawn(2, 2, 10, {1, 0, 0, 0});
    w.lemmings.hack_timer[1] = 50;
    SimParams p = quiet();
    p.action_policy = ActionPolicy::PsiArgmax;
    p.policy_reeval_period = 20;
    p.action_weights[2] = {1, 0, 0, 0};  // Sincronizar
    // Setting both actions to 9 before each tick makes any re-choice visible as a change.
    const auto reset = [&] {
        w.lemmings.action[0] = 9;
        w.lemmings.action[1] = 9;
    };
    for (std::uint64_t t = 0; t <= 40; ++t) {
        reset();
        tick::tick(w, p);
        // Agent 0 is re-chosen only on ticks 0, 20 and 40, picking action 2 from its psi; agent
        // 1's hack timer of 50 outlasts all 41 ticks, so it keeps 9.
        EXPECT_EQ(w.lemmings.action[0], t % 20 == 0 ? 2 : 9) << "tick " << t;
        EXPECT_EQ(w.lemmings.action[1], 9) << "tick " << t;
    }
}

TEST(Tick, DesperationSparesHackedAgents) {
    World w(4, 4);
    w.lemmings.spawn(1, 1, 2, {});
    w.lemmings.spawn(2, 2, 2, {});
    w.lemmings.action = {9, 9};
    w.lemmings.hack_timer[1] = 5;
    SimParams p = quiet();
    p.desperation_threshold = 4;
    p.fight_damage = 0;
    // Both agents hold energy 2, below the threshold 4, yet only the unhacked one switches to
    // action 5; fight damage 0 keeps fights out of the energies.
    tick::tick(w, p);
    EXPECT_EQ(w.lemmings.action[0], 5);
    EXPECT_EQ(w.lemmings.action[1], 9);
}

TEST(Tick, EmptyWorldCountsAndSaturatesTheTickCounter) {
    World w(3, 3);
    w.grid.materia[4] = 1;
    SimParams p = quiet();
    p.diffusion_rate = 1;
    tick::tick(w, p);
    EXPECT_EQ(w.tick, 1u);
    // Diffusion runs with no agents: at rate 1 the centre takes the mean of its neighbours, which
    // is 0.
    EXPECT_EQ(w.grid.materia[4], 0.0f);
    w.tick = std::numeric_limits<std::uint64_t>::max();
    tick::tick(w, p);
    // At the maximum the counter stays put instead of wrapping to 0, and a run of 0 ticks changes
    // nothing.
    EXPECT_EQ(w.tick, std::numeric_limits<std::uint64_t>::max());
    const World before = w;
    tick::run(w, p, 0);
    EXPECT_EQ(w, before);
}

// The application's world after 500 ticks under its start parameters, pinned.
// After an intended change to the tick, print world_hash and update the constant.
TEST(Tick, ApplicationWorldAfter500TicksIsPinned) {
    const SimParams p = start_params();
    World a = worldgen::seed(0xF10A, 240, 2500, {});
    World b = a;
    tick::run(a, p, 500);
    tick::run(b, p, 500);
    // The same start run twice must hash the same before the pinned value means anything.
    EXPECT_EQ(world_hash(a), world_hash(b));
    EXPECT_EQ(a.tick, 500u);
    EXPECT_EQ(world_hash(a), 0x8e19a88da50718a9ull)
        << std::hex << world_hash(a) << " population " << std::dec << a.lemmings.size();
}

TEST(Tick, ExtremeParametersRunWithoutCrashing) {
    const World start = worldgen::seed(9, 40, 120, {});
    const float values[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f,
                            std::numeric_limits<float>::infinity()};
    SimParams base = start_params();
    base.max_population = 800;  // bounds the run time; unbounded growth is not what is tested here
    // Every float field of the record, one at a time, then all together.
    std::vector<float SimParams::*> fields = {&SimParams::move_speed,
                                              &SimParams::move_cost,
                                              &SimParams::extract_rate,
                                              &SimParams::degr_per_extract,
                                              &SimParams::sync_rate,
                                              &SimParams::trade_amount,
                                              &SimParams::replicate_threshold,
                                              &SimParams::child_energy_frac,
                                              &SimParams::fight_damage,
                                              &SimParams::absorb_frac,
                                              &SimParams::desperation_threshold,
                                              &SimParams::abundance_threshold,
                                              &SimParams::metabolic_cost,
                                              &SimParams::diffusion_rate,
                                              &SimParams::entropy_rate,
                                              &SimParams::climb_cost,
                                              &SimParams::season_amplitude,
                                              &SimParams::regrowth_rate,
                                              &SimParams::carrying_capacity,
                                              &SimParams::psi_effect_modulation,
                                              &SimParams::social_radius,
                                              &SimParams::contagion_rate,
                                              &SimParams::homophily_threshold,
                                              &SimParams::field_saturation,
                                              &SimParams::max_energy};
    for (const float v : values) {
        SimParams all = base;
        all.season_period = 7;
        all.density_block = 3;
        all.density_cap = 2;
        all.policy_reeval_period = 1;
        all.action_policy = ActionPolicy::PsiArgmax;
        all.big_five = true;
        // Each field is set alone on the base, with contagion forced on at radius 2 and rate 0.2
        // unless that field is the one under test; all collects every value, so after the loop it
        // holds v in every field.
        for (auto field : fields) {
            SCOPED_TRACE(testing::Message() << "value " << v);
            SimParams p = base;
            p.*field = v;
            p.social_radius = field == &SimParams::social_radius ? v : 2.0f;
            p.contagion_rate = field == &SimParams::contagion_rate ? v : 0.2f;
            World w = start;
            tick::run(w, p, 50);
            ASSERT_EQ(w.tick, 50u);
            all.*field = v;
        }
        World w = start;
        tick::run(w, all, 50);
        EXPECT_EQ(w.tick, 50u);
    }
    // The integer fields get 0, 1 and the maximum together; max_population stays at most 800 and
    // is never 0, so the run time stays bounded.
    for (const std::uint32_t v : {0u, 1u, std::numeric_limits<std::uint32_t>::max()}) {
        SimParams p = base;
        p.max_edad = v;
        p.season_period = v;
        p.policy_reeval_period = v;
        p.density_block = v;
        p.density_cap = v;
        p.max_population = v == 0 ? 800 : std::min(v, 800u);
        World w = start;
        tick::run(w, p, 50);
        EXPECT_EQ(w.tick, 50u);
    }
}

// A warm tick reuses all of its storage: diffusion's and contagion's per-thread
// scratch, the context's bucket lists and the list of the dead. (With moving and
// breeding agents a bucket can still outgrow its largest earlier size now and
// then; that is amortised growth, not a per-tick cost.)
TEST(Tick, WarmTickAllocatesNothing) {
    SimParams p = start_params();
    p.social_radius = 3;
    p.contagion_rate = 0.1f;
    p.move_speed = 0;      // agents keep their buckets
    p.max_population = 1;  // and nobody is born
    p.max_edad = 1000;
    World w = worldgen::seed(0xF10A, 240, 2500, {});
    // Five warm-up ticks let scratch buffers and bucket lists reach their size before the 30
    // measured ticks.
    tick::run(w, p, 5);
    const std::uint64_t before = suite::testing::process_allocations();
    tick::run(w, p, 30);
    EXPECT_EQ(suite::testing::process_allocations() - before, 0u);
    EXPECT_GT(w.lemmings.size(), 256u);  // the indexed paths were taken
}

}  // namespace
}  // namespace florvane
