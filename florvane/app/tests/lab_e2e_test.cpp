// The laboratory end to end with the real ensemble actor and the real sweep
// job: the first model, the ensemble switched on, thirty ticks whose jobs' and
// actor's messages are applied in the order they arrive, the band and the
// tab's bands; a 4 × 4 sweep followed on the tab, frozen as the baseline, a
// second compatible sweep and its difference drawn; the ensemble switched off
// again.

#include <florvane-app/ensemble.hpp>
#include <florvane-app/ensemble_queue.hpp>
#include <florvane-app/phase_lab.hpp>
#include <florvane-app/start.hpp>
#include <florvane-app/update.hpp>

#include <suite-testing/temp_env.hpp>
#include <tresk-localize/localize.hpp>
#include <vossmer-clipboard/clipboard.hpp>
#include <vossmer-compositor-testing/scene_ops.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "panel/phase_plots.hpp"
#include "panel_testing.hpp"

namespace florvane {
namespace {

using testing::find_text;
using testing::Recorder;
using testing::shows;
using vossmer::compositor::testing::op_kinds;
using vossmer::compositor::testing::scene_ops;

// Applies what the jobs and the actor posted since the last call, in order.
class Applier {
  public:
    explicit Applier(const Recorder& recorder) : recorder_(recorder) {}

    Model operator()(Model model) {
        const std::vector<Msg> posted = recorder_.wait_for(applied_);
        for (; applied_ < posted.size(); ++applied_)
            model = update(std::move(model), posted[applied_], recorder_.handle());
        return model;
    }

    // Waits for the next message posted after those applied, applies it and
    // hands it to `seen` with the model it gave.
    template <class Seen>
    Model next(Model model, Seen&& seen) {
        const std::vector<Msg> posted = recorder_.wait_for(applied_ + 1);
        if (posted.size() <= applied_) return model;  // timed out; the failure is reported
        const Msg& message = posted[applied_++];
        model = update(std::move(model), message, recorder_.handle());
        seen(model, message);
        return model;
    }

  private:
    const Recorder& recorder_;
    std::size_t applied_ = 0;

  public:
    std::size_t applied() const { return applied_; }
};

// Waits (a minute at most) until the actor has room for the next step, so
// that no step is dropped.
void wait_for_room(const EnsembleActor& actor) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (actor.queue()->size() >= kEnsembleQueueCapacity && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_LT(actor.queue()->size(), kEnsembleQueueCapacity);
}

// The Lab tab of `model` laid out in the panel's content column.
std::unique_ptr<testing::Laid> lay_lab_tab(const Model& model) {
    PanelRows rows;
    append_lab_tab(rows, model, WorldStats::from_world(model.sim.world), model.theme,
                   PanelPalettes::from_theme(model.theme));
    return testing::lay_rows(std::move(rows));
}

// Applies what arrives until the running sweep's matrix has been applied,
// calling `seen` after each message.
template <class Seen>
Model finish_sweep(Model model, Applier& apply, Seen&& seen) {
    while (model.phase_lab.progress && !::testing::Test::HasFatalFailure()) {
        const std::uint64_t before = apply.applied();
        model = apply.next(std::move(model), seen);
        if (apply.applied() == before) break;
    }
    return model;
}

TEST(LabEndToEnd, TheWholeLaboratory) {
    const suite::testing::TempDir config({"XDG_CONFIG_HOME"});
    Recorder recorder;
    Applier apply_posted(recorder);
    Model m = first_model(std::make_unique<vossmer::clipboard::MemClipboard>());
    ASSERT_TRUE(tresk::set_locale("es-PE").has_value());

    m = update(std::move(m), msg::ToggleEnsemble{}, recorder.handle());
    ASSERT_TRUE(m.ensemble);
    for (int tick = 0; tick < 30; ++tick) {
        wait_for_room(*m.ensemble);
        m = update(std::move(m), msg::Tick{}, recorder.handle());
        m = apply_posted(std::move(m));
    }
    ASSERT_EQ(m.sim.ticks, 30u);
    (void)recorder.wait_for_kind<msg::EnsembleSample>(10);
    m = apply_posted(std::move(m));
    ASSERT_EQ(m.band.size(), 10u);
    for (std::uint64_t i = 0; i < m.band.size(); ++i)
        EXPECT_GT(m.band[i].alive, 0u);
    ASSERT_EQ(m.lab.size(), 10u);

    // The polarisation and Moran rows carry the band; the others do not.
    const PanelPalettes palettes = PanelPalettes::from_theme(m.theme);
    PanelRows rows;
    append_lab_tab(rows, m, WorldStats::from_world(m.sim.world), m.theme, palettes);
    const auto laid = testing::lay_rows(std::move(rows));
    std::vector<std::size_t> charts;
    for (std::size_t i = 0; i < laid->size(); ++i)
        if (laid->node(i).text && (laid->node(i).text->text == "ORDEN" || laid->node(i).text->text == "CORR"))
            charts.push_back(i + 1);
    ASSERT_EQ(charts.size(), 4u);
    for (const std::size_t chart : charts)
        EXPECT_TRUE(op_kinds(scene_ops(laid->paint(chart))).starts_with("fs")) << chart;
    EXPECT_FALSE(op_kinds(scene_ops(laid->paint(testing::find_text(*laid, "tribu 0") + 1))).starts_with("f"));

    // A 4 × 4 sweep of 40 ticks through the tab's button, its progress shown
    // as it comes.
    m.phase_lab.steps = 4;
    m.phase_lab.ticks = 40;
    {
        const auto laid = lay_lab_tab(m);
        const auto run = testing::press(*laid, find_text(*laid, "▶  Correr barrido  (16 corridas)"));
        ASSERT_TRUE(run && std::holds_alternative<msg::RunPhaseSweep>(*run));
        m = update(std::move(m), *run, recorder.handle());
    }
    ASSERT_TRUE(m.phase_lab.progress);
    std::vector<std::uint64_t> shown;
    const auto follow = [&](const Model& now, const Msg& message) {
        const auto* progress = std::get_if<msg::PhaseProgress>(&message);
        if (!progress) return;
        const auto laid = lay_lab_tab(now);
        if (shows(*laid, "computando…  " + std::to_string(progress->done) + "/16"))
            shown.push_back(progress->done);
    };
    m = finish_sweep(std::move(m), apply_posted, follow);
    EXPECT_EQ(shown, (std::vector<std::uint64_t>{4, 8, 12, 16}));
    ASSERT_TRUE(m.phase_lab.current);
    ASSERT_EQ(m.phase_lab.current->x_steps, 4u);
    EXPECT_TRUE(shows(*lay_lab_tab(m), "↻  Recomputar  (16 corridas)"));

    // Frozen as the baseline; a second sweep with the live concepts compares
    // with it, and the tab draws their difference.
    m = update(std::move(m), msg::FreezeBaseline{}, recorder.handle());
    m = update(std::move(m), msg::TogglePhaseConceptos{}, recorder.handle());
    m = update(std::move(m), msg::RunPhaseSweep{}, recorder.handle());
    m = finish_sweep(std::move(m), apply_posted, [](const Model&, const Msg&) {});
    ASSERT_TRUE(m.phase_lab.current && m.phase_lab.baseline);
    ASSERT_TRUE(m.phase_lab.has_compatible_baseline());
    while (m.phase_lab.effective_view() != PhaseView::Diff && m.phase_lab.available_views().size() > 1)
        m = update(std::move(m), msg::TogglePhaseView{}, recorder.handle());
    ASSERT_EQ(m.phase_lab.effective_view(), PhaseView::Diff);
    const auto diff = m.phase_lab.current->diff(*m.phase_lab.baseline);
    ASSERT_TRUE(diff.has_value());
    {
        const auto laid = lay_lab_tab(m);
        EXPECT_TRUE(shows(*laid, "limpiar baseline"));
        EXPECT_TRUE(shows(*laid, "Δ (azul − · rojo +)"));
        const std::size_t diagram = find_text(*laid, "↑ homophily_threshold  (máx 2.000)") + 1;
        vossmer::raster::Scene expected;
        paint_phase_diff(expected, laid->rect(diagram), *diff);
        const auto got_ops = scene_ops(laid->paint(diagram));
        const auto expected_ops = scene_ops(expected);
        ASSERT_EQ(got_ops.size(), expected_ops.size());
        ASSERT_EQ(got_ops.size(), 16u);
        for (std::size_t i = 0; i < got_ops.size(); ++i) {
            EXPECT_EQ(got_ops[i].points, expected_ops[i].points) << i;
            EXPECT_EQ(got_ops[i].data, expected_ops[i].data) << i;
        }
        // The ensemble's bands are still drawn under the phase section.
        EXPECT_TRUE(op_kinds(scene_ops(laid->paint(find_text(*laid, "ORDEN") + 1))).starts_with("fs"));
    }

    const std::shared_ptr<EnsembleQueue> queue = m.ensemble->queue();
    m = update(std::move(m), msg::ToggleEnsemble{}, recorder.handle());
    EXPECT_FALSE(m.ensemble);
    EXPECT_TRUE(m.band.empty());
    EXPECT_TRUE(queue->closed());
}

}  // namespace
}  // namespace florvane
