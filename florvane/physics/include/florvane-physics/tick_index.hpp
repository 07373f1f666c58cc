#pragma once
// The tick's working copy of the spatial index of a world's context: the bucket
// lists laid out one after the other with the current position of each agent
// beside its index, and for each bucket a box around the positions of its agents.
// While the agents' positions change only through `moved` and `born`, as during
// the agent steps of a tick, `nearest` gives the same answer as `nearest_indexed`
// with contiguous distance tests, and skips the buckets whose box is farther than
// the best agent found.

#include <florvane-core/world.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace florvane {

class TickIndex {
  public:
    // Copies the context's buckets with the agents' positions as they stand; off
    // when the context's index is off. Reuses its storage.
    void rebuild(const World& world);
    bool on() const { return on_; }

    // Agent i, below the population of the last rebuild, has moved to its
    // current position.
    void moved(const World& world, std::uint64_t i);
    // Agent j was just born at its current position and appended to its bucket of
    // the context (as `act_replicar` does).
    void born(const World& world, std::uint64_t j);

    // nearest_indexed (world, i), for a world whose agents moved only as reported
    // since the rebuild.
    std::optional<std::uint64_t> nearest(const World& world, std::uint64_t i) const;

  private:
    struct Box {
        float x0, x1, y0, y1;
    };
    struct Place {
        std::uint32_t slot, bucket;
    };
    void grow(std::uint64_t bucket, float x, float y);

    bool on_ = false;
    std::vector<std::uint32_t> start_;  // buckets + 1 offsets into the slots
    std::vector<std::uint32_t> ids_;    // slot → agent index
    std::vector<float> xs_;             // slot → current x
    std::vector<float> ys_;             // slot → current y
    std::vector<Place> place_of_;       // agent index → its slot and bucket
    std::vector<Box> boxes_;
};

}  // namespace florvane
