/*
 * Spreads materia, psique and poder toward the mean of their neighbours, regrows materia toward a
 * carrying capacity and caps every field from above. diffuse_layer copies a layer into a
 * per-thread scratch vector and writes each cell from that copy, so cells already updated never
 * feed their neighbours. A Borrow guard fails its check if that scratch is borrowed twice on one
 * thread. diffuse runs diffusion and then regrowth.
 */
#include "florvane-physics/diffusion.hpp"

#include "float_ops.hpp"

#include <suite-base/check.hpp>

#include <algorithm>
#include <cmath>

namespace florvane {

namespace {

// The per-thread copy of the old values; borrowing it twice on one thread is a
// programming error.
struct Scratch {
    std::vector<float> values;
    bool borrowed = false;
};
thread_local Scratch diffuse_scratch;

class Borrow {
  public:
    Borrow() {
        suite::check(!diffuse_scratch.borrowed, "el búfer de difusión ya está prestado en este hilo");
        diffuse_scratch.borrowed = true;
    }
    ~Borrow() { diffuse_scratch.borrowed = false; }
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    std::vector<float>& values() { return diffuse_scratch.values; }
};

}  // namespace

void diffuse_layer(std::vector<float>& layer, std::uint64_t width, std::uint64_t height, float rate,
                   float keep) {
    Borrow borrow;
    std::vector<float>& old = borrow.values();
    // Every cell reads values from before this call, because layer is overwritten cell by cell as
    // the loops go.
    old.assign(layer.begin(), layer.end());
    if (width == 0 || height == 0) return;
    const auto update = [&](std::uint64_t i, float mean) {
        const float o = old[i];
        // Moves the cell a fraction rate toward the mean, then scales it by keep: old 4, mean 8,
        // rate 0.5 and keep 0.9 give 0.9 × (4 + 2) = 5.4.
        layer[i] = keep * (o + rate * (mean - o));
    };
    // Border cells average over the neighbours they have, in the order left,
    // right, up, down.
    const auto border = [&](std::uint64_t x, std::uint64_t y) {
        const std::uint64_t i = x + y * width;
        float sum = 0.0f;
        int count = 0;
        const auto add = [&](std::uint64_t j) {
            sum += old[j];
            ++count;
        };
        if (x > 0) add(i - 1);
        if (x + 1 < width) add(i + 1);
        if (y > 0) add(i - width);
        if (y + 1 < height) add(i + width);
        // A cell with no neighbours, as in a 1 by 1 grid, takes its own value as the mean, so keep
        // only scales it.
        update(i, count > 0 ? sum / static_cast<float>(count) : old[i]);
    };
    for (std::uint64_t y = 0; y < height; ++y) {
        // The first and last rows, and grids under 3 wide that have no interior column, go through
        // the neighbour count cell by cell.
        if (y == 0 || y + 1 == height || width < 3) {
            for (std::uint64_t x = 0; x < width; ++x)
                border(x, y);
            continue;
        }
        border(0, y);
        const float* o = old.data() + y * width;
        const float* up = o - width;
        const float* down = o + width;
        float* out = layer.data() + y * width;
        for (std::uint64_t x = 1; x + 1 < width; ++x) {
            // Adds in border's order: left, right, up, down. Multiplying by 0.25 is exact for a
            // division by 4.
            const float sum = ((o[x - 1] + o[x + 1]) + up[x]) + down[x];
            const float mean = sum * 0.25f;
            out[x] = keep * (o[x] + rate * (mean - o[x]));
        }
        border(width - 1, y);
    }
}

void diffuse_with(Grid& grid, float rate, float entropy) {
    // An entropy of 0.1 gives keep 0.9.
    const float keep = 1.0f - entropy;
    diffuse_layer(grid.materia, grid.width, grid.height, rate, keep);
    diffuse_layer(grid.psique, grid.width, grid.height, rate, keep);
    diffuse_layer(grid.poder, grid.width, grid.height, rate, keep);
}

void diffuse(Grid& grid, const SimParams& params) {
    diffuse_with(grid, params.diffusion_rate, params.entropy_rate);
    regrow_materia(grid, params);
}

void regrow_materia(Grid& grid, const SimParams& params) {
    // A rate that is not a number also returns here, since the comparison is then false.
    if (!(params.regrowth_rate > 0.0f)) return;
    // Parameters in locals and a select the compiler turns into vector code.
    const float capacity = params.carrying_capacity;
    const float rate = params.regrowth_rate;
    for (float& m : grid.materia) {
        // Cells at or above capacity keep their value. Below it, capacity 10, m 4 and rate 0.1
        // give 4 + 6 × 0.1 = 4.6.
        const float gap = capacity - m;
        m = m + (gap > 0.0f ? gap : 0.0f) * rate;  // max(gap, 0): 0 for a gap that is not a number
    }
}

void saturate_fields(Grid& grid, float cap) {
    // A cap of zero, below zero or not a number turns this off. A value that is not a number stays
    // as it is, because the comparison is false.
    if (!(cap > 0.0f)) return;
    for (auto* layer : {&grid.materia, &grid.psique, &grid.poder, &grid.oro, &grid.degradacion})
        for (float& v : *layer)
            v = v > cap ? cap : v;  // a select, not a branch, so it vectorises
}

}  // namespace florvane
