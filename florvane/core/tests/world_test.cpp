/*
 * Tests pin the core data types: Grid's clamping of coordinates to cells, the swap-remove of
 * Lemmings and Conceptos that keeps every column in step, a new World's empty state, the epoch
 * labels and the seasonal factor. Fatal cases run under EXPECT_DEATH, which matches part of the
 * message the process stops with.
 */
#include <florvane-core/params.hpp>
#include <florvane-core/world.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace florvane {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Coordinates truncate to the cell below (2.9 gives 2, 118.9999 gives 118), NaN lands on 0, and
// anything past an edge, infinities included, clamps to 0 or to 239 and 119.
TEST(Grid, ClampCellTable) {
    const Grid grid(240, 120);
    struct Case {
        float x, y;
        std::uint64_t cx, cy;
    };
    const Case cases[] = {
        {kNan, kNan, 0, 0},      {-3.7f, 2.9f, 0, 2},   {239.99f, 0.0f, 239, 0}, {240.0f, 119.5f, 239, 119},
        {1e30f, -1e30f, 239, 0}, {kInf, -kInf, 239, 0}, {-0.5f, 0.999f, 0, 0},   {17.0f, 118.9999f, 17, 118},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(grid.clamp_cell(c.x, c.y), std::make_pair(c.cx, c.cy));
    }
}

TEST(Grid, ClampCellOnEmptyGridIsFatal) {
    const Grid grid(0, 4);
    EXPECT_DEATH(grid.clamp_cell(1, 1), "sin celdas");
}

// Agent i sits at (i, 10 + i) with energy 100 + i and first trait i, so an agent moved by a
// swap-remove can be recognised by its numbers.
Lemmings three_agents() {
    Lemmings l;
    for (int i = 0; i < 3; ++i)
        l.spawn(float(i), float(10 + i), float(100 + i), {float(i), 0, 0, 0});
    return l;
}

// Removing index 0 moves the last agent (x 2, y 12, energy 102) into slot 0.
TEST(Lemmings, SwapRemove) {
    Lemmings l = three_agents();
    l.remove(0);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l.x[0], 2.0f);
    EXPECT_EQ(l.y[0], 12.0f);
    EXPECT_EQ(l.energia[0], 102.0f);
    EXPECT_EQ(l.psi[0][0], 2.0f);
    EXPECT_EQ(l.psi5.size(), 2u);

    l.remove(1);  // the last one just shortens every column
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l.x[0], 2.0f);
    EXPECT_EQ(l.edad.size(), 1u);
    EXPECT_EQ(l.action.size(), 1u);
    EXPECT_EQ(l.hack_timer.size(), 1u);
}

TEST(Lemmings, RemoveWithEmptyPsi5LeavesItEmpty) {
    Lemmings l = three_agents();
    l.psi5.clear();
    l.remove(1);
    EXPECT_EQ(l.size(), 2u);
    EXPECT_TRUE(l.psi5.empty());
}

// A birth into a population without psi5 leaves the column one entry long;
// removing an agent the column does not reach must not stop the process.
TEST(Lemmings, RemoveBeyondAShortPsi5) {
    Lemmings l = three_agents();
    l.psi5.clear();
    l.spawn(5, 5, 1, {});
    ASSERT_EQ(l.psi5.size(), 1u);
    // With four agents and one psi5 entry, removing index 2 moves the newborn (x 5) into slot 2
    // and keeps the lone entry.
    l.remove(2);
    EXPECT_EQ(l.size(), 3u);
    EXPECT_EQ(l.psi5.size(), 1u);
    EXPECT_EQ(l.x[2], 5.0f);
}

TEST(Lemmings, RemoveOutOfRangeIsFatal) {
    Lemmings l = three_agents();
    EXPECT_DEATH(l.remove(3), "fuera de rango");
}

// spawn gives psi5 0.5 and spawn_big5 stores its last argument there; both return the new agent's
// index.
TEST(Lemmings, SpawnDefaults) {
    Lemmings l;
    EXPECT_EQ(l.spawn(1, 2, 3, {0.1f, 0.2f, 0.3f, 0.4f}), 0u);
    EXPECT_EQ(l.spawn_big5(1, 2, 3, {}, 0.9f), 1u);
    EXPECT_EQ(l.psi5, (std::vector<float>{0.5f, 0.9f}));
    EXPECT_EQ(l.edad[0], 0u);
    EXPECT_EQ(l.action[0], static_cast<std::uint8_t>(Action::Mover));
    EXPECT_EQ(l.hack_timer[0], 0u);
}

TEST(Lemmings, EnsurePsi5Len) {
    Lemmings l;
    for (int i = 0; i < 5; ++i)
        l.spawn(0, 0, 1, {});
    l.psi5 = {0.1f, 0.2f, 0.3f};
    // Padding with 0.5 brings the column up to the five agents, and a longer column is cut back to
    // five.
    l.ensure_psi5_len();
    EXPECT_EQ(l.psi5, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.5f, 0.5f}));
    l.psi5 = {1, 2, 3, 4, 5, 6, 7};
    l.ensure_psi5_len();
    EXPECT_EQ(l.psi5, (std::vector<float>{1, 2, 3, 4, 5}));
}

TEST(Conceptos, SwapRemove) {
    Conceptos c;
    for (const char* id : {"a", "b", "c"}) {
        Concepto concepto;
        concepto.id = id;
        c.add(concepto);
    }
    // Removing "a" moves the last item "c" into its slot, and "b" stays where it is.
    c.remove(0);
    ASSERT_EQ(c.items.size(), 2u);
    EXPECT_EQ(c.items[0].id, "c");
    EXPECT_EQ(c.items[1].id, "b");
    EXPECT_DEATH(c.remove(2), "fuera de rango");
}

TEST(World, NewIsEmpty) {
    const World w(3, 2);
    EXPECT_EQ(w.tick, 0u);
    EXPECT_EQ(w.ctx, TickCtx{});
    EXPECT_EQ(w.grid.materia, std::vector<float>(6, 0.0f));
    EXPECT_EQ(w.grid.degradacion.size(), 6u);
    EXPECT_TRUE(w.lemmings.empty());
    EXPECT_TRUE(w.conceptos.items.empty());
}

TEST(Epoch, Labels) {
    EXPECT_EQ(to_string(Epoch::Colapso), "colapso");
    EXPECT_EQ(to_string(Epoch::EdadDeOro), "edad-de-oro");
    EXPECT_EQ(to_string(Epoch::Equilibrio), "equilibrio");
}

// Amplitude 0.5 gives 1.5 a quarter period in and 0.5 at three quarters; amplitude 2 gives 2 and
// 0, not 3 and −1; a negative amplitude mirrors the curve; a zero period or zero amplitude gives
// 1.
TEST(SimParams, SeasonFactorTable) {
    struct Case {
        std::uint32_t period;
        float amplitude;
        std::uint64_t tick;
        float expected;
    };
    const Case cases[] = {
        {100, 0.5f, 0, 1.0f},   {100, 0.5f, 25, 1.5f}, {100, 0.5f, 50, 1.0f}, {100, 0.5f, 75, 0.5f},
        {100, 0.5f, 100, 1.0f}, {100, 2.0f, 25, 2.0f}, {100, 2.0f, 75, 0.0f}, {100, -0.5f, 25, 0.5f},
        {0, 0.5f, 25, 1.0f},    {100, 0.0f, 25, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "period " << c.period << " amplitude " << c.amplitude << " tick " << c.tick);
        SimParams p;
        p.season_period = c.period;
        p.season_amplitude = c.amplitude;
        EXPECT_NEAR(p.season_factor(c.tick), c.expected, 1e-5f);
    }
    SimParams falling;
    falling.season_period = 100;
    falling.season_amplitude = -0.5f;
    // A negative amplitude must already pull the factor below 1 just after tick 0.
    EXPECT_LT(falling.season_factor(5), 1.0f);
}

}  // namespace
}  // namespace florvane
