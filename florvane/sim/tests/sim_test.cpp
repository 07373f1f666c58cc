/*
 * Tests Sim, which holds the live world, a capped history of past worlds, a capped trail of agent
 * positions, cluster labels and the seed. It restarts from a factory-made world when the
 * population is gone. advance steps the world and records it, displayed_world picks the world to
 * show for the rewind offset, and reseed and refresh_clusters change the seed and the labels.
 */
#include <florvane-core/start_params.hpp>
#include <florvane-core/worldgen.hpp>
#include <florvane-sim/sim.hpp>

#include <gtest/gtest.h>

namespace florvane {
namespace {

// A world of `n` agents whose tick number says which world it is.
World marked_world(std::uint64_t n, std::uint64_t mark) {
    // A 4 × 4 grid with agents at x = i % 4, y = 1 and energy 1000, and psi values varied by index
    // so the agents differ.
    World w(4, 4);
    for (std::uint64_t i = 0; i < n; ++i)
        w.lemmings.spawn(float(i % 4), 1, 1000, {float(i % 3), float(i % 5) * 0.1f, 0, 0});
    for (auto& a : w.lemmings.action)
        a = 9;  // idle: the population stays as it is
    w.tick = mark;
    return w;
}

SimParams idle_params() {
    SimParams p;
    // max_edad is set far beyond any test's length, so age never ends a run here.
    p.max_edad = 1'000'000;
    return p;
}

Sim make_sim(std::uint64_t history_cap, std::uint64_t trail_cap, std::uint64_t seed = 0xD0313107) {
    // The 30 matches the clustering ticks 30, 60 and 90 expected below. The factory makes a marked
    // world whose tick is the seed mod 1000.
    return Sim(marked_world(10, 0), idle_params(), seed, history_cap, trail_cap, 30, true,
               [](std::uint64_t s) { return marked_world(10, s % 1000); });
}

TEST(Sim, SeedSequences) {
    Sim a = make_sim(0, 0);
    a.reseed();
    // Reseeding moves the seed to a fixed next value; an all-ones seed moves to a different, but
    // also fixed, value.
    EXPECT_EQ(a.seed, 0x16E68AAC0ull);
    Sim b = make_sim(0, 0, 0xFFFFFFFFFFFFFFFFull);
    b.reseed();
    EXPECT_EQ(b.seed, 0x9E3779B8ull);

    Sim c = make_sim(5, 5);
    c.advance(Clustering::no);
    c.rewind = 2;
    c.world.lemmings = {};  // the next tick leaves it empty: restart
    c.advance(Clustering::no);
    // After the restart there is a new seed, epoch is 1, ticks is back to 0, and history and
    // trails hold only the new world.
    EXPECT_EQ(c.seed, 0x3277F0E5F82243ECull);
    EXPECT_EQ(c.epoch, 1u);
    EXPECT_EQ(c.ticks, 0u);
    EXPECT_EQ(c.history.size(), 1u);
    EXPECT_EQ(c.trails.size(), 1u);
    EXPECT_EQ(c.rewind, 2u);  // a restart keeps the rewind offset
    EXPECT_EQ(c.history.back().lemmings.size(), 10u);
}

TEST(Sim, HistoryRingCapOrderAndDisplayedWorld) {
    Sim s = make_sim(200, 24);
    for (int i = 0; i < 250; ++i)
        s.advance(Clustering::no);
    ASSERT_EQ(s.history.size(), 200u);
    // 250 advances with a cap of 200 drop the first 50 copies, so the oldest kept is 250 - 200 + 1
    // = 51.
    EXPECT_EQ(s.history.front().tick, 51u);  // the copy taken at the 51st advance
    EXPECT_EQ(s.history.back().tick, 250u);
    EXPECT_EQ(s.trails.size(), 24u);
    EXPECT_EQ(s.trails.back().size(), 10u);

    EXPECT_EQ(&s.displayed_world(), &s.world);
    s.rewind = 1;
    // rewind counts back from the newest copy: 1 gives tick 249, 199 gives the oldest, and any
    // larger value stays on the oldest.
    EXPECT_EQ(s.displayed_world().tick, 249u);
    s.rewind = 199;
    EXPECT_EQ(s.displayed_world().tick, 51u);
    s.rewind = 5000;
    EXPECT_EQ(s.displayed_world().tick, 51u);
    s.advance(Clustering::no);  // advancing while rewound keeps the offset from the newest
    s.rewind = 1;
    EXPECT_EQ(s.displayed_world().tick, 250u);

    Sim fresh = make_sim(200, 24);
    fresh.rewind = 3;
    // With an empty history any rewind shows the live world. reseed then clears the offset, unlike
    // a restart.
    EXPECT_EQ(&fresh.displayed_world(), &fresh.world);
    fresh.reseed();
    EXPECT_EQ(fresh.rewind, 0u);

    Sim unbounded = make_sim(0, 0);
    for (int i = 0; i < 7; ++i)
        unbounded.advance(Clustering::no);
    EXPECT_EQ(unbounded.history.size(), 7u);
    // With a cap of 0 nothing is dropped, and the first copy is the one taken after the first
    // advance, at tick 1.
    EXPECT_EQ(unbounded.history.front().tick, 1u);
}

TEST(Sim, TrailHalvesRunOldestFirst) {
    Sim s = make_sim(0, 4);
    for (int i = 0; i < 6; ++i) {
        s.world.lemmings.x[0] = float(i);
        s.advance(Clustering::no);
    }
    // A trail cap of 4 after six advances keeps the x values 2 to 5. Reading the first half and
    // then the second gives them oldest first.
    const auto [first, second] = s.trails.halves();
    std::vector<float> xs;
    for (const auto half : {first, second})
        for (const TrailFrame& f : half)
            xs.push_back(f[0][0]);
    EXPECT_EQ(xs, (std::vector<float>{2, 3, 4, 5}));
}

TEST(Sim, ClusteringScheduleAcrossARestart) {
    Sim s = make_sim(2, 2);
    std::vector<std::uint64_t> clustered_at;
    for (int i = 0; i < 100; ++i) {
        const std::uint64_t before = s.last_cluster_tick;
        s.advance(Clustering::yes);
        // ticks is read after each advance that moved last_cluster_tick, so the list records the
        // tick counts at which clustering ran.
        if (s.last_cluster_tick != before) clustered_at.push_back(s.ticks);
    }
    EXPECT_EQ(clustered_at, (std::vector<std::uint64_t>{30, 60, 90}));
    // There is one label for each of the ten agents.
    EXPECT_EQ(s.clusters.size(), 10u);

    s.world.lemmings = {};  // dies at tick 100: the new world is clustered at its tick 120
    s.advance(Clustering::yes);
    // The restart clears the old labels.
    EXPECT_TRUE(s.clusters.empty());
    clustered_at.clear();
    for (int i = 0; i < 130; ++i) {
        const std::uint64_t before = s.last_cluster_tick;
        s.advance(Clustering::yes);
        if (s.last_cluster_tick != before) clustered_at.push_back(s.ticks);
    }
    EXPECT_EQ(clustered_at.front(), 120u);

    const std::vector<std::uint8_t> labels = s.clusters;
    s.reseed();
    EXPECT_EQ(s.clusters, labels);  // labels of the previous world until the next clustering

    s.world = marked_world(2, 0);
    // With two agents, refresh_clusters leaves no labels.
    s.refresh_clusters();
    EXPECT_TRUE(s.clusters.empty());
}

TEST(Sim, AdvancesTheApplicationWorld) {
    const SimParams p = start_params();
    Sim s(worldgen::seed(7, 40, 120, {}), p, 7, 200, 24, 30, true,
          [](std::uint64_t seed) { return worldgen::seed(seed, 40, 120, {}); });
    for (int i = 0; i < 600; ++i)
        s.advance(Clustering::yes);
    EXPECT_GE(s.epoch, 1u);  // this small world dies out well before 600 ticks
    // The newest history copy equals the live world, and the newest trail frame has one entry per
    // agent.
    EXPECT_EQ(s.history.back(), s.world);
    EXPECT_EQ(s.trails.back().size(), s.world.lemmings.size());
}

}  // namespace
}  // namespace florvane
