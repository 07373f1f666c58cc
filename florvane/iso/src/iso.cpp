#include "florvane-iso/iso.hpp"

#include <suite-base/check.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace florvane {

namespace {

[[noreturn, gnu::noinline]] void out_of_range(const std::vector<float>& layer, std::uint64_t idx,
                                              const char* name) {
    suite::fatal("índice fuera de rango: la capa " + std::string(name) + " tiene " +
                 std::to_string(layer.size()) + " celdas y el índice es " + std::to_string(idx));
}

// Kept small so that it inlines: the message is built only on the way out.
inline float at(const std::vector<float>& layer, std::uint64_t idx, const char* name) {
    if (idx >= layer.size()) [[unlikely]]
        out_of_range(layer, idx, name);
    return layer[idx];
}

}  // namespace

float ZWeights::z_of(const Grid& grid, std::uint64_t idx) const {
    const float m = at(grid.materia, idx, "materia");
    const float p = at(grid.psique, idx, "psique");
    const float q = at(grid.poder, idx, "poder");
    const float o = at(grid.oro, idx, "oro");
    const float d = at(grid.degradacion, idx, "degradacion");
    return (((materia * m + psique * p) + poder * q) + oro * o) + degradacion * d;
}

IsoProjector::IsoProjector(float s, float zs)
    : cos_a(std::cos(0.5235988f)), sin_a(std::sin(0.5235988f)), scale(s), z_scale(zs) {}

}  // namespace florvane
