#include <florvane-sim/psi_metrics.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace florvane {
namespace {

TEST(Polarisation, Examples) {
    EXPECT_FLOAT_EQ(polarization_esteban_ray(std::vector<float>{0, 1}), 0.21875f);
    // Identical values, or a single value, have no polarisation.
    EXPECT_EQ(polarization_esteban_ray(std::vector<float>{0.3f, 0.3f, 0.3f}), 0.0f);
    EXPECT_EQ(polarization_esteban_ray(std::vector<float>{0.3f}), 0.0f);
}

TEST(Moran, NeighboursAndRadius) {
    const std::vector<float> v = {0, 1};
    const std::vector<float> xs = {0, 3}, ys = {0, 4};
    // The agents are 3-4-5 apart, exactly 5. With values 0 and 1 the deviations are -0.5 and 0.5
    // and their sum of squares is 0.5. The two ordered pairs give a cross sum of -0.5, so I = (2 /
    // 2) × (-0.5 / 0.5) = -1.
    EXPECT_FLOAT_EQ(morans_i_for(v, xs, ys, 5), -1.0f);  // exactly at the radius counts
    // Just inside 5 neither agent is the other's neighbour, so there is no weight and the result
    // is 0. A zero radius, or equal values with no variance, also gives 0.
    EXPECT_EQ(morans_i_for(v, xs, ys, 4.9f), 0.0f);
    EXPECT_EQ(morans_i_for(v, xs, ys, 0), 0.0f);
    EXPECT_EQ(morans_i_for(std::vector<float>{2, 2}, xs, ys, 5), 0.0f);
}

// Moran's I over every ordered pair, as the definition reads: the sums run by
// the first agent's index, then the second's.
float morans_i_every_pair(std::span<const float> v, std::span<const float> xs, std::span<const float> ys,
                          float radius) {
    const std::size_t n = xs.size();
    // Fewer than two agents, or a radius that is zero, negative or NaN, gives 0; the negated
    // comparison is what catches a NaN radius.
    if (n < 2 || !(radius > 0.0f)) return 0.0f;
    double sum = 0;
    // n comes from xs, so v must be at least as long as xs.
    for (const float x : v)
        sum += x;
    const double mean = sum / static_cast<double>(n);
    std::vector<double> dev(n);
    double s = 0;
    for (std::size_t i = 0; i < n; ++i) {
        dev[i] = static_cast<double>(v[i]) - mean;
        s += dev[i] * dev[i];
    }
    // The squared radius is compared with the squared distance in float. A NaN or infinite
    // position makes the comparison false, so that pair is skipped.
    const float r2 = radius * radius;
    std::uint64_t w = 0;
    double cross = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            const float dx = xs[j] - xs[i];
            const float dy = ys[j] - ys[i];
            if (!(dx * dx + dy * dy <= r2)) continue;
            ++w;
            cross += dev[j] * dev[i];
        }
    // With no neighbour pair, or a variance sum below 1e-12 or NaN, the result is 0 and no
    // division takes place.
    if (w == 0 || !(s >= 1e-12)) return 0.0f;
    return static_cast<float>((static_cast<double>(n) / static_cast<double>(w)) * (cross / s));
}

// A fixed stream of floats in [0, 1).
struct Stream {
    std::uint64_t state;
    float next() {
        // One multiply-add step on 64-bit state, which wraps around. The top 24 bits divided by
        // 2^24 are exact in float, so the result lies in [0, 1) and never rounds up to 1.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<float>(state >> 40) / static_cast<float>(1ULL << 24);
    }
};

TEST(Moran, EqualsTheScanOverEveryPairToTheBit) {
    struct Case {
        const char* name;
        std::size_t agents;
        float size;  // positions in [0, size)²
        float radius;
        bool on_grid;  // integer positions: many pairs exactly at the radius
        bool odd;      // a few positions not finite
    };
    const std::vector<Case> cases{
        {"ensemble world", 400, 40, 6, false, false},
        {"live world", 1500, 240, 6, false, false},
        {"integer grid, ties at the radius", 600, 20, 5, true, false},
        {"crowded", 800, 4, 6, false, false},
        {"few agents", 20, 40, 6, false, false},
        {"spread far for the radius", 200, 1e7f, 0.5f, false, false},
        {"not-finite positions", 300, 40, 6, false, true},
        {"tiny radius", 300, 40, 1e-3f, true, false},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        // Each case gets its own fixed seed, so its world is the same on every run.
        Stream stream{0x5eed0000u + k};
        std::vector<float> v(c.agents), xs(c.agents), ys(c.agents);
        for (std::size_t i = 0; i < c.agents; ++i) {
            v[i] = stream.next();
            xs[i] = stream.next() * c.size;
            ys[i] = stream.next() * c.size;
            if (c.on_grid) {
                xs[i] = std::floor(xs[i]);
                ys[i] = std::floor(ys[i]);
            }
        }
        if (c.odd) {
            xs[3] = std::numeric_limits<float>::quiet_NaN();
            ys[10] = std::numeric_limits<float>::infinity();
            xs[11] = -std::numeric_limits<float>::infinity();
        }
        const float expected = morans_i_every_pair(v, xs, ys, c.radius);
        // The results are compared by bit pattern, so the sign of a zero and the last rounding bit
        // must match too.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(morans_i_for(v, xs, ys, c.radius)),
                  std::bit_cast<std::uint32_t>(expected))
            << expected;
    }
}

TEST(PsiMetrics, DegenerateInputsGiveZero) {
    const PsiMetrics zero{};
    Lemmings one;
    one.spawn(0, 0, 1, {0.1f, 0.2f, 0.3f, 0.4f});
    // No agents, or a single agent, give all-zero metrics.
    EXPECT_EQ(PsiMetrics::from_lemmings(Lemmings{}, 6), zero);
    EXPECT_EQ(PsiMetrics::from_lemmings(one, 6), zero);

    Lemmings same;  // no spread, everyone doing the same thing
    for (int i = 0; i < 5; ++i)
        same.spawn(float(i), 0, 1, {0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_EQ(PsiMetrics::from_lemmings(same, 6), zero);

    Lemmings short_psi5 = same;
    short_psi5.psi[0] = {1, 1, 1, 1};
    // psi5 is shorter than the population, so its metrics stay 0 while the four main traits are
    // still measured. Agent 0's psi of 1 among others at 0.5 makes polar[0] positive.
    short_psi5.psi5 = {0, 1};
    const PsiMetrics m = PsiMetrics::from_lemmings(short_psi5, 6);
    EXPECT_EQ(m.polar_psi5, 0.0f);
    EXPECT_EQ(m.moran_psi5, 0.0f);
    EXPECT_GT(m.polar[0], 0.0f);
    for (const auto& row : m.corr)
        for (float c : row)
            EXPECT_EQ(c, 0.0f);  // an action performed by everyone correlates with nothing
}

TEST(PsiMetrics, CorrelationSign) {
    Lemmings l;
    for (int i = 0; i < 10; ++i) {
        // corr is indexed [trait][action]. The five agents with trait 0 at 0.9 do action 1 and the
        // others, at 0.1, do action 0. So trait 0 correlates +1 with action 1 and -1 with action
        // 0.
        l.spawn(float(i), 0, 1, {i < 5 ? 0.9f : 0.1f, 0, 0, 0});
        l.action[i] = i < 5 ? 1 : 0;
    }
    const PsiMetrics m = PsiMetrics::from_lemmings(l, 2);
    EXPECT_NEAR(m.corr[0][1], 1.0f, 1e-6f);
    EXPECT_NEAR(m.corr[0][0], -1.0f, 1e-6f);
    // Nobody does action 2 and trait 1 is constant, so neither pairing varies and both read 0.
    EXPECT_EQ(m.corr[0][2], 0.0f);
    EXPECT_EQ(m.corr[1][1], 0.0f);
}

TEST(KMeans, ThreeAgentsAndTies) {
    World w(1, 1);
    w.lemmings.spawn(0, 0, 1, {0, 0, 0, 0});
    w.lemmings.spawn(0, 0, 1, {1, 0, 0, 0});
    // Two agents give no result.
    EXPECT_EQ(kmeans_psi(w), std::nullopt);
    w.lemmings.spawn(0, 0, 1, {0, 1, 0, 0});
    const auto k = kmeans_psi(w);
    ASSERT_TRUE(k);
    // Three distinct agents form one tribe each, so inertia is 0.
    EXPECT_EQ(k->labels, (std::vector<std::uint8_t>{0, 1, 2}));
    EXPECT_EQ(k->inertia, 0.0f);
    EXPECT_EQ(k->iterations, 2u);
    EXPECT_EQ(k->sizes, (std::array<std::uint32_t, 3>{1, 1, 1}));

    World tie(1, 1);  // identical agents: every centre is equally far, the lowest tribe wins
    for (int i = 0; i < 6; ++i)
        tie.lemmings.spawn(0, 0, 1, {0.3f, 0.3f, 0.3f, 0.3f});
    const auto t = kmeans_psi(tie);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->labels, std::vector<std::uint8_t>(6, 0));
    EXPECT_EQ(t->sizes, (std::array<std::uint32_t, 3>{6, 0, 0}));
}

}  // namespace
}  // namespace florvane
