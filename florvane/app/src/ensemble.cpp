/*
 * Runs an ensemble of replica worlds on a thread of its own and reports their spread back to the
 * interface. The interface side holds an `EnsembleActor`, whose `step` and `reseed` post commands
 * into a bounded `EnsembleQueue` without waiting. The actor thread takes commands one at a time
 * and hands them to a serving state that builds `ensemble::Replicas` lazily. Replicas are ticked
 * and regenerated when they die out, and every so many steps `sample` summarizes the living ones
 * into a message.
 */
#include <florvane-app/ensemble.hpp>

#include <florvane-app/box.hpp>
#include <florvane-app/ensemble_queue.hpp>
#include <florvane-app/job_failure.hpp>
#include <florvane-app/msg.hpp>
#include <florvane-app/phase_lab.hpp>
#include <florvane-core/worldgen.hpp>
#include <florvane-physics/tick.hpp>
#include <florvane-sim/psi_metrics.hpp>
#include <vossmer-ui/handle.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>
#include <variant>

namespace florvane {

// The queue.

EnsembleQueue::Sent EnsembleQueue::try_send(EnsembleCmd command) {
    std::scoped_lock lock(mutex_);
    if (closed_) return Sent::closed;
    // The queue is a fixed-capacity ring, and a full ring refuses instead of waiting, so a caller
    // on the interface thread never blocks.
    if (count_ == kEnsembleQueueCapacity) return Sent::full;
    // The free slot lies `count_` past the head, wrapped: with a capacity of 8, head 6 and 3
    // queued, the new command goes to slot 1.
    slots_[(head_ + count_) % kEnsembleQueueCapacity] = std::move(command);
    ++count_;
    changed_.notify_all();
    return Sent::queued;
}

EnsembleQueue::Sent EnsembleQueue::send(EnsembleCmd command) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return closed_ || count_ < kEnsembleQueueCapacity; });
    if (closed_) return Sent::closed;
    slots_[(head_ + count_) % kEnsembleQueueCapacity] = std::move(command);
    ++count_;
    changed_.notify_all();
    return Sent::queued;
}

// Caller must hold `mutex_`. The head slot is emptied so a moved-from command does not linger, and
// any sender waiting for room is woken.
std::optional<EnsembleCmd> EnsembleQueue::pop_locked() {
    if (count_ == 0) return std::nullopt;
    std::optional<EnsembleCmd> command = std::move(slots_[head_]);
    slots_[head_].reset();
    head_ = (head_ + 1) % kEnsembleQueueCapacity;
    --count_;
    changed_.notify_all();
    return command;
}

std::optional<EnsembleCmd> EnsembleQueue::receive() {
    std::unique_lock lock(mutex_);
    // After closing, this still hands out what is queued. It returns empty only once the queue is
    // both closed and empty, which is what ends the actor's loop.
    changed_.wait(lock, [&] { return closed_ || count_ > 0; });
    return pop_locked();
}

std::optional<EnsembleCmd> EnsembleQueue::try_receive() {
    std::scoped_lock lock(mutex_);
    return pop_locked();
}

void EnsembleQueue::close() {
    std::scoped_lock lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

void EnsembleQueue::close_and_drain() {
    // Released outside the lock: a command's destructor frees memory only.
    std::array<std::optional<EnsembleCmd>, kEnsembleQueueCapacity> dropped;
    {
        std::scoped_lock lock(mutex_);
        closed_ = true;
        // The commands are moved out under the lock and destroyed when `dropped` leaves scope,
        // after the lock is released.
        dropped = std::move(slots_);
        for (auto& slot : slots_)
            slot.reset();
        count_ = 0;
        changed_.notify_all();
    }
}

bool EnsembleQueue::closed() const {
    std::scoped_lock lock(mutex_);
    return closed_;
}

std::size_t EnsembleQueue::size() const {
    std::scoped_lock lock(mutex_);
    return count_;
}

// The replicas.

namespace ensemble {

std::uint64_t replica_seed(std::uint64_t index, std::uint64_t seed) {
    // Unsigned arithmetic wraps modulo 2^64. Setting the low bit keeps the index term odd, so
    // replica 0 starts from 1 + seed * kEnsembleK2 and not from the seed term alone.
    return ((index * kEnsembleK1) | 1) + seed * kEnsembleK2;
}

std::uint64_t rebirth_seed(std::uint64_t index, std::uint64_t spawn_seed, std::uint64_t step) {
    // This uses the same index term as `replica_seed`, with the spawn seed mixed with the step
    // count, so a rebirth seed varies with the step at which the world died out.
    return ((index * kEnsembleK1) | 1) + (spawn_seed ^ (step * kEnsembleK3)) * kEnsembleK2;
}

namespace {

using Traits = std::array<float, 4>;

struct Spread {
    Traits mean{};
    Traits sd{};
};

// Mean and population standard deviation per trait, sums in replica order.
Spread spread_of(std::span<const Traits> values) {
    Spread out;
    const auto n = static_cast<float>(values.size());
    for (std::size_t k = 0; k < 4; ++k) {
        float sum = 0.0f;
        for (const Traits& v : values)
            sum += v[k];
        const float mean = sum / n;
        float squares = 0.0f;
        for (const Traits& v : values) {
            const float d = v[k] - mean;
            squares += d * d;
        }
        out.mean[k] = mean;
        // This is the population form, dividing by n and not n - 1; the max keeps a tiny negative
        // from rounding out of the root. Traits 1 and 3 give mean 2, squares 1 + 1 = 2, 2 / 2 = 1,
        // so sd 1.
        out.sd[k] = std::sqrt(std::max(0.0f, squares / n));
    }
    return out;
}

}  // namespace

EnsembleSample sample(std::span<const World> replicas) {
    std::array<Traits, kEnsembleReplicas> polar{};
    std::array<Traits, kEnsembleReplicas> moran{};
    std::size_t alive = 0;
    for (const World& world : replicas) {
        // Dead worlds are left out, so the figures describe only living replicas and `alive`
        // counts them.
        if (world.lemmings.empty()) continue;
        if (alive == kEnsembleReplicas) break;  // more worlds than an ensemble holds
        const PsiMetrics metrics = PsiMetrics::from_world(world);
        polar[alive] = metrics.polar;
        moran[alive] = metrics.moran;
        ++alive;
    }
    EnsembleSample out;
    // With no living replica the sample stays default-constructed and `spread_of` is never asked
    // to divide by zero.
    if (alive == 0) return out;
    const Spread p = spread_of(std::span(polar).first(alive));
    const Spread m = spread_of(std::span(moran).first(alive));
    out.polar_mean = p.mean;
    out.polar_sd = p.sd;
    out.moran_mean = m.mean;
    out.moran_sd = m.sd;
    out.alive = static_cast<std::uint32_t>(alive);
    return out;
}

Replicas::Replicas(std::uint64_t seed, const Conceptos& conceptos)
    : spawn_seed_(seed), conceptos_(scaled_conceptos(conceptos)) {
    build(seed);
}

void Replicas::build(std::uint64_t seed) {
    for (std::size_t i = 0; i < worlds_.size(); ++i)
        worlds_[i] = worldgen::seed(replica_seed(i, seed), kEnsembleGrid, kEnsembleAgents, conceptos_);
}

std::optional<EnsembleSample> Replicas::step(const SimParams& params) {
    for (std::size_t t = 0; t < worlds_.size(); ++t) {
        World& world = worlds_[t];
        tick::tick(world, params);
        // The rebirth seed takes `steps_` before this call's increment, and regeneration follows
        // the tick, so the new world is first ticked on the next call.
        if (world.lemmings.empty())
            world = worldgen::seed(rebirth_seed(t, spawn_seed_, steps_), kEnsembleGrid, kEnsembleAgents,
                                   conceptos_);
    }
    ++steps_;
    // Counted after the increment, so the first sample comes after kEnsembleSampleEvery calls, not
    // on the first.
    if (steps_ % kEnsembleSampleEvery != 0) return std::nullopt;
    return sample(worlds_);
}

void Replicas::reseed(std::uint64_t seed, const Conceptos& conceptos) {
    conceptos_ = scaled_conceptos(conceptos);
    build(seed);
    // Restarts both the sampling interval and the step part of later rebirth seeds.
    steps_ = 0;
}

}  // namespace ensemble

// The actor.

namespace {

// The actor thread's loop: every command but `Stop` to `serve` until `Stop`
// or a closed, empty queue. A failure is reported and closes the queue from
// this end, so that no sender waits on a reader that is gone.
void run_actor(EnsembleQueue& queue, EnsembleActor::Serve& serve) {
    try {
        while (std::optional<EnsembleCmd> command = queue.receive()) {
            if (std::holds_alternative<EnsembleCmd::Stop>(command->command)) break;
            serve(*command);
        }
    } catch (const std::exception& error) {
        report_job_failure(kEnsembleJob, error.what());
    } catch (...) {
        report_job_failure(kEnsembleJob, "excepción desconocida");
    }
    // Also runs after `Stop`, so nothing queued behind it is kept.
    queue.close_and_drain();
}

}  // namespace

EnsembleActor EnsembleActor::serving(Serve serve) {
    auto queue = std::make_shared<EnsembleQueue>();
    // The closure shares the queue, so the queue outlives an actor object that its owner drops
    // first.
    vossmer::ui::detail::start_detached([queue, serve = std::move(serve)]() mutable {
        run_actor(*queue, serve);
        // `serve` and what it holds are dropped with this closure, on this thread.
    });
    return EnsembleActor(std::move(queue));
}

EnsembleActor EnsembleActor::spawn(std::uint64_t seed, const Conceptos& conceptos, const AppHandle& handle) {
    // The replicas are built on the actor thread, at its first command or
    // before: the interface thread only copies the concepts.
    struct State {
        std::uint64_t seed;
        Conceptos conceptos;
        AppHandle handle;
        std::optional<ensemble::Replicas> replicas;

        ensemble::Replicas& built() {
            // Built on first use, on the actor thread. A `Reseed` arriving first builds from the
            // spawn seed and then rebuilds with the new seed and concepts.
            if (!replicas) replicas.emplace(seed, conceptos);
            return *replicas;
        }
        void operator()(EnsembleCmd& command) {
            if (auto* step = std::get_if<EnsembleCmd::Step>(&command.command)) {
                // Most steps yield no sample; only a sample is sent back, boxed to fit `Msg`.
                if (std::optional<EnsembleSample> sample = built().step(step->params))
                    handle.dispatch(msg::EnsembleSample{Box(*sample)});
            } else if (auto* reseed = std::get_if<EnsembleCmd::Reseed>(&command.command)) {
                built().reseed(reseed->seed, reseed->conceptos);
            }
        }
    };
    return serving(State{seed, conceptos, handle.clone(), std::nullopt});
}

EnsembleActor EnsembleActor::over(std::shared_ptr<EnsembleQueue> queue) {
    return EnsembleActor(std::move(queue));
}

// The source is left without a queue, so its own `release` does nothing.
EnsembleActor::EnsembleActor(EnsembleActor&& other) noexcept : queue_(std::move(other.queue_)) {}

EnsembleActor& EnsembleActor::operator=(EnsembleActor&& other) noexcept {
    if (this != &other) {
        release();
        queue_ = std::move(other.queue_);
    }
    return *this;
}

EnsembleActor::~EnsembleActor() {
    release();
}

void EnsembleActor::release() {
    if (!queue_) return;
    (void)queue_->send(EnsembleCmd{EnsembleCmd::Stop{}});
    queue_->close();
    queue_.reset();
}

void EnsembleActor::step(const SimParams& params) const {
    // On a full queue the step is dropped, and the caller is not stalled.
    if (queue_) (void)queue_->try_send(EnsembleCmd{EnsembleCmd::Step{params}});
}

void EnsembleActor::reseed(std::uint64_t seed, const Conceptos& conceptos) const {
    if (queue_) (void)queue_->try_send(EnsembleCmd{EnsembleCmd::Reseed{seed, conceptos}});
}

}  // namespace florvane
