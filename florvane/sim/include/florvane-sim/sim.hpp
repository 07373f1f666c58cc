#pragma once
// The driver of the one live society: advances it with the parameters in force,
// replaces it when its population dies out, and records its recent past (a ring
// of compact worlds for rewind, a ring of agent positions for trails, the tribe
// labels). Draws no random numbers: new worlds come from its factory.

#include <florvane-core/params.hpp>
#include <florvane-core/world.hpp>
#include <florvane-sim/history.hpp>
#include <florvane-sim/ring.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace florvane {

// Agent positions after one advance, in agent order.
using TrailFrame = std::vector<std::array<float, 2>>;

// Builds a fresh world from a seed; must always return a complete world.
using WorldFactory = std::function<World(std::uint64_t seed)>;

enum class Clustering : bool { no, yes };

struct Sim {
    World world;
    History history;
    Ring<TrailFrame> trails;
    std::vector<std::uint8_t> clusters;
    WorldFactory factory;
    std::uint64_t ticks = 0;
    std::uint64_t epoch = 0;
    std::uint64_t seed = 0;
    std::uint64_t rewind = 0;
    std::uint64_t last_cluster_tick = 0;
    std::uint64_t history_cap = 0;
    std::uint64_t trail_cap = 0;
    std::uint64_t cluster_every = 0;
    SimParams params;
    bool running = false;

    Sim(World world, const SimParams& params, std::uint64_t seed, std::uint64_t history_cap,
        std::uint64_t trail_cap, std::uint64_t cluster_every, bool running, WorldFactory factory);

    // One tick; a world left without agents is replaced in the same call (new
    // seed, new era, rings emptied); then a snapshot and a trail frame, and the
    // tribes when asked for and the clustering period has passed.
    void advance(Clustering refresh);
    // A fresh world from the next seed of the reseed sequence; back to live.
    void reseed();
    // The live world when not rewound (or without history), else a snapshot
    // (restored by the history, see `History::restored`); a rewind past the
    // oldest snapshot shows the oldest.
    const World& displayed_world() const;
    // Clusters the live world now, whatever the period.
    void refresh_clusters();
    void push_snapshot();
    void push_trail_frame();

    static constexpr std::uint64_t kRestartMultiplier = 0x27BB2EE687B0B0FDULL;
    static constexpr std::uint64_t kReseedStep = 0x9E3779B9ULL;

  private:
    void replace_world();
};

}  // namespace florvane
