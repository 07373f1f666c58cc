// The phase-diagram lab's settings and operations: the clamped bumps, the
// cycles, the views offered, the baseline and its compatibility, the sweep
// settings handed to a sweep and the concepts scaled onto its small worlds.
#include <florvane-app/phase_lab.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace florvane {
namespace {

// A finished sweep's matrix over the lab's start levers.
PhaseMatrix matrix_over(std::string x, std::string y, std::uint64_t steps,
                        std::string order = "polar[ORDEN]") {
    // Builds a square steps × steps matrix with every value 0.5 and every deviation 0.1. Ranges,
    // repetitions and std_max stay at their defaults, and the compatibility cases change them from
    // there.
    PhaseMatrix m;
    m.x_param = std::move(x);
    m.y_param = std::move(y);
    m.order_label = std::move(order);
    m.x_steps = steps;
    m.y_steps = steps;
    m.values.assign(steps, std::vector<float>(steps, 0.5f));
    m.std.assign(steps, std::vector<float>(steps, 0.1f));
    return m;
}

TEST(PhaseLab, StartsAsTheModelStarts) {
    const PhaseLab lab;
    EXPECT_FALSE(lab.progress);
    EXPECT_FALSE(lab.current);
    EXPECT_FALSE(lab.baseline);
    EXPECT_EQ(lab.x_lever, 1u);
    EXPECT_EQ(lab.y_lever, 3u);
    EXPECT_EQ(lab.steps, 10u);
    EXPECT_EQ(lab.ticks, 120u);
    EXPECT_EQ(lab.reps, 1u);
    EXPECT_FALSE(lab.with_conceptos);
    EXPECT_EQ(lab.phase_view, PhaseView::Mean);
    EXPECT_EQ(lab.order, OrderParam::PolarOrden);
}

TEST(PhaseLab, BumpsAddThenClamp) {
    struct Case {
        const char* name;
        void (PhaseLab::*bump)(std::int32_t);
        std::uint64_t PhaseLab::*field;
        std::uint64_t from;
        std::int32_t change;
        std::uint64_t expected;
    };
    // Steps stay within 4 to 24, ticks within 40 to 600, and repetitions within 1 to 8. A change
    // inside the bounds is added as it is: 120 + 40 gives 160. An INT32_MIN change from 3 ends at
    // the floor of 1.
    const std::vector<Case> cases{
        {"steps below the floor", &PhaseLab::bump_steps, &PhaseLab::steps, 4, -2, 4},
        {"steps above the ceiling", &PhaseLab::bump_steps, &PhaseLab::steps, 24, 2, 24},
        {"steps far up", &PhaseLab::bump_steps, &PhaseLab::steps, 10, 100, 24},
        {"steps far down", &PhaseLab::bump_steps, &PhaseLab::steps, 10, -100, 4},
        {"steps within", &PhaseLab::bump_steps, &PhaseLab::steps, 10, 2, 12},
        {"ticks below the floor", &PhaseLab::bump_ticks, &PhaseLab::ticks, 40, -40, 40},
        {"ticks within", &PhaseLab::bump_ticks, &PhaseLab::ticks, 120, 40, 160},
        {"ticks above the ceiling", &PhaseLab::bump_ticks, &PhaseLab::ticks, 600, 40, 600},
        {"reps below the floor", &PhaseLab::bump_reps, &PhaseLab::reps, 1, -1, 1},
        {"reps above the ceiling", &PhaseLab::bump_reps, &PhaseLab::reps, 8, 1, 8},
        {"reps from the extreme change", &PhaseLab::bump_reps, &PhaseLab::reps, 3, INT32_MIN, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhaseLab lab;
        // The member pointers let one loop drive each bump against its own field.
        lab.*c.field = c.from;
        (lab.*c.bump)(c.change);
        EXPECT_EQ(lab.*c.field, c.expected);
    }
}

TEST(PhaseLab, OrderAndLeversCycle) {
    PhaseLab lab;
    lab.order = OrderParam::LargestTribe;
    lab.cycle_order();
    EXPECT_EQ(lab.order, OrderParam::PolarOrden);
    // LargestTribe moves on to PolarOrden, and seven more steps come back to it. That means the
    // cycle holds exactly seven orders, with LargestTribe just before PolarOrden.
    for (int i = 0; i < 7; ++i)
        lab.cycle_order();
    EXPECT_EQ(lab.order, OrderParam::PolarOrden);

    struct Case {
        std::size_t x, y;
        bool cycle_x;
        std::size_t expected_x, expected_y;
    };
    // Each cycle moves the lever up by one and skips the other axis's lever. After 10 it wraps to
    // 0, so there are eleven levers. For example, x at 10 wraps to 0, which is y, so it moves on
    // to 1.
    const std::vector<Case> cases{
        {1, 2, true, 3, 2},   // skips the other lever
        {10, 0, true, 1, 0},  // wraps, then skips
        {4, 7, true, 5, 7},  {2, 1, false, 2, 3}, {0, 10, false, 0, 1}, {7, 4, false, 7, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "x " << c.x << " y " << c.y << (c.cycle_x ? " cycle x" : " cycle y"));
        PhaseLab cycled;
        cycled.x_lever = c.x;
        cycled.y_lever = c.y;
        if (c.cycle_x)
            cycled.cycle_x();
        else
            cycled.cycle_y();
        EXPECT_EQ(cycled.x_lever, c.expected_x);
        EXPECT_EQ(cycled.y_lever, c.expected_y);
    }
}

TEST(PhaseLab, ViewsOfferedAndToggled) {
    // One repetition and no baseline: Mean only, and toggling keeps it.
    PhaseLab lab;
    lab.current = matrix_over("contagion_rate", "homophily_threshold", 10);
    // Sigma depends on the lab's reps setting, not on the matrix's own field.
    EXPECT_EQ(lab.available_views(), std::vector<PhaseView>{PhaseView::Mean});
    lab.toggle_view();
    EXPECT_EQ(lab.phase_view, PhaseView::Mean);

    // Two repetitions and a compatible baseline: around all three.
    lab.reps = 2;
    lab.freeze_baseline();
    EXPECT_EQ(lab.available_views(),
              (std::vector<PhaseView>{PhaseView::Mean, PhaseView::Sigma, PhaseView::Diff}));
    std::vector<PhaseView> seen;
    for (int i = 0; i < 3; ++i) {
        lab.toggle_view();
        seen.push_back(lab.phase_view);
    }
    EXPECT_EQ(seen, (std::vector<PhaseView>{PhaseView::Sigma, PhaseView::Diff, PhaseView::Mean}));

    // A stored Diff no longer offered goes to the list's second entry.
    struct Case {
        const char* name;
        std::uint64_t reps;
        PhaseView expected;
    };
    for (const Case& c :
         {Case{"Sigma offered", 2, PhaseView::Sigma}, Case{"Mean alone", 1, PhaseView::Mean}}) {
        SCOPED_TRACE(c.name);
        // The copy starts each case from the frozen three-view lab. Changing the current x lever
        // makes the baseline incompatible, so Diff drops out. The stored Diff then reads as Mean,
        // and toggling moves to Sigma with two repetitions or stays on Mean with one.
        PhaseLab other = lab;
        other.reps = c.reps;
        other.current->x_param = "social_radius";
        other.phase_view = PhaseView::Diff;
        EXPECT_EQ(other.effective_view(), PhaseView::Mean);
        other.toggle_view();
        EXPECT_EQ(other.phase_view, c.expected);
    }
}

TEST(PhaseLab, Baseline) {
    PhaseLab lab;
    lab.baseline = matrix_over("a", "b", 4);
    lab.freeze_baseline();  // no current matrix: no baseline either
    EXPECT_FALSE(lab.baseline);

    lab.current = matrix_over("contagion_rate", "homophily_threshold", 10);
    lab.current->reps = 3;
    lab.current->std_max = 0.25f;
    lab.phase_view = PhaseView::Sigma;
    // Freezing copies the whole current matrix, including its reps and std_max, and leaves the
    // view as it was.
    lab.freeze_baseline();
    EXPECT_EQ(lab.baseline, lab.current);
    EXPECT_EQ(lab.phase_view, PhaseView::Sigma);

    lab.clear_baseline();
    EXPECT_FALSE(lab.baseline);
    EXPECT_EQ(lab.phase_view, PhaseView::Sigma);
    lab.freeze_baseline();
    lab.phase_view = PhaseView::Diff;
    // Clearing the baseline resets the view only when it was Diff, which can no longer be shown.
    // Sigma survived the clear above.
    lab.clear_baseline();
    EXPECT_EQ(lab.phase_view, PhaseView::Mean);
}

TEST(PhaseLab, Compatibility) {
    struct Case {
        const char* name;
        void (*change)(PhaseMatrix&);
        bool compatible;
    };
    // A baseline is compatible only when the order label, both levers and both step counts match.
    // Ranges, repetitions and values may differ.
    const std::vector<Case> cases{
        {"the same", [](PhaseMatrix&) {}, true},
        {"another order label", [](PhaseMatrix& m) { m.order_label = "N"; }, false},
        {"another x lever", [](PhaseMatrix& m) { m.x_param = "social_radius"; }, false},
        {"another y lever", [](PhaseMatrix& m) { m.y_param = "social_radius"; }, false},
        {"more columns", [](PhaseMatrix& m) { m.x_steps = 12; }, false},
        {"more rows", [](PhaseMatrix& m) { m.y_steps = 12; }, false},
        {"other lever ranges",
         [](PhaseMatrix& m) {
             m.x_max = 9.0f;
             m.y_min = 1.0f;
         },
         true},
        {"other repetitions", [](PhaseMatrix& m) { m.reps = 4; }, true},
        {"other values (ticks, seed)", [](PhaseMatrix& m) { m.values[0][0] = 0.9f; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhaseLab lab;
        lab.current = matrix_over("contagion_rate", "homophily_threshold", 10);
        lab.baseline = lab.current;
        c.change(*lab.baseline);
        EXPECT_EQ(lab.has_compatible_baseline(), c.compatible);
        lab.reps = 1;
        // With one repetition, a compatible baseline adds Diff to Mean, giving two views.
        // Otherwise only Mean is offered.
        EXPECT_EQ(lab.available_views().size(), c.compatible ? 2u : 1u);
    }
    // A baseline with no current matrix is never compatible.
    PhaseLab alone;
    alone.baseline = matrix_over("contagion_rate", "homophily_threshold", 10);
    EXPECT_FALSE(alone.has_compatible_baseline());
}

TEST(PhaseLab, SpecFromTheLeversAndTheSeed) {
    PhaseLab lab;
    lab.x_lever = 8;
    lab.y_lever = 7;
    lab.steps = 14;
    lab.ticks = 280;
    lab.reps = 3;
    lab.order = OrderParam::Gini;
    // The seed passes through unchanged. Lever 8 gives extract_rate over 0 to 6, and lever 7 gives
    // carrying_capacity over 0 to 100.
    const PhaseSpec spec = lab.spec(0xABCDEF0123ULL);
    EXPECT_EQ(spec.x_param, "extract_rate");
    EXPECT_EQ(spec.y_param, "carrying_capacity");
    EXPECT_EQ(spec.x_steps, 14u);
    EXPECT_EQ(spec.y_steps, 14u);
    EXPECT_EQ(spec.reps, 3u);
    EXPECT_EQ(spec.ticks, 280u);
    EXPECT_EQ(spec.seed, 0xABCDEF0123ULL);
    EXPECT_EQ(spec.x_min, 0.0f);
    EXPECT_EQ(spec.x_max, 6.0f);
    EXPECT_EQ(spec.y_min, 0.0f);
    EXPECT_EQ(spec.y_max, 100.0f);
    EXPECT_EQ(spec.order, OrderParam::Gini);

    // The default levers 1 and 3 give contagion_rate up to 0.5 and homophily_threshold up to 2.0.
    const PhaseSpec start = PhaseLab{}.spec(1);
    EXPECT_EQ(start.x_param, "contagion_rate");
    EXPECT_EQ(start.x_max, 0.5f);
    EXPECT_EQ(start.y_param, "homophily_threshold");
    EXPECT_EQ(start.y_max, 2.0f);

    // Every lever of the table is one the sweep accepts.
    for (const PhaseLever& lever : kPhaseLevers) {
        SCOPED_TRACE(lever.name);
        SimParams params;
        // Each lever's upper bound must be a value that the sweep's override accepts for that
        // name.
        EXPECT_TRUE(phase::apply_param_override(params, lever.name, lever.upper).has_value());
    }
}

TEST(PhaseLab, ParamRange) {
    EXPECT_EQ(param_range("season_amplitude"), 1.0f);
    // An unknown name gets the same range of 1.0 as season_amplitude.
    EXPECT_EQ(param_range("no_such_lever"), 1.0f);
    EXPECT_EQ(param_range("social_radius"), 30.0f);
    EXPECT_EQ(param_range("regrowth_rate"), 0.1f);
    // Index 11 is one past the last lever, 10, and gives an empty name.
    EXPECT_EQ(lever_name(11), "");
}

TEST(ScaledConceptos, PositionAndRadiusBySixKeepingTheRest) {
    Concepto first;
    first.id = "ORDEN";
    first.sprite_id = 7;
    first.pos_x = 120.0f;
    first.pos_y = 60.0f;
    first.radius = 12.0f;
    first.hack = BehaviorHack{trigger::EnergiaBajo{15.6f}, 2, 120};
    Concepto second;
    second.id = "MIEDO";
    second.pos_x = 3.0f;
    Conceptos conceptos;
    conceptos.items = {first, second};

    Concepto expected = first;
    expected.pos_x = 20.0f;
    expected.pos_y = 10.0f;
    expected.radius = 2.0f;
    // Scaling divides position and radius by six: 120, 60 and 12 become 20, 10 and 2, and 3
    // becomes 0.5. The id, sprite, hack and order of the items stay the same.
    const Conceptos scaled = scaled_conceptos(conceptos);
    ASSERT_EQ(scaled.items.size(), 2u);
    EXPECT_EQ(scaled.items[0], expected);
    EXPECT_EQ(scaled.items[1].id, "MIEDO");
    EXPECT_FLOAT_EQ(scaled.items[1].pos_x, 0.5f);
}

}  // namespace
}  // namespace florvane
