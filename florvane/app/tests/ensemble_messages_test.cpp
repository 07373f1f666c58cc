// The ensemble at the level of `update`: switching it on and off, its samples,
// and how the tick and the reseed feed it. Commands are read from the actor's
// queue where no thread takes them.

#include <florvane-app/ensemble.hpp>
#include <florvane-app/ensemble_queue.hpp>
#include <florvane-app/start.hpp>
#include <florvane-app/update.hpp>

#include <florvane-core/start_params.hpp>
#include <florvane-core/worldgen.hpp>
#include <florvane-physics/tick.hpp>
#include <suite-testing/temp_env.hpp>
#include <vossmer-clipboard/clipboard.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <variant>

#include "app_testing.hpp"

namespace florvane {
namespace {

using testing::apply;
using testing::Recorder;

// A world with one concept of radius 4 at (18, 20), generated from the given seed. It also serves
// as the `Sim` factory, so a reseeded world keeps that concept.
World small_world(std::uint64_t seed) {
    Conceptos cs;
    Concepto c;
    c.id = "k";
    c.pos_x = 18.0f;
    c.pos_y = 20.0f;
    c.radius = 4.0f;
    cs.add(c);
    return worldgen::seed(seed, 40, 120, cs);
}

// Only the first polar mean and the living count are set, so two samples differ only by `polar`.
EnsembleSample sample_of(float polar) {
    EnsembleSample s;
    s.polar_mean = {polar, 0.0f, 0.0f, 0.0f};
    s.alive = 6;
    return s;
}

class EnsembleMessages : public ::testing::Test {
  protected:
    static Model app_model() { return first_model(std::make_unique<vossmer::clipboard::MemClipboard>()); }

    // The first model driving a small world.
    static Model small_model() {
        Model m = app_model();
        // The seed 7 given to `Sim` matches the seed the world was built from.
        m.sim = Sim(small_world(7), start_params(), 7, 200, 24, 30, true,
                    [](std::uint64_t seed) { return small_world(seed); });
        return m;
    }

    // The model with an ensemble whose commands wait in `queue_`, where the
    // test takes them (releasing the model sends one more, the stop).
    Model watched(Model m) {
        // No thread takes commands from `queue_`, so everything `update` sends stays there until
        // `taken` reads it.
        m.ensemble = EnsembleActor::over(queue_);
        return m;
    }

    // The commands queued so far, oldest first.
    std::vector<EnsembleCmd> taken() {
        std::vector<EnsembleCmd> out;
        // `try_receive` does not block, so the loop ends as soon as the queue is empty.
        while (auto command = queue_->try_receive())
            out.push_back(std::move(*command));
        return out;
    }

    suite::testing::TempDir home_{"XDG_CONFIG_HOME"};
    std::shared_ptr<EnsembleQueue> queue_ = std::make_shared<EnsembleQueue>();
};

TEST_F(EnsembleMessages, ToggleEmptiesTheBandAndSpawnsWithTheSimulationsSeedAndConcepts) {
    Recorder recorder;
    Model m = small_model();
    // The seed is set before the toggle, so the spawned actor builds its replicas from this value.
    m.sim.seed = 0xd0313107;
    m.band.push(sample_of(0.5f));

    m = update(std::move(m), msg::ToggleEnsemble{}, recorder.handle());
    ASSERT_TRUE(m.ensemble);
    EXPECT_TRUE(m.band.empty());

    // The actor's replicas are those of the seed and the live concepts.
    ensemble::Replicas want(m.sim.seed, m.sim.world.conceptos);
    for (int i = 0; i < 2; ++i)
        (void)want.step(m.sim.params);
    const auto first = want.step(m.sim.params);
    ASSERT_TRUE(first);
    // These commands use `send` rather than `try_send`, so each one waits for room instead of
    // being dropped when the two-command queue is full.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(m.ensemble->queue()->send(EnsembleCmd{EnsembleCmd::Step{m.sim.params}}),
                  EnsembleQueue::Sent::queued);
    const auto posted = recorder.wait_for_kind<msg::EnsembleSample>(1);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(*posted[0].sample, *first);

    // Passing the posted sample back through `update` is what adds it to the band.
    m = update(std::move(m), posted[0], recorder.handle());
    ASSERT_EQ(m.band.size(), 1u);
    // The queue is kept here because toggling off drops the actor, and after that only this
    // pointer can show that the queue was closed.
    const std::shared_ptr<EnsembleQueue> queue = m.ensemble->queue();

    m = update(std::move(m), msg::ToggleEnsemble{}, recorder.handle());
    EXPECT_FALSE(m.ensemble);
    EXPECT_TRUE(m.band.empty());
    EXPECT_TRUE(queue->closed());
}

TEST_F(EnsembleMessages, SamplesArePushedOnlyWhileTheEnsembleRuns) {
    // With no ensemble running, a sample is discarded.
    Model off = apply(app_model(), msg::EnsembleSample{Box(sample_of(0.25f))});
    EXPECT_TRUE(off.band.empty());

    // With an ensemble, samples join the band in the order they arrive.
    Model on = apply(watched(app_model()), msg::EnsembleSample{Box(sample_of(0.25f))});
    on = apply(std::move(on), msg::EnsembleSample{Box(sample_of(0.5f))});
    ASSERT_EQ(on.band.size(), 2u);
    EXPECT_EQ(on.band[0], sample_of(0.25f));
    EXPECT_EQ(on.band[1], sample_of(0.5f));
}

TEST_F(EnsembleMessages, OnAndOffWithinATickLeavesTheBandEmpty) {
    Recorder recorder;
    Model m = update(small_model(), msg::ToggleEnsemble{}, recorder.handle());
    m = update(std::move(m), msg::Tick{}, recorder.handle());
    m = update(std::move(m), msg::ToggleEnsemble{}, recorder.handle());
    EXPECT_FALSE(m.ensemble);
    // A sample the actor posted before it saw the stop arrives late.
    m = update(std::move(m), msg::EnsembleSample{Box(sample_of(0.5f))}, recorder.handle());
    EXPECT_TRUE(m.band.empty());
}

TEST_F(EnsembleMessages, ATickStepsWithTheParametersTheLoopLeft) {
    Model m = watched(small_model());
    // A loop that acts on every tick after priming.
    m.stability = StabilityController::for_population(1200.0f).with_gains(0.22f, 0.13f, 0.05f, 1);
    const float start = m.sim.params.regrowth_rate;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        m = apply(std::move(m), msg::Tick{});
        const auto commands = taken();
        ASSERT_EQ(commands.size(), 1u);
        const auto* step = std::get_if<EnsembleCmd::Step>(&commands[0].command);
        ASSERT_NE(step, nullptr);
        // The step carries the parameters as they stand after the tick, once the loop has adjusted
        // them, not the parameters from before the tick.
        EXPECT_EQ(step->params, m.sim.params);
    }
    // The parameters did change, so the equality in each step's check proves the new values were
    // sent.
    EXPECT_NE(m.sim.params.regrowth_rate, start);
}

TEST_F(EnsembleMessages, AnEpochChangeAndAReseedReseedTheEnsemble) {
    Model m = watched(small_model());
    // With no lemmings left, the tick moves to a new epoch. That sends a reseed before the step,
    // so exactly two commands are queued, in that order.
    m.sim.world.lemmings = Lemmings{};
    m = apply(std::move(m), msg::Tick{});
    auto commands = taken();
    ASSERT_EQ(commands.size(), 2u);
    const auto* reseed = std::get_if<EnsembleCmd::Reseed>(&commands[0].command);
    ASSERT_NE(reseed, nullptr);
    EXPECT_EQ(reseed->seed, m.sim.seed);
    EXPECT_EQ(reseed->conceptos, m.sim.world.conceptos);
    EXPECT_FALSE(reseed->conceptos.items.empty());
    EXPECT_TRUE(std::holds_alternative<EnsembleCmd::Step>(commands[1].command));

    // A reseed also while paused, with the new seed and the new world's concepts.
    m.sim.running = false;
    const std::uint64_t old_seed = m.sim.seed;
    m = apply(std::move(m), msg::Reseed{});
    commands = taken();
    ASSERT_EQ(commands.size(), 1u);
    reseed = std::get_if<EnsembleCmd::Reseed>(&commands[0].command);
    ASSERT_NE(reseed, nullptr);
    EXPECT_NE(reseed->seed, old_seed);
    EXPECT_EQ(reseed->seed, m.sim.seed);
    EXPECT_EQ(reseed->conceptos, m.sim.world.conceptos);
}

TEST_F(EnsembleMessages, APausedOrRewoundSimulationSendsNothing) {
    const struct {
        const char* name;
        bool running;
        std::uint64_t rewind;
    } cases[] = {{"paused", false, 0}, {"rewound", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = small_model();
        // The two ticks run before any actor exists, so the queue made afterwards starts empty.
        m = apply(std::move(m), msg::Tick{});
        m = apply(std::move(m), msg::Tick{});
        const auto queue = std::make_shared<EnsembleQueue>();
        m.ensemble = EnsembleActor::over(queue);
        m.sim.running = c.running;
        m.sim.rewind = c.rewind;
        m = apply(std::move(m), msg::Tick{});
        // A paused simulation, or one with `rewind` set to 1, queues no command at all during a
        // tick.
        EXPECT_EQ(queue->size(), 0u);
    }
}

}  // namespace
}  // namespace florvane
