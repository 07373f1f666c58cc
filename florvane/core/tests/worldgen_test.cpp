/*
 * Tests pin world generation: the generator's first draws, the fractal noise field, how shape_cell
 * fills a cell's layers in each elevation band and how many draws it spends, river carving, agent
 * seeding and a hash of the full application world. Draw counts are checked by comparing generator
 * state with a second generator advanced the expected number of times, so an extra or missing draw
 * would shift every later value.
 */
#include <florvane-core/world_hash.hpp>
#include <florvane-core/worldgen.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace florvane {
namespace {

// Fixed outputs for seeds 0 and 1, so any change to the generator shows up here first.
TEST(WorldRng, KnownValues) {
    WorldRng zero{0};
    EXPECT_NEAR(zero.next_f32(), 0.0782086f, 1e-7f);
    EXPECT_NEAR(zero.next_f32(), 0.1016988f, 1e-7f);
    EXPECT_NEAR(zero.next_f32(), 0.6053233f, 1e-7f);
    WorldRng one{1};
    EXPECT_NEAR(one.next_f32(), 0.4232091f, 1e-7f);
}

// A 50 by 30 field gives 1500 values in [-1, 1], the same for the same seed and different for
// another, and an empty result when either side is zero.
TEST(FbmNoise, RangeDeterminismAndEmpty) {
    const auto a = worldgen::fbm_noise(42, 50, 30);
    ASSERT_EQ(a.size(), 1500u);
    EXPECT_EQ(a, worldgen::fbm_noise(42, 50, 30));
    EXPECT_NE(a, worldgen::fbm_noise(43, 50, 30));
    const auto [lo, hi] = std::minmax_element(a.begin(), a.end());
    EXPECT_GE(*lo, -1.0f);
    EXPECT_LE(*hi, 1.0f);
    EXPECT_TRUE(worldgen::fbm_noise(42, 0, 30).empty());
    EXPECT_TRUE(worldgen::fbm_noise(42, 30, 0).empty());
}

// Each band's layers from a generator seeded with 0, and how many draws it took.
TEST(WorldGen, ElevationBandTable) {
    WorldRng probe{0};
    float r[4];
    for (float& v : r)
        v = probe.next_f32();  // 0.0782, 0.1017, 0.6053, ...
    struct Case {
        float elev, moisture;
        float materia, psique, poder, oro, degradacion;
        int draws;
    };
    // h5 is (0.35 − 0.3) / 0.12 ≈ 0.417, so poder is about 3.75; h6 = 0.18 / 0.4 = 0.45 gives
    // poder 14.1 and degradacion 14·0.2025 + 1.5 ≈ 4.34.
    const float h5 = (0.35f - 0.3f) / 0.12f;
    const float h6 = std::clamp((0.6f - 0.42f) / 0.4f, 0.0f, 1.0f);
    const Case cases[] = {
        {-0.5f, 0.0f, 0, 180 + 30 * r[0], 0, 0, 2, 1},
        {-0.18f, 0.0f, 4 * r[1], 110 + 20 * r[0], 0, 0, 1, 2},
        {0.0f, 0.4f, 0.4f * 30 + 45 + 6 * r[0], 18 + 8 * r[1], 0, 0, 0, 3},
        {0.1f, -1.0f, 0.2f * 50 + 50 + 5 * r[0], 0, 0, 0, 0, 2},
        {0.35f, 0.0f, (1 - h5) * 35 + 4 * r[0], 0, 9 * h5, 0, 0, 2},
        {0.6f, 0.0f, 0, 0, 18 * h6 + 6, 0, 14 * (h6 * h6) + 1.5f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "elev " << c.elev);
        Grid grid(1, 1);
        WorldRng g{0};
        worldgen::shape_cell(grid, 0, c.elev, c.moisture, g);
        EXPECT_FLOAT_EQ(grid.materia[0], c.materia);
        EXPECT_FLOAT_EQ(grid.psique[0], c.psique);
        EXPECT_FLOAT_EQ(grid.poder[0], c.poder);
        EXPECT_FLOAT_EQ(grid.oro[0], c.oro);
        EXPECT_FLOAT_EQ(grid.degradacion[0], c.degradacion);
        WorldRng expected{0};
        for (int i = 0; i < c.draws; ++i)
            expected.next_f32();
        // Equal state means the cell used exactly c.draws draws, for example three at elevation 0
        // although only two reach its layers.
        EXPECT_EQ(g.state, expected.state);
    }
}

TEST(WorldGen, GoldDrawsOnlyAboveItsThreshold) {
    // Band 4 takes its third draw (gold) only when the second is above 0.92.
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        WorldRng probe{seed};
        probe.next_f32();
        const bool gold = probe.next_f32() > 0.92f;
        Grid grid(1, 1);
        WorldRng g{seed};
        worldgen::shape_cell(grid, 0, 0.2f, 0.0f, g);
        // This passes unless gold was due and oro stayed zero.
        EXPECT_EQ(grid.oro[0] != 0.0f || !gold, true);
        // A gold cell spends a third draw, so the probe takes one too before the states are
        // compared.
        if (gold) probe.next_f32();
        ASSERT_EQ(g.state, probe.state) << "seed " << seed;
    }
}

TEST(WorldGen, RiverCapsPsiqueEvenAtTheRim) {
    World w(20, 20);
    std::fill(w.grid.psique.begin(), w.grid.psique.end(), 200.0f);
    WorldRng g{7};
    worldgen::carve_river(w, g, worldgen::Across::yes, 20, 2.4f, 3.0f);
    EXPECT_EQ(*std::max_element(w.grid.psique.begin(), w.grid.psique.end()), 200.0f);  // untouched cells
    // Cells off the river keep 200, while more than 20 cells end at exactly 180.
    EXPECT_EQ(std::count(w.grid.psique.begin(), w.grid.psique.end(), 180.0f) > 20, true);
}

TEST(WorldGen, RiverWithNoStepsStillDraws) {
    World w(4, 4);
    WorldRng g{3};
    // Zero steps still spend three draws and leave the world equal to a fresh one.
    worldgen::carve_river(w, g, worldgen::Across::no, 0, 2.0f, 1.0f);
    WorldRng expected{3};
    for (int i = 0; i < 3; ++i)
        expected.next_f32();
    EXPECT_EQ(g.state, expected.state);
    EXPECT_EQ(w, World(4, 4));
}

TEST(WorldGen, AgentsStartValid) {
    const World w = worldgen::seed(11, 60, 300, {});
    const Lemmings& l = w.lemmings;
    ASSERT_EQ(l.size(), 300u);
    for (std::uint64_t i = 0; i < l.size(); ++i) {
        ASSERT_GE(l.x[i], 0.0f);
        // Positions stay below 59, one short of the 60-cell side.
        ASSERT_LT(l.x[i], 59.0f);
        ASSERT_GE(l.y[i], 0.0f);
        ASSERT_LT(l.y[i], 59.0f);
        ASSERT_GE(l.energia[i], 40.0f);
        ASSERT_LE(l.energia[i], 80.0f);
        for (float t : l.psi[i]) {
            ASSERT_GE(t, 0.0f);
            ASSERT_LT(t, 1.0f);
        }
        ASSERT_EQ(l.psi5[i], 0.5f);
        ASSERT_EQ(l.edad[i], 0u);
        ASSERT_EQ(l.hack_timer[i], 0u);
    }
    // These pin the starting actions of sample agents; no agent starts with Degradar.
    const struct {
        std::uint64_t g;
        Action a;
    } starts[] = {{0, Action::Extraer},   {6, Action::Intercambiar}, {12, Action::Mover},
                  {16, Action::Replicar}, {19, Action::Sincronizar}, {25, Action::Extraer}};
    for (const auto& s : starts)
        EXPECT_EQ(l.action[s.g], static_cast<std::uint8_t>(s.a)) << "agent " << s.g;
    EXPECT_EQ(std::count(l.action.begin(), l.action.end(), static_cast<std::uint8_t>(Action::Degradar)), 0);
}

TEST(WorldGen, NoAgentsStillHasTerrainAndKeepsConcepts) {
    Conceptos c;
    Concepto iglesia;
    iglesia.id = "iglesia";
    iglesia.sprite_id = 1;
    iglesia.pos_x = 3;
    iglesia.radius = 5;
    c.add(iglesia);
    // With zero agents the world still has terrain, tick 0 and the passed concepts unchanged.
    const World w = worldgen::seed(5, 40, 0, c);
    EXPECT_TRUE(w.lemmings.empty());
    EXPECT_EQ(w.conceptos, c);
    EXPECT_EQ(w.tick, 0u);
    EXPECT_GT(*std::max_element(w.grid.materia.begin(), w.grid.materia.end()), 0.0f);
}

// The application's world: pinned so that any change to generation is deliberate.
// Regenerate the constant by printing world_hash(...) after an intended change.
TEST(WorldGen, ApplicationWorldIsBitIdentical) {
    const World a = worldgen::seed(0xF10A, 240, 2500, {});
    const World b = worldgen::seed(0xF10A, 240, 2500, {});
    EXPECT_EQ(a, b);
    EXPECT_EQ(world_hash(a), world_hash(b));
    // std::hex prints the actual hash in the same base as the constant, ready for pasting.
    EXPECT_EQ(world_hash(a), 0x133147982abbb9beull) << std::hex << world_hash(a);
}

}  // namespace
}  // namespace florvane
