/*
 * Checks PhaseMatrix, a grid of per-cell values and spreads stored as rows indexed [y][x], through
 * its range computation, normalisation, cell-by-cell difference, shape check and its two text
 * renderings. Every test builds its matrix through the helper, which fills the axis metadata and
 * calls recompute_range so that min, max and std_max agree with the rows. Edits made to values
 * afterwards get no new range, which is how the clamping of norm_at is shown.
 */
#include <florvane-sim/phase_matrix.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace florvane {
namespace {

// The step counts come from the rows, so the first row alone decides x_steps. The axes are fixed
// at x in [0, 0.1] and y in [10, 50], and these give the coordinates that the CSV and ASCII output
// print.
PhaseMatrix matrix(PhaseRows values, PhaseRows std, std::uint64_t reps = 1) {
    PhaseMatrix m;
    m.y_steps = values.size();
    m.x_steps = values.empty() ? 0 : values[0].size();
    m.values = std::move(values);
    m.std = std::move(std);
    m.x_param = "regrowth_rate";
    m.y_param = "carrying_capacity";
    m.order_label = "N";
    m.reps = reps;
    m.x_min = 0;
    m.x_max = 0.1f;
    m.y_min = 10;
    m.y_max = 50;
    m.recompute_range();
    return m;
}

TEST(PhaseMatrix, RangesAndNormalisation) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // A matrix with one value everywhere has no range to spread over, so every cell normalises to
    // 0, and a spread of 0 everywhere leaves std_max at 0.
    PhaseMatrix flat = matrix({{3, 3}, {3, 3}}, {{0, 0}, {0, 0}});
    EXPECT_EQ(flat.norm_at(1, 1), 0.0f);
    EXPECT_EQ(flat.norm_std_at(0, 0), 0.0f);
    EXPECT_EQ(flat.std_max, 0.0f);

    // With no finite value the range falls back to [0, 1], and spreads of NaN or -1 do not raise
    // std_max above 0.
    PhaseMatrix none = matrix({{nan, inf}, {-inf, nan}}, {{nan, -1}, {0, 0}});
    EXPECT_EQ(none.min, 0.0f);
    EXPECT_EQ(none.max, 1.0f);
    EXPECT_EQ(none.std_max, 0.0f);

    PhaseMatrix m = matrix({{0, 5}, {10, 2}}, {{1, 4}, {0, 2}});
    // norm_at takes (x, y). Cell [0][1] holds 5 and the range is 0..10, so 5 / 10 = 0.5. Its
    // spread of 4 is also std_max, so the normalised spread is 1.
    EXPECT_EQ(m.norm_at(1, 0), 0.5f);
    EXPECT_EQ(m.norm_std_at(1, 0), 1.0f);
    m.values[0][0] = -5;  // edited without a new range: clamps
    m.values[1][0] = 20;
    EXPECT_EQ(m.norm_at(0, 0), 0.0f);
    EXPECT_EQ(m.norm_at(0, 1), 1.0f);
}

TEST(PhaseMatrix, DiffRules) {
    const PhaseMatrix a = matrix({{1, 2}, {3, 4}}, {{0, 0}, {0, 0}});
    PhaseMatrix b = matrix({{3, 1}, {3, 4}}, {{0, 0}, {0, 0}}, 5);
    b.x_max = 9;  // other ranges and repetitions are still comparable
    // The difference is a minus b cell by cell, {{-2, 1}, {0, 0}}. So max_abs is 2, cell (0,0)
    // gives -2 / 2 = -1 and cell (1,0) gives 1 / 2 = 0.5. The result keeps the left matrix's
    // x_max, not b's 9.
    const auto d = a.diff(b);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->max_abs, 2.0f);
    EXPECT_EQ(d->norm_signed_at(0, 0), -1.0f);
    EXPECT_EQ(d->norm_signed_at(1, 0), 0.5f);
    EXPECT_EQ(d->x_max, 0.1f);
    const auto same = a.diff(a);
    EXPECT_EQ(same->max_abs, 0.0f);
    EXPECT_EQ(same->norm_signed_at(1, 1), 0.0f);
    PhaseMatrix other = b;
    other.order_label = "gini_E";
    // A different order label makes the matrices incomparable, and diff returns the error text
    // instead of a matrix.
    EXPECT_EQ(a.diff(other).error(), "las matrices no son comparables (ejes/grilla/orden distintos)");
}

// Rows shorter or fewer than the steps say are refused, on either side.
TEST(PhaseMatrix, DiffRefusesRowsThatDoNotMatchTheSteps) {
    const PhaseMatrix good = matrix({{1, 2}, {3, 4}}, {{0, 0}, {0, 0}});
    struct Case {
        const char* name;
        PhaseRows values, std;
    };
    for (const Case& c :
         {Case{"short row", {{1, 2}, {3}}, {{0, 0}, {0, 0}}}, Case{"missing row", {{1, 2}}, {{0, 0}, {0, 0}}},
          Case{"long row", {{1, 2, 5}, {3, 4}}, {{0, 0}, {0, 0}}},
          Case{"short spread", {{1, 2}, {3, 4}}, {{0, 0}, {}}}}) {
        SCOPED_TRACE(c.name);
        PhaseMatrix bad = good;
        bad.values = c.values;
        bad.std = c.std;
        EXPECT_FALSE(bad.rows_match_steps());
        EXPECT_FALSE(bad.diff(good));
        EXPECT_FALSE(good.diff(bad));
    }
    EXPECT_TRUE(good.rows_match_steps());
    // A default matrix, with zero steps and no rows, counts as matching.
    EXPECT_TRUE(PhaseMatrix{}.rows_match_steps());
}

TEST(PhaseMatrix, CsvText) {
    const PhaseMatrix m = matrix({{1, 2}, {3, 4.5f}}, {{0, 0.25f}, {0, 0}});
    // Long form puts one line per cell, with y outer and x inner. The first and last columns print
    // x_min and x_max, the first and last rows print y_min and y_max, and every number has six
    // decimals.
    EXPECT_EQ(m.to_csv_long(),
              "regrowth_rate_x,carrying_capacity_y,N,std\n"
              "0.000000,10.000000,1.000000,0.000000\n"
              "0.100000,10.000000,2.000000,0.250000\n"
              "0.000000,50.000000,3.000000,0.000000\n"
              "0.100000,50.000000,4.500000,0.000000\n");
}

TEST(PhaseMatrix, AsciiDiagram) {
    // Rows print top-down from the last y, two characters per cell. 0.5 falls on '+', 0 on the
    // blank first character of the ramp and 1 on '@', while the NaN cell stays blank.
    PhaseMatrix m = matrix({{0, 1}, {0.5f, std::numeric_limits<float>::quiet_NaN()}}, {{0, 0}, {0, 0}});
    m.x_max = 1;
    EXPECT_EQ(m.to_ascii(),
              "\n"
              "  DIAGRAMA DE FASES · orden = N · [0.0000 … 1.0000]\n"
              "  y = carrying_capacity  (arriba = 50.000)\n"
              "  x = regrowth_rate  (derecha = 1.000)\n"
              "\n"
              "   50.000 │++  \n"
              "   10.000 │  @@\n"
              "          └────\n"
              "           0.0001.000\n"
              "\n"
              "  rampa baja→alta: ` .:-=+*#%@`\n"
              "\n");
    // With more than one repetition an extra ensemble line reports reps and the largest spread;
    // the single-rep diagram above has no such line.
    PhaseMatrix ensemble = matrix({{1, 1}, {1, 1}}, {{0.5f, 0}, {0, 0}}, 3);
    const std::string text = ensemble.to_ascii();
    EXPECT_NE(text.find("   50.000 │    \n"), std::string::npos);  // flat: every cell blank
    EXPECT_NE(text.find("  ensemble: 3 reps/celda · σ máx = 0.5000 (alto = frontera crítica / ruido)\n"),
              std::string::npos);
}

}  // namespace
}  // namespace florvane
