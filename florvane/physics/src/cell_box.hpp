#pragma once
// The cells a disc around a point can touch: the box the concept modifiers and
// the shock event walk, clamped into the grid.

#include <florvane-core/world.hpp>
#include <suite-base/saturate.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace florvane {

struct CellBox {
    std::int64_t x0, x1, y0, y1;
    bool empty() const { return x0 > x1 || y0 > y1; }
};

// Columns max(floor(px - r), 0) .. min(max(ceil(px + r), 0), width - 1), rows
// likewise; floors and ceilings saturate and NaN goes to 0.
inline CellBox cell_box(const Grid& g, float px, float py, float r) {
    auto lo = [](float v) {
        return std::max<std::int64_t>(suite::saturate_cast<std::int64_t>(std::floor(v)), 0);
    };
    auto hi = [](float v, std::uint64_t extent) {
        const std::int64_t c = std::max<std::int64_t>(suite::saturate_cast<std::int64_t>(std::ceil(v)), 0);
        return std::min<std::int64_t>(c, static_cast<std::int64_t>(extent) - 1);
    };
    return {lo(px - r), hi(px + r, g.width), lo(py - r), hi(py + r, g.height)};
}

}  // namespace florvane
