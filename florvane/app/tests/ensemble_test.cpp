// The ensemble of replica worlds: its seeds, the replicas as the actor thread
// drives them, the sample of their spread, the bounded queue and the actor's
// thread and release.

#include <florvane-app/ensemble.hpp>
#include <florvane-app/ensemble_queue.hpp>
#include <florvane-app/phase_lab.hpp>

#include <florvane-core/start_params.hpp>
#include <florvane-core/worldgen.hpp>
#include <florvane-physics/tick.hpp>
#include <florvane-sim/psi_metrics.hpp>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app_testing.hpp"

namespace florvane {
namespace {

using testing::Recorder;

// The spawn seed used throughout this file. The pinned seeds below hold only for this value.
constexpr std::uint64_t kSeed = 0xd0313107;

// Two concepts of radius 24, at (60, 120) and (120, 120). Replicas scale them down, so the second
// becomes (20, 20) with radius 4.
Conceptos map_concepts() {
    Conceptos cs;
    for (std::uint32_t i = 0; i < 2; ++i) {
        Concepto c;
        c.id = "c" + std::to_string(i);
        c.pos_x = 60.0f + 60.0f * static_cast<float>(i);
        c.pos_y = 120.0f;
        c.radius = 24.0f;
        cs.add(c);
    }
    return cs;
}

// Removes every lemming so the world counts as dead out, then refreshes its tick context for the
// now empty population.
void empty_world(World& world) {
    world.lemmings = Lemmings{};
    refresh_tick_ctx(world);
}

// A reseed that carries only a seed, which makes commands easy to tell apart in the queue checks.
EnsembleCmd reseed_cmd(std::uint64_t seed) {
    return EnsembleCmd{EnsembleCmd::Reseed{seed, {}}};
}
// Records a failure if the command is missing or is not a reseed, and returns 0 in that case so
// the calling check fails without crashing.
std::uint64_t seed_of(const std::optional<EnsembleCmd>& command) {
    EXPECT_TRUE(command.has_value());
    if (!command) return 0;
    const auto* reseed = std::get_if<EnsembleCmd::Reseed>(&command->command);
    EXPECT_NE(reseed, nullptr);
    return reseed ? reseed->seed : 0;
}

TEST(EnsembleSeeds, ReplicaSeedsMixWithWrapAround) {
    const std::array<std::uint64_t, kEnsembleReplicas> want{0xf5beb7828cce6994, 0xc77401b55e615696,
                                                            0x99294be82ff4439a, 0x6ade961b0187309c,
                                                            0x3c93e04dd31a1da0, 0x0e492a80a4ad0aa2};
    // Each replica's seed depends on both its index and the spawn seed. The values are pinned so
    // that any change to the mixing shows up here.
    for (std::uint64_t i = 0; i < kEnsembleReplicas; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ensemble::replica_seed(i, kSeed), want[i]);
    }
    // Reborn replicas mix the step in; step 0 is the replica's own seed.
    EXPECT_EQ(ensemble::rebirth_seed(2, kSeed, 0), 0x99294be82ff4439a);
    EXPECT_EQ(ensemble::rebirth_seed(2, kSeed, 1), 0xd9d3bf9a59bad029);
    EXPECT_EQ(ensemble::rebirth_seed(2, kSeed, 7), 0xac7b9e33ee447cc3);
}

TEST(EnsembleReplicas, BuiltFromTheReplicaSeedsWithTheConceptsScaled) {
    const ensemble::Replicas replicas(kSeed, map_concepts());
    // The scaling divides each figure of the second concept by 6: 120 becomes 20 and 24 becomes 4.
    const Conceptos scaled = replicas.conceptos();
    ASSERT_EQ(scaled.items.size(), 2u);
    EXPECT_FLOAT_EQ(scaled.items[1].pos_x, 20.0f);
    EXPECT_FLOAT_EQ(scaled.items[1].pos_y, 20.0f);
    EXPECT_FLOAT_EQ(scaled.items[1].radius, 4.0f);
    EXPECT_EQ(scaled, scaled_conceptos(map_concepts()));
    for (std::uint64_t i = 0; i < kEnsembleReplicas; ++i) {
        SCOPED_TRACE(i);
        // Each replica world equals a freshly generated world for its replica seed, the ensemble
        // grid, the ensemble agent count and the scaled concepts.
        EXPECT_EQ(replicas.worlds()[i],
                  worldgen::seed(ensemble::replica_seed(i, kSeed), kEnsembleGrid, kEnsembleAgents, scaled));
    }
    EXPECT_EQ(replicas.steps(), 0u);
}

TEST(EnsembleReplicas, SampleEveryThirdStepAlsoAfterAReseed) {
    ensemble::Replicas replicas(kSeed, map_concepts());
    const SimParams params = start_params();
    // The first two steps give nothing. The third gives the sample of the worlds as they stand
    // after it, and the fourth gives nothing again.
    EXPECT_FALSE(replicas.step(params));
    EXPECT_FALSE(replicas.step(params));
    const auto first = replicas.step(params);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, ensemble::sample(replicas.worlds()));
    EXPECT_GT(first->alive, 0u);
    EXPECT_FALSE(replicas.step(params));

    // A reseed with no concepts: new worlds without concepts, counter 0.
    replicas.reseed(kSeed + 1, Conceptos{});
    EXPECT_EQ(replicas.steps(), 0u);
    EXPECT_TRUE(replicas.conceptos().items.empty());
    for (std::uint64_t i = 0; i < kEnsembleReplicas; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(replicas.worlds()[i], worldgen::seed(ensemble::replica_seed(i, kSeed + 1), kEnsembleGrid,
                                                       kEnsembleAgents, Conceptos{}));
    }
    EXPECT_FALSE(replicas.step(params));
    EXPECT_FALSE(replicas.step(params));
    EXPECT_TRUE(replicas.step(params));
}

TEST(EnsembleReplicas, AReplicaThatDiesOutIsRebornFromTheStepsSeed) {
    const SimParams params = start_params();
    // The same replica dying out before step 0 and before step 1; the second
    // actor was reseeded in between, and its rebirth still mixes the spawn seed.
    ensemble::Replicas at_zero(kSeed, map_concepts());
    // Replica 2 is emptied before its first step, so that step rebirths it with step 0.
    empty_world(at_zero.worlds_mut()[2]);
    (void)at_zero.step(params);

    ensemble::Replicas at_one(kSeed, map_concepts());
    (void)at_one.step(params);
    // The reseed sets the counter back to 0, so one step brings it to 1 again. Replica 2 then dies
    // before that second counted step.
    at_one.reseed(99, map_concepts());
    (void)at_one.step(params);  // counter 0 → 1 again
    empty_world(at_one.worlds_mut()[2]);
    (void)at_one.step(params);

    const Conceptos scaled = scaled_conceptos(map_concepts());
    EXPECT_EQ(at_zero.worlds()[2],
              worldgen::seed(ensemble::rebirth_seed(2, kSeed, 0), kEnsembleGrid, kEnsembleAgents, scaled));
    // The rebirth mixes in the spawn seed kSeed rather than the reseed's 99, together with the
    // counter 1. The world equals a freshly generated one, so the step that rebirths it does not
    // also advance it.
    EXPECT_EQ(at_one.worlds()[2],
              worldgen::seed(ensemble::rebirth_seed(2, kSeed, 1), kEnsembleGrid, kEnsembleAgents, scaled));
    EXPECT_NE(at_zero.worlds()[2], at_one.worlds()[2]);
    EXPECT_FALSE(at_zero.worlds()[2].lemmings.empty());
}

TEST(EnsembleSample, MeanAndPopulationSpreadOverTheLivingReplicas) {
    // Only replicas 1 and 4 get lemmings. The default `World` objects in the other slots count as
    // dead and are left out.
    std::array<World, kEnsembleReplicas> worlds{};
    worlds[1] = worldgen::seed(11, kEnsembleGrid, kEnsembleAgents, {});
    worlds[4] = worldgen::seed(12, kEnsembleGrid, kEnsembleAgents, {});
    const PsiMetrics a = PsiMetrics::from_world(worlds[1]);
    const PsiMetrics b = PsiMetrics::from_world(worlds[4]);

    const EnsembleSample s = ensemble::sample(worlds);
    EXPECT_EQ(s.alive, 2u);
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(s.polar_mean[k], (a.polar[k] + b.polar[k]) / 2.0f);
        EXPECT_FLOAT_EQ(s.moran_mean[k], (a.moran[k] + b.moran[k]) / 2.0f);
        // Two values: the population σ is half their distance (the sample σ
        // would be that times √2).
        EXPECT_NEAR(s.polar_sd[k], std::fabs(a.polar[k] - b.polar[k]) / 2.0f, 1e-6f);
        EXPECT_NEAR(s.moran_sd[k], std::fabs(a.moran[k] - b.moran[k]) / 2.0f, 1e-6f);
    }
    EXPECT_NE(a.polar, b.polar);

    // One living replica: its figures, no spread.
    worlds[4] = World{};
    const EnsembleSample one = ensemble::sample(worlds);
    EXPECT_EQ(one.alive, 1u);
    EXPECT_EQ(one.polar_mean, a.polar);
    EXPECT_EQ(one.moran_mean, a.moran);
    EXPECT_EQ(one.polar_sd, (std::array<float, 4>{}));
}

TEST(EnsembleSample, NoLivingReplicaGivesZeros) {
    ensemble::Replicas replicas(kSeed, {});
    for (World& world : replicas.worlds_mut())
        empty_world(world);
    // When every replica is dead, the sample equals a default one, with zero counts and zero
    // figures.
    EXPECT_EQ(ensemble::sample(replicas.worlds()), EnsembleSample{});
}

// The queue.

TEST(EnsembleQueue, HoldsTwoCommandsInOrderAndDropsAThird) {
    EnsembleQueue queue;
    // The queue holds at most two commands, and a third `try_send` is refused with `full`. Taking
    // one command out frees room for the next. Commands come out in the order they went in.
    EXPECT_EQ(queue.try_send(reseed_cmd(1)), EnsembleQueue::Sent::queued);
    EXPECT_EQ(queue.try_send(reseed_cmd(2)), EnsembleQueue::Sent::queued);
    EXPECT_EQ(queue.try_send(reseed_cmd(3)), EnsembleQueue::Sent::full);
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_EQ(seed_of(queue.receive()), 1u);
    EXPECT_EQ(queue.try_send(reseed_cmd(4)), EnsembleQueue::Sent::queued);
    EXPECT_EQ(seed_of(queue.try_receive()), 2u);
    EXPECT_EQ(seed_of(queue.try_receive()), 4u);
    EXPECT_FALSE(queue.try_receive());
}

TEST(EnsembleQueue, AClosedQueueTakesNothingAndIsReadToTheEnd) {
    EnsembleQueue queue;
    EXPECT_EQ(queue.try_send(reseed_cmd(1)), EnsembleQueue::Sent::queued);
    // Closing twice is the same as closing once. After that, both sends return `closed` at once,
    // while a command queued earlier can still be received.
    queue.close();
    queue.close();
    EXPECT_TRUE(queue.closed());
    EXPECT_EQ(queue.try_send(reseed_cmd(2)), EnsembleQueue::Sent::closed);
    EXPECT_EQ(queue.send(reseed_cmd(3)), EnsembleQueue::Sent::closed);  // does not wait
    EXPECT_EQ(seed_of(queue.receive()), 1u);
    EXPECT_FALSE(queue.receive());  // closed and empty: does not wait

    EnsembleQueue drained;
    EXPECT_EQ(drained.try_send(reseed_cmd(1)), EnsembleQueue::Sent::queued);
    // `close_and_drain` also discards whatever is still queued, so nothing remains for `receive`
    // to read.
    drained.close_and_drain();
    EXPECT_EQ(drained.size(), 0u);
    EXPECT_FALSE(drained.receive());
}

// The actor.

TEST(EnsembleActor, SendsWithoutWaitingAndStopsWhenReleased) {
    auto queue = std::make_shared<EnsembleQueue>();
    {
        // An actor made with `over` has no thread, so its commands stay in the queue for the test
        // to read.
        EnsembleActor actor = EnsembleActor::over(queue);
        actor.step(start_params());
        actor.reseed(5, map_concepts());
        // The actor uses `try_send`, so this third command is dropped instead of waiting for room.
        actor.step(start_params());  // full: dropped
        ASSERT_EQ(queue->size(), 2u);
        EXPECT_TRUE(std::holds_alternative<EnsembleCmd::Step>(queue->try_receive()->command));
        const auto reseed = queue->try_receive();
        ASSERT_TRUE(reseed);
        EXPECT_EQ(std::get<EnsembleCmd::Reseed>(reseed->command).seed, 5u);
        EXPECT_EQ(std::get<EnsembleCmd::Reseed>(reseed->command).conceptos, map_concepts());

        // A moved-from actor sends nothing when released; its successor does.
        EnsembleActor moved = std::move(actor);
        EXPECT_EQ(actor.queue(), nullptr);
        actor.step(start_params());
        { EnsembleActor gone = std::move(actor); }
        EXPECT_EQ(queue->size(), 0u);
        EXPECT_FALSE(queue->closed());
    }
    // Releasing `moved` at the end of the block queues a `Stop` and closes the queue.
    ASSERT_EQ(queue->size(), 1u);
    EXPECT_TRUE(std::holds_alternative<EnsembleCmd::Stop>(queue->try_receive()->command));
    EXPECT_TRUE(queue->closed());
}

// What a test's actor thread saw, and a gate its first command waits at.
struct Watch {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::size_t> seen;  // command indices
    bool open = false;

    void record(const EnsembleCmd& command) {
        std::unique_lock lock(mutex);
        seen.push_back(command.command.index());
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
    }
    void wait_seen(std::size_t count) {
        std::unique_lock lock(mutex);
        // `wait_seen` fails the check after one minute, rather than hanging, if the count is never
        // reached.
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::minutes(1), [&] { return seen.size() >= count; }));
    }
    void open_gate() {
        std::scoped_lock lock(mutex);
        open = true;
        changed.notify_all();
    }
};

TEST(EnsembleActor, ReleaseWithAFullQueueWaitsUntilTheActorTakesACommand) {
    auto watch = std::make_shared<Watch>();
    EnsembleActor actor = EnsembleActor::serving([watch](EnsembleCmd& command) { watch->record(command); });
    const std::shared_ptr<EnsembleQueue> queue = actor.queue();
    actor.step(start_params());
    // While the first step is held at the gate, the actor takes no more commands, so the next two
    // fill the queue.
    watch->wait_seen(1);  // the actor holds the first step at the gate
    actor.step(start_params());
    actor.step(start_params());
    ASSERT_EQ(queue->size(), 2u);

    // The release runs on another thread because it waits until the full queue has room for the
    // `Stop`. The 50 ms check confirms that it is still waiting.
    auto released = std::async(std::launch::async,
                               [a = std::move(actor)]() mutable { EnsembleActor gone = std::move(a); });
    EXPECT_EQ(released.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    watch->open_gate();
    released.get();
    watch->wait_seen(3);
    // Alternative index 0 is `Step`. The handler saw exactly the three steps.
    EXPECT_EQ(watch->seen, (std::vector<std::size_t>{0, 0, 0}));  // three steps, then the stop
    EXPECT_TRUE(queue->closed());
}

TEST(EnsembleActor, AFailedActorClosesItsQueueAndReportsOnce) {
    struct Failing {
        std::shared_ptr<Watch> watch;
        void operator()(EnsembleCmd& command) {
            watch->record(command);
            // The handler fails on its first command, after that command has been recorded.
            throw std::runtime_error("réplica rota");
        }
    };
    auto watch = std::make_shared<Watch>();
    EnsembleActor actor = EnsembleActor::serving(Failing{watch});
    const std::shared_ptr<EnsembleQueue> queue = actor.queue();
    actor.step(start_params());
    watch->wait_seen(1);
    actor.step(start_params());
    actor.step(start_params());
    ASSERT_EQ(queue->size(), 2u);

    ::testing::internal::CaptureStderr();
    // The release waits on the full queue of a live actor; the failure ends
    // the actor and wakes it, two commands still queued.
    auto released = std::async(std::launch::async,
                               [a = std::move(actor)]() mutable { EnsembleActor gone = std::move(a); });
    watch->open_gate();
    released.get();
    // The failure is reported once on stderr, in the form "florvane · ensemble: " followed by the
    // exception's message.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "florvane · ensemble: réplica rota\n");
    EXPECT_TRUE(queue->closed());
    // The failure closes the queue and discards the two steps still waiting, so the handler saw
    // only the first one.
    EXPECT_EQ(queue->size(), 0u);
    EXPECT_EQ(watch->seen.size(), 1u);

    // Later actors over a dead queue send nothing and release at once.
    EnsembleActor late = EnsembleActor::over(queue);
    // The queue is closed, so a step from a new actor over it is refused and nothing is queued.
    late.step(start_params());
    EXPECT_EQ(queue->size(), 0u);
}

// Two actors of one seed and concepts, every step delivered (the test waits
// for room), post the samples the replicas give.
TEST(EnsembleActor, EqualSeedsPostEqualSamples) {
    constexpr std::size_t kSteps = 9;
    const SimParams params = start_params();
    std::vector<EnsembleSample> want;
    ensemble::Replicas replicas(kSeed, map_concepts());
    // Nine steps give three samples, one every third step, which is the reference for both runs.
    for (std::size_t i = 0; i < kSteps; ++i)
        if (auto s = replicas.step(params)) want.push_back(*s);
    ASSERT_EQ(want.size(), 3u);

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Recorder recorder;
        // `spawn` starts an actor with its own thread, which posts each sample to the recorder.
        // Two runs from the same seed and concepts must post the same three samples.
        EnsembleActor actor = EnsembleActor::spawn(kSeed, map_concepts(), recorder.handle());
        for (std::size_t i = 0; i < kSteps; ++i)
            ASSERT_EQ(actor.queue()->send(EnsembleCmd{EnsembleCmd::Step{params}}),
                      EnsembleQueue::Sent::queued);
        const auto posted = recorder.wait_for_kind<msg::EnsembleSample>(want.size());
        ASSERT_EQ(posted.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(posted[i].sample.has_value());
            EXPECT_EQ(*posted[i].sample, want[i]);
        }
    }
}

}  // namespace
}  // namespace florvane
