/*
 * Owns a live world and steps it with the physics tick. It keeps a ring of whole-world snapshots
 * for rewinding, a ring of per-tick agent positions for trails, and k-means cluster labels
 * refreshed every few ticks. When the population dies out, or on reseed, the factory builds a new
 * world from a changed seed. The tick count, history and trails then start over, and epoch counts
 * the replacements.
 */
#include "florvane-sim/sim.hpp"

#include <florvane-physics/tick.hpp>
#include <florvane-sim/psi_metrics.hpp>

#include <utility>

namespace florvane {

Sim::Sim(World w, const SimParams& p, std::uint64_t s, std::uint64_t hcap, std::uint64_t tcap,
         std::uint64_t every, bool run, WorldFactory f)
    : world(std::move(w)),
      history(hcap),
      trails(tcap),
      factory(std::move(f)),
      seed(s),
      history_cap(hcap),
      trail_cap(tcap),
      cluster_every(every),
      params(p),
      running(run) {}

void Sim::replace_world() {
    world = factory(seed);
    ticks = 0;
    ++epoch;
    history.clear();
    trails.clear();
}

void Sim::advance(Clustering refresh) {
    tick::tick(world, params);
    ++ticks;
    if (world.lemmings.empty()) {
        // The next seed follows from the old one, so a collapsed run restarts the same way every
        // time.
        seed = seed * kRestartMultiplier + 1;
        replace_world();
        // The old labels belong to the agents of the dead world.
        clusters.clear();
    }
    // Snapshot and trail are taken after any replacement, so a fresh history begins with the new
    // world.
    push_snapshot();
    push_trail_frame();
    // After a restart ticks falls back to 0 while last_cluster_tick keeps its value, so since
    // stays 0 until ticks passes it again.
    const std::uint64_t since = ticks > last_cluster_tick ? ticks - last_cluster_tick : 0;
    if (refresh == Clustering::yes && since >= cluster_every) refresh_clusters();
}

void Sim::reseed() {
    seed += kReseedStep;
    replace_world();
    rewind = 0;
}

const World& Sim::displayed_world() const {
    if (rewind == 0 || history.empty()) return world;
    const std::uint64_t newest = history.size() - 1;
    // rewind counts back from the newest snapshot, capped at the oldest: with 10 snapshots, rewind
    // 3 shows index 6 and rewind 12 shows index 0.
    return history.restored(rewind >= newest ? 0 : newest - rewind);
}

void Sim::refresh_clusters() {
    // With fewer than three agents kmeans_psi gives nothing, and the labels are cleared.
    if (auto k = kmeans_psi(world))
        clusters = std::move(k->labels);
    else
        clusters.clear();
    last_cluster_tick = ticks;
}

void Sim::push_snapshot() {
    history.push_back(world);
}

void Sim::push_trail_frame() {
    // Written into the ring's slot, which keeps its storage once the ring is full.
    TrailFrame& frame = trails.push_slot();
    const Lemmings& l = world.lemmings;
    frame.resize(l.size());
    for (std::uint64_t i = 0; i < l.size(); ++i)
        frame[i] = {l.x[i], l.y[i]};
}

}  // namespace florvane
