#include "florvane-voxel/voxelize.hpp"

#include "shade.hpp"

#include <florvane-render-plan/color.hpp>
#include <suite-base/check.hpp>
#include <suite-base/saturate.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <string>

namespace florvane {

namespace {

using vossmer::v3d::Rgb;
using vossmer::v3d::VoxelGrid;

// Box colours by action, in action order; any other action value is grey.
constexpr Rgb kActionColors[kActionCount] = {
    {235, 235, 240},  // Mover
    {205, 140, 70},   // Extraer
    {90, 150, 230},   // Sincronizar
    {90, 205, 130},   // Intercambiar
    {240, 215, 90},   // Replicar
    {220, 80, 75},    // Degradar
};
constexpr Rgb kUnknownActionColor{150, 150, 155};
constexpr std::uint64_t kMaxBoxes = 64;

// The tallest column a grid can show: its height − 1, at least 1.
std::uint32_t grid_cap(const VoxelGrid& grid) {
    return grid.dims.y > 1 ? grid.dims.y - 1 : 1;
}

// Scratch space shared by the columns of one pass.
struct ColumnWriter {
    ShadeRamp ramp;
    std::vector<std::uint32_t> words;

    // Column (x, z) of height h in colour c, shaded up the ramp.
    void write(VoxelGrid& grid, std::uint32_t x, std::uint32_t z, std::uint32_t h, const Rgba& c) {
        // Voxels above the grid would be ignored: shade only those that land.
        const std::span<const float> s = ramp.of(h).first(std::min(h, grid.dims.y));
        shade_column(s, c, words);
        const std::uint32_t* shaded = words.data();
        grid.set_column(x, z, s.size(), [shaded](std::uint32_t y) { return unpack(shaded[y]); });
    }
};

// std::round (half away from zero), inlined: the library call would be a
// noticeable part of a pass over every column. Below 2²³ in magnitude the
// truncation is exact and fits 32 bits; from there on every float is integral.
float round_half_away(float v) {
    if (!(std::fabs(v) < 8388608.0f)) return v;
    const float t = std::copysign(static_cast<float>(static_cast<std::int32_t>(v)), v);
    return std::fabs(v - t) >= 0.5f ? t + std::copysign(1.0f, v) : t;
}

// column_height from the weighted sum; inlined into the passes over every
// column.
[[gnu::always_inline]] inline std::uint32_t height_of_sum(float s, const VoxelParams& params) {
    const float raw =
        vossmer::v3d::max_of(s, 0.0f) * params.height_scale + static_cast<float>(params.base_height);
    const std::int64_t v = suite::saturate_cast<std::int64_t>(round_half_away(raw));
    const std::int64_t cap = std::max<std::int64_t>(std::int64_t{params.max_height} - 1, 1);
    if (v < 1) return 1;
    return static_cast<std::uint32_t>(std::min(v, cap));
}

// Colours compared bit for bit: "unchanged" must be exact, and a NaN colour
// must not count as changed every time.
bool same_color(const Rgba& a, const Rgba& b) {
    return std::memcmp(a.data(), b.data(), sizeof(Rgba)) == 0;
}

}  // namespace

std::uint32_t column_height(const World& world, const ZWeights& weights, const VoxelParams& params,
                            std::uint64_t idx) {
    return height_of_sum(weights.z_of(world.grid, idx), params);
}

ColumnCache::ColumnCache(std::uint64_t w, std::uint64_t d) : entries(w * d), width(w), depth(d) {}

std::uint64_t ColumnCache::apply(VoxelGrid& grid, const World& world, const ZWeights& weights,
                                 const VoxelParams& params) {
    const std::uint64_t rows = std::min({world.grid.height, depth, std::uint64_t{grid.dims.z}});
    const std::uint64_t cols = std::min({world.grid.width, width, std::uint64_t{grid.dims.x}});
    const std::uint32_t cap = grid_cap(grid);
    ColumnWriter writer;
    std::uint64_t rewritten = 0;
    for (std::uint64_t z = 0; z < rows; ++z)
        for (std::uint64_t x = 0; x < cols; ++x) {
            const std::uint64_t cell = x + world.grid.width * z;
            const std::uint32_t h = std::min(height_of_sum(weights.z_of(world.grid, cell), params), cap);
            const Rgba c = cell_color(world, cell, params.palette);
            ColumnEntry& e = entries[x + width * z];
            if (e.valid && e.height == h && same_color(e.color, c)) continue;

            const auto cx = static_cast<std::uint32_t>(x), cz = static_cast<std::uint32_t>(z);
            writer.write(grid, cx, cz, h, c);
            if (e.valid)
                for (std::uint32_t y = h; y < e.height; ++y)
                    grid.clear(cx, y, cz);
            e = {true, h, c};
            ++rewritten;
        }
    return rewritten;
}

void voxelize_into(VoxelGrid& grid, const World& world, const ZWeights& weights, const VoxelParams& params) {
    std::fill(grid.rgba.begin(), grid.rgba.end(), 0);
    std::fill(grid.detail.begin(), grid.detail.end(), 0);
    grid.dirty.reset();
    if (grid.voxel_count() > 0)
        grid.dirty = vossmer::v3d::DirtyBox{{0, 0, 0}, {grid.dims.x - 1, grid.dims.y - 1, grid.dims.z - 1}};

    const std::uint64_t rows = std::min(world.grid.height, std::uint64_t{grid.dims.z});
    const std::uint64_t cols = std::min(world.grid.width, std::uint64_t{grid.dims.x});
    const std::uint32_t cap = grid_cap(grid);
    ColumnWriter writer;
    for (std::uint64_t z = 0; z < rows; ++z)
        for (std::uint64_t x = 0; x < cols; ++x) {
            const std::uint64_t cell = x + world.grid.width * z;
            const std::uint32_t h = std::min(height_of_sum(weights.z_of(world.grid, cell), params), cap);
            writer.write(grid, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(z), h,
                         cell_color(world, cell, params.palette));
        }
}

VoxelGrid voxelize(const World& world, const ZWeights& weights, const VoxelParams& params) {
    const std::uint64_t w = world.grid.width, d = world.grid.height;
    const std::uint32_t h = std::max<std::uint32_t>(params.max_height, 2);
    if (w > std::numeric_limits<std::uint32_t>::max() || d > std::numeric_limits<std::uint32_t>::max())
        suite::fatal("rejilla de vóxeles fuera de rango: " + std::to_string(w) + " × " + std::to_string(h) +
                     " × " + std::to_string(d) + " vóxeles no caben en 32 bits");
    VoxelGrid grid({static_cast<std::uint32_t>(w), h, static_cast<std::uint32_t>(d)});
    voxelize_into(grid, world, weights, params);
    grid.dirty.reset();
    return grid;
}

LemmingEntities lemming_entities(const World& world, const ZWeights& weights, const VoxelParams& params) {
    const Lemmings& agents = world.lemmings;
    const std::uint64_t n = agents.size();
    LemmingEntities out;
    if (n == 0) return out;
    const std::uint64_t stride = (n + kMaxBoxes - 1) / kMaxBoxes;
    for (std::uint64_t i = 0; i < n && out.entities.size() < kMaxBoxes; i += stride) {
        const float x = agents.x[i], y = agents.y[i];
        const auto [cx, cy] = world.grid.clamp_cell(x, y);
        const float h = static_cast<float>(column_height(world, weights, params, world.grid.index(cx, cy)));
        const std::uint8_t action = agents.action[i];
        out.entities.push_back({{x + 0.5f, h + 0.85f, y + 0.5f},
                                {0.42f, 0.85f, 0.42f},
                                action < kActionCount ? kActionColors[action] : kUnknownActionColor});
    }
    out.left_out = n - out.entities.size();
    return out;
}

}  // namespace florvane
