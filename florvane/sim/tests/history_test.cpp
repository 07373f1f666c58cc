#include <florvane-core/start_params.hpp>
#include <florvane-core/worldgen.hpp>
#include <florvane-physics/tick.hpp>
#include <florvane-sim/history.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <string>

namespace florvane {
namespace {

template <typename T>
std::vector<std::uint32_t> bits(const std::vector<T>& column) {
    std::vector<std::uint32_t> out(column.size() * sizeof(T) / 4);
    if (!out.empty()) std::memcpy(out.data(), column.data(), out.size() * 4);
    return out;
}

// Bit-for-bit equality of two worlds: the float columns by their bits (a NaN
// equals itself), the rest by value.
void expect_same(const World& want, const World& got) {
    const Grid& a = want.grid;
    const Grid& b = got.grid;
    EXPECT_EQ(bits(a.materia), bits(b.materia));
    EXPECT_EQ(bits(a.psique), bits(b.psique));
    EXPECT_EQ(bits(a.poder), bits(b.poder));
    EXPECT_EQ(bits(a.oro), bits(b.oro));
    EXPECT_EQ(bits(a.degradacion), bits(b.degradacion));
    const Lemmings& l = want.lemmings;
    const Lemmings& m = got.lemmings;
    EXPECT_EQ(bits(l.x), bits(m.x));
    EXPECT_EQ(bits(l.y), bits(m.y));
    EXPECT_EQ(bits(l.energia), bits(m.energia));
    EXPECT_EQ(bits(l.psi), bits(m.psi));
    EXPECT_EQ(bits(l.psi5), bits(m.psi5));
    EXPECT_EQ(l.edad, m.edad);
    EXPECT_EQ(l.action, m.action);
    EXPECT_EQ(l.hack_timer, m.hack_timer);
    EXPECT_EQ(want.ctx, got.ctx);
    EXPECT_EQ(want.conceptos, got.conceptos);
    EXPECT_EQ(want.tick, got.tick);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
}

// The worlds a small society goes through, with what a history must carry
// exactly: births and deaths (columns of changing length), the fifth trait
// switched on midway, values that are not ordinary numbers, a concept added,
// and a world of another size.
std::vector<World> journey(int steps) {
    World w = worldgen::seed(7, 24, 80, {});
    const SimParams params = start_params();
    std::vector<World> out;
    for (int i = 0; i < steps; ++i) {
        tick::tick(w, params);
        if (i == 5) w.lemmings.ensure_psi5_len();
        if (i == 7) {
            w.grid.materia[3] = std::numeric_limits<float>::quiet_NaN();
            w.grid.psique[4] = std::bit_cast<float>(0x7FC01234u);  // a NaN with a payload
            w.grid.poder[5] = -0.0f;
            w.grid.oro[6] = std::numeric_limits<float>::infinity();
            w.lemmings.x[0] = -std::numeric_limits<float>::infinity();
        }
        if (i == 9) {
            Concepto faro;
            faro.id = "faro";
            faro.pos_x = 3;
            faro.radius = 2;
            w.conceptos.add(faro);
        }
        if (i == 17) {
            out.push_back(World(3, 2));
            continue;
        }
        out.push_back(w);
    }
    return out;
}

TEST(History, GivesBackEveryWorldBitForBit) {
    struct Case {
        std::uint64_t capacity;
        std::uint64_t keyframe_every;
    };
    const Case cases[] = {{0, 20}, {7, 3}, {7, 1}, {5, 0}, {1, 20}, {2, 2}, {12, 20}};
    const std::vector<World> worlds = journey(30);
    for (const Case& c : cases) {
        SCOPED_TRACE("capacity " + std::to_string(c.capacity) + ", a whole one every " +
                     std::to_string(c.keyframe_every));
        History history(c.capacity, c.keyframe_every);
        std::deque<const World*> held;
        for (std::size_t p = 0; p < worlds.size(); ++p) {
            history.push_back(worlds[p]);
            held.push_back(&worlds[p]);
            if (c.capacity != 0 && held.size() > c.capacity) held.pop_front();
            ASSERT_EQ(history.size(), held.size());
            if (p % 4 != 3 && p + 1 != worlds.size()) continue;
            // Newest to oldest (one difference each), then oldest to newest,
            // then a jump.
            for (std::uint64_t i = held.size(); i-- > 0;) {
                SCOPED_TRACE("pushed " + std::to_string(p + 1) + ", back to " + std::to_string(i));
                expect_same(*held[i], history.restored(i));
            }
            for (std::uint64_t i = 0; i < held.size(); ++i) {
                SCOPED_TRACE("pushed " + std::to_string(p + 1) + ", forward to " + std::to_string(i));
                expect_same(*held[i], history[i]);
            }
            expect_same(*held[held.size() / 2], history.restored(held.size() / 2));
        }
        expect_same(*held.front(), history.front());
        expect_same(*held.back(), history.back());
    }
}

TEST(History, ClearKeepsNothingButStorage) {
    const std::vector<World> worlds = journey(12);
    History history(5, 2);
    for (const World& w : worlds)
        history.push_back(w);
    (void)history.restored(1);
    history.clear();
    EXPECT_TRUE(history.empty());
    history.push_back(worlds[2]);
    history.push_back(worlds[3]);
    history.push_back(worlds[4]);
    ASSERT_EQ(history.size(), 3u);
    expect_same(worlds[2], history.restored(0));
    expect_same(worlds[4], history.restored(2));
}

TEST(History, CopiesAreIndependent) {
    const std::vector<World> worlds = journey(8);
    History a(4, 20);
    for (const World& w : worlds)
        a.push_back(w);
    const History b = a;
    a.push_back(worlds[0]);
    expect_same(worlds[4], b.restored(0));
    expect_same(worlds[5], a.restored(0));
}

// A population large enough for the tick caches' agent lists, which thinned
// snapshots keep flat: every snapshot comes back with its lists, also when
// their count changes and after the history has wrapped around.
TEST(History, GivesBackTheAgentLists) {
    World w = worldgen::seed(0xD0313107, 96, 800, {});
    const SimParams params = start_params();
    std::vector<World> worlds;
    for (int i = 0; i < 26; ++i) {
        tick::tick(w, params);
        worlds.push_back(w);
    }
    worlds[9].ctx.buckets.resize(3);  // fewer lists than the snapshots around it
    worlds[10].ctx.buckets.clear();
    ASSERT_FALSE(worlds[0].ctx.buckets.empty());
    History history(12, 5);
    for (const World& world : worlds)
        history.push_back(world);
    for (std::uint64_t i = history.size(); i-- > 0;) {
        SCOPED_TRACE("back to " + std::to_string(i));
        expect_same(worlds[worlds.size() - history.size() + i], history.restored(i));
    }
}

// A world like the application's, smaller: the thinned snapshots must hold
// well under what whole worlds would.
TEST(History, ThinnedSnapshotsAreSmall) {
    World w = worldgen::seed(0xD0313107, 96, 800, {});
    const SimParams params = start_params();
    History thin(40, 20);
    History whole(40, 1);
    for (int i = 0; i < 40; ++i) {
        tick::tick(w, params);
        thin.push_back(w);
        whole.push_back(w);
    }
    EXPECT_LT(thin.column_bytes(), whole.column_bytes() * 6 / 10)
        << thin.column_bytes() << " of " << whole.column_bytes();
    expect_same(w, thin.restored(39));
}

}  // namespace
}  // namespace florvane
