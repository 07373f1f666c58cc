#pragma once
// Social contagion: every agent's traits move toward the mean of its neighbours
// within the social radius, synchronously. From 256 agents on, neighbours come
// from a uniform grid of cells as wide as the radius.

#include <florvane-core/params.hpp>
#include <florvane-core/world.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace florvane {

// A uniform grid of cells over points. The point indices of all cells lie in one
// array, cell by cell in row-major order and ascending within a cell, so that a
// rebuild reuses its storage and a row of neighbouring cells is one range.
struct CellIndex {
    std::vector<std::uint32_t> starts;  // cols × rows + 1 offsets into items
    std::vector<std::uint32_t> items;
    std::uint64_t cols = 1;
    std::uint64_t rows = 1;
    float cell_size = 1;

    // The point indices of row-major cell c, ascending.
    std::span<const std::uint32_t> cell(std::uint64_t c) const {
        return std::span<const std::uint32_t>(items).subspan(starts[c], starts[c + 1] - starts[c]);
    }

    // Indexes the points (xs[i], ys[i]). A cell size that is not positive stops
    // the process with "cell_size debe ser positivo".
    static CellIndex build(std::span<const float> xs, std::span<const float> ys, float x_min, float y_min,
                           float x_max, float y_max, float cell_size);
    // Like build, reusing this index's storage.
    void rebuild(std::span<const float> xs, std::span<const float> ys, float x_min, float y_min, float x_max,
                 float y_max, float cell_size);

    // Replaces `out` by the indices stored in the 3 × 3 block of cells around the
    // cell of (x, y), sorted ascending.
    void candidates_sorted(float x, float y, float x_min, float y_min, std::vector<std::uint32_t>& out) const;

  private:
    std::vector<std::uint64_t> cell_scratch;
    std::vector<std::uint32_t> fill_scratch;
    std::uint64_t cell_of(float v, float v_min, std::uint64_t count) const;
};

void apply_social_contagion(World& world, const SimParams& params);

}  // namespace florvane
