// The laboratory end to end with the real ensemble actor: the first model,
// the ensemble switched on, thirty ticks whose jobs' and actor's messages are
// applied in the order they arrive, the band and the tab's bands, and the
// ensemble switched off again.

#include <florvane-app/ensemble.hpp>
#include <florvane-app/ensemble_queue.hpp>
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

#include "panel_testing.hpp"

namespace florvane {
namespace {

using testing::Recorder;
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

  private:
    const Recorder& recorder_;
    std::size_t applied_ = 0;
};

// Waits (a minute at most) until the actor has room for the next step, so
// that no step is dropped.
void wait_for_room(const EnsembleActor& actor) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (actor.queue()->size() >= kEnsembleQueueCapacity && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_LT(actor.queue()->size(), kEnsembleQueueCapacity);
}

TEST(LabEndToEnd, TheEnsembleBandFollowsTheLiveWorld) {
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

    const std::shared_ptr<EnsembleQueue> queue = m.ensemble->queue();
    m = update(std::move(m), msg::ToggleEnsemble{}, recorder.handle());
    EXPECT_FALSE(m.ensemble);
    EXPECT_TRUE(m.band.empty());
    EXPECT_TRUE(queue->closed());
}

}  // namespace
}  // namespace florvane
