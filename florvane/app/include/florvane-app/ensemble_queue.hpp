#pragma once
// The ensemble's command queue: at most two commands between the interface
// thread and the actor thread, closable from either end. The interface sends
// without waiting (a full or closed queue drops the command); only the
// actor's release waits for room, and never on a queue the actor has closed.

#include <florvane-core/params.hpp>
#include <florvane-core/world.hpp>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <variant>

namespace florvane {

// What the interface thread asks of the replicas.
struct EnsembleCmd {
    // One tick of every replica under these parameters.
    struct Step {
        SimParams params;
    };
    // Every replica rebuilt from the seed and the (unscaled) concepts.
    struct Reseed {
        std::uint64_t seed = 0;
        Conceptos conceptos;
    };
    // The actor ends.
    struct Stop {};

    std::variant<Step, Reseed, Stop> command;
};

inline constexpr std::size_t kEnsembleQueueCapacity = 2;

class EnsembleQueue {
  public:
    enum class Sent : std::uint8_t { queued, full, closed };

    // Queues the command unless two wait already or the queue is closed; never
    // waits. A command not queued is released.
    [[nodiscard]] Sent try_send(EnsembleCmd command);
    // Queues the command, waiting while two wait and the queue is open; `closed`
    // (the command released) when the queue is or becomes closed.
    [[nodiscard]] Sent send(EnsembleCmd command);
    // The oldest command, waiting while the queue is empty and open; none once
    // it is closed and empty. Commands queued before a close are still taken.
    std::optional<EnsembleCmd> receive();
    // The oldest command when one waits; never waits.
    std::optional<EnsembleCmd> try_receive();
    // No command is queued from now on; every waiting thread wakes. Closing a
    // closed queue changes nothing.
    void close();
    // Closes and drops what is queued: the reader's way out.
    void close_and_drain();

    bool closed() const;
    std::size_t size() const;

  private:
    std::optional<EnsembleCmd> pop_locked();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::array<std::optional<EnsembleCmd>, kEnsembleQueueCapacity> slots_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    bool closed_ = false;
};

}  // namespace florvane
