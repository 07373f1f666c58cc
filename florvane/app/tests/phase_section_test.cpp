// The laboratory's phase section in each of its states: its rows, what its
// controls send, the diagram's drawing and the legend of each view.
#include <florvane-app/panel.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/phase_plots.hpp"
#include "phase_testing.hpp"

namespace florvane {
namespace {

using namespace florvane::testing;

// A finished sweep over the lab's start levers: values rising across the
// grid from 0.1 to 0.9, spreads up to 0.25.
PhaseMatrix finished(std::uint64_t steps = 10, std::uint64_t reps = 1) {
    PhaseMatrix m;
    m.x_param = "contagion_rate";
    m.y_param = "homophily_threshold";
    m.order_label = "polar[ORDEN]";
    m.x_steps = steps;
    m.y_steps = steps;
    m.reps = reps;
    m.x_max = 0.5f;
    m.y_max = 2.0f;
    // The divisor is the last flat index, so values rise from 0.1 at index 0 to 0.9 at the last
    // cell. With 10 steps it is 99, and cell 99 gives 0.1 + 0.8 · 99 / 99 = 0.9.
    const auto cells = static_cast<float>(steps * steps - 1);
    for (std::uint64_t r = 0; r < steps; ++r) {
        m.values.emplace_back();
        m.std.emplace_back();
        for (std::uint64_t c = 0; c < steps; ++c) {
            const auto i = static_cast<float>(r * steps + c);
            m.values.back().push_back(0.1f + 0.8f * i / cells);
            // The spread depends only on the column. Column 0 gets 0, and the last column (9 of
            // 10) gets 0.25. This is why the σ legend below reads 0.000 … 0.250.
            m.std.back().push_back(0.25f * static_cast<float>(c) / static_cast<float>(steps - 1));
        }
    }
    // The range is taken from the values just filled, so it has to run after the loops. The mean
    // legends below expect 0.100 … 0.900 from it.
    m.recompute_range();
    return m;
}

// Each test starts from a fresh panel model and edits its lab through `lab_`, so the edits show in
// `lay_section(model_)`. `lab_` is declared after `model_`, so it binds to a model that is already
// built.
class PhaseSection : public ::testing::Test {
  protected:
    Model model_ = panel_model();
    PhaseLab& lab_ = model_.phase_lab;
};

TEST_F(PhaseSection, AtStartEveryRowAndWhatItSends) {
    // At start there is no sweep, so the section is only its sixteen fixed rows. The run button's
    // 100 is 10×10 cells × 1 rep.
    const auto laid = lay_section(model_);
    EXPECT_EQ(texts(*laid),
              (std::vector<std::string>{
                  "[ DIAGRAMA DE FASES ]", "Barré 2 palancas · colapsa al orden.", "eje X:  contagion_rate",
                  "eje Y:  homophily_threshold", "orden:  polar[ORDEN]", "−", "resolución  10×10", "+", "−",
                  "ticks/corrida  120", "+", "−", "reps/celda  1", "+",
                  "○  conceptos vivos: OFF  (motor puro)", "▶  Correr barrido  (100 corridas)"}));

    struct Press {
        const char* text;
        int offset;  // from the node showing the text: the stepper's buttons
        Msg sent;
    };
    const std::vector<Press> presses{
        {"eje X:  contagion_rate", 0, msg::CyclePhaseX{}},
        {"eje Y:  homophily_threshold", 0, msg::CyclePhaseY{}},
        {"orden:  polar[ORDEN]", 0, msg::CyclePhaseOrder{}},
        {"resolución  10×10", -1, msg::BumpPhaseSteps{-2}},
        {"resolución  10×10", +1, msg::BumpPhaseSteps{2}},
        {"ticks/corrida  120", -1, msg::BumpPhaseTicks{-40}},
        {"ticks/corrida  120", +1, msg::BumpPhaseTicks{40}},
        {"reps/celda  1", -1, msg::BumpPhaseReps{-1}},
        {"reps/celda  1", +1, msg::BumpPhaseReps{1}},
        {"○  conceptos vivos: OFF  (motor puro)", 0, msg::TogglePhaseConceptos{}},
        {"▶  Correr barrido  (100 corridas)", 0, msg::RunPhaseSweep{}},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(::testing::Message() << p.text << " " << p.offset);
        // The offset is added in signed arithmetic so that −1 can reach the "−" button, which sits
        // just before its stepper label. +1 reaches the "+" just after it, matching the row order
        // above.
        const auto index = static_cast<std::size_t>(static_cast<int>(find_text(*laid, p.text)) + p.offset);
        // Comparing against an optional holding the expected message means a node that sends
        // nothing also fails here.
        EXPECT_EQ(press(*laid, index), std::optional<Msg>(p.sent));
    }
}

TEST_F(PhaseSection, ConceptsOnCountsTheLiveOnes) {
    // Lever 9 and the Gini order should rename the X-axis and order rows. Turning live concepts on
    // switches the row to the count of the world's concepts.
    lab_.with_conceptos = true;
    lab_.x_lever = 9;
    lab_.order = OrderParam::Gini;
    const auto laid = lay_section(model_);
    EXPECT_TRUE(shows(*laid, "✓  conceptos vivos: ON  (" +
                                 std::to_string(model_.sim.world.conceptos.items.size()) + " fichas)"));
    EXPECT_TRUE(shows(*laid, "eje X:  move_cost"));
    EXPECT_TRUE(shows(*laid, "orden:  gini_E"));
}

TEST_F(PhaseSection, RunningShowsItsCountAndBar) {
    struct Case {
        std::uint64_t done, total;
        const char* label;
        std::size_t fills;
        float fraction;
    };
    // The second case has a total of zero: it shows as 0/1 and draws no fill, so no division by
    // the zero total appears on screen.
    for (const Case& c :
         {Case{40, 100, "computando…  40/100", 1, 0.4f}, Case{0, 0, "computando…  0/1", 0, 0.0f}}) {
        SCOPED_TRACE(c.label);
        lab_.progress = std::pair{c.done, c.total};
        // A finished matrix is present as well, to prove that a running sweep hides the recompute
        // button even when a result exists.
        lab_.current = finished();
        const auto laid = lay_section(model_);
        const std::size_t label = find_text(*laid, c.label);
        EXPECT_EQ(laid->node(label).text->size, 11.0f);
        // The bar is the node right after its label. It is 8 high with a radius of 4, so its ends
        // are fully rounded.
        const std::size_t bar = label + 1;
        EXPECT_EQ(laid->rect(bar).h, 8.0f);
        EXPECT_EQ(laid->node(bar).radius, 4.0);
        const auto ops = vossmer::compositor::testing::scene_ops(laid->paint(bar));
        ASSERT_EQ(ops.size(), c.fills);
        if (c.fills) {
            // The single fill covers the done fraction of the bar: 40/100 gives 0.4 of its width.
            EXPECT_NEAR(ops[0].bounds().width(), laid->rect(bar).w * c.fraction, 1e-3);
        }
        EXPECT_FALSE(shows(*laid, "↻  Recomputar  (100 corridas)"));
    }
}

TEST_F(PhaseSection, PlaceholderOnlyOffersTheRecompute) {
    PhaseMatrix placeholder = finished(2);
    // A 1×1 matrix of zeros stands for a sweep not yet computed. It gets no diagram, legend or
    // baseline rows, even though a baseline is set below.
    placeholder.x_steps = placeholder.y_steps = 1;
    placeholder.values = placeholder.std = {{0.0f}};
    lab_.current = placeholder;
    lab_.baseline = finished();
    lab_.reps = 2;
    const auto all = texts(*lay_section(model_));
    // The count comes from the lab's 10×10 resolution times `reps` 2, giving 200, not from the 1×1
    // placeholder.
    EXPECT_EQ(all.back(), "↻  Recomputar  (200 corridas)");
    // The 15 fixed rows plus the recompute button.
    EXPECT_EQ(all.size(), 16u);
}

TEST_F(PhaseSection, FinishedDiagramWithItsAxesAndLegend) {
    lab_.current = finished();
    const auto laid = lay_section(model_);
    const std::vector<std::string> all = texts(*laid);
    // The first 15 rows are the fixed controls checked in the first test; only what follows them
    // depends on the sweep's state.
    const std::vector<std::string> tail(all.begin() + 15, all.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"↻  Recomputar  (100 corridas)", "congelar baseline (A/B)",
                                        "↑ homophily_threshold  (máx 2.000)", "→ contagion_rate  (máx 0.500)",
                                        "polar[ORDEN]", "0.100 … 0.900"}));
    EXPECT_EQ(press(*laid, find_text(*laid, "congelar baseline (A/B)")),
              std::optional<Msg>(msg::FreezeBaseline{}));

    // The diagram is the node right after the Y-axis label.
    const std::size_t diagram = node_after(*laid, "↑ homophily_threshold  (máx 2.000)");
    EXPECT_EQ(laid->rect(diagram).h, 190.0f);
    EXPECT_EQ(laid->rect(diagram).w, 212.0f);
    vossmer::raster::Scene expected;
    // The expected drawing is made by painting the same heatmap into an empty scene, so the
    // comparison checks that the section draws the mean ramp of the current matrix in its laid-out
    // rectangle.
    paint_phase_heatmap(expected, laid->rect(diagram), *lab_.current, PhaseRamp::mean);
    expect_same_drawing(laid->paint(diagram), expected);
}

TEST_F(PhaseSection, ViewsLegendsAndBaselines) {
    const PhaseMatrix current = finished(10, 2);
    // A baseline with the same levers and a flat 0.5 everywhere, so its difference from `current`
    // is defined and non-zero.
    PhaseMatrix before = finished(10, 2);
    for (auto& row : before.values)
        for (float& v : row)
            v = 0.5f;
    before.recompute_range();
    PhaseMatrix other_levers = before;
    // Changing only the X lever makes this baseline not comparable with `current`.
    other_levers.x_param = "social_radius";
    const auto diff = current.diff(before);
    // The Δ view's legend and drawing below depend on this diff.
    ASSERT_TRUE(diff.has_value());

    struct Case {
        const char* name;
        std::uint64_t reps;
        std::optional<PhaseMatrix> baseline;
        PhaseView stored;
        // A null `layer` means the view button is absent, which happens with reps 1 and no
        // baseline.
        const char* layer;  // none: no view button
        std::vector<std::string> baseline_rows;
        std::string legend_label, legend_value;
        std::optional<PhaseDiff> drawn_diff;
        PhaseRamp ramp;
    };
    // With reps 1 the σ view falls back to the mean. A baseline of other levers makes a stored Δ
    // view draw the mean instead, and adds a note row.
    const std::vector<Case> cases{
        {"mean alone",
         1,
         std::nullopt,
         PhaseView::Mean,
         nullptr,
         {"congelar baseline (A/B)"},
         "polar[ORDEN]",
         "0.100 … 0.900",
         std::nullopt,
         PhaseRamp::mean},
        {"sigma stored, reps 1: mean",
         1,
         before,
         PhaseView::Sigma,
         "capa:  media (regímenes)",
         {"limpiar baseline"},
         "polar[ORDEN]",
         "0.100 … 0.900",
         std::nullopt,
         PhaseRamp::mean},
        {"sigma",
         2,
         std::nullopt,
         PhaseView::Sigma,
         "capa:  dispersión σ (frontera vs ruido)",
         {"congelar baseline (A/B)"},
         "σ (dispersión)",
         "0.000 … 0.250",
         std::nullopt,
         PhaseRamp::spread},
        {"diff",
         2,
         before,
         PhaseView::Diff,
         "capa:  Δ vs baseline (frontera desplazada)",
         {"limpiar baseline"},
         "Δ (azul − · rojo +)",
         "±" + fixed(diff->max_abs, 3),
         *diff,
         PhaseRamp::mean},
        {"diff of another baseline: mean",
         2,
         other_levers,
         PhaseView::Diff,
         "capa:  media (regímenes)",
         {"limpiar baseline", "baseline de otros ejes — no comparable."},
         "polar[ORDEN]",
         "0.100 … 0.900",
         std::nullopt,
         PhaseRamp::mean},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lab_.current = current;
        lab_.reps = c.reps;
        lab_.baseline = c.baseline;
        lab_.phase_view = c.stored;
        const auto laid = lay_section(model_);
        const std::vector<std::string> all = texts(*laid);
        // The run count is 10×10 cells times the case's reps: 100 or 200.
        std::vector<std::string> expected{"↻  Recomputar  (" + std::to_string(100 * c.reps) + " corridas)"};
        if (c.layer) expected.push_back(c.layer);
        expected.insert(expected.end(), c.baseline_rows.begin(), c.baseline_rows.end());
        expected.insert(expected.end(), {"↑ homophily_threshold  (máx 2.000)",
                                         "→ contagion_rate  (máx 0.500)", c.legend_label, c.legend_value});
        // Only the rows after the 15 fixed controls change between cases.
        EXPECT_EQ(std::vector<std::string>(all.begin() + 15, all.end()), expected);
        if (c.layer) {
            EXPECT_EQ(press(*laid, find_text(*laid, c.layer)), std::optional<Msg>(msg::TogglePhaseView{}));
        }
        if (c.baseline) {
            EXPECT_EQ(press(*laid, find_text(*laid, "limpiar baseline")),
                      std::optional<Msg>(msg::ClearBaseline{}));
        }

        const std::size_t diagram = node_after(*laid, "↑ homophily_threshold  (máx 2.000)");
        vossmer::raster::Scene drawn;
        // The Δ case expects the diff painting; every other case expects the heatmap with its
        // ramp.
        if (c.drawn_diff)
            paint_phase_diff(drawn, laid->rect(diagram), *c.drawn_diff);
        else
            paint_phase_heatmap(drawn, laid->rect(diagram), current, c.ramp);
        expect_same_drawing(laid->paint(diagram), drawn);
    }
}

}  // namespace
}  // namespace florvane
