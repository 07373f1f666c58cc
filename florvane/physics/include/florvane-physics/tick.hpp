#pragma once
// The deterministic tick: the one operation that advances a world. Its phases run
// in a fixed order (fields, traits, actions, agent steps, metabolism, ageing,
// deaths, count); it draws no random numbers and takes no locks.

#include <florvane-core/params.hpp>
#include <florvane-core/world.hpp>

#include <cstdint>

namespace florvane {

// Rebuilds the poorest pair, the density counts and the spatial index from the
// agents as they stand (the pair and the index only from 256 agents on).
void rebuild_tick_ctx(World& world, const SimParams& params);

// The same rebuild with the block sizes the context already has, for a world
// whose agents were removed between two ticks: the context then names only
// agents that exist. A context that was never built stays empty.
void refresh_tick_ctx(World& world);

namespace tick {

// One step of `world` under `params`.
void tick(World& world, const SimParams& params);

// `n` steps.
void run(World& world, const SimParams& params, std::uint64_t n);

}  // namespace tick
}  // namespace florvane
