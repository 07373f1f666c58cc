#pragma once
// The relief of a cell and the isometric projection at 30 degrees that every
// drawing of the world shares. Plan space: x to the right, y downward, the grid
// point (0, 0) at height 0 at the origin; a higher relief moves a point up.

#include <florvane-core/world.hpp>

#include <cstdint>

namespace florvane {

// Five weights over the layers; a cell's relief is their weighted sum.
struct ZWeights {
    float materia = 0;
    float psique = 0;
    float poder = 0;
    float oro = 0;
    float degradacion = 0;

    // The relief height of row-major cell `idx`, summed left to right in layer
    // order. An index outside a layer stops the process.
    float z_of(const Grid& grid, std::uint64_t idx) const;

    bool operator==(const ZWeights&) const = default;
};

struct PlanPoint {
    float x = 0;
    float y = 0;
    bool operator==(const PlanPoint&) const = default;
};

struct GridPoint {
    float x = 0;
    float y = 0;
    bool operator==(const GridPoint&) const = default;
};

struct IsoProjector {
    float cos_a = 0;
    float sin_a = 0;
    float scale = 0;    // plan units per grid unit: the 2D zoom
    float z_scale = 0;  // grid units of lift per unit of relief height

    IsoProjector() = default;
    // cos and sin of π/6 in single precision; scales stored unchecked.
    IsoProjector(float scale, float z_scale);

    // Grid point (gx, gy) raised by relief height h to plan units.
    PlanPoint project(float gx, float gy, float h) const {
        return {((gx - gy) * cos_a) * scale, ((gx + gy) * sin_a - h * z_scale) * scale};
    }
    // The inverse on the base plane (h = 0).
    GridPoint unproject(float px, float py) const {
        const float u = px / (cos_a * scale);
        const float v = py / (sin_a * scale);
        return {(u + v) / 2.0f, (v - u) / 2.0f};
    }

    bool operator==(const IsoProjector&) const = default;
};

}  // namespace florvane
