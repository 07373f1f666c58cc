#pragma once
// The voxel writes of one row of columns (one z), done a row of voxels at a
// time: for each height y, the voxels of up to kLanes neighbouring columns are
// shaded and stored together, so the shading vectorises across the columns and
// the stores run along memory.

#include <florvane-render-plan/plan.hpp>
#include <vossmer-3d/voxel_grid.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace florvane {

// Columns are shaded this many at a time.
inline constexpr std::size_t kLanes = 8;

// What to do with each column of a row, by x; every array padded to whole
// blocks of kLanes with columns left as they are.
struct ColumnRow {
    std::vector<std::uint32_t> height;  // voxels y < height written, shaded; 0 leaves the column
    std::vector<std::uint32_t> top;     // voxels y in [height, top) cleared; none when top <= height
    std::vector<float> span;            // height − 1 as a float, the denominator of the shading
    std::vector<float> r, g, b;         // the unshaded colour, a NaN channel as 0
    // Scratch of `write_row`, per block: the highest voxel written plus one,
    // and the lowest column.
    mutable std::vector<std::uint32_t> reach, floor;

    // `cols` columns, all left as they are.
    void reset(std::size_t cols);

    // Column x: `height` voxels of colour c (alpha not used) from y = 0, then
    // the voxels up to `top` cleared.
    void write(std::size_t x, std::uint32_t height, std::uint32_t top, const Rgba& c) {
        this->height[x] = height;
        this->top[x] = top;
        span[x] = static_cast<float>(height - 1);
        r[x] = c[0] == c[0] ? c[0] : 0.0f;
        g[x] = c[1] == c[1] ? c[1] : 0.0f;
        b[x] = c[2] == c[2] ? c[2] : 0.0f;
    }
};

// Writes the first `cols` columns of `row` into row z of the grid: a voxel y
// below its column's height gets the shaded colour with alpha 255, one in
// [height, top) becomes 0, 0, 0, 0; every other voxel keeps its bytes. Shading
// of a column of height h: s = 1 when h = 1, else 0.55 + 0.45 × y / (h − 1);
// each channel byte is round(clamp(s × channel, 0, 1) × 255), half away from
// zero. Heights and tops are at most the grid's height, cols at most its
// width, z below its depth. Touches neither detail bytes nor the dirty box.
void write_row(vossmer::v3d::VoxelGrid& grid, std::uint32_t z, const ColumnRow& row, std::size_t cols);

}  // namespace florvane
