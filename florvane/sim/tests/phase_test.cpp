/*
 * Exercises the phase sweep. compute_phase runs a grid of simulations over two named levers and
 * reduces each cell to an order parameter, apply_param_override writes one lever into SimParams,
 * and parse_order, label and extract map between order names, their labels and measured values.
 * The tests pin the error texts, how levers are rounded, what extinct worlds measure, the seeds
 * each cell uses, and that serial and threaded sweeps give equal matrices.
 */
#include <florvane-core/start_params.hpp>
#include <florvane-core/worldgen.hpp>
#include <florvane-sim/phase.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace florvane {
namespace {

// A small sweep of 4 × 3 cells with 2 repetitions each, 12 cells in all, which is the total the
// progress reports below count.
PhaseSpec small_spec() {
    PhaseSpec s;
    s.x_param = "regrowth_rate";
    s.y_param = "carrying_capacity";
    s.x_steps = 4;
    s.y_steps = 3;
    s.reps = 2;
    s.ticks = 30;
    s.seed = 100;
    s.x_min = 0;
    s.x_max = 0.1f;
    s.y_min = 10;
    s.y_max = 50;
    s.order = OrderParam::N;
    return s;
}

TEST(Phase, ErrorsComeFirstWithTheirTexts) {
    PhaseSpec s = small_spec();
    s.x_steps = 1;
    s.y_steps = 5;
    int reports = 0;
    // Counts progress reports. Both calls below must fail before any cell runs, so the count has
    // to stay at zero.
    const auto count = [&](std::uint64_t, std::uint64_t) { ++reports; };
    EXPECT_EQ(phase::compute_phase(s, start_params(), {}, count).error(),
              "x_steps e y_steps deben ser ≥ 2 (recibí 1×5)");
    s = small_spec();
    s.x_param = "foo";
    EXPECT_EQ(phase::compute_phase(s, start_params(), {}, count).error(),
              "param desconocido `foo`; opciones: psi_modulation, contagion_rate, social_radius, "
              "homophily_threshold, policy_period, regrowth_rate, metabolic_cost, carrying_capacity, "
              "extract_rate, move_cost, season_amplitude");
    EXPECT_EQ(reports, 0);
}

TEST(Phase, LeversAndPolicyPeriodRounding) {
    struct Case {
        float value;
        std::uint32_t stored;
    };
    // policy_period is stored as an unsigned tick count. Halves round up, negatives and NaN become
    // 0, and values beyond the type saturate at 4294967295.
    const Case cases[] = {{12.5f, 13},
                          {12.4f, 12},
                          {-3, 0},
                          {1e12f, 4294967295u},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SimParams p = start_params();
        ASSERT_TRUE(phase::apply_param_override(p, "policy_period", c.value));
        EXPECT_EQ(p.policy_reeval_period, c.stored);
    }
    SimParams p = start_params();
    const SimParams before = p;
    // A rejected name returns false and leaves every field as it was, which the comparison with
    // the earlier copy checks.
    EXPECT_FALSE(phase::apply_param_override(p, "Move_cost", 1));  // names are matched exactly
    EXPECT_EQ(p, before);
    // Pairs each lever name with the SimParams field it writes; psi_modulation is the one name
    // that differs from its field.
    const struct {
        const char* name;
        float SimParams::*field;
    } levers[] = {{"move_cost", &SimParams::move_cost},
                  {"extract_rate", &SimParams::extract_rate},
                  {"social_radius", &SimParams::social_radius},
                  {"regrowth_rate", &SimParams::regrowth_rate},
                  {"psi_modulation", &SimParams::psi_effect_modulation},
                  {"contagion_rate", &SimParams::contagion_rate},
                  {"metabolic_cost", &SimParams::metabolic_cost},
                  {"season_amplitude", &SimParams::season_amplitude},
                  {"carrying_capacity", &SimParams::carrying_capacity},
                  {"homophily_threshold", &SimParams::homophily_threshold}};
    for (const auto& lever : levers) {
        SCOPED_TRACE(lever.name);
        // p carries over from one lever to the next, and each lever writes only its own field, so
        // the earlier writes do not disturb the check.
        ASSERT_TRUE(phase::apply_param_override(p, lever.name, -7.5f));  // no clamping
        EXPECT_EQ(p.*lever.field, -7.5f);
    }
}

TEST(Phase, OrderParse) {
    // Parsing ignores case and accepts aliases such as "tribu" and "poblacion". It does not trim,
    // so the leading space stays in the error, which echoes the name lowercased.
    EXPECT_EQ(parse_order("POLAR"), OrderParam::PolarOrden);
    EXPECT_EQ(parse_order("Tribu"), OrderParam::LargestTribe);
    EXPECT_EQ(parse_order("poblacion"), OrderParam::N);
    EXPECT_EQ(
        parse_order(" Gini").error(),
        "orden desconocido ` gini`; opciones: polar_orden, polar_mean, moran_orden, moran_mean, n, gini, "
        "largest_tribe");
    EXPECT_EQ(label(OrderParam::Gini), "gini_E");
    EXPECT_EQ(label(OrderParam::MoranMean), "moran[media]");
}

TEST(Phase, ExtinctWorldsMeasureZero) {
    const World empty(40, 40);
    for (const OrderParam order :
         {OrderParam::PolarOrden, OrderParam::PolarMean, OrderParam::MoranOrden, OrderParam::MoranMean,
          OrderParam::N, OrderParam::Gini, OrderParam::LargestTribe})
        EXPECT_EQ(extract(order, empty), 0.0f) << label(order);
    SimParams deadly = start_params();
    deadly.max_edad = 9;  // everyone dies at the end of tick 10
    World w = worldgen::seed(5, 40, 120, {});
    // With every agent dead, the population order reads exactly 0 after 300 ticks.
    EXPECT_EQ(phase::simulate_order(w, deadly, 300, OrderParam::N), 0.0f);
}

TEST(Phase, SweepProgressSeedsAndParallelIdentity) {
    const PhaseSpec s = small_spec();
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
    // With one worker, progress arrives as (done, total) after each row of 4 x steps and ends at
    // (12, 12).
    const auto serial = phase::compute_phase(
        s, start_params(), {}, [&](std::uint64_t d, std::uint64_t t) { progress.emplace_back(d, t); }, 1);
    ASSERT_TRUE(serial);
    EXPECT_EQ(progress, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{4, 12}, {8, 12}, {12, 12}}));
    EXPECT_EQ(serial->reps, 2u);
    EXPECT_EQ(serial->order_label, "N");

    // The cell in row 2, column 3 runs seeds 11100 and 11101 with its lever values.
    SimParams p = start_params();
    // Row 2 and column 3 are the last of each axis, so the levers take their maxima, 0.1 and 50.
    p.regrowth_rate = 0.1f;
    p.carrying_capacity = 50;
    const float a = phase::simulate_order(worldgen::seed(11100, 40, 120, {}), p, 30, OrderParam::N);
    const float b = phase::simulate_order(worldgen::seed(11101, 40, 120, {}), p, 30, OrderParam::N);
    // A cell's value is the mean of its repetitions, taken in double and then cast to float.
    EXPECT_EQ(serial->values[2][3], static_cast<float>((double(a) + double(b)) / 2));

    progress.clear();
    // Five workers must give an equal matrix. The reports still number three and end at (12, 12).
    const auto parallel = phase::compute_phase(
        s, start_params(), {}, [&](std::uint64_t d, std::uint64_t t) { progress.emplace_back(d, t); }, 5);
    ASSERT_TRUE(parallel);
    EXPECT_EQ(*parallel, *serial);
    EXPECT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress.back(), std::make_pair(std::uint64_t{12}, std::uint64_t{12}));
}

TEST(Phase, ZeroRepsIsOneAndColumnsSpanTheRange) {
    PhaseSpec s = small_spec();
    // Zero repetitions run as one, so there is no spread and std_max is 0.
    s.reps = 0;
    s.x_steps = 3;
    s.x_min = 0;
    s.x_max = 1;
    s.x_param = "move_cost";
    s.ticks = 5;
    const auto m = phase::compute_phase(s, start_params(), {}, {});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->reps, 1u);
    EXPECT_EQ(m->std_max, 0.0f);
    // Three x steps over [0, 1] sit at 0, 0.5 and 1, and the three y steps put 10 first and 50
    // last.
    EXPECT_EQ(m->x_at(1), 0.5f);
    EXPECT_EQ(m->y_at(0), 10.0f);
    EXPECT_EQ(m->y_at(2), 50.0f);
}

}  // namespace
}  // namespace florvane
