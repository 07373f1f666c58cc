/*
 * Checks column heights, voxel shading, the column cache, whole-grid voxelisation and the agent
 * boxes, mostly against tables of worked numbers. The row-at-a-time cache is also checked against
 * PlainCache, which follows the rule one voxel at a time through set and clear, with
 * reference_byte standing in for the shading. Helpers read voxels straight out of the grid's RGBA
 * bytes: `voxel` finds one voxel and `column_of` finds a column's filled height. relief_world and
 * crowd build small worlds whose heights and agent positions can be worked out by hand.
 */
#include <florvane-voxel/voxelize.hpp>

#include <florvane-render-plan/color.hpp>
#include <suite-base/saturate.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace florvane {
namespace {

using vossmer::v3d::DirtyBox;
using vossmer::v3d::Entity;
using vossmer::v3d::Rgb;
using vossmer::v3d::UVec3;
using vossmer::v3d::Vec3;
using vossmer::v3d::VoxelGrid;

// Only materia weighs in, so a column's height is base_height + materia × height_scale, rounded
// and capped.
const ZWeights kMateria{1, 0, 0, 0, 0};

// The application's parameters but for the sizes given.
VoxelParams sized(std::uint32_t max_height, std::uint32_t base_height, float height_scale) {
    VoxelParams p;
    p.max_height = max_height;
    p.base_height = base_height;
    p.height_scale = height_scale;
    return p;
}

struct Voxel {
    std::uint8_t r, g, b, a;
    bool operator==(const Voxel&) const = default;
};

// Voxel bytes are laid out x fastest, then y, then z, four bytes each. In a {2, 8, 1} grid, voxel
// (1, 1, 0) starts at byte (1 + 2 × 1) × 4 = 12.
Voxel voxel(const VoxelGrid& g, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    const std::uint64_t i = (x + std::uint64_t{g.dims.x} * (y + std::uint64_t{g.dims.y} * z)) * 4;
    return {g.rgba[i], g.rgba[i + 1], g.rgba[i + 2], g.rgba[i + 3]};
}

// Voxels in column (x, z) from y = 0 up to the first empty one.
std::uint32_t column_of(const VoxelGrid& g, std::uint32_t x, std::uint32_t z) {
    std::uint32_t y = 0;
    while (y < g.dims.y && voxel(g, x, y, z).a != 0)
        ++y;
    return y;
}

// Each row is traced through height_of_sum. For materia 200 the raw height is 200 × 0.35 + 2 = 72;
// the cap is 48 − 1 = 47, or 99 when max_height is 100. max_height 0 gives max(−1, 1) = 1. An
// infinite sum saturates and then clamps to the cap. A scale of −1 gives 10 × −1 + 2 = −8, which
// clamps up to 1. The NaN row expects the base, so a NaN sum counts as zero.
TEST(ColumnHeight, Table) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float materia, degradacion;
        ZWeights weights;
        std::uint32_t max_height, base_height;
        float height_scale;
        std::uint32_t height;
    };
    const Case cases[] = {
        {"all layers zero", 0, 0, kMateria, 48, 2, 0.35f, 2},
        {"materia 200 clamped to 47", 200, 0, kMateria, 48, 2, 0.35f, 47},
        {"materia 200 under a high budget", 200, 0, kMateria, 100, 2, 0.35f, 72},
        {"negative sum counts as 0", -50, 0, kMateria, 48, 2, 0.35f, 2},
        {"base 0 with a zero sum", 0, 0, kMateria, 48, 0, 0.35f, 1},
        {"max_height 0 gives cap 1", 200, 0, kMateria, 0, 2, 0.35f, 1},
        {"max_height 1 gives cap 1", 200, 0, kMateria, 1, 2, 0.35f, 1},
        {"NaN layer gives the base", kNaN, 0, kMateria, 48, 2, 0.35f, 2},
        {"infinite layer saturates to the cap", kInf, 0, kMateria, 48, 2, 0.35f, 47},
        {"half rounds up", 1, 0, kMateria, 48, 0, 2.5f, 3},
        {"below half rounds down", 1, 0, kMateria, 48, 0, 2.49f, 2},
        {"just below half rounds down", 1, 0, kMateria, 48, 0, 2.4999998f, 2},
        {"a huge scale saturates to the cap", 1, 0, kMateria, 48, 2, 1e30f, 47},
        {"a negative scale gives 1", 10, 0, kMateria, 48, 2, -1.0f, 1},
        {"other weights", 0, 10, {0, 0, 0, 0, 1}, 48, 2, 0.35f, 6},  // 2 + 3.5
        {"weights that cancel", 10, 10, {1, 0, 0, 0, -1}, 48, 2, 0.35f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A one-cell world, so index 0 is the only column and every layer not set stays zero.
        World w(1, 1);
        w.grid.materia[0] = c.materia;
        w.grid.degradacion[0] = c.degradacion;
        EXPECT_EQ(column_height(w, c.weights, sized(c.max_height, c.base_height, c.height_scale), 0),
                  c.height);
    }
}

// Materia 3 at base 1 gives 1 + 3 × 0.35 = 2.05, so 2 voxels. Shading is 0.55 at the bottom and
// 1.0 at the top: 0.5 × 0.55 × 255 = 70.125 rounds to 70, and 0.5 × 255 = 127.5 rounds to 128.
// Cell 1 is a single voxel at full shade: its 2.0 channel clamps to 255, and its alpha is 255
// whatever the palette's 0.3. Both columns are new, so apply reports 2.
TEST(Voxelize, ColumnShading) {
    VoxelParams params;
    params.palette.materia = {1.0f, 0.5f, 0.2f, 1};
    params.palette.background = {0.2f, 0.4f, 2.0f, 0.3f};  // a channel above 1 saturates
    params.base_height = 1;
    World w(2, 1);
    w.grid.materia[0] = 3;  // 1 + 1.05 → 2 voxels of the materia colour; cell 1 stays 1 voxel of background
    VoxelGrid g({2, 8, 1});
    ColumnCache cache(2, 1);
    ASSERT_EQ(cache.apply(g, w, kMateria, params), 2u);
    struct Case {
        const char* name;
        std::uint32_t x, y;
        Voxel v;
    };
    const Case cases[] = {
        {"2-voxel bottom at 0.55", 0, 0, {140, 70, 28, 255}},
        {"2-voxel top at 1.0", 0, 1, {255, 128, 51, 255}},
        {"above the column", 0, 2, {0, 0, 0, 0}},
        {"1-voxel column at 1.0", 1, 0, {51, 102, 255, 255}},
        {"above the 1-voxel column", 1, 1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(voxel(g, c.x, c.y, 0), c.v);
    }
}

// The shading written as plainly as it reads: round(clamp(s × channel, 0, 1) ×
// 255), half away from zero.
std::uint8_t reference_byte(float channel, std::uint32_t y, std::uint32_t h) {
    const float s = h == 1 ? 1.0f : 0.55f + 0.45f * static_cast<float>(y) / static_cast<float>(h - 1);
    return suite::saturate_cast<std::uint8_t>(
        std::round(vossmer::v3d::clamp_of(s * channel, 0.0f, 1.0f) * 255.0f));
}

// The list holds 10 fixed values plus 9 values for each of 255 boundaries, 2305 in all. They are
// taken three at a time as RGB. Since 2305 is not a multiple of 3, the last triple wraps around to
// the start through the modulo.
TEST(Voxelize, ShadingMatchesTheReferenceRounding) {
    // Channel values around every rounding boundary (k + 0.5) / 255, some a few
    // steps away in both directions, and values outside [0, 1].
    std::vector<float> channels = {0.0f, -0.0f, 1.0f, -0.3f, 1.7f, 2.0f, NAN, INFINITY, -INFINITY, 1e-30f};
    for (int k = 0; k < 255; ++k) {
        float up = (static_cast<float>(k) + 0.5f) / 255.0f, down = up;
        channels.push_back(up);
        for (int step = 0; step < 4; ++step) {
            up = std::nextafter(up, 2.0f);
            down = std::nextafter(down, -1.0f);
            channels.push_back(up);
            channels.push_back(down);
        }
    }
    // With every layer zero, the height is base_height, which is h here.
    World w(1, 1);  // all layers zero: the column takes the background colour as stored
    // 47 is the cap of a 48-high grid under the default max_height, so the tallest case still
    // fits.
    for (std::uint32_t h : {1u, 2u, 3u, 9u, 14u, 47u}) {
        VoxelParams params;
        params.base_height = h;
        for (std::size_t i = 0; i < channels.size(); i += 3) {
            params.palette.background = {channels[i], channels[(i + 1) % channels.size()],
                                         channels[(i + 2) % channels.size()], 1.0f};
            VoxelGrid g({1, 48, 1});
            // A fresh cache each time means the column is always written, never skipped as
            // unchanged.
            ColumnCache(1, 1).apply(g, w, kMateria, params);
            for (std::uint32_t y = 0; y < h; ++y) {
                const Voxel want{reference_byte(params.palette.background[0], y, h),
                                 reference_byte(params.palette.background[1], y, h),
                                 reference_byte(params.palette.background[2], y, h), 255};
                ASSERT_EQ(voxel(g, 0, y, 0), want) << "h " << h << " y " << y << " channels from " << i;
            }
        }
    }
}

// The cache written as plainly as the rule reads: one column at a time, one
// voxel at a time through `set` and `clear`, with `column_height`, `cell_color`
// and reference_byte.
struct PlainCache {
    std::vector<ColumnEntry> entries;
    std::uint64_t width, depth;

    PlainCache(std::uint64_t w, std::uint64_t d) : entries(w * d), width(w), depth(d) {}

    std::uint64_t apply(VoxelGrid& g, const World& w, const ZWeights& weights, const VoxelParams& params) {
        const std::uint64_t rows = std::min({w.grid.height, depth, std::uint64_t{g.dims.z}});
        const std::uint64_t cols = std::min({w.grid.width, width, std::uint64_t{g.dims.x}});
        // Kept the same as the grid cap in voxelize.cpp: a grid one voxel high still allows height
        // 1.
        const std::uint32_t cap = g.dims.y > 1 ? g.dims.y - 1 : 1;
        std::uint64_t n = 0;
        for (std::uint32_t z = 0; z < rows; ++z)
            for (std::uint32_t x = 0; x < cols; ++x) {
                const std::uint64_t cell = x + w.grid.width * z;
                const std::uint32_t h = std::min(column_height(w, weights, params, cell), cap);
                const Rgba c = cell_color(w, cell, params.palette);
                ColumnEntry& e = entries[x + width * z];
                // Colours are compared bit for bit, so a NaN colour counts as unchanged when it
                // repeats, as same_color does.
                if (e.valid && e.height == h && std::memcmp(e.color.data(), c.data(), sizeof c) == 0)
                    continue;
                for (std::uint32_t y = 0; y < h; ++y)
                    g.set(
                        x, y, z,
                        {reference_byte(c[0], y, h), reference_byte(c[1], y, h), reference_byte(c[2], y, h)});
                // An entry that was never valid clears nothing, matching `top = 0` in
                // ColumnCache::apply.
                if (e.valid)
                    for (std::uint32_t y = h; y < e.height; ++y)
                        g.clear(x, y, z);
                // The entry is updated only after the writes, because the clear loop above reads
                // the old height.
                e = {true, h, c};
                ++n;
            }
        return n;
    }
};

// A world whose layers move as a society's do, with now and then a cell
// emptied, a negative, infinite or NaN value: the row-at-a-time cache must
// write every voxel, detail byte and dirty box exactly as the plain one.
TEST(ColumnCache, MatchesThePlainColumnByColumnCache) {
    std::mt19937 random(0x5EED);
    // The top 24 bits of each 32-bit draw, scaled by 2⁻²⁴, give a float in [0, 1) with no
    // rounding.
    const auto unit = [&] { return static_cast<float>(random() >> 8) * (1.0f / 16777216.0f); };
    World w(37, 23);
    // Each layer value moves with chance 0.6; materia's step is 8 times wider. The 0.45 offset
    // makes the average step slightly positive. After that, the cell is fully emptied with chance
    // 2%, set to −3 with 0.5%, set to NaN with 0.3% and set to ±∞ with 0.2%.
    const auto stir = [&](World& world, float spread) {
        std::vector<float>* layers[] = {&world.grid.materia, &world.grid.psique, &world.grid.poder,
                                        &world.grid.oro, &world.grid.degradacion};
        for (std::uint64_t i = 0; i < world.grid.cell_count(); ++i) {
            for (std::size_t l = 0; l < 5; ++l) {
                float& v = (*layers[l])[i];
                if (unit() < 0.6f) v += (unit() - 0.45f) * spread * (l == 0 ? 8.0f : 1.0f);
            }
            const float odd = unit();
            if (odd < 0.02f) {
                for (std::vector<float>* layer : layers)
                    (*layer)[i] = 0.0f;
            } else if (odd < 0.025f) {
                (*layers[random() % 5])[i] = -3.0f;
            } else if (odd < 0.028f) {
                (*layers[random() % 5])[i] = std::numeric_limits<float>::quiet_NaN();
            } else if (odd < 0.03f) {
                (*layers[random() % 5])[i] = (random() % 2 ? 1 : -1) * std::numeric_limits<float>::infinity();
            }
        }
    };
    stir(w, 40.0f);

    VoxelParams odd_colours;
    odd_colours.palette.background = {2.0f, -0.5f, std::numeric_limits<float>::quiet_NaN(), 0.3f};
    odd_colours.palette.materia = {1.5f, 0.3f, std::numeric_limits<float>::infinity(), 1.0f};
    // Among the cases, the 12-high grid makes the cap 11 rather than max_height − 1, so the grid
    // clips the columns. The 21-wide cache leaves world columns 21..36 untouched. The brush case
    // makes column_detail write brush bytes under every column.
    const struct Case {
        const char* name;
        UVec3 grid;
        std::uint64_t cache_w, cache_d;
        ZWeights weights;
        VoxelParams params;
        bool brush;
    } cases[] = {
        {"the application's settings", {37, 48, 23}, 37, 23, kMateria, {}, false},
        {"a low grid clips the columns", {30, 12, 20}, 37, 23, kMateria, sized(48, 2, 0.35f), false},
        {"a grid one voxel high", {16, 1, 9}, 16, 9, kMateria, {}, false},
        {"a narrow cache, with a brush", {37, 48, 23}, 21, 23, kMateria, {}, true},
        {"all weights, colours outside [0, 1]",
         {40, 30, 30},
         40,
         30,
         {1, 0.5f, -0.25f, 2, 0.75f},
         odd_colours,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world = w;
        VoxelGrid fast(c.grid), plain(c.grid);
        if (c.brush) {
            fast.set_detail_brush(0.75f, 0.5f);
            plain.set_detail_brush(0.75f, 0.5f);
        }
        ColumnCache cache(c.cache_w, c.cache_d);
        PlainCache reference(c.cache_w, c.cache_d);
        for (int step = 0; step < 6; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            ASSERT_EQ(cache.apply(fast, world, c.weights, c.params),
                      reference.apply(plain, world, c.weights, c.params));
            ASSERT_EQ(fast.rgba, plain.rgba);
            ASSERT_EQ(fast.detail, plain.detail);
            ASSERT_EQ(fast.dirty, plain.dirty);
            ASSERT_EQ(cache.entries.size(), reference.entries.size());
            for (std::size_t i = 0; i < cache.entries.size(); ++i) {
                const ColumnEntry &a = cache.entries[i], &b = reference.entries[i];
                ASSERT_TRUE(a.valid == b.valid && a.height == b.height &&
                            std::memcmp(a.color.data(), b.color.data(), sizeof a.color) == 0)
                    << "entry " << i;
            }
            // Resetting the box on odd steps checks both paths of Written::merge_into: starting a
            // box, and widening one already there.
            if (step % 2 == 1) {  // the renderer takes the box now and then
                fast.dirty.reset();
                plain.dirty.reset();
            }
            // With spread 0 only the odd events fire, so most columns stay cached and only a few
            // are rewritten.
            stir(world, step == 3 ? 0.0f : 6.0f);  // one step changes only the odd cells
        }
    }
}

// A 6 × 5 world with a small relief.
World relief_world() {
    World w(6, 5);
    for (std::uint64_t i = 0; i < w.grid.cell_count(); ++i) {
        w.grid.materia[i] = static_cast<float>(i % 7) * 3;
        w.grid.oro[i] = static_cast<float>(i % 3);
    }
    return w;
}

// No column changes on the second apply, so Written never grows. The sentinel box and the voxel
// bytes must then be left exactly as they were.
TEST(ColumnCache, SecondApplyOfAnUnchangedWorldDoesNothing) {
    const World w = relief_world();
    VoxelGrid g({6, 48, 5});
    ColumnCache cache(6, 5);
    EXPECT_EQ(cache.apply(g, w, kMateria, {}), 30u);
    EXPECT_EQ(g.dirty, (DirtyBox{{0, 0, 0}, {5, 7, 4}}));  // tallest column: 2 + 18 × 0.35 = 8.3 → 8 voxels
    const DirtyBox sentinel{{1, 2, 3}, {1, 2, 3}};
    g.dirty = sentinel;
    const vossmer::v3d::ZeroedBytes before = g.rgba;
    EXPECT_EQ(cache.apply(g, w, kMateria, {}), 0u);
    EXPECT_EQ(g.dirty, sentinel);
    EXPECT_EQ(g.rgba, before);
    for (const ColumnEntry& e : cache.entries)
        EXPECT_TRUE(e.valid);
}

TEST(ColumnCache, ShrinkingAndGrowingColumns) {
    // Base 0 and scale 1 make each column's height equal its materia value.
    const VoxelParams params = sized(48, 0, 1);
    World w(2, 1);
    w.grid.materia = {10, 3};
    VoxelGrid g({2, 16, 1});
    g.set(0, 12, 0, {1, 2, 3});  // not the cache's: neither a shrink nor a growth may touch it
    ColumnCache cache(2, 1);
    ASSERT_EQ(cache.apply(g, w, kMateria, params), 2u);
    ASSERT_EQ(column_of(g, 0, 0), 10u);

    struct Step {
        const char* name;
        float materia;
        std::uint32_t column;
        std::optional<DirtyBox> dirty;
    };
    // The dirty box reaches max(new, old) − 1 in y. A shrink from 10 to 6 gives 10 − 1 = 9; a
    // growth from 6 to 8 gives 8 − 1 = 7. Because g.dirty is reset before each step, an unchanged
    // column leaves it at nullopt.
    const Step steps[] = {
        {"shrink 10 to 6 clears y 6..9", 6, 6, DirtyBox{{0, 0, 0}, {0, 9, 0}}},
        {"grow 6 to 8 writes y 0..7 only", 8, 8, DirtyBox{{0, 0, 0}, {0, 7, 0}}},
        {"same height", 8, 8, std::nullopt},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        g.dirty.reset();
        w.grid.materia[0] = s.materia;
        EXPECT_EQ(cache.apply(g, w, kMateria, params), s.dirty ? 1u : 0u);
        EXPECT_EQ(column_of(g, 0, 0), s.column);
        for (std::uint32_t y = s.column; y < 12; ++y)
            EXPECT_EQ(voxel(g, 0, y, 0).a, 0) << y;
        EXPECT_EQ(voxel(g, 0, 12, 0), (Voxel{1, 2, 3, 255}));
        EXPECT_EQ(g.dirty, s.dirty);
        EXPECT_EQ(cache.entries[0].height, s.column);
    }
}

TEST(ColumnCache, ColourChangeAloneRewritesItsColumn) {
    World w = relief_world();
    VoxelGrid g({6, 48, 5});
    ColumnCache cache(6, 5);
    ASSERT_EQ(cache.apply(g, w, kMateria, {}), 30u);
    g.dirty.reset();
    // Cell (3, 2) in a world 6 wide, which is index 15 in both the world and the cache.
    const std::uint64_t cell = 3 + 6 * 2;
    w.grid.psique[cell] += 0.001f;  // weight 0: the height stays, the colour moves a little
    EXPECT_EQ(cache.apply(g, w, kMateria, {}), 1u);
    const std::uint32_t h = cache.entries[cell].height;
    EXPECT_EQ(g.dirty, (DirtyBox{{3, 0, 2}, {3, h - 1, 2}}));
}

// Rows and columns are the smallest of world, cache and grid. For "mixed", the columns are min(6,
// 5, 4) = 4 and the rows are min(5, 2, 9) = 2, so 8 columns are rewritten.
TEST(ColumnCache, UsesTheSmallestOfWorldCacheAndGrid) {
    struct Case {
        const char* name;
        UVec3 grid;
        std::uint64_t cache_w, cache_d;
        std::uint64_t rewritten;
        std::uint32_t cols, rows;  // columns written: x < cols, z < rows
        std::uint32_t max_column;
    };
    const Case cases[] = {
        // World 6 × 5 throughout.
        {"grid narrowest", {2, 48, 5}, 6, 5, 10, 2, 5, 8},
        {"cache shallowest", {6, 48, 5}, 6, 3, 18, 6, 3, 8},
        {"world smallest", {9, 48, 9}, 9, 9, 30, 6, 5, 8},
        {"mixed", {4, 48, 9}, 5, 2, 8, 4, 2, 8},
        {"grid 4 high caps at 3", {6, 4, 5}, 6, 5, 30, 6, 5, 3},
        {"grid 1 high caps at 1", {6, 1, 5}, 6, 5, 30, 6, 5, 1},
    };
    const World w = relief_world();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoxelGrid g(c.grid);
        ColumnCache cache(c.cache_w, c.cache_d);
        EXPECT_EQ(cache.apply(g, w, kMateria, {}), c.rewritten);
        std::uint32_t tallest = 0;
        for (std::uint32_t z = 0; z < c.grid.z; ++z)
            for (std::uint32_t x = 0; x < c.grid.x; ++x) {
                const bool written = x < c.cols && z < c.rows;
                // Only the columns the cache wrote have any voxels, so height_at has no value
                // anywhere else.
                EXPECT_EQ(g.height_at(x, z).has_value(), written) << x << "," << z;
                tallest = std::max(tallest, column_of(g, x, z));
            }
        EXPECT_EQ(tallest, c.max_column);
    }
}

// voxelize makes the grid world width × max(max_height, 2) × world height. It clears the dirty box
// it filled, so a new grid starts with nothing dirty.
TEST(Voxelize, WholeGrid) {
    const World w = relief_world();
    const VoxelGrid g = voxelize(w, kMateria, {});
    EXPECT_EQ(g.dims, (UVec3{6, 48, 5}));
    EXPECT_EQ(g.dirty, std::nullopt);
    // The same voxels as a first cache apply.
    VoxelGrid cached({6, 48, 5});
    ColumnCache(6, 5).apply(cached, w, kMateria, {});
    EXPECT_EQ(g.rgba, cached.rgba);

    EXPECT_EQ(voxelize(w, kMateria, sized(0, 2, 0.35f)).dims, (UVec3{6, 2, 5}));
    EXPECT_EQ(voxelize(w, kMateria, sized(1, 2, 0.35f)).dims, (UVec3{6, 2, 5}));
}

// The old voxel at (7, 11, 3) and the old detail byte must be gone. The whole grid is marked
// dirty, and columns x ≥ 6 lie past the world's width of 6, so they stay empty.
TEST(Voxelize, IntoAnOldGridClearsItAndMarksItAllDirty) {
    const World w = relief_world();
    VoxelGrid g({8, 12, 4});
    g.set(7, 11, 3, {9, 9, 9});
    g.set_detail(0, 5, 0, 1, 1);
    voxelize_into(g, w, kMateria, {});
    EXPECT_EQ(g.dirty, (DirtyBox{{0, 0, 0}, {7, 11, 3}}));
    EXPECT_EQ(voxel(g, 7, 11, 3).a, 0);
    EXPECT_EQ(g.detail, vossmer::v3d::ZeroedBytes(8 * 12 * 4 * 2));
    for (std::uint32_t z = 0; z < 4; ++z)
        for (std::uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(column_of(g, x, z), x < 6 ? column_height(w, kMateria, {}, x + 6 * z) : 0)
                << x << "," << z;
}

// A 10 × 10 world with n agents; agent i stands at (i mod 10 + 0.25, i div 10 mod 10 + 0.5).
World crowd(std::uint64_t n) {
    World w(10, 10);
    for (std::uint64_t i = 0; i < n; ++i)
        w.lemmings.spawn(static_cast<float>(i % 10) + 0.25f, static_cast<float>(i / 10 % 10) + 0.5f, 1, {});
    return w;
}

// The stride is ⌈n / 64⌉. For 65 agents it is 2, sampling agents 0, 2, …, 64: 33 boxes, with 32
// left out. For 2500 agents it is 40, sampling agents 0 … 2480: 63 boxes, with 2437 left out.
TEST(LemmingEntities, Sampling) {
    struct Case {
        std::uint64_t agents, stride, boxes, left_out;
    };
    const Case cases[] = {
        {0, 1, 0, 0}, {1, 1, 1, 0}, {64, 1, 64, 0}, {65, 2, 33, 32}, {2500, 40, 63, 2437},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.agents);
        const World w = crowd(c.agents);
        const LemmingEntities out = lemming_entities(w, kMateria, {});
        ASSERT_EQ(out.entities.size(), c.boxes);
        EXPECT_EQ(out.left_out, c.left_out);
        for (std::uint64_t k = 0; k < c.boxes; ++k) {
            const std::uint64_t i = k * c.stride;
            EXPECT_EQ(out.entities[k].pos.x, w.lemmings.x[i] + 0.5f) << k;
            EXPECT_EQ(out.entities[k].pos.z, w.lemmings.y[i] + 0.5f) << k;
        }
    }
}

// A box sits 0.85 above its column height, with x and z offset by 0.5. Agent (2.7, 1.2) stands on
// cell (2, 1), whose height is 2 + 20 × 0.35 = 9, so its box centre is at y 9.85. The agent's
// position itself is never clamped; only the cell it reads its height from is.
TEST(LemmingEntities, BoxStandsOnItsColumn) {
    World w(4, 3);
    w.grid.materia[2 + 4 * 1] = 20;    // 2 + 7 = 9
    w.grid.materia[0 + 4 * 2] = 1000;  // capped at max_height − 1, whatever grid it goes into
    struct Case {
        float x, y;
        Vec3 pos;
    };
    const Case cases[] = {
        {2.7f, 1.2f, {3.2f, 9.85f, 1.7f}},
        {0.0f, 0.0f, {0.5f, 2.85f, 0.5f}},
        {-5.0f, 100.0f, {-4.5f, 47.85f, 100.5f}},  // clamped to cell (0, 2) for its height only
        {NAN, 2.5f, {NAN, 47.85f, 3.0f}},          // NaN goes to cell 0
    };
    for (const Case& c : cases)
        w.lemmings.spawn(c.x, c.y, 1, {});
    const LemmingEntities out = lemming_entities(w, kMateria, {});
    ASSERT_EQ(out.entities.size(), std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(k);
        const Entity& e = out.entities[k];
        if (std::isnan(cases[k].pos.x))
            EXPECT_TRUE(std::isnan(e.pos.x));
        else
            EXPECT_FLOAT_EQ(e.pos.x, cases[k].pos.x);
        EXPECT_FLOAT_EQ(e.pos.y, cases[k].pos.y);
        EXPECT_FLOAT_EQ(e.pos.z, cases[k].pos.z);
        // Each box's half extents are fixed, whatever its agent.
        EXPECT_EQ(e.half, (Vec3{0.42f, 0.85f, 0.42f}));
    }
}

// Actions 0 to 5 index the table. 7 and 255 fall outside kActionCount and come out grey.
TEST(LemmingEntities, ColourByAction) {
    struct Case {
        std::uint8_t action;
        Rgb color;
    };
    const Case cases[] = {
        {0, {235, 235, 240}}, {1, {205, 140, 70}}, {2, {90, 150, 230}},  {3, {90, 205, 130}},
        {4, {240, 215, 90}},  {5, {220, 80, 75}},  {7, {150, 150, 155}}, {255, {150, 150, 155}},
    };
    // Eight agents are within kMaxBoxes, so the stride is 1 and box k is agent k.
    World w = crowd(std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k)
        w.lemmings.action[k] = cases[k].action;
    const LemmingEntities out = lemming_entities(w, kMateria, {});
    ASSERT_EQ(out.entities.size(), std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(static_cast<int>(cases[k].action));
        EXPECT_EQ(out.entities[k].color, cases[k].color);
    }
}

}  // namespace
}  // namespace florvane
