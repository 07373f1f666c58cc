#pragma once
// What one agent does in its step: the six actions with their formulas, the two
// partner searches and the trait-driven choice of action. No randomness; ties go
// toward the lower index.

#include <florvane-core/params.hpp>
#include <florvane-core/world.hpp>
#include <florvane-physics/tick_index.hpp>

#include <cstdint>
#include <optional>

namespace florvane {

// Replicates when rich and free, then carries out the agent's current action
// (an action byte outside 0..5 does nothing).
void step_lemming(World& world, std::uint64_t i, const SimParams& params);
// The same step as the tick takes it: nearest-agent searches through the tick's
// index, which the step keeps up to date with the agent's move and births.
void step_lemming(World& world, std::uint64_t i, const SimParams& params, TickIndex& index);

void act_mover(World& world, std::uint64_t i, const SimParams& params);
void act_extraer(World& world, std::uint64_t i, const SimParams& params);
void act_sincronizar(World& world, std::uint64_t i, const SimParams& params);
void act_intercambiar(World& world, std::uint64_t i, const SimParams& params);
void act_replicar(World& world, std::uint64_t i, const SimParams& params);
void act_degradar(World& world, std::uint64_t i, const SimParams& params);

// The nearest other agent by scanning all agents; ties keep the earlier index.
std::optional<std::uint64_t> nearest(const Lemmings& lemmings, std::uint64_t i);

// The nearest other agent through the spatial index of the tick context when it is
// on (rings of buckets, positions as of the last rebuild plus births), else by a
// full scan. May differ from the exact nearest for agents that moved since.
std::optional<std::uint64_t> nearest_indexed(const World& world, std::uint64_t i);

// The physical relief of a cell: the `relieve` weights over the five layers.
float relieve_at(const World& world, std::uint64_t cell, const SimParams& params);

// The action with the highest weighted trait score; ties go to the lower id and a
// score that is not a number never wins (all NaN gives Mover).
std::uint8_t select_action_argmax(const Psi& psi, const SimParams& params);

}  // namespace florvane
