#pragma once
// Field diffusion and entropy (a synchronous four-neighbour step) and the layer
// ceiling. The old values live in a per-thread scratch buffer kept between calls,
// so stepping a world allocates nothing once the buffer has grown.

#include <florvane-core/params.hpp>
#include <florvane-core/world.hpp>

#include <cstdint>
#include <vector>

namespace florvane {

// One step of a layer toward the mean of its neighbours, then scaled by `keep`.
void diffuse_layer(std::vector<float>& layer, std::uint64_t width, std::uint64_t height, float rate,
                   float keep);

// diffuse_layer on materia, psique and poder with keep = 1 - entropy.
void diffuse_with(Grid& grid, float rate, float entropy);

// Every materia value regains `regrowth_rate` of its gap to the carrying
// capacity (cells above it do not shrink); nothing when the rate is not positive.
void regrow_materia(Grid& grid, const SimParams& params);

// Diffusion with the raw parameters (no season), then regrowth of materia.
void diffuse(Grid& grid, const SimParams& params);

// Every value of the five layers above `cap` becomes `cap`; nothing when cap ≤ 0.
void saturate_fields(Grid& grid, float cap);

}  // namespace florvane
