// The laboratory tab's rows in each state: the homeostasis loop, the phase
// section's place, the ensemble switch, the hints before the first sample and
// the history charts (their scales, reference lines, values, colours and
// bands), the charts read back from their painters.

#include <florvane-app/charts.hpp>
#include <florvane-app/ensemble.hpp>
#include <florvane-app/ensemble_queue.hpp>

#include <florvane-core/worldgen.hpp>
#include <vossmer-compositor-testing/scene_ops.hpp>
#include <vossmer-controls/slider_values.hpp>
#include <vossmer-raster/scene.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "panel_testing.hpp"

namespace florvane {
namespace {

namespace raster = vossmer::raster;
using testing::find_text;
using testing::Laid;
using testing::lay_rows;
using testing::texts;
using vossmer::compositor::testing::op_kinds;
using vossmer::compositor::testing::scene_ops;
using vossmer::compositor::testing::SceneOp;

// Reads a painted operation's colour from its first four data words, in the order raster::Color
// takes its components.
raster::Color colour_of(const SceneOp& op) {
    return {op.word(0), op.word(1), op.word(2), op.word(3)};
}
// The tests compare this midpoint of the last operation's bounds with the newest value's height,
// so that operation must be centred on the newest point.
double centre_y(const SceneOp& op) {
    return (op.bounds().y0 + op.bounds().y1) / 2;
}

// The height of `value` on a chart's scale [min, max].
double height_of(const Laid& laid, std::size_t chart, float value, float min, float max) {
    const auto r = laid.rect(chart);
    // Maps `value` linearly into the chart's rectangle, 2 px in from top and bottom: `max` lands
    // at r.y + 2 and `min` at r.y + h − 2. For example, with h = 46, 200 on [0, 330] gives (1 −
    // 200/330) × 42 ≈ 16.55, so r.y + 18.55.
    return r.y + 2.0 + (1.0 - (value - min) / (max - min)) * (r.h - 4.0);
}

// The node of the n-th text `text` (from 0).
std::size_t nth_text(const Laid& laid, std::string_view text, int n) {
    // `n` is decremented only on a match, and the post-decrement returns the match it was zero on:
    // n = 1 skips the first "ORDEN" (polarisation) and returns the second (Moran).
    for (std::size_t i = 0; i < laid.size(); ++i)
        if (laid.node(i).text && laid.node(i).text->text == text && n-- == 0) return i;
    // Records a non-fatal failure and returns node 0, so the test goes on and fails on its later
    // expectations instead of crashing.
    ADD_FAILURE() << "no node shows \"" << text << "\" that often";
    return 0;
}

// All tests in the suite share one model built from the panel fixture. Each test puts its own
// history, band, loop and actor into it, and TearDown empties them again so the next test starts
// with the hints.
class LabTab : public ::testing::Test {
  protected:
    // Built once for the whole suite and held through a raw pointer that TearDownTestSuite
    // deletes.
    static void SetUpTestSuite() { model_ = new Model(testing::panel_model()); }
    static void TearDownTestSuite() {
        delete model_;
        model_ = nullptr;
    }
    // stability_target is not reset here, so a test that changes it must set it back itself.
    void TearDown() override {
        model().lab.clear();
        model().band.clear();
        model().stability.reset();
        model().ensemble.reset();
    }

    static Model& model() { return *model_; }

    // Lays out the Lab tab over the shared model. The stats carry only `population`, which shows
    // up as the "N ahora" value.
    static std::unique_ptr<Laid> lab(std::uint64_t population = 1234) {
        // Computed from the theme on the first call and reused in every later call.
        static const PanelPalettes palettes = PanelPalettes::from_theme(model().theme);
        WorldStats stats;
        stats.population = population;
        PanelRows rows;
        append_lab_tab(rows, model(), stats, model().theme, palettes);
        return lay_rows(std::move(rows));
    }

    // Samples of the small world with these figures, oldest first.
    static void sample(const std::vector<std::array<float, 4>>& polar,
                       const std::vector<std::array<float, 4>>& moran,
                       const std::vector<std::uint64_t>& population) {
        // One seeded world, built on first use, serves as the world for every sample.
        static const World world = worldgen::seed(5, 40, 120, {});
        // The loop runs over `population`; `.at` throws if `polar` or `moran` has fewer entries.
        for (std::size_t i = 0; i < population.size(); ++i) {
            PsiMetrics m;
            m.polar = polar.at(i);
            m.moran = moran.at(i);
            WorldStats s;
            s.population = population[i];
            model().lab.sample(world, m, s);
        }
    }
    // The newest sample, lab[2], has polarisation {0.011, 0.006, 0.016, 0.002}, Moran {0.25,
    // −0.40, 0.00, 1.50} and population 200. The largest population in the series is 300.
    static void sample_three() {
        sample({{0.010f, 0.004f, 0.015f, 0.0f},
                {0.012f, 0.005f, 0.018f, 0.001f},
                {0.011f, 0.006f, 0.016f, 0.002f}},
               {{0.1f, -0.2f, 0.0f, 0.3f}, {0.2f, -0.3f, 0.1f, 0.25f}, {0.25f, -0.4f, 0.0f, 1.5f}},
               {100, 300, 200});
    }

    // The painted operations of the chart beside the n-th label `text`.
    static std::vector<SceneOp> chart_ops(const Laid& laid, std::string_view text, int n = 0) {
        // Every chart is the node laid out right after its label.
        return scene_ops(laid.paint(nth_text(laid, text, n) + 1));
    }

    static inline Model* model_ = nullptr;
};

TEST_F(LabTab, SectionsInOrderWithTheHintsBeforeTheFirstSample) {
    const auto laid = lab();
    const std::vector<std::string> all = texts(*laid);
    // The tab opens with the loop switch and the target slider, and ends with the ensemble switch
    // and, with no sample yet, the two-line hint.
    ASSERT_GE(all.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 3),
              (std::vector<std::string>{"[ HOMEOSTASIS ]", "○  Lazo: OFF (manual)", "objetivo N"}));
    const std::vector<std::string> tail{"[ ENSEMBLE EN VIVO ]", "○  Banda σ: OFF",
                                        "±σ sobre polarización y segregación", "Corre la simulación (▶) para",
                                        "ver las métricas evolucionar."};
    ASSERT_GE(all.size(), tail.size() + 4);
    EXPECT_EQ(std::vector<std::string>(all.end() - static_cast<std::ptrdiff_t>(tail.size()), all.end()),
              tail);

    // The phase section between the slider (label and value) and the ensemble.
    PanelRows phase_rows;
    append_phase_section(phase_rows, model(), model().theme, PanelPalettes::from_theme(model().theme));
    const std::vector<std::string> phase = texts(*lay_rows(std::move(phase_rows)));
    // Index 3 is the slider's value, so the phase section's own texts must fill everything between
    // it and the tail.
    EXPECT_EQ(std::vector<std::string>(all.begin() + 4, all.end() - static_cast<std::ptrdiff_t>(tail.size())),
              phase);

    EXPECT_EQ(testing::press(*laid, find_text(*laid, "○  Lazo: OFF (manual)")), Msg(msg::ToggleStability{}));
    EXPECT_EQ(testing::press(*laid, find_text(*laid, "○  Banda σ: OFF")), Msg(msg::ToggleEnsemble{}));
    // The whole track is the slider's range, 0 to 4000.
    EXPECT_EQ(testing::drag(*laid, testing::find_label(*laid, "objetivo N"), 90.0f),
              Msg(msg::BumpStabilityTarget{4000.0f}));
    // The slider exposes its value through semantics, formatted the same way the controls library
    // formats slider values.
    const auto& value = laid->node(testing::find_label(*laid, "objetivo N")).semantics->value;
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, vossmer::controls::format_value(model().stability_target));
    // The population chart only appears once the history holds samples.
    EXPECT_FALSE(testing::shows(*laid, "[ POBLACIÓN N(t) ]"));
}

// With the loop closed and an actor over a fresh queue, both switches read ON. The tab still ends
// with the hint, because TearDown left the history empty.
TEST_F(LabTab, SwitchesShowTheirState) {
    model().stability = StabilityController::for_population(model().stability_target);
    const auto queue = std::make_shared<EnsembleQueue>();
    model().ensemble = EnsembleActor::over(queue);
    const auto laid = lab();
    EXPECT_EQ(testing::press(*laid, find_text(*laid, "✓  Lazo: ON (sostiene N)")),
              Msg(msg::ToggleStability{}));
    EXPECT_EQ(testing::press(*laid, find_text(*laid, "✓  Banda σ: ON  (ensemble ×6)")),
              Msg(msg::ToggleEnsemble{}));
    EXPECT_EQ(texts(*laid).back(), "ver las métricas evolucionar.");
}

// Loop open: the scale is 1.1 × the largest sample, 300, which is 330. A closed loop adds the
// target line as a first stroke. A target of 3000 lifts the scale to 3300, while a target of 10
// leaves it at 330.
TEST_F(LabTab, PopulationChartScaleAndTargetLine) {
    sample_three();
    const struct {
        const char* name;
        std::optional<float> target;  // the loop closed at this target
        float max;
        const char* kinds;
    } cases[] = {
        {"loop open", std::nullopt, 330.0f, "sf"},
        {"loop closed above the series", 3000.0f, 3300.0f, "ssf"},
        {"loop closed below the series", 10.0f, 330.0f, "ssf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model().stability.reset();
        if (c.target) {
            model().stability_target = *c.target;
            model().stability = StabilityController::for_population(*c.target);
        }
        // 4321 differs from every sample, so the "N ahora" value can only come from the stats
        // passed in, not from the history.
        const auto laid = lab(4321);
        const std::size_t chart = find_text(*laid, "[ POBLACIÓN N(t) ]") + 1;
        EXPECT_EQ(laid->rect(chart).h, 46.0f);
        EXPECT_EQ(laid->rect(chart).w, 212.0f);
        EXPECT_EQ(laid->node(chart).background, vossmer::to_raster(model().theme.input));
        const auto ops = scene_ops(laid->paint(chart));
        ASSERT_EQ(op_kinds(ops), c.kinds);
        EXPECT_EQ(colour_of(ops.back()), vossmer::to_raster(model().theme.accent_alt));
        // The last operation sits on the newest population, 200, on that case's scale.
        EXPECT_NEAR(centre_y(ops.back()), height_of(*laid, chart, 200.0f, 0.0f, c.max), 1e-3);
        if (c.target) {
            // The target line is painted first, and its first point lies at the target's height.
            EXPECT_NEAR(ops[0].points.at(0).y, height_of(*laid, chart, *c.target, 0.0f, c.max), 1e-3);
        }
        EXPECT_EQ(laid->node(find_text(*laid, "N ahora") + 1).text->text, "4321");
    }
    // Sets the target back by hand, because TearDown leaves it as the last case set it.
    model().stability_target = 1200.0f;
}

TEST_F(LabTab, PolarisationRowsShareOneScale) {
    const std::array<const char*, 4> labels{"ORDEN", "MIEDO", "CURIO", "CORR"};
    const std::array<raster::Color, 4> colours{
        raster::Color::rgba8(120, 210, 130), raster::Color::rgba8(230, 120, 110),
        raster::Color::rgba8(120, 200, 230), raster::Color::rgba8(230, 200, 110)};
    const std::array<const char*, 4> values{"0.011", "0.006", "0.016", "0.002"};
    // ORDEN's stroke comes first, then the newest value's operation, and the value text is printed
    // to three decimals.
    sample_three();  // every series below 0.02: the scale is 0.022
    auto laid = lab();
    ASSERT_LT(find_text(*laid, "[ POLARIZACIÓN Esteban-Ray ]"), nth_text(*laid, "ORDEN", 0));
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(labels[k]);
        const std::size_t chart = nth_text(*laid, labels[k], 0) + 1;
        const auto ops = scene_ops(laid->paint(chart));
        ASSERT_EQ(op_kinds(ops), "sf");
        EXPECT_EQ(colour_of(ops[0]), colours[k]);
        // lab[2] is the third and newest sample.
        const float newest = model().lab[2].polar[k];
        EXPECT_NEAR(centre_y(ops[1]), height_of(*laid, chart, newest, 0.0f, 0.022f), 1e-3);
        EXPECT_EQ(laid->node(chart + 1).text->text, values[k]);
    }

    // One larger value rescales all four rows.
    sample({{0.0f, 0.0f, 0.5f, 0.0f}}, {{0.0f, 0.0f, 0.0f, 0.0f}}, {200});
    laid = lab();
    const std::size_t chart = nth_text(*laid, "ORDEN", 0) + 1;
    const auto ops = scene_ops(laid->paint(chart));
    // One CURIO value of 0.5 makes the shared scale 0.55, so ORDEN's oldest point, 0.010, moves
    // onto that scale as well.
    EXPECT_NEAR(ops[0].points.at(0).y, height_of(*laid, chart, 0.010f, 0.0f, 0.55f), 1e-3);
}

// Moran rows use a fixed scale of [−1, 1]. Their first stroke is the zero line, then the series,
// then the newest value.
TEST_F(LabTab, MoranRowsOverMinusOneToOneWithTheirLine) {
    sample_three();
    const auto laid = lab();
    const std::array<const char*, 4> values{"+0.25", "-0.40", "+0.00", "+1.50"};
    // The second occurrence of each label (n = 1) belongs to the Moran section, which follows the
    // polarisation rows.
    ASSERT_LT(find_text(*laid, "[ SEGREGACIÓN Moran's I ]"), nth_text(*laid, "ORDEN", 1));
    const std::array<const char*, 4> labels{"ORDEN", "MIEDO", "CURIO", "CORR"};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(labels[k]);
        const std::size_t chart = nth_text(*laid, labels[k], 1) + 1;
        const auto ops = scene_ops(laid->paint(chart));
        ASSERT_EQ(op_kinds(ops), "ssf");
        EXPECT_NEAR(ops[0].points.at(0).y, height_of(*laid, chart, 0.0f, -1.0f, 1.0f), 1e-3);
        // CORR's newest value, 1.5, is drawn clamped to 1 at the chart's top edge, while its text
        // still reads "+1.50".
        EXPECT_NEAR(centre_y(ops[2]),
                    height_of(*laid, chart, std::min(model().lab[2].moran[k], 1.0f), -1.0f, 1.0f), 1e-3);
        EXPECT_EQ(laid->node(chart + 1).text->text, values[k]);
    }
}

// The three tribe rows share one scale, 1.1 × the largest count in any tribe series. Each Betti
// row has its own scale, 1.15 × its own series' largest value.
TEST_F(LabTab, TribeAndBettiRowsOnTheirScales) {
    sample_three();
    const auto laid = lab();
    const LabSample& newest = model().lab[2];
    // The floor of 1 keeps a series of all zeros on a scale of at least 1.
    const auto largest = [](std::vector<float> series) {
        return std::max(1.0f, *std::max_element(series.begin(), series.end()));
    };
    // Starting at 1 applies the same floor when every tribe count is zero: the scale is then 1.1.
    float tribes = 1.0f;
    for (std::size_t k = 0; k < 3; ++k)
        tribes =
            std::max(tribes, largest(model().lab.series([k](const LabSample& s) { return s.tribes[k]; })));
    const std::array<raster::Color, 3> colours{raster::Color::rgba8(245, 77, 184),
                                               raster::Color::rgba8(77, 229, 229),
                                               raster::Color::rgba8(245, 235, 77)};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::string label = "tribu " + std::to_string(k);
        const std::size_t chart = find_text(*laid, label) + 1;
        const auto ops = scene_ops(laid->paint(chart));
        ASSERT_EQ(op_kinds(ops), "sf");
        EXPECT_EQ(colour_of(ops[0]), colours[k]);
        EXPECT_NEAR(centre_y(ops[1]),
                    height_of(*laid, chart, static_cast<float>(newest.tribes[k]), 0.0f, 1.1f * tribes), 1e-3);
        EXPECT_EQ(laid->node(chart + 1).text->text, std::to_string(newest.tribes[k]));
    }

    const struct {
        const char* label;
        float max;
        std::uint32_t newest;
        raster::Color colour;
    } betti[] = {
        {"β₀ islas", largest(model().lab.series([](const LabSample& s) { return s.betti0; })), newest.betti0,
         raster::Color::rgba8(150, 200, 255)},
        {"β₁ anillos", largest(model().lab.series([](const LabSample& s) { return s.betti1; })),
         newest.betti1, raster::Color::rgba8(230, 160, 220)},
    };
    ASSERT_LT(find_text(*laid, "[ TOPOLOGÍA ψ (Betti) ]"), find_text(*laid, "β₀ islas"));
    for (const auto& b : betti) {
        SCOPED_TRACE(b.label);
        const std::size_t chart = find_text(*laid, b.label) + 1;
        const auto ops = scene_ops(laid->paint(chart));
        ASSERT_EQ(op_kinds(ops), "sf");
        EXPECT_EQ(colour_of(ops[0]), b.colour);
        EXPECT_NEAR(centre_y(ops[1]),
                    height_of(*laid, chart, static_cast<float>(b.newest), 0.0f, 1.15f * b.max), 1e-3);
        EXPECT_EQ(laid->node(chart + 1).text->text, std::to_string(b.newest));
    }
}

// Only the polarisation and Moran rows gain a band. The tribe and Betti rows stay "sf" either way.
TEST_F(LabTab, BandsOnlyWhileTheBandHoldsSamples) {
    sample_three();
    const auto kinds = [](const Laid& laid) {
        std::vector<std::string> out;
        for (const char* label : {"ORDEN", "CORR"})
            for (int n = 0; n < 2; ++n)
                out.push_back(op_kinds(chart_ops(laid, label, n)));
        out.push_back(op_kinds(chart_ops(laid, "tribu 0")));
        out.push_back(op_kinds(chart_ops(laid, "β₀ islas")));
        return out;
    };
    // The order is ORDEN polarisation, ORDEN Moran, CORR polarisation, CORR Moran, tribu 0, β₀.
    // The Moran rows carry their extra zero-line stroke.
    EXPECT_EQ(kinds(*lab()), (std::vector<std::string>{"sf", "ssf", "sf", "ssf", "sf", "sf"}));

    // Three ensemble samples, each with six live replicas and a fixed spread, fill the band the
    // charts draw.
    for (float m : {0.01f, 0.012f, 0.011f}) {
        EnsembleSample s;
        s.polar_mean = {m, m, m, m};
        s.polar_sd = {0.002f, 0.002f, 0.002f, 0.002f};
        s.moran_mean = {0.1f, 0.1f, 0.1f, 0.1f};
        s.moran_sd = {0.05f, 0.05f, 0.05f, 0.05f};
        s.alive = 6;
        model().band.push(s);
    }
    const auto laid = lab();
    // A band puts a filled region first and an extra stroke before each row's own operations.
    EXPECT_EQ(kinds(*laid), (std::vector<std::string>{"fssf", "fsssf", "fssf", "fsssf", "sf", "sf"}));
    const auto ops = chart_ops(*laid, "CURIO");
    // The band is drawn in the row's series colour, at alpha 0.2 for the fill and 0.55 for the
    // stroke that follows it.
    EXPECT_EQ(colour_of(ops[0]), raster::Color::rgba8(120, 200, 230).with_alpha(0.2f));
    EXPECT_EQ(colour_of(ops[1]), raster::Color::rgba8(120, 200, 230).with_alpha(0.55f));
}

}  // namespace
}  // namespace florvane
