#include "florvane-voxel/voxelize.hpp"

#include "column_row.hpp"

#include <florvane-render-plan/color.hpp>
#include <suite-base/check.hpp>
#include <suite-base/saturate.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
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

// column_height from the weighted sum; inlined into the passes over every
// column, and without a branch on the rounding, which follows the terrain's
// noise and would be mispredicted about every other column.
[[gnu::always_inline]] inline std::uint32_t height_of_sum(float s, const VoxelParams& params) {
    const float raw =
        vossmer::v3d::max_of(s, 0.0f) * params.height_scale + static_cast<float>(params.base_height);
    std::int64_t v = 0;
    if (std::fabs(raw) < 8388608.0f) {
        // Below 2²³ in magnitude the truncation is exact and fits 32 bits, and
        // so is the remainder; half of it or more rounds away from zero.
        const auto t = static_cast<std::int32_t>(raw);
        const float rest = raw - static_cast<float>(t);
        v = std::int64_t{t} + (rest >= 0.5f) - (rest <= -0.5f);
    } else {
        // From 2²³ on every float is integral; NaN gives 0.
        v = suite::saturate_cast<std::int64_t>(raw);
    }
    const std::int64_t cap = std::max<std::int64_t>(std::int64_t{params.max_height} - 1, 1);
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 1, cap));
}

// Colours compared bit for bit: "unchanged" must be exact, and a NaN colour
// must not count as changed every time.
bool same_color(const Rgba& a, const Rgba& b) {
    return std::memcmp(a.data(), b.data(), sizeof(Rgba)) == 0;
}

// One row of columns at a time: their heights and colours computed for the
// whole row, then the columns that change written a row of voxels at a time
// (column_row.hpp). Its storage is kept from row to row.
class RowPass {
  public:
    RowPass(const World& world, const ZWeights& weights, const VoxelParams& params, std::uint64_t cols,
            std::uint32_t cap)
        : world_(world),
          weights_(weights),
          params_(params),
          cols_(cols),
          cap_(cap),
          heights_(cols),
          colors_(cols) {}

    // Heights (limited to the cap) and colours of the columns of row z.
    void measure(std::uint64_t z) {
        const std::uint64_t first = world_.grid.width * z;
        measure_heights(first);
        cell_colors(world_, first, colors_, params_.palette);
        writes_.reset(cols_);
    }
    std::uint32_t height(std::uint64_t x) const { return heights_[x]; }
    const Rgba& color(std::uint64_t x) const { return colors_[x]; }

    // Column x of the row gets `n` voxels of its colour and loses those in
    // [n, top).
    void write(std::uint64_t x, std::uint32_t n, std::uint32_t top) { writes_.write(x, n, top, colors_[x]); }

    // The row's writes into the grid.
    void store(VoxelGrid& grid, std::uint32_t z) const { write_row(grid, z, writes_, cols_); }

  private:
    // column_height of every column of the row. The weighted sum is
    // `ZWeights::z_of` on layers read once for the whole row; a row that leaves
    // a layer goes through z_of itself, which stops the process there.
    void measure_heights(std::uint64_t first) {
        const Grid& g = world_.grid;
        const std::uint64_t end = first + cols_;
        if (end > g.materia.size() || end > g.psique.size() || end > g.poder.size() || end > g.oro.size() ||
            end > g.degradacion.size()) {
            for (std::uint64_t x = 0; x < cols_; ++x)
                heights_[x] = std::min(height_of_sum(weights_.z_of(g, first + x), params_), cap_);
            return;
        }
        const float *m = g.materia.data() + first, *p = g.psique.data() + first, *q = g.poder.data() + first,
                    *o = g.oro.data() + first, *d = g.degradacion.data() + first;
        const ZWeights& w = weights_;
        for (std::uint64_t x = 0; x < cols_; ++x) {
            const float s = (((w.materia * m[x] + w.psique * p[x]) + w.poder * q[x]) + w.oro * o[x]) +
                            w.degradacion * d[x];
            heights_[x] = std::min(height_of_sum(s, params_), cap_);
        }
    }

    const World& world_;
    const ZWeights& weights_;
    const VoxelParams& params_;
    std::uint64_t cols_;
    std::uint32_t cap_;
    std::vector<std::uint32_t> heights_;
    std::vector<Rgba> colors_;
    ColumnRow writes_;
};

// The box of the cells a pass writes, grown row by row as `VoxelGrid` grows
// its dirty box cell by cell, and merged into it at the end.
struct Written {
    std::optional<vossmer::v3d::DirtyBox> box;

    // Voxels 0 ..= top of columns x0 ..= x1 of row z.
    void grow(std::uint32_t x0, std::uint32_t x1, std::uint32_t top, std::uint32_t z) {
        if (!box) {
            box = vossmer::v3d::DirtyBox{{x0, 0, z}, {x1, top, z}};
            return;
        }
        box->min = {std::min(box->min.x, x0), 0, std::min(box->min.z, z)};
        box->max = {std::max(box->max.x, x1), std::max(box->max.y, top), std::max(box->max.z, z)};
    }
    void merge_into(VoxelGrid& grid) const {
        if (!box) return;
        if (!grid.dirty) {
            grid.dirty = box;
            return;
        }
        vossmer::v3d::DirtyBox& d = *grid.dirty;
        d.min = {std::min(d.min.x, box->min.x), std::min(d.min.y, box->min.y), std::min(d.min.z, box->min.z)};
        d.max = {std::max(d.max.x, box->max.x), std::max(d.max.y, box->max.y), std::max(d.max.z, box->max.z)};
    }
};

// The detail bytes that writing column (x, z) as `set` and `clear` would
// leave: the grid's brush under its n new voxels, when it has one, and zero
// in the cleared ones [n, top).
void column_detail(VoxelGrid& grid, std::uint32_t x, std::uint32_t z, std::uint32_t n, std::uint32_t top) {
    const std::uint64_t stride = std::uint64_t{grid.dims.x} * 2;
    std::uint8_t* d = &grid.detail[(x + std::uint64_t{grid.dims.x} * std::uint64_t{grid.dims.y} * z) * 2];
    if (grid.detail_brush)
        for (std::uint32_t y = 0; y < n; ++y)
            std::memcpy(d + y * stride, grid.detail_brush->data(), 2);
    for (std::uint32_t y = n; y < top; ++y)
        std::memset(d + y * stride, 0, 2);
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
    RowPass pass(world, weights, params, cols, grid_cap(grid));
    Written written;
    std::uint64_t rewritten = 0;
    for (std::uint64_t z = 0; z < rows; ++z) {
        pass.measure(z);
        const auto cz = static_cast<std::uint32_t>(z);
        // The columns written in this row: x from x_lo to x_hi, voxels up to
        // y_hi (set_column and clear grow the dirty box over these).
        std::uint32_t x_lo = 0, x_hi = 0, y_hi = 0;
        bool any = false;
        for (std::uint64_t x = 0; x < cols; ++x) {
            const std::uint32_t h = pass.height(x);
            const Rgba& c = pass.color(x);
            ColumnEntry& e = entries[x + width * z];
            if (e.valid && e.height == h && same_color(e.color, c)) continue;

            // What set_column and clear would write: voxels past the grid's top
            // are left out, and a column that was never written clears nothing.
            const std::uint32_t n = std::min(h, grid.dims.y);
            const std::uint32_t top = e.valid ? std::min(e.height, grid.dims.y) : 0;
            e = {true, h, c};
            ++rewritten;
            const std::uint32_t reach = std::max(n, top);
            if (reach == 0) continue;
            const auto cx = static_cast<std::uint32_t>(x);
            pass.write(x, n, top);
            if (grid.detail_brush || top > n) column_detail(grid, cx, cz, n, top);
            if (!any) x_lo = cx;
            x_hi = cx;
            y_hi = std::max(y_hi, reach - 1);
            any = true;
        }
        if (!any) continue;
        pass.store(grid, cz);
        written.grow(x_lo, x_hi, y_hi, cz);
    }
    written.merge_into(grid);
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
    RowPass pass(world, weights, params, cols, grid_cap(grid));
    for (std::uint64_t z = 0; z < rows; ++z) {
        pass.measure(z);
        const auto cz = static_cast<std::uint32_t>(z);
        for (std::uint64_t x = 0; x < cols; ++x) {
            const std::uint32_t n = std::min(pass.height(x), grid.dims.y);
            pass.write(x, n, 0);
            if (grid.detail_brush) column_detail(grid, static_cast<std::uint32_t>(x), cz, n, 0);
        }
        pass.store(grid, cz);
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
