// The tick and the simulation controls, and which messages request a plan, at
// the level of `update`.

#include <florvane-app/jobs.hpp>
#include <florvane-app/start.hpp>
#include <florvane-app/update.hpp>

#include <florvane-core/start_params.hpp>
#include <florvane-core/worldgen.hpp>
#include <florvane-voxel/view3d.hpp>
#include <suite-testing/temp_env.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <variant>

#include "app_testing.hpp"

namespace florvane {
namespace {

using testing::apply;
using testing::Recorder;

// Builds a world with three concepts, k0 … k2, each of radius 4 at y 20 and x 8, 18 and 28. It
// passes that concept list to worldgen::seed with the given seed, so the same seed always rebuilds
// an equal world.
World small_world(std::uint64_t seed) {
    Conceptos cs;
    for (std::uint32_t i = 0; i < 3; ++i) {
        Concepto c;
        c.id = "k" + std::to_string(i);
        c.pos_x = 8.0f + 10.0f * static_cast<float>(i);
        c.pos_y = 20.0f;
        c.radius = 4.0f;
        cs.add(c);
    }
    return worldgen::seed(seed, 40, 120, cs);
}

// Each test gets its own XDG_CONFIG_HOME in a temporary folder, through home_.
class Control : public ::testing::Test {
  protected:
    // The application's first model: its 240 × 240 world of 2500 agents.
    Model app_model() const { return first_model(std::make_unique<vossmer::clipboard::MemClipboard>()); }

    // The first model driving a small world, for tests that tick a lot.
    Model small_model() const {
        // The final lambda is the world factory that Sim uses for new worlds, so reseeds and
        // restarts also build small worlds from small_world.
        Model m = app_model();
        m.sim = Sim(small_world(7), start_params(), 7, 200, 24, 30, true,
                    [](std::uint64_t seed) { return small_world(seed); });
        return m;
    }

    // The plan request of the model's current state counts as made and
    // answered, so a later request shows as `plan_pending`.
    static void settle_plan(Model& m) {
        // Records the fingerprint of the current sim and view as already requested and clears the
        // pending flag. After this, plan_pending turns true only if a later message changes the
        // fingerprint.
        m.plan_fingerprint = render_fingerprint(m.sim, m.plan_view);
        m.plan_pending = false;
    }

    // Applies the given number of ticks one after another through the testing apply helper.
    static Model ticks(Model m, int count) {
        for (int i = 0; i < count; ++i)
            m = apply(std::move(m), msg::Tick{});
        return m;
    }

    suite::testing::TempDir home_{"XDG_CONFIG_HOME"};
};

// Each case either pauses the simulation, rewinds it, or both, before a tick.
TEST_F(Control, PausedOrRewoundTickChangesNothingAndStartsNoJob) {
    const struct {
        const char* name;
        bool running;
        std::uint64_t rewind;
    } cases[] = {{"paused", false, 0}, {"rewound", true, 2}, {"paused and rewound", false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = ticks(small_model(), 4);
        // psi_pending is cleared here so that finding it still false afterwards shows the tick
        // started no psi job.
        m.psi_pending = false;
        m.sim.running = c.running;
        m.sim.rewind = c.rewind;
        settle_plan(m);
        const World live = m.sim.world;
        // The tick count, the psi generation and the lab length are saved so they can be compared
        // after the tick.
        const std::uint64_t tick = m.sim.ticks, generation = m.psi_generation, lab = m.lab.size();

        m = apply(std::move(m), msg::Tick{});

        EXPECT_EQ(m.sim.world, live);
        EXPECT_EQ(m.sim.ticks, tick);
        EXPECT_EQ(m.lab.size(), lab);
        EXPECT_EQ(m.psi_generation, generation);
        EXPECT_FALSE(m.psi_pending);
        EXPECT_FALSE(m.plan_pending);
    }
}

// The recorder's handle collects the messages that jobs send back, so the test can wait for the
// psi job's answer.
TEST_F(Control, RunningTickStepsSnapshotsAndStartsJobs) {
    Recorder recorder;
    Model m = small_model();
    settle_plan(m);
    const std::uint64_t snapshots = m.sim.history.size();

    m = update(std::move(m), msg::Tick{}, recorder.handle());

    EXPECT_EQ(m.sim.ticks, 1u);
    EXPECT_EQ(m.sim.history.size(), snapshots + 1);
    EXPECT_TRUE(m.psi_pending);
    EXPECT_EQ(m.psi_generation, 1u);
    EXPECT_TRUE(m.plan_pending);
    // The tick made a new plan request, and its fingerprint matches the state after the tick.
    EXPECT_EQ(m.plan_fingerprint, render_fingerprint(m.sim, m.plan_view));
    EXPECT_EQ(recorder.wait_for_kind<msg::PsiMetricsReady>(1).front().generation, 1u);
    // After one tick the lab has no sample yet; with three ticks it has one, and with six it has
    // two.
    EXPECT_EQ(m.lab.size(), 0u);  // tick 1 samples nothing
}

// The tick-3 sample takes the psi figures the model already holds. The answer from the tick-1 job
// is not applied until it is passed to update.
TEST_F(Control, ThirdTickSamplesWithThePsiFiguresAcceptedBefore) {
    Recorder recorder;
    Model m = small_model();
    m.psi_metrics.polar = {0.1f, 0.2f, 0.3f, 0.4f};
    m.psi_metrics.moran = {-0.1f, 0.0f, 0.5f, 0.9f};
    for (int i = 0; i < 3; ++i)
        m = update(std::move(m), msg::Tick{}, recorder.handle());
    ASSERT_EQ(m.sim.ticks, 3u);
    ASSERT_EQ(m.lab.size(), 1u);
    const LabSample& s = m.lab[0];
    EXPECT_EQ(s.polar, m.psi_metrics.polar);
    EXPECT_EQ(s.moran, m.psi_metrics.moran);
    EXPECT_EQ(s.population, m.sim.world.lemmings.size());
    // Every agent is counted in exactly one of the three tribes.
    EXPECT_EQ(s.tribes[0] + s.tribes[1] + s.tribes[2], s.population);
    EXPECT_GE(s.betti0, 1u);

    // The job of tick 1 answers now; its figures go into the next sample.
    const msg::PsiMetricsReady ready = recorder.wait_for_kind<msg::PsiMetricsReady>(1).front();
    // Once this answer is accepted, its metrics replace the model's, so the sample taken at tick 6
    // carries them.
    m = update(std::move(m), ready, recorder.handle());
    for (int i = 0; i < 3; ++i)
        m = update(std::move(m), msg::Tick{}, recorder.handle());
    ASSERT_EQ(m.lab.size(), 2u);
    EXPECT_EQ(m.lab[1].polar, ready.metrics.polar);
}

// Switching the loop on creates a controller that is not yet primed. The first tick primes it with
// last_tick 1, and after that it acts at ticks 21 and 41, twenty ticks apart.
TEST_F(Control, ClosedLoopPrimesThenActsEveryTwentyTicks) {
    Model m = app_model();
    m.sim.params.regrowth_rate = 0.3f;
    m = apply(std::move(m), msg::ToggleStability{});
    ASSERT_TRUE(m.stability);
    EXPECT_EQ(*m.stability, StabilityController::for_population(1200.0f));
    EXPECT_EQ(m.stability->period, 20u);
    EXPECT_FALSE(m.stability->primed);

    m = apply(std::move(m), msg::Tick{});
    EXPECT_TRUE(m.stability->primed);
    EXPECT_EQ(m.stability->last_tick, 1u);
    float before = m.sim.params.regrowth_rate;
    for (int i = 0; i < 45; ++i) {
        m = apply(std::move(m), msg::Tick{});
        const float now = m.sim.params.regrowth_rate;
        SCOPED_TRACE(m.sim.ticks);
        // Only an acting tick may change the regrowth rate, and it must change at tick 21; at tick
        // 41 it may stay the same.
        const bool acting = m.sim.ticks == 21 || m.sim.ticks == 41;
        EXPECT_TRUE(now == before || acting);
        if (m.sim.ticks == 21) {
            EXPECT_NE(now, before);
        }
        EXPECT_EQ(m.stability->updates, m.sim.ticks < 21 ? 0u : m.sim.ticks < 41 ? 1u : 2u);
        // Whatever the controller does, the regrowth rate stays within 0 … 0.6.
        EXPECT_GE(now, 0.0f);
        EXPECT_LE(now, 0.6f);
        before = now;
    }
    EXPECT_EQ(m.stability->updates, 2u);

    // Opening the loop keeps the last value.
    m = apply(std::move(m), msg::ToggleStability{});
    EXPECT_FALSE(m.stability);
    EXPECT_EQ(m.sim.params.regrowth_rate, before);
}

// Six ticks leave two lab samples and one band sample. Emptying the agents makes the next tick an
// extinction.
TEST_F(Control, ExtinctionInsideATickStartsTheNewEpochsLab) {
    Model m = ticks(small_model(), 6);
    m.band.push(EnsembleSample{});
    ASSERT_EQ(m.lab.size(), 2u);
    m.sim.world.lemmings = Lemmings{};
    const std::uint64_t epoch = m.sim.epoch;

    m = apply(std::move(m), msg::Tick{});

    // The new epoch starts at tick 0, with one snapshot equal to the new world, a lab holding one
    // sample of that world, and an empty band.
    EXPECT_EQ(m.sim.epoch, epoch + 1);
    EXPECT_EQ(m.sim.ticks, 0u);
    ASSERT_EQ(m.sim.history.size(), 1u);
    EXPECT_EQ(m.sim.history[0], m.sim.world);
    ASSERT_EQ(m.lab.size(), 1u);
    EXPECT_EQ(m.lab[0].population, m.sim.world.lemmings.size());
    EXPECT_TRUE(m.band.empty());
}

// Switching the 3D mode on writes the view once.
TEST_F(Control, ThreeDimensionalViewIsRewrittenOnThirdTicksOnly) {
    Model m = apply(app_model(), msg::ToggleMode3d{});
    ASSERT_TRUE(m.mode_3d);
    EXPECT_FALSE(m.view3d->lock()->entities.empty());  // written when switched on
    for (int i = 0; i < 6; ++i) {
        // The entities are cleared before every tick, so a non-empty view can only mean that this
        // tick rewrote it; that happens at ticks 3 and 6.
        m.view3d->lock()->entities.clear();
        m = apply(std::move(m), msg::Tick{});
        SCOPED_TRACE(m.sim.ticks);
        EXPECT_EQ(!m.view3d->lock()->entities.empty(), m.sim.ticks % 3 == 0);
    }
    // Switching it off leaves the view alone.
    m.view3d->lock()->entities.clear();
    // Once the 3D mode is off, three more ticks leave the cleared view empty.
    m = apply(std::move(m), msg::ToggleMode3d{});
    m = ticks(std::move(m), 3);
    EXPECT_TRUE(m.view3d->lock()->entities.empty());
}

// The reseed clears the rewind but leaves the simulation paused.
TEST_F(Control, ReseedWhilePausedAndRewound) {
    Model m = ticks(small_model(), 6);
    m.band.push(EnsembleSample{});
    m.sim.running = false;
    m.sim.rewind = 3;
    const std::uint64_t seed = m.sim.seed, epoch = m.sim.epoch;

    m = apply(std::move(m), msg::Reseed{});

    EXPECT_EQ(m.sim.rewind, 0u);
    EXPECT_FALSE(m.sim.running);
    // The seed advances by a fixed step, and through the world factory the new world equals
    // small_world for that new seed.
    EXPECT_EQ(m.sim.seed, seed + 0x9e3779b9);
    EXPECT_EQ(m.sim.epoch, epoch + 1);
    EXPECT_EQ(m.sim.ticks, 0u);
    EXPECT_EQ(m.sim.world, small_world(seed + 0x9e3779b9));
    EXPECT_TRUE(m.lab.empty());
    EXPECT_TRUE(m.band.empty());
}

// The psi job started by tick 1 is still running when the reseed arrives.
TEST_F(Control, PsiResultStartedBeforeAReseedIsDropped) {
    Recorder recorder;
    Model m = small_model();
    m = update(std::move(m), msg::Tick{}, recorder.handle());
    ASSERT_TRUE(m.psi_pending);
    m = update(std::move(m), msg::Reseed{}, recorder.handle());

    const msg::PsiMetricsReady stale = recorder.wait_for_kind<msg::PsiMetricsReady>(1).front();
    // Its answer is not the default, so finding default metrics afterwards shows the answer was
    // dropped, not taken in.
    ASSERT_NE(stale.metrics, PsiMetrics{});
    m = update(std::move(m), stale, recorder.handle());

    EXPECT_FALSE(m.psi_pending);
    EXPECT_EQ(m.psi_metrics, PsiMetrics{});
}

// kOldest stands for the oldest snapshot; the expectation below turns it into length − 1.
TEST_F(Control, BumpRewindStaysInsideTheHistory) {
    constexpr std::uint64_t kOldest = std::numeric_limits<std::uint64_t>::max();  // history length - 1
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        bool empty;
        std::uint64_t from;
        float change;
        std::uint64_t expected;
    } cases[] = {
        {"empty history", true, 0, 5.0f, 0},  {"back two", false, 0, 2.0f, 2},
        {"-5 at 2", false, 2, -5.0f, 0},      {"beyond the history", false, 0, 50.0f, kOldest},
        {"infinite", false, 0, inf, kOldest}, {"fraction truncated", false, 1, 1.9f, 2},
        {"not a number", false, 4, nan, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = ticks(small_model(), 10);
        if (c.empty) m.sim.history.clear();
        const std::uint64_t length = m.sim.history.size();
        m.sim.rewind = c.from;
        m = apply(std::move(m), msg::BumpRewind{c.change});
        EXPECT_EQ(m.sim.rewind, c.expected == kOldest ? length - 1 : c.expected);
    }
}

// Going back three snapshots and ticking twice changes nothing. Returning home then shows the live
// world as it was.
TEST_F(Control, RewindHomeReturnsToTheUnchangedLiveWorld) {
    Model m = ticks(small_model(), 5);
    const World live = m.sim.world;
    m = apply(std::move(m), msg::BumpRewind{3.0f});
    m = ticks(std::move(m), 2);  // rewound: nothing happens
    m = apply(std::move(m), msg::RewindHome{});
    EXPECT_EQ(m.sim.rewind, 0u);
    EXPECT_EQ(m.sim.world, live);
    // With no rewind, displayed_world returns the live world object itself, not a copy.
    EXPECT_EQ(&m.sim.displayed_world(), &m.sim.world);
}

// The target is clamped to 0 … 8000, and a NaN bump leaves it unchanged. A new controller starts
// from the current target.
TEST_F(Control, StabilityTargetIsClampedAndFollowedByAClosedLoop) {
    Model m = app_model();
    m = apply(std::move(m), msg::BumpStabilityTarget{10000.0f});
    EXPECT_EQ(m.stability_target, 8000.0f);
    m = apply(std::move(m), msg::BumpStabilityTarget{std::numeric_limits<float>::quiet_NaN()});
    EXPECT_EQ(m.stability_target, 8000.0f);
    m = apply(std::move(m), msg::ToggleStability{});
    ASSERT_TRUE(m.stability);
    EXPECT_EQ(m.stability->target, 8000.0f);
    m = ticks(std::move(m), 1);
    const StabilityController primed = *m.stability;

    // A bump while the loop is closed changes only the controller's target; priming and counters
    // are kept.
    m = apply(std::move(m), msg::BumpStabilityTarget{-10000.0f});
    EXPECT_EQ(m.stability_target, 0.0f);
    StabilityController expected = primed;
    expected.target = 0.0f;
    EXPECT_EQ(*m.stability, expected);  // the rest of its state stays
}

// Pausing does not add or drop any history snapshot.
TEST_F(Control, TogglePlayFlipsOnlyTheRunningFlag) {
    Model m = ticks(small_model(), 2);
    const std::uint64_t snapshots = m.sim.history.size();
    m = apply(std::move(m), msg::TogglePlay{});
    EXPECT_FALSE(m.sim.running);
    EXPECT_EQ(m.sim.history.size(), snapshots);
    m = apply(std::move(m), msg::TogglePlay{});
    EXPECT_TRUE(m.sim.running);
}

// Which messages start a plan job (the tail after the handler).
TEST_F(Control, PlanRequestsByMessage) {
    // m.selected is 1, so the drag and the radius change act on concept k1. Pan, hack, panel tab
    // and parameter bumps leave the fingerprint as it was.
    const struct {
        const char* name;
        Msg message;
        bool job;
    } cases[] = {
        {"pan", msg::PanCamera{40.0f, -12.0f}, false},
        {"zoom", msg::ZoomCamera{1.0f}, true},
        {"drag", msg::DragConcepto{2.0f, 1.0f}, true},
        {"radius", msg::BumpConceptoRadius{1.0f}, true},
        {"hack", msg::ToggleHack{}, false},
        {"panel tab", msg::SelectPanelTab{2}, false},
        {"relief weight", msg::BumpZWeight{0, 0.5f}, true},
        {"parameter", msg::BumpParam{ParamSlot::MoveSpeed, 0.5f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = small_model();
        m.selected = 1;
        settle_plan(m);
        m = apply(std::move(m), c.message);
        EXPECT_EQ(m.plan_pending, c.job);
    }

    // Paused, a tick starts nothing; a changed concept name neither.
    Model m = small_model();
    m.sim.running = false;
    settle_plan(m);
    m = apply(std::move(m), msg::Tick{});
    EXPECT_FALSE(m.plan_pending);
    // Renaming a concept leaves the fingerprint unchanged, so an animation frame finds nothing new
    // to request.
    m.sim.world.conceptos.items[0].id = "otro";
    m = apply(std::move(m), msg::AnimFrame{});
    EXPECT_FALSE(m.plan_pending);
}

// From the Degradacion heatmap, cycling the render mode reaches Tribus and fills one cluster label
// per agent.
TEST_F(Control, EnteringTribusRequestsALabelledPlanAndARefreshAnother) {
    Recorder recorder;
    Model m = small_model();
    m.plan_view.plan_config.mode = render_mode::Heatmap{RenderLayer::Degradacion};
    settle_plan(m);

    m = update(std::move(m), msg::CycleRenderMode{}, recorder.handle());
    ASSERT_TRUE(std::holds_alternative<render_mode::Tribus>(m.plan_view.plan_config.mode));
    ASSERT_EQ(m.sim.clusters.size(), m.sim.world.lemmings.size());
    EXPECT_TRUE(m.plan_pending);
    const std::uint64_t labelled = m.plan_fingerprint;
    std::vector<std::uint8_t> other = m.sim.clusters;
    // Shifting every label by one, modulo 3, gives a different fingerprint, which shows the
    // cluster labels feed into it.
    for (std::uint8_t& label : other)
        label = static_cast<std::uint8_t>((label + 1) % 3);
    EXPECT_NE(labelled, [&] {
        Sim relabelled = m.sim;
        relabelled.clusters = other;
        return render_fingerprint(relabelled, m.plan_view);
    }());

    // A later cluster refresh changes the labels and so asks again.
    m = update(std::move(m), recorder.wait_for_kind<msg::PlanReady>(1).front(), recorder.handle());
    // The answer to the labelled request clears the pending flag.
    EXPECT_FALSE(m.plan_pending);
    m.sim.clusters = other;
    // New labels alone make the next animation frame request a plan again.
    m = update(std::move(m), msg::AnimFrame{}, recorder.handle());
    EXPECT_TRUE(m.plan_pending);
    EXPECT_NE(m.plan_fingerprint, labelled);
}

// The concept is dragged while the view is rewound three snapshots.
TEST_F(Control, DragWhileRewoundShowsInTheNextPlan) {
    Recorder recorder;
    Model m = ticks(small_model(), 5);
    m = apply(std::move(m), msg::BumpRewind{3.0f});
    m = apply(std::move(m), msg::SelectConcepto{0});
    settle_plan(m);

    m = update(std::move(m), msg::DragConcepto{30.0f, 5.0f}, recorder.handle());
    ASSERT_TRUE(m.plan_pending);
    const msg::PlanReady ready = recorder.wait_for_kind<msg::PlanReady>(1).front();
    m = update(std::move(m), ready, recorder.handle());

    // The drag moves k0 in the live world from x 8 by 30 to 38. The plan that comes back equals
    // one cooked from the current sim and view, so it includes the drag.
    EXPECT_EQ(m.sim.world.conceptos.items[0].pos_x, 38.0f);
    const RecetaPlan expected = RecetaPlan::de(m.sim, m.plan_view);
    EXPECT_EQ(expected.world.conceptos.items[0].pos_x, 38.0f);
    EXPECT_EQ(*m.plan, expected.cocinar());
}

}  // namespace
}  // namespace florvane
