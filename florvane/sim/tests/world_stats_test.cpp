/*
 * Tests the per-world statistics: the Gini coefficient of energies, WorldStats gathered from grid
 * layers and agents, and classify_epoch, which names an epoch from population, total energy, total
 * materia and inequality.
 */
#include <florvane-sim/world_stats.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace florvane {
namespace {

TEST(Gini, Table) {
    struct Case {
        std::vector<float> energies;
        float expected;
    };
    // For {0, 0, 10} the ordered-pair differences sum to 40 and 2 × n² × mean = 2 × 9 × 10/3 = 60,
    // so the coefficient is 40 / 60 = 2/3. {-3, 4} and {NaN, 4} both give 0.5, the value of {0,
    // 4}, and a list with no positive entry gives 0.
    const Case cases[] = {
        {{}, 0},
        {{7}, 0},
        {{0, 0, 10}, 20.0f / 30.0f},
        {{5, 5}, 0},
        {{-3, 4}, 0.5f},
        {{-1, 0, -5}, 0},
        {{std::numeric_limits<float>::quiet_NaN(), 4}, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.energies));
        EXPECT_NEAR(gini(c.energies), c.expected, 1e-6f);
    }
}

TEST(WorldStats, AgentsAndLayers) {
    World w(2, 2);
    w.grid.materia = {1, 2, 3, 4};
    w.grid.oro = {0.5f, 0, 0, 0};
    const World empty = w;
    // Without agents the agent statistics are 0, while the layer totals still add up: materia 1 +
    // 2 + 3 + 4 = 10 and oro 0.5.
    const WorldStats none = WorldStats::from_world(empty);
    EXPECT_EQ(none.population, 0u);
    EXPECT_EQ(none.psi_var, (std::array<float, 4>{}));
    EXPECT_EQ(none.gini_energia, 0.0f);
    EXPECT_EQ(none.edad_media, 0.0f);
    EXPECT_EQ(none.total_materia, 10.0f);
    EXPECT_EQ(none.total_oro, 0.5f);

    w.lemmings.spawn(0, 0, 0, {0.2f, 0, 0, 0});
    w.lemmings.spawn(1, 1, 10, {0.4f, 0, 0, 0});
    w.lemmings.spawn(1, 1, 0, {0.3f, 0, 0, 0});
    w.lemmings.edad = {1, 2, 3};
    w.lemmings.action = {1, 1, 7};
    const WorldStats s = WorldStats::from_world(w);
    EXPECT_EQ(s.population, 3u);
    // Population variance: traits 0.2, 0.4 and 0.3 have mean 0.3 and squared deviations 0.01, 0.01
    // and 0, giving 0.02 / 3. The two-agent world below gives 0.02 / 2 = 0.01.
    EXPECT_NEAR(s.psi_var[0], 0.02f / 3.0f, 1e-7f);
    // There are six action slots; action 7 falls outside them and is not counted.
    EXPECT_EQ(s.action_counts, (std::array<std::uint32_t, 6>{0, 2, 0, 0, 0, 0}));
    // Energies {0, 10, 0} give a Gini of 2/3, as in the table.
    EXPECT_FLOAT_EQ(s.gini_energia, 2.0f / 3.0f);
    EXPECT_EQ(s.edad_media, 2.0f);
    EXPECT_EQ(s.energia_total, 10.0f);

    World two(1, 1);
    two.lemmings.spawn(0, 0, 1, {0.2f, 0, 0, 0});
    two.lemmings.spawn(0, 0, 1, {0.4f, 0, 0, 0});
    two.lemmings.edad = {1, 2};
    const WorldStats t = WorldStats::from_world(two);
    EXPECT_NEAR(t.psi_var[0], 0.01f, 1e-7f);
    EXPECT_EQ(t.edad_media, 1.5f);
}

TEST(Epoch, ClassificationRules) {
    struct Case {
        std::uint64_t population;
        float energia_total, total_materia, gini;
        Epoch expected;
    };
    // Four agents collapse despite plentiful energy and materia.
    const Case cases[] = {
        {4, 1000, 1000, 0, Epoch::Colapso},      {10, 70, 200, 0.9f, Epoch::Hambruna},
        {10, 100, 200, 0.6f, Epoch::Imperio},    {10, 300, 700, 0.3f, Epoch::EdadDeOro},
        {10, 100, 900, 0.4f, Epoch::Auge},       {10, 100, 500, 0.4f, Epoch::Equilibrio},
        {5, 100, 250, 0.55f, Epoch::Equilibrio},  // comparisons are strict
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "population " << c.population);
        WorldStats s;
        s.population = c.population;
        s.energia_total = c.energia_total;
        s.total_materia = c.total_materia;
        s.gini_energia = c.gini;
        EXPECT_EQ(classify_epoch(s), c.expected);
    }
}

}  // namespace
}  // namespace florvane
