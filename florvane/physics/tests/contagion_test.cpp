/*
 * Checks apply_social_contagion, in which each agent moves its psi toward the mean of the others
 * within social_radius whose trait distance stays within the homophily threshold, at
 * contagion_rate, with every agent reading the values from before the pass. Two-agent cases fix
 * the edges of each rule, a brute-force pairwise reference must match the indexed pass exactly,
 * odd radii must leave the population intact, and CellIndex bucketing and neighbour queries are
 * checked directly.
 */
#include <florvane-core/worldgen.hpp>
#include <florvane-physics/contagion.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace florvane {
namespace {

// Only the three contagion settings change; homophily 0 is the default here and, as the first case
// shows, does not stop two agents whose psi differ by 2.
SimParams contagion(float radius, float rate, float homophily = 0) {
    SimParams p;
    p.social_radius = radius;
    p.contagion_rate = rate;
    p.homophily_threshold = homophily;
    return p;
}

TEST(Contagion, TwoAgentsMeetHalfwaySwapOrIgnore) {
    struct Case {
        const char* name;
        SimParams params;
        float first, second;
    };
    // The agents sit 1.5 apart with psi 0 and 1 in all four traits, a trait distance of sqrt(4) =
    // 2; rate 1 swaps rather than merging because each reads the other's old value.
    const Case cases[] = {
        {"rate 0.5 meets halfway", contagion(2, 0.5f), 0.5f, 0.5f},
        {"rate 1 swaps", contagion(2, 1), 1, 0},
        {"exactly at the radius counts", contagion(1.5f, 1), 1, 0},
        {"homophily 0.1 ignores a distance of 2", contagion(2, 1, 0.1f), 0, 1},
        {"off below the radius", contagion(1.4f, 1), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w(10, 10);
        w.lemmings.spawn(1, 1, 10, {0, 0, 0, 0});
        w.lemmings.spawn(2.5f, 1, 10, {1, 1, 1, 1});
        apply_social_contagion(w, c.params);
        EXPECT_EQ(w.lemmings.psi[0], (Psi{c.first, c.first, c.first, c.first}));
        EXPECT_EQ(w.lemmings.psi[1], (Psi{c.second, c.second, c.second, c.second}));
    }
}

// The fifth trait joins in only when psi5 has one entry per agent: with two entries they average
// to 0.5, with one entry for two agents psi5 stays as it is.
TEST(Contagion, BigFiveOnlyWhenPsi5CoversEveryone) {
    World w(10, 10);
    w.lemmings.spawn(1, 1, 10, {});
    w.lemmings.spawn(2, 1, 10, {});
    w.lemmings.psi5 = {0.0f, 1.0f};
    SimParams p = contagion(2, 0.5f);
    p.big_five = true;
    apply_social_contagion(w, p);
    EXPECT_EQ(w.lemmings.psi5, (std::vector<float>{0.5f, 0.5f}));
    w.lemmings.psi5 = {0.0f};
    apply_social_contagion(w, p);
    EXPECT_EQ(w.lemmings.psi5, (std::vector<float>{0.0f}));
}

TEST(Contagion, IndexedEqualsFullScan) {
    for (const float radius : {0.7f, 3.0f, 9.5f}) {
        SCOPED_TRACE(testing::Message() << "radius " << radius);
        const World start = worldgen::seed(77, 40, 300, {});
        SimParams p = contagion(radius, 0.3f, 0.8f);
        p.big_five = true;
        World indexed = start;
        apply_social_contagion(indexed, p);
        // The reference: every pair compared, exactly as the rule is stated.
        World reference = start;
        const Lemmings& l = start.lemmings;
        for (std::uint64_t a = 0; a < l.size(); ++a) {
            // Sums in double and divides at the end, so the indexed pass must reproduce this exact
            // rounding for the whole-lemmings equality below to hold.
            double s[5] = {};
            int c = 0;
            for (std::uint64_t b = 0; b < l.size(); ++b) {
                if (b == a) continue;
                const float dx = l.x[b] - l.x[a], dy = l.y[b] - l.y[a];
                // Squared distances avoid a square root, and a pair exactly at the radius still
                // counts.
                if (dx * dx + dy * dy > radius * radius) continue;
                float t2 = 0;
                for (int k = 0; k < 4; ++k)
                    t2 += (l.psi[b][k] - l.psi[a][k]) * (l.psi[b][k] - l.psi[a][k]);
                // With big_five on, the psi5 difference adds to the trait distance, so the 0.8
                // threshold covers five traits.
                t2 += (l.psi5[b] - l.psi5[a]) * (l.psi5[b] - l.psi5[a]);
                if (t2 > 0.8f * 0.8f) continue;
                for (int k = 0; k < 4; ++k)
                    s[k] += l.psi[b][k];
                s[4] += l.psi5[b];
                ++c;
            }
            // An agent with no accepted neighbour keeps its values.
            if (c == 0) continue;
            for (int k = 0; k < 4; ++k)
                reference.lemmings.psi[a][k] =
                    static_cast<float>(double(l.psi[a][k]) + (s[k] / c - double(l.psi[a][k])) * double(0.3f));
            reference.lemmings.psi5[a] =
                static_cast<float>(double(l.psi5[a]) + (s[4] / c - double(l.psi5[a])) * double(0.3f));
        }
        EXPECT_EQ(indexed.lemmings, reference.lemmings);
    }
}

// Only checks that tiny, huge, infinite, NaN and negative radii finish and keep the population
// size; the resulting psi is not examined.
TEST(Contagion, DegenerateRadiiNeverCrash) {
    const World start = worldgen::seed(3, 40, 300, {});
    for (const float radius : {1e-30f, 1e30f, std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN(), -1.0f}) {
        SCOPED_TRACE(testing::Message() << "radius " << radius);
        World w = start;
        apply_social_contagion(w, contagion(radius, 0.5f));
        EXPECT_EQ(w.lemmings.size(), start.lemmings.size());
    }
}

TEST(CellIndex, BuildAndQuery) {
    const std::vector<float> xs = {25, -4, 12, 5};
    const std::vector<float> ys = {0, 0, 0, 0};
    // For these positions and a cell size of 10 the index has 3 columns and 1 row; x = -4 falls
    // into cell 0 and x = 25 into the last cell, so out-of-range positions are clamped.
    const CellIndex index = CellIndex::build(xs, ys, 0, 0, 25, 0, 10);
    EXPECT_EQ(index.cols, 3u);
    EXPECT_EQ(index.rows, 1u);
    const auto as_vector = [](std::span<const std::uint32_t> s) {
        return std::vector<std::uint32_t>(s.begin(), s.end());
    };
    EXPECT_EQ(as_vector(index.cell(2)), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(as_vector(index.cell(0)), (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(as_vector(index.cell(1)), (std::vector<std::uint32_t>{2}));
    // out starts with 99 to show candidates_sorted replaces its contents; cells 0 and 1 come back
    // merged in ascending order while cell 2's agent 0 is left out.
    std::vector<std::uint32_t> out = {99};
    index.candidates_sorted(0, 0, 0, 0, out);
    EXPECT_EQ(out, (std::vector<std::uint32_t>{1, 2, 3}));
    // A cell size of 0 must abort with the quoted message.
    EXPECT_DEATH(CellIndex::build(xs, ys, 0, 0, 25, 0, 0), "cell_size debe ser positivo");
}

}  // namespace
}  // namespace florvane
