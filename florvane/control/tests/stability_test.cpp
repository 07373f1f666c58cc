/*
 * Drives StabilityController::observe with fixed-size worlds and checks priming, the period gate,
 * the increment formula, inversion, clamping and the edge cases against hand-computed actuator
 * values.
 */
#include <florvane-control/stability.hpp>
#include <florvane-core/start_params.hpp>

#include <algorithm>

#include <gtest/gtest.h>

namespace florvane {
namespace {

// n agents on a 4 × 4 grid; only the count matters to the controller.
World with_population(std::uint64_t n) {
    World w(4, 4);
    for (std::uint64_t i = 0; i < n; ++i)
        w.lemmings.spawn(1, 1, 10, {});
    return w;
}

TEST(Stability, PrimingThenPeriod) {
    StabilityController c = StabilityController::for_population(1200);
    SimParams p = start_params();  // regrowth 0.004
    const World w = with_population(600);
    // Priming returns false and leaves the parameter as it was.
    EXPECT_FALSE(c.observe(w, p, 5));
    EXPECT_NEAR(c.actuator, 0.0066667f, 1e-6f);
    EXPECT_EQ(p.regrowth_rate, 0.004f);
    // Ticks 6 to 24 are fewer than 20 after the priming tick 5, so nothing happens.
    for (std::uint64_t t = 6; t <= 24; ++t)
        EXPECT_FALSE(c.observe(w, p, t)) << "tick " << t;
    EXPECT_TRUE(c.observe(w, p, 25));
    // Error 0.5: the first update adds ki × 0.5 = 0.065.
    EXPECT_NEAR(c.actuator, 0.0066667f + 0.065f, 1e-6f);
    EXPECT_FLOAT_EQ(p.regrowth_rate, 0.6f * c.actuator);
    EXPECT_EQ(c.updates, 1u);
}

TEST(Stability, IncrementsFollowTheVelocityForm) {
    // Period 0 is raised to 1, so every following tick updates.
    StabilityController c = StabilityController::for_population(100).with_gains(1, 0.5f, 0.25f, 0);
    EXPECT_EQ(c.period, 1u);
    SimParams p = start_params();
    p.regrowth_rate = 0.3f;
    // Regrowth 0.3 on [0, 0.6] primes the actuator at 0.5.
    c.observe(with_population(0), p, 0);  // actuator 0.5
    // Populations 50, 75 and 100 against target 100 give errors 0.5, 0.25 and 0.
    const float errors[] = {0.5f, 0.25f, 0.0f};
    const std::uint64_t populations[] = {50, 75, 100};
    float actuator = 0.5f, e1 = 0, e2 = 0;
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(c.observe(with_population(populations[k]), p, std::uint64_t(k + 1)));
        const float e = errors[k];
        // Recomputes the three velocity-form branches independently, one per update.
        const float delta = k == 0   ? 0.5f * e
                            : k == 1 ? 1 * (e - e1) + 0.5f * e
                                     : 1 * (e - e1) + 0.5f * e + 0.25f * (e - 2.0f * e1 + e2);
        actuator = std::clamp(actuator + delta, 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(c.actuator, actuator) << "update " << k;
        e2 = e1;
        e1 = e;
    }
}

TEST(Stability, InversionSaturationAndZeroTarget) {
    {
        SCOPED_TRACE("metabolic cost: a small population lowers the cost");
        StabilityController c = StabilityController::for_population(1000);
        c.param = ControlParam::MetabolicCost;
        c.hi = 0.2f;
        SimParams p = start_params();
        p.metabolic_cost = 0.1f;
        // Cost 0.1 on [0, 0.2] primes to 0.5; error 0.99 gives +0.1287, negated, so the actuator
        // falls to about 0.371.
        c.observe(with_population(10), p, 0);
        ASSERT_TRUE(c.observe(with_population(10), p, 20));
        EXPECT_LT(p.metabolic_cost, 0.1f);
    }
    {
        SCOPED_TRACE("an actuator at 1 with a positive increment stays at hi");
        StabilityController c = StabilityController::for_population(1000);
        SimParams p = start_params();
        p.regrowth_rate = 0.6f;
        // Regrowth 0.6 primes the actuator at 1; an empty world gives error 1, and +0.13 clamps
        // back to 1.
        c.observe(with_population(0), p, 0);
        ASSERT_TRUE(c.observe(with_population(0), p, 20));
        EXPECT_EQ(c.actuator, 1.0f);
        EXPECT_EQ(p.regrowth_rate, 0.6f);
    }
    {
        SCOPED_TRACE("target 0 drives the parameter down to lo");
        StabilityController c = StabilityController::for_population(-5);
        EXPECT_EQ(c.target, 0.0f);
        SimParams p = start_params();
        p.regrowth_rate = 0.5f;
        // Error −30 gives an increment of −3.9, so the first update clamps the actuator to 0, and
        // later ones keep it there.
        c.observe(with_population(30), p, 0);
        for (std::uint64_t t = 20; t <= 200; t += 20)
            c.observe(with_population(30), p, t);
        EXPECT_EQ(c.actuator, 0.0f);
        EXPECT_EQ(p.regrowth_rate, 0.0f);
    }
    {
        SCOPED_TRACE("hi equal to lo keeps the parameter at lo");
        StabilityController c = StabilityController::for_population(100);
        c.lo = c.hi = 0.2f;
        SimParams p = start_params();
        // With a zero span the written value is lo whatever the actuator holds.
        c.observe(with_population(10), p, 0);
        c.observe(with_population(10), p, 20);
        EXPECT_EQ(p.regrowth_rate, 0.2f);
    }
    {
        SCOPED_TRACE("a restarted world waits until its ticks catch up");
        StabilityController c = StabilityController::for_population(100);
        SimParams p = start_params();
        c.observe(with_population(10), p, 80);
        // Tick 3 is behind the priming tick 80, so elapsed is 0; tick 100 is 20 ticks on.
        EXPECT_FALSE(c.observe(with_population(10), p, 3));
        EXPECT_TRUE(c.observe(with_population(10), p, 100));
    }
}

}  // namespace
}  // namespace florvane
