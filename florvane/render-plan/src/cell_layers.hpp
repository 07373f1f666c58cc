#pragma once
// The five layer values of one cell, read with the index checked against each
// layer in layer order.

#include <florvane-core/world.hpp>

#include <cstdint>

namespace florvane::detail {

struct CellLayers {
    float materia = 0;
    float psique = 0;
    float poder = 0;
    float oro = 0;
    float degradacion = 0;
};

CellLayers read_cell(const Grid& grid, std::uint64_t idx);

}  // namespace florvane::detail
