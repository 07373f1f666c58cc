/*
 * Computes a cell's relief as a weighted sum of its layers and builds projectors at a fixed
 * 30-degree angle.
 */
#include "florvane-iso/iso.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace florvane {

// layer_at names each layer, so a bad index stops with that layer's name; materia is read first.
float ZWeights::z_of(const Grid& grid, std::uint64_t idx) const {
    const float m = layer_at(grid.materia, idx, "materia");
    const float p = layer_at(grid.psique, idx, "psique");
    const float q = layer_at(grid.poder, idx, "poder");
    const float o = layer_at(grid.oro, idx, "oro");
    const float d = layer_at(grid.degradacion, idx, "degradacion");
    return (((materia * m + psique * p) + poder * q) + oro * o) + degradacion * d;
}

IsoProjector::IsoProjector(float s, float zs)
    : cos_a(std::cos(0.5235988f)), sin_a(std::sin(0.5235988f)), scale(s), z_scale(zs) {}

}  // namespace florvane
