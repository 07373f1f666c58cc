#pragma once
// The world as the voxel renderer draws it: one column of voxels per grid cell,
// as tall as a weighted sum of the cell's layers and coloured like the 2D map's
// cell, and one box per sampled agent standing on its column, coloured by what
// the agent is doing. The world cell (x, y) becomes the column at (x, z = y).
//
// `ColumnCache` remembers what it last wrote into every column, so that a
// re-voxelisation rewrites only the columns that changed and the grid's dirty
// box covers only them. Nothing here keeps state besides the cache.

#include <florvane-core/world.hpp>
#include <florvane-iso/iso.hpp>
#include <florvane-render-plan/config.hpp>
#include <vossmer-3d/voxel_grid.hpp>
#include <vossmer-3d/voxel_scene.hpp>

#include <cstdint>
#include <vector>

namespace florvane {

// How columns are built; the defaults are the application's.
struct VoxelParams {
    Palette palette;                // only the colours of a cell's layers and its background are read
    std::uint32_t max_height = 48;  // a column is at most max_height − 1 voxels (and at least 1)
    std::uint32_t base_height = 2;  // added to every column before clamping
    float height_scale = 0.35f;     // voxels per unit of weighted layer sum
};

// The height of the column of cell `idx`: round(max(weighted sum, 0) ×
// height_scale + base_height), half away from zero (a NaN sum as 0), then
// within [1, max(max_height − 1, 1)]. The weighted sum is `weights.z_of`.
std::uint32_t column_height(const World& world, const ZWeights& weights, const VoxelParams& params,
                            std::uint64_t idx);

// What a column last received: its height and unshaded colour.
struct ColumnEntry {
    bool valid = false;  // false until the column is written once
    std::uint32_t height = 0;
    Rgba color{};
    bool operator==(const ColumnEntry&) const = default;
};

struct ColumnCache {
    std::vector<ColumnEntry> entries;  // x + width × z
    std::uint64_t width = 0;
    std::uint64_t depth = 0;

    // width × depth entries, none valid.
    ColumnCache(std::uint64_t width, std::uint64_t depth);

    // Rewrites every column whose height (limited to the grid's height − 1, at
    // least 1) or colour differs from the entry, over the area that the world,
    // the cache and the grid share; a shrinking column clears the voxels it no
    // longer covers. Returns the number of columns rewritten; 0 leaves the grid
    // and its dirty box untouched. Assumes nobody else writes those columns.
    std::uint64_t apply(vossmer::v3d::VoxelGrid& grid, const World& world, const ZWeights& weights,
                        const VoxelParams& params);
};

// Clears the whole grid, marks it all dirty and writes every column the grid and
// the world share.
void voxelize_into(vossmer::v3d::VoxelGrid& grid, const World& world, const ZWeights& weights,
                   const VoxelParams& params);

// A new grid of the world's width, max(max_height, 2) high and the world's rows
// deep, filled by `voxelize_into`, with no dirty box. Stops the process when the
// grid would hold more than 2^32 − 1 voxels.
vossmer::v3d::VoxelGrid voxelize(const World& world, const ZWeights& weights, const VoxelParams& params);

// The agent boxes: one agent in every ceil(n / 64), at most 64 boxes, and how
// many agents were left out.
struct LemmingEntities {
    std::vector<vossmer::v3d::Entity> entities;
    std::uint64_t left_out = 0;
    bool operator==(const LemmingEntities&) const = default;
};

// A box 0.84 wide and 1.7 tall standing on the column of the agent's cell (the
// column's full height, not limited by any grid), coloured by the agent's
// action; an action outside the table is grey.
LemmingEntities lemming_entities(const World& world, const ZWeights& weights, const VoxelParams& params);

}  // namespace florvane
