/*
 * Cross-checks the tick's incremental neighbour index against the context search, and the
 * poorest-partner trade against a linear reference. The first test rebuilds the context and
 * TickIndex once, then moves existing agents or spawns new ones, telling the index through moved
 * or born and adding newborns to the context buckets by hand, and compares nearest with
 * nearest_indexed after every change. The second feeds act_intercambiar energy lists full of ties,
 * NaN and signed zeros and checks which single agent got the trade amount.
 */
#include <florvane-physics/actions.hpp>
#include <florvane-physics/tick.hpp>
#include <florvane-physics/tick_index.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace florvane {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// Positions on a half-cell lattice, so that equal distances are common.
float lattice(std::mt19937& rng, std::uint64_t extent) {
    // rng() % (2 * extent - 1) spans 0 to 2 * extent - 2, so positions run from 0 to extent - 1 in
    // steps of 0.5; for 40 that is 0 to 39.
    return static_cast<float>(rng() % (2 * extent - 1)) * 0.5f;
}

// Agents move and are born as during the agent steps; after every change the
// tick's index must answer as the search through the context does.
TEST(TickIndex, AnswersAsTheContextSearchWhileAgentsMoveAndAreBorn) {
    // Runs with density_block 0 and 5, each with its own seed.
    for (const std::uint32_t block : {0u, 5u}) {
        SCOPED_TRACE(testing::Message() << "density_block " << block);
        std::mt19937 rng(block + 1);
        World w(40, 40);
        for (int k = 0; k < 400; ++k)
            w.lemmings.spawn(lattice(rng, 40), lattice(rng, 40), 10, {});
        SimParams p;
        p.density_block = block;
        rebuild_tick_ctx(w, p);
        TickIndex index;
        index.rebuild(w);
        ASSERT_TRUE(index.on());
        // Only agents present at the rebuild are moved, so newborns keep their birth position.
        const std::uint64_t rebuilt = w.lemmings.size();
        for (int round = 0; round < 300; ++round) {
            if (round % 5 == 4) {
                const std::uint64_t j = w.lemmings.spawn(lattice(rng, 40), lattice(rng, 40), 10, {});
                // The context is not rebuilt, so the newborn goes into the bucket of its clamped
                // cell by hand; with bucket size 8, cell (12, 7) lands in bucket 0 * bucket_cols +
                // 1.
                const auto [cx, cy] = w.grid.clamp_cell(w.lemmings.x[j], w.lemmings.y[j]);
                const std::uint64_t bs = w.ctx.bucket_size;
                w.ctx.buckets[(cy / bs) * w.ctx.bucket_cols + cx / bs].push_back(
                    static_cast<std::uint32_t>(j));
                index.born(w, j);
            } else {
                const std::uint64_t i = rng() % rebuilt;
                // Round 150 gives one agent a NaN x, so both searches must also agree on a
                // non-finite position.
                w.lemmings.x[i] = round == 150 ? kNan : lattice(rng, 40);
                w.lemmings.y[i] = lattice(rng, 40);
                index.moved(w, i);
            }
            // Every seventh agent, from an offset that changes with the round.
            for (std::uint64_t i = round % 7; i < w.lemmings.size(); i += 7) {
                ASSERT_EQ(index.nearest(w, i), nearest_indexed(w, i)) << "round " << round << ", agent " << i;
            }
        }
    }
}

// The first agent j != i scanned is taken, a later one only when strictly poorer.
std::uint64_t poorest_reference(const std::vector<float>& e, std::uint64_t i) {
    std::optional<std::uint64_t> best;
    // NaN compares false both ways, so a NaN taken first stays the partner and a later NaN is
    // never taken: for {NaN, 4, 1} with trader 2 the partner is agent 0. Signed zeros compare
    // equal, so the first one stays.
    for (std::uint64_t j = 0; j < e.size(); ++j)
        if (j != i && (!best || e[j] < e[*best])) best = j;
    return *best;
}

TEST(TickIndex, PoorestTradeScanKeepsItsTieRules) {
    struct Case {
        std::vector<float> energia;
        std::uint64_t trader;
    };
    std::vector<Case> cases = {
        {{5, 3, 3, 7}, 0},    {{1, 5, 2, 2}, 0},     {{kNan, 4, 1}, 2},     {{4, kNan, 1, 1}, 0},
        {{2, kNan, 1, 1}, 2}, {{0.0f, -0.0f, 3}, 2}, {{-0.0f, 0.0f, 3}, 2}, {{9, 9}, 1},
    };
    std::mt19937 rng(7);
    for (int k = 0; k < 40; ++k) {
        Case c;
        for (int a = 0; a < 3 + k; ++a)
            c.energia.push_back(static_cast<float>(rng() % 6) + (a % 11 == 3 ? kNan : 0.0f));
        c.energia.push_back(20);
        // Moves the trader back from the last slot for some k, for example k = 7 gives 1 * 2 = 2
        // places back; its energy is then set to 20.
        c.trader = c.energia.size() - 1 - (k % 3) * (k % 5);
        c.energia[c.trader] = 20;
        cases.push_back(c);
    }
    SimParams p;
    p.trade_target = TradeTarget::Poorest;
    p.trade_amount = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.energia.size() << " agents, trader " << c.trader);
        World w(4, 4);
        for (const float e : c.energia)
            w.lemmings.spawn(1, 1, e, {});
        w.lemmings.energia[c.trader] = 20;
        const std::vector<float> before = w.lemmings.energia;
        act_intercambiar(w, c.trader, p);
        const std::uint64_t partner = poorest_reference(before, c.trader);
        for (std::uint64_t j = 0; j < before.size(); ++j) {
            if (j == c.trader) continue;
            const float expected = j == partner ? before[j] + 0.5f : before[j];
            // NaN plus 0.5 stays NaN and never equals itself, so those agents are checked with
            // isnan.
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(w.lemmings.energia[j])) << "agent " << j;
            else
                EXPECT_EQ(w.lemmings.energia[j], expected) << "agent " << j;
        }
    }
}

}  // namespace
}  // namespace florvane
