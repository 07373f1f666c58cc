#pragma once
// World generation: the only way a populated world is made. The same arguments
// always give the same world, bit for bit.

#include <florvane-core/world.hpp>

#include <cstdint>
#include <vector>

namespace florvane {

// A 64-bit linear congruential generator (Knuth's MMIX constants), seeded by
// setting its state directly. Used by world generation and nothing else.
struct WorldRng {
    std::uint64_t state = 0;

    // Advances the state and returns its top 24 bits as a value in [0, 1).
    float next_f32() {
        state = state * 0x5851f42d4c957f2dULL + 0x14057b7ef767814fULL;
        return static_cast<float>(state >> 40) * (1.0f / 16777216.0f);
    }
};

namespace worldgen {

// A fractal sum of four octaves of value noise in [-1, 1], one value per cell,
// row-major; empty when either side is 0.
std::vector<float> fbm_noise(std::uint64_t seed, std::uint64_t width, std::uint64_t height);

// A size × size world: terrain in six elevation bands, two rivers, n_agents agents
// on habitable ground, and the given concepts. Requires size ≥ 1 when agents are
// requested.
World seed(std::uint64_t seed, std::uint64_t size, std::uint64_t n_agents, Conceptos conceptos);

// Sets the layers of cell i from the elevation band of `elev`, drawing from `rng`
// in the band's order (one to four draws); layers a band does not name are left.
void shape_cell(Grid& grid, std::uint64_t i, float elev, float moisture, WorldRng& rng);

enum class Across : bool { no, yes };

// Carves one river of `steps` discs into the grid, top to bottom when `across`
// (its x wandering), left to right otherwise. Draws three numbers from `rng`
// even when steps is 0.
void carve_river(World& world, WorldRng& rng, Across across, std::uint64_t steps, float radius,
                 float amplitude);

}  // namespace worldgen
}  // namespace florvane
