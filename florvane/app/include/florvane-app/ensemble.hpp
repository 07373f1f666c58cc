#pragma once
// The ensemble of replica worlds: six small worlds that take a tick whenever
// the live world does, on a thread of their own, and every third step report
// the mean and spread of the traits' polarisation and Moran's I over the
// living replicas as `msg::EnsembleSample`. The model keeps only the sending
// end (`EnsembleActor`); the replicas live on the actor thread.

#include <florvane-app/app_handle.hpp>
#include <florvane-app/ensemble_sample.hpp>
#include <florvane-core/params.hpp>
#include <florvane-core/world.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace florvane {

struct EnsembleCmd;
class EnsembleQueue;

inline constexpr std::size_t kEnsembleReplicas = 6;
inline constexpr std::uint64_t kEnsembleGrid = 40;     // cells a side
inline constexpr std::uint64_t kEnsembleAgents = 120;  // per replica at birth
inline constexpr std::uint64_t kEnsembleSampleEvery = 3;
// The seed-mixing multipliers; all seed arithmetic wraps around.
inline constexpr std::uint64_t kEnsembleK1 = 0xd1b54a32d192ed03ULL;
inline constexpr std::uint64_t kEnsembleK2 = 0x9e3779b97f4a7c15ULL;
inline constexpr std::uint64_t kEnsembleK3 = 0x2545f4914f6cdd1dULL;
// The job name of the actor's failure line ("florvane · ensemble: …").
inline constexpr std::string_view kEnsembleJob = "ensemble";

namespace ensemble {

// The seed of replica `index` of `seed`: ((index × K1) | 1) + seed × K2.
std::uint64_t replica_seed(std::uint64_t index, std::uint64_t seed);
// The seed of replica `index` reborn after it died out on step `step` (the
// counter before that step) of an actor spawned with `spawn_seed`:
// ((index × K1) | 1) + (spawn_seed ^ (step × K3)) × K2.
std::uint64_t rebirth_seed(std::uint64_t index, std::uint64_t spawn_seed, std::uint64_t step);

// The spread over the replicas with at least one agent, in order: the mean and
// the population standard deviation of each trait's polarisation and Moran's I
// (sums in 32-bit floats, the root of max(0, variance)); `alive` their number.
// All zero when none lives.
EnsembleSample sample(std::span<const World> replicas);

// What the actor thread owns besides its queue and its handle: the six
// replicas, the concepts they are built with (scaled to their size), the spawn
// seed and the step counter. Plain and synchronous, so that tests and
// benchmarks drive it as the thread does.
class Replicas {
  public:
    // Replica i from `replica_seed(i, seed)`, 40 × 40 cells, 120 agents and the
    // concepts scaled by 1/6; counter 0.
    Replicas(std::uint64_t seed, const Conceptos& conceptos);

    // One tick of each replica in order, a replica left without agents reborn
    // at once; then the counter is raised, and when it reaches a multiple of 3
    // the sample of the six comes back.
    std::optional<EnsembleSample> step(const SimParams& params);
    // Every replica rebuilt from `seed` and the new concepts (scaled and kept),
    // counter 0. Later rebirths still mix the spawn seed.
    void reseed(std::uint64_t seed, const Conceptos& conceptos);

    std::span<const World> worlds() const { return worlds_; }
    // For tests that empty a replica.
    std::span<World> worlds_mut() { return worlds_; }
    const Conceptos& conceptos() const { return conceptos_; }
    std::uint64_t steps() const { return steps_; }

  private:
    void build(std::uint64_t seed);

    std::uint64_t spawn_seed_;
    Conceptos conceptos_;
    std::array<World, kEnsembleReplicas> worlds_;
    std::uint64_t steps_ = 0;
};

}  // namespace ensemble

// The sending end of the ensemble's queue; all the model keeps of it. Move-only;
// destroying it stops the actor: `Stop` sent (waiting only while the queue is
// full and its reader lives), then the queue closed. The thread is not joined.
// A moved-from actor sends nothing.
class EnsembleActor {
  public:
    using AppHandle = florvane::AppHandle;
    // What the actor thread does with each command but `Stop`.
    using Serve = std::move_only_function<void(EnsembleCmd&)>;

    // Starts the actor thread (detached) with the queue's reading end, six
    // replicas of `seed` and the concepts, and a clone of `handle`, through
    // which its samples are posted.
    static EnsembleActor spawn(std::uint64_t seed, const Conceptos& conceptos, const AppHandle& handle);

    // Test seams. `serving` runs `serve` on the actor thread for each command
    // until `Stop` or a closed, empty queue; an exception escaping it writes
    // "florvane · ensemble: <what>" to standard error and closes the queue.
    // `over` starts no thread: the commands wait in `queue` for the test.
    static EnsembleActor serving(Serve serve);
    static EnsembleActor over(std::shared_ptr<EnsembleQueue> queue);

    EnsembleActor(EnsembleActor&& other) noexcept;
    EnsembleActor& operator=(EnsembleActor&& other) noexcept;
    EnsembleActor(const EnsembleActor&) = delete;
    EnsembleActor& operator=(const EnsembleActor&) = delete;
    ~EnsembleActor();

    // Sends a copy of the parameters without waiting; dropped when two
    // commands wait or the actor has ended.
    void step(const SimParams& params) const;
    // Sends the seed and a copy of the concepts without waiting; dropped alike.
    void reseed(std::uint64_t seed, const Conceptos& conceptos) const;

    // The queue (null once moved from), for tests.
    const std::shared_ptr<EnsembleQueue>& queue() const { return queue_; }

  private:
    explicit EnsembleActor(std::shared_ptr<EnsembleQueue> queue) : queue_(std::move(queue)) {}
    void release();

    std::shared_ptr<EnsembleQueue> queue_;
};

}  // namespace florvane
