/*
 * Builds a uniform-grid cell index over agent positions with a counting sort and answers 3 × 3
 * neighbourhood queries from it. Social contagion uses that index. It first copies every agent's
 * traits into thread-local scratch, so each agent is averaged over its neighbours' pre-step values
 * and the order of agents changes nothing. Neighbours come either from the index or from a full
 * scan. Both paths feed the same consider step in ascending index order, so their double sums and
 * results agree.
 */
#include "florvane-physics/contagion.hpp"

#include "float_ops.hpp"

#include <suite-base/check.hpp>
#include <suite-base/saturate.hpp>

#include <algorithm>
#include <cmath>

namespace florvane {

using ops::sq;

namespace {

std::uint64_t cell_count(float extent, float cell_size) {
    // Cells per axis, at least 1. Example: an extent of 10 with cells 3 wide gives ceil(3.33) = 4;
    // an extent below the cell size gives 1.
    const std::uint64_t n =
        suite::saturate_cast<std::uint64_t>(std::ceil(std::max(extent, cell_size) / cell_size));
    return std::max<std::uint64_t>(n, 1);
}

}  // namespace

CellIndex CellIndex::build(std::span<const float> xs, std::span<const float> ys, float x_min, float y_min,
                           float x_max, float y_max, float cell_size) {
    CellIndex index;
    index.rebuild(xs, ys, x_min, y_min, x_max, y_max, cell_size);
    return index;
}

void CellIndex::rebuild(std::span<const float> xs, std::span<const float> ys, float x_min, float y_min,
                        float x_max, float y_max, float size) {
    suite::check(size > 0.0f, "cell_size debe ser positivo");
    suite::check(ys.size() >= xs.size(), "CellIndex: faltan coordenadas y");
    cell_size = size;
    cols = cell_count(x_max - x_min, size);
    rows = cell_count(y_max - y_min, size);
    // A counting sort: sizes, then offsets, then the indices in ascending order.
    starts.assign(cols * rows + 1, 0);
    cell_scratch.resize(xs.size());
    for (std::uint64_t i = 0; i < xs.size(); ++i) {
        const std::uint64_t c = cell_of(xs[i], x_min, cols) + cell_of(ys[i], y_min, rows) * cols;
        cell_scratch[i] = c;
        // starts[c + 1] counts cell c, so after the prefix sum starts[c] is where cell c begins.
        // Example: two cells with points in cells {1, 0, 1} give counts [0, 1, 2], sums [0, 1, 3]
        // and items [1, 0, 2].
        ++starts[c + 1];
    }
    for (std::uint64_t c = 1; c < starts.size(); ++c)
        starts[c] += starts[c - 1];
    items.resize(xs.size());
    // Per-cell write cursors; filling in ascending i keeps each cell's indices ascending.
    fill_scratch.assign(starts.begin(), starts.end() - 1);
    for (std::uint64_t i = 0; i < xs.size(); ++i)
        items[fill_scratch[cell_scratch[i]]++] = static_cast<std::uint32_t>(i);
}

std::uint64_t CellIndex::cell_of(float v, float v_min, std::uint64_t count) const {
    const std::int64_t c = suite::saturate_cast<std::int64_t>(std::floor((v - v_min) / cell_size));
    // Positions before the minimum land in the first cell and those past the maximum in the last,
    // so every point gets a cell.
    if (c <= 0) return 0;
    return std::min(static_cast<std::uint64_t>(c), count - 1);
}

void CellIndex::candidates_sorted(float x, float y, float x_min, float y_min,
                                  std::vector<std::uint32_t>& out) const {
    out.clear();
    const std::uint64_t cx = cell_of(x, x_min, cols);
    const std::uint64_t cy = cell_of(y, y_min, rows);
    // The block is clipped at the grid edges, so a corner cell yields a 2 × 2 block.
    const std::uint64_t r0 = cy > 0 ? cy - 1 : 0;
    const std::uint64_t r1 = std::min(cy + 1, rows - 1);
    const std::uint64_t c0 = cx > 0 ? cx - 1 : 0;
    const std::uint64_t c1 = std::min(cx + 1, cols - 1);
    for (std::uint64_t r = r0; r <= r1; ++r) {
        // Neighbouring cells of one row are one range of items.
        const auto first = items.begin() + starts[c0 + r * cols];
        const auto last = items.begin() + starts[c1 + r * cols + 1];
        out.insert(out.end(), first, last);
    }
    // Sorted so callers visit candidates in ascending index order, the same order as a full scan.
    std::sort(out.begin(), out.end());
}

namespace {

// Reused between ticks on one thread, so contagion allocates nothing once warm.
struct ContagionScratch {
    std::vector<Psi> old;
    std::vector<float> old5;
    std::vector<std::uint32_t> candidates;
    CellIndex index;
};
// One scratch per thread, so worlds stepped on different threads do not share buffers.
thread_local ContagionScratch contagion_scratch;

}  // namespace

void apply_social_contagion(World& world, const SimParams& params) {
    Lemmings& l = world.lemmings;
    const std::uint64_t n = l.size();
    const float radius = params.social_radius;
    // Nothing happens with a non-positive radius or rate, or with fewer than two agents.
    if (radius <= 0.0f || params.contagion_rate <= 0.0f || n <= 1) return;
    const float r2 = radius * radius;
    const bool homophily = params.homophily_threshold > 0.0f;
    const float h2 = params.homophily_threshold * params.homophily_threshold;
    // The fifth trait joins only when big_five is set and psi5 has one entry per agent.
    const bool five = params.big_five && l.psi5.size() == n;
    const double rate = params.contagion_rate;

    ContagionScratch& s = contagion_scratch;
    s.old.assign(l.psi.begin(), l.psi.end());
    if (five) s.old5.assign(l.psi5.begin(), l.psi5.end());

    // Cells as wide as the radius hold every neighbour in the 3 × 3 block around
    // an agent; wider cells hold a superset, which the distance test then trims,
    // so widening them for a tiny radius changes no result and keeps the index
    // small. A radius that is not finite reaches everyone: scan everyone.
    const bool indexed = n >= 256 && std::isfinite(radius);
    if (indexed) {
        const float x_max = std::max(static_cast<float>(world.grid.width - 1), radius);
        const float y_max = std::max(static_cast<float>(world.grid.height - 1), radius);
        // Cells are at least one 128th of the larger extent, which keeps them to about 128 per
        // axis. Example: a 1000-wide grid with radius 1 gives cells 999 / 128 ≈ 7.8 wide.
        const float min_cell = std::max(x_max, y_max) / 128.0f;
        s.index.rebuild(l.x, l.y, 0.0f, 0.0f, x_max, y_max, std::max(radius, min_cell));
    }

    for (std::uint64_t a = 0; a < n; ++a) {
        double sum[4] = {0, 0, 0, 0};
        double sum5 = 0;
        std::uint64_t count = 0;
        const auto consider = [&](std::uint64_t b) {
            if (b == a) return;
            const float d2 = sq(l.x[b] - l.x[a]) + sq(l.y[b] - l.y[a]);
            if (d2 > r2) return;
            // Homophily leaves out neighbours whose trait vectors, including the fifth trait when
            // present, lie farther than the threshold in Euclidean distance.
            if (homophily) {
                float t2 = 0.0f;
                for (std::size_t k = 0; k < 4; ++k)
                    t2 += sq(s.old[b][k] - s.old[a][k]);
                if (five) t2 += sq(s.old5[b] - s.old5[a]);
                if (t2 > h2) return;
            }
            for (std::size_t k = 0; k < 4; ++k)
                sum[k] += static_cast<double>(s.old[b][k]);
            if (five) sum5 += static_cast<double>(s.old5[b]);
            ++count;
        };
        if (indexed) {
            s.index.candidates_sorted(l.x[a], l.y[a], 0.0f, 0.0f, s.candidates);
            for (const std::uint32_t b : s.candidates)
                consider(b);
        } else {
            for (std::uint64_t b = 0; b < n; ++b)
                consider(b);
        }
        // An agent with no qualifying neighbour keeps its traits.
        if (count == 0) continue;
        const double c = static_cast<double>(count);
        for (std::size_t k = 0; k < 4; ++k) {
            const double o = s.old[a][k];
            // Blended in double. Example: old 0.2, neighbour mean 0.6 and rate 0.5 give 0.4; rate
            // 1 takes the mean outright.
            l.psi[a][k] = static_cast<float>(o + (sum[k] / c - o) * rate);
        }
        if (five) {
            const double o = s.old5[a];
            l.psi5[a] = static_cast<float>(o + (sum5 / c - o) * rate);
        }
    }
}

}  // namespace florvane
