// The laboratory rings.

#include <florvane-app/lab.hpp>

#include <florvane-core/worldgen.hpp>
#include <florvane-sim/world_stats.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace florvane {
namespace {

// Samples `world` `count` times with population and third polarisation n =
// from, from + 1, ...
void feed(LabHistory& history, const World& world, std::uint32_t from, std::uint32_t count) {
    // The loop runs while n < from + count, so feed(lab, tiny, 1, 201) samples n = 1 through 201.
    // Population and polar[2] both carry n, so either series shows the order in which samples were
    // taken.
    for (std::uint32_t n = from; n < from + count; ++n) {
        WorldStats stats;
        stats.population = n;
        PsiMetrics metrics;
        metrics.polar[2] = static_cast<float>(n);
        history.sample(world, metrics, stats);
    }
}

// Builds the expected series from, from + 1, and so on, count values long. For example,
// counting(2, 200) is 2 through 201, which is what feed leaves after the oldest sample falls out.
std::vector<float> counting(std::uint32_t from, std::uint32_t count) {
    std::vector<float> values;
    for (std::uint32_t n = from; n < from + count; ++n)
        values.push_back(static_cast<float>(n));
    return values;
}

TEST(LabHistory, KeepsTheLastTwoHundredInTimeOrder) {
    const World tiny = worldgen::seed(1, 8, 2, Conceptos{});
    LabHistory lab;
    EXPECT_TRUE(lab.series([](const LabSample& s) { return s.population; }).empty());

    // 201 samples go into a history that holds 200, so sample 1 is dropped and the series reads 2
    // through 201, oldest first.
    feed(lab, tiny, 1, 201);
    ASSERT_EQ(lab.size(), 200u);
    EXPECT_EQ(lab.series([](const LabSample& s) { return s.population; }), counting(2, 200));

    // Well past one wrap of the storage, and again after a clear that keeps it.
    feed(lab, tiny, 202, 150);
    // 150 more samples (202 through 351) leave the last 200, which are 152 through 351. They are
    // read through polar[2] to show that a second field keeps the same order.
    EXPECT_EQ(lab.series([](const LabSample& s) { return s.polar[2]; }), counting(152, 200));
    lab.clear();
    EXPECT_TRUE(lab.empty());
    // After clear, three samples read back as exactly 7, 8, 9. The start and the count must both
    // be reset, not just the old entries hidden.
    feed(lab, tiny, 7, 3);
    EXPECT_EQ(lab.series([](const LabSample& s) { return s.population; }), counting(7, 3));
}

TEST(LabHistory, SampleOfASmallWorld) {
    const World two = worldgen::seed(3, 8, 2, Conceptos{});
    ASSERT_EQ(two.lemmings.size(), 2u);
    WorldStats stats;
    // 2^40 does not fit in 32 bits, and the sample is expected to hold the uint32 maximum rather
    // than a wrapped value.
    stats.population = std::uint64_t{1} << 40;  // saturates
    PsiMetrics metrics;
    metrics.polar = {0.1f, 0.2f, 0.3f, 0.4f};
    metrics.moran = {0.5f, 0.6f, 0.7f, 0.8f};
    LabHistory lab;
    lab.sample(two, metrics, stats);
    const LabSample& s = lab[0];
    EXPECT_EQ(s.tribes, (std::array<std::uint32_t, 3>{0, 0, 0}));
    EXPECT_EQ(s.polar, metrics.polar);
    EXPECT_EQ(s.moran, metrics.moran);
    EXPECT_EQ(s.population, std::numeric_limits<std::uint32_t>::max());
    // For two lemmings, betti0 may be 1 or 2 and betti1 must be 0.
    EXPECT_GE(s.betti0, 1u);
    EXPECT_LE(s.betti0, 2u);
    EXPECT_EQ(s.betti1, 0u);

    const World many = worldgen::seed(3, 40, 90, Conceptos{});
    stats.population = many.lemmings.size();
    lab.sample(many, metrics, stats);
    const LabSample& t = lab[1];
    // The three tribe counts add up to the 90 lemmings seeded.
    EXPECT_EQ(t.tribes[0] + t.tribes[1] + t.tribes[2], 90u);
    EXPECT_EQ(t.population, 90u);
}

TEST(LabBand, MeansAndSpreadsInTimeOrder) {
    LabBand band;
    const auto mean = [](const EnsembleSample& s) { return s.polar_mean[1]; };
    const auto spread = [](const EnsembleSample& s) { return s.polar_sd[1]; };
    const auto [no_means, no_spreads] = band.series_meansd(mean, spread);
    EXPECT_TRUE(no_means.empty());
    EXPECT_TRUE(no_spreads.empty());

    for (std::uint32_t n = 1; n <= 260; ++n) {
        EnsembleSample s;
        s.polar_mean[1] = static_cast<float>(n);
        s.polar_sd[1] = static_cast<float>(n) / 2.0f;
        band.push(s);
    }
    const auto [means, spreads] = band.series_meansd(mean, spread);
    // 260 pushes into a band of 200 keep 61 through 260. Each spread is half its mean, so the
    // first is 61 / 2 = 30.5 and the last is 260 / 2 = 130.
    EXPECT_EQ(means, counting(61, 200));
    ASSERT_EQ(spreads.size(), 200u);
    EXPECT_EQ(spreads.front(), 30.5f);
    EXPECT_EQ(spreads.back(), 130.0f);

    band.clear();
    EXPECT_TRUE(band.empty());
}

}  // namespace
}  // namespace florvane
