#pragma once

#include <florvane-core/world.hpp>

#include <cstdint>

namespace florvane {

// FNV-1a over everything that evolves in a world: the grid, every agent column,
// the concepts and the tick (not the per-tick caches). Equal worlds hash equal;
// used to pin determinism in tests.
std::uint64_t world_hash(const World& world);

}  // namespace florvane
