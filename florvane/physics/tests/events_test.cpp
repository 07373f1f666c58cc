/*
 * Checks apply_event for each event kind on small grids: Shock adds an amount to one layer with
 * linear falloff to zero at the radius, Spawn creates agents around a clamped centre with a given
 * action, psi and energy, Kill removes agents within a radius, and PsiNudge adds a psi change that
 * fades the same way.
 */
#include <florvane-physics/events.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace florvane {
namespace {

TEST(Events, ShockFallsOffToTheRim) {
    World w(12, 12);
    apply_event(w, event::Shock{LayerId::Oro, 5, 5, 2, 10});
    EXPECT_FLOAT_EQ(w.grid.oro[5 + 5 * 12], 10.0f);
    // Shock 10 with radius 2: one cell away gets 10 * (1 - 1/2) = 5, two cells away gets 0.
    EXPECT_FLOAT_EQ(w.grid.oro[6 + 5 * 12], 5.0f);
    EXPECT_FLOAT_EQ(w.grid.oro[7 + 5 * 12], 0.0f);
    EXPECT_EQ(w.grid.materia, std::vector<float>(144, 0.0f));
    apply_event(w, event::Shock{LayerId::Materia, 0, 0, 2, -4});  // a corner: only cells inside
    EXPECT_FLOAT_EQ(w.grid.materia[0], -4.0f);
}

TEST(Events, SpawnPlacementAndAction) {
    struct Case {
        const char* name;
        event::Spawn spawn;
        float x0, y0;
        std::uint8_t action;
    };
    const Psi psi = {0.1f, 0.2f, 0.3f, 0.4f};
    // As the expectations read them, the braces give action, x, y, count, spread, energy and psi;
    // one agent with spread 3 still lands on the centre, and (-10, 50) on a 20 by 20 grid clamps
    // to (0, 19).
    const Case cases[] = {
        {"spread 0 stacks them", {2, 4, 6, 5, 0, 30, psi}, 4, 6, 2},
        {"action 9 becomes Degradar", {9, 4, 6, 1, 3, 30, psi}, 4, 6, 5},
        {"a centre outside is clamped", {0, -10, 50, 3, 0, 30, psi}, 0, 19, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w(20, 20);
        apply_event(w, c.spawn);
        ASSERT_EQ(w.lemmings.size(), c.spawn.count);
        for (std::uint64_t i = 0; i < w.lemmings.size(); ++i) {
            EXPECT_EQ(w.lemmings.x[i], c.x0);
            EXPECT_EQ(w.lemmings.y[i], c.y0);
            EXPECT_EQ(w.lemmings.action[i], c.action);
            EXPECT_EQ(w.lemmings.psi[i], psi);
            EXPECT_EQ(w.lemmings.energia[i], 30.0f);
        }
    }
    World w(20, 20);
    apply_event(w, event::Spawn{0, 10, 10, 5, 4, 30, psi});
    // Five agents with spread 4: agent 0 sits sqrt(0.1) * 4 ≈ 1.26 to the right of the centre.
    EXPECT_NEAR(w.lemmings.x[0] - 10.0f, std::sqrt(0.1f) * 4.0f, 1e-5f);  // agent 0 at angle 0
    EXPECT_NEAR(w.lemmings.y[0], 10.0f, 1e-5f);
}

TEST(Events, KillAndNudge) {
    World w(20, 20);
    for (int i = 0; i < 10; ++i)
        w.lemmings.spawn(i == 3 || i == 7 || i == 8 ? 5.0f : 15.0f, float(i), 10, {});
    for (int i : {3, 7, 8})
        w.lemmings.y[i] = 5.0f;
    apply_event(w, event::Kill{5, 5, 1});
    ASSERT_EQ(w.lemmings.size(), 7u);
    for (float x : w.lemmings.x)
        EXPECT_EQ(x, 15.0f);
    EXPECT_EQ(w.lemmings.y[3], 9.0f);  // agent 9 moved into slot 3

    const World before = w;
    // Radius 0 leaves the world exactly as it was.
    apply_event(w, event::PsiNudge{15, 0, 0, {1, 1, 1, 1}});
    EXPECT_EQ(w, before);
    // The first three survivors stand at y = 0, 1 and 2 on x = 15, so with radius 2 they get
    // weights 1, 0.5 and 0.
    apply_event(w, event::PsiNudge{15, 0, 2, {1, 2, 3, 4}});
    EXPECT_EQ(w.lemmings.psi[0], (Psi{1, 2, 3, 4}));  // at the centre: the whole nudge
    EXPECT_FLOAT_EQ(w.lemmings.psi[1][0], 0.5f);      // halfway to the rim
    EXPECT_EQ(w.lemmings.psi[2][0], 0.0f);            // on the rim
}

}  // namespace
}  // namespace florvane
