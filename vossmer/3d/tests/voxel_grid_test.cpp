/*
 * Tests the CPU voxel grid: four colour bytes and two detail bytes per voxel in x-fastest order, a
 * dirty box that in-range colour writes grow and take_dirty empties, and an optional detail brush
 * stamped on colour writes. It also tests the queries that read bricks, coarse occupancy masks,
 * coarse regions and fine boxes out of the grid, including coordinates far outside it. Two local
 * helpers index rgba and detail with 64-bit arithmetic, so storage is checked apart from the
 * grid's own accessors. ZeroedBytes, a zero-filled byte array, is tested for value semantics and
 * for leaving unwritten pages unresident. Most tests are tables run on a fresh grid per case.
 */
#include <vossmer-3d/voxel_grid.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

namespace vossmer::v3d {
namespace {

using Bytes = std::vector<std::uint8_t>;

// set with an Rgb stores alpha 255, as the readbacks below show.
constexpr Rgb kRed{200, 10, 20};

// Voxel (x, y, z) sits at x + X·(y + Y·z), x fastest, 4 bytes each; the index is formed in 64 bits
// so it cannot wrap for large grids.
std::array<std::uint8_t, 4> voxel(const VoxelGrid& g, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    const std::uint64_t i = (x + std::uint64_t{g.dims.x} * (y + std::uint64_t{g.dims.y} * z)) * 4;
    return {g.rgba[i], g.rgba[i + 1], g.rgba[i + 2], g.rgba[i + 3]};
}

// The same index with 2 detail bytes per voxel.
Detail detail_at(const VoxelGrid& g, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    const std::uint64_t i = (x + std::uint64_t{g.dims.x} * (y + std::uint64_t{g.dims.y} * z)) * 2;
    return {g.detail[i], g.detail[i + 1]};
}

// The process's resident memory in bytes, from /proc/self/statm.
std::uint64_t resident_bytes() {
    // Any failure returns 0, which the caller takes as "cannot measure" and skips.
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long total = 0, resident = 0;
    const int read = std::fscanf(statm, "%lu %lu", &total, &resident);
    std::fclose(statm);
    // statm's second field counts resident pages; multiplying by the page size in 64 bits gives
    // bytes.
    return read == 2 ? std::uint64_t{resident} * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// Sizes 0, 10 and 3 MiB all start as zeros. Copies are deep and compare by content, and a
// moved-from array is left empty.
TEST(ZeroedBytes, StartZeroAtEverySizeAndCopyMoveAndCompareByContent) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{10}, std::size_t{3} << 20}) {
        SCOPED_TRACE(size);
        ZeroedBytes bytes(size);
        ASSERT_EQ(bytes.size(), size);
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }));
        if (size == 0) continue;
        bytes[size - 1] = 7;
        ZeroedBytes copy = bytes;
        EXPECT_EQ(copy, bytes);
        copy[0] = 1;
        EXPECT_NE(copy, bytes);
        // Assigning from bytes must overwrite the 1 written into the copy.
        copy = bytes;
        EXPECT_EQ(copy[0], 0);
        const ZeroedBytes moved = std::move(copy);
        EXPECT_EQ(moved, bytes);
        EXPECT_TRUE(copy.empty());
        // An array one byte longer is unequal even though every byte is zero, so size takes part
        // in the comparison.
        EXPECT_NE(moved, ZeroedBytes(size + 1));
    }
}

// Writing one byte every 16 MiB of a 256 MiB array makes 16 writes. Resident memory may rise by
// less than 32 MiB, so creating the array must not write its whole length to zero it.
TEST(ZeroedBytes, ALargeArrayHoldsOnlyThePagesWritten) {
    const std::uint64_t before = resident_bytes();
    if (before == 0) GTEST_SKIP() << "no /proc/self/statm";
    ZeroedBytes bytes(std::size_t{256} << 20);
    for (std::size_t at = 0; at < bytes.size(); at += std::size_t{16} << 20)
        bytes[at] = 1;
    // 16 pages written of 65,536: far below the whole array.
    EXPECT_LT(resident_bytes() - before, std::uint64_t{32} << 20);
}

// A 7 × 5 × 3 grid holds 105 voxels: 420 colour bytes and 210 detail bytes, with no dirty box, no
// brush and no column heights. Coarse cells of 2 round up, turning (7, 5, 3) into (4, 3, 2), 24
// cells all 0.
TEST(VoxelGrid, NewGridIsEmpty) {
    const VoxelGrid g({7, 5, 3});
    EXPECT_EQ(g.rgba.size(), 7u * 5 * 3 * 4);
    EXPECT_EQ(g.detail.size(), 7u * 5 * 3 * 2);
    EXPECT_EQ(g.dirty, std::nullopt);
    EXPECT_EQ(g.detail_brush, std::nullopt);
    for (std::uint32_t z = 0; z < 3; ++z)
        for (std::uint32_t x = 0; x < 7; ++x)
            EXPECT_EQ(g.height_at(x, z), std::nullopt);
    const CoarseOccupancy occ = g.coarse_occupancy(2);
    EXPECT_EQ(occ.dims, (UVec3{4, 3, 2}));
    EXPECT_EQ(occ.mask, Bytes(24, 0));
}

// The voxel count must fit in 32 bits: 65536·256·256 is 2^32, one past the limit, and demo_scene
// applies the same check.
TEST(VoxelGridDeathTest, CountBeyondThirtyTwoBitsStops) {
    EXPECT_DEATH(VoxelGrid({65536, 256, 256}), "65536 × 256 × 256 vóxeles no caben en 32 bits");
    EXPECT_DEATH(VoxelGrid::demo_scene({4294967295u, 2, 1}), "no caben en 32 bits");
}

// In-range set and clear grow the box to cover the cell, even when clearing an already empty one.
// Writes outside the grid leave the box alone, set_detail does not grow it, and take_dirty returns
// the box and resets it to empty.
TEST(VoxelGrid, WritesGrowTheDirtyBox) {
    struct Op {
        enum Kind { set, clear, set_detail } kind;
        UVec3 at;
    };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        std::optional<DirtyBox> box;
    };
    const Case cases[] = {
        {"out of range in x", {{Op::set, {4, 0, 0}}}, std::nullopt},
        {"out of range in y and z", {{Op::set, {0, 3, 0}}, {Op::clear, {0, 0, 3}}}, std::nullopt},
        {"one cell", {{Op::set, {1, 2, 1}}}, DirtyBox{{1, 2, 1}, {1, 2, 1}}},
        {"two corners", {{Op::set, {0, 0, 0}}, {Op::set, {3, 1, 2}}}, DirtyBox{{0, 0, 0}, {3, 1, 2}}},
        {"ignored write after", {{Op::set, {2, 2, 1}}, {Op::set, {4, 0, 0}}}, DirtyBox{{2, 2, 1}, {2, 2, 1}}},
        {"clear of an empty cell", {{Op::clear, {3, 0, 1}}}, DirtyBox{{3, 0, 1}, {3, 0, 1}}},
        {"detail only", {{Op::set_detail, {1, 1, 1}}}, std::nullopt},
        {"min and max mix", {{Op::set, {3, 0, 1}}, {Op::clear, {1, 2, 0}}}, DirtyBox{{1, 0, 0}, {3, 2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh 4 × 3 × 3 grid per case, so x = 4 and y or z = 3 are the first cells outside.
        VoxelGrid g({4, 3, 3});
        for (const Op& op : c.ops) {
            if (op.kind == Op::set)
                g.set(op.at.x, op.at.y, op.at.z, kRed);
            else if (op.kind == Op::clear)
                g.clear(op.at.x, op.at.y, op.at.z);
            else
                g.set_detail(op.at.x, op.at.y, op.at.z, 1, 1);
        }
        EXPECT_EQ(g.dirty, c.box);
        EXPECT_EQ(g.take_dirty(), c.box);
        EXPECT_EQ(g.dirty, std::nullopt);
    }
}

// set stores alpha 255 and set_rgba the given alpha; with no brush, detail stays 0, 0.
TEST(VoxelGrid, SetClearAndTheBrush) {
    VoxelGrid g({4, 3, 2});
    g.set(1, 2, 1, kRed);
    g.set_rgba(2, 0, 0, {1, 2, 3}, 7);
    EXPECT_EQ(voxel(g, 1, 2, 1), (std::array<std::uint8_t, 4>{200, 10, 20, 255}));
    EXPECT_EQ(voxel(g, 2, 0, 0), (std::array<std::uint8_t, 4>{1, 2, 3, 7}));
    EXPECT_EQ(detail_at(g, 1, 2, 1), (Detail{0, 0}));  // no brush: detail untouched

    // The brush is stored already encoded: roughness 0.75 and bevel 1 become 128 and 255, the
    // bytes encode_detail gives, and each later set or set_rgba stamps them.
    g.set_detail_brush(0.75f, 1.0f);
    EXPECT_EQ(g.detail_brush, (Detail{128, 255}));
    g.set(0, 0, 0, kRed);
    g.set_rgba(3, 1, 1, kRed, 9);
    EXPECT_EQ(detail_at(g, 0, 0, 0), (Detail{128, 255}));
    EXPECT_EQ(detail_at(g, 3, 1, 1), (Detail{128, 255}));

    g.clear(0, 0, 0);
    // clear zeroes both the colour and the detail of the cell.
    EXPECT_EQ(voxel(g, 0, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(detail_at(g, 0, 0, 0), (Detail{0, 0}));
}

// set_column must leave the same colour, detail and dirty box as calling set for y = 0 up to the
// run's length. A run taller than the grid is cut at its height (5 colours, height 4), an empty
// run changes nothing, and an out-of-range column is ignored.
TEST(VoxelGrid, SetColumnIsSetFromTheBottomUp) {
    const std::vector<Rgb> run = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}};
    struct Case {
        const char* name;
        std::uint32_t x, z;
        std::size_t count;
        bool brush;
    };
    const Case cases[] = {
        {"inside", 2, 1, 3, false},         {"taller than the grid", 0, 0, 5, false},
        {"with a brush", 3, 2, 2, true},    {"empty run", 1, 1, 0, false},
        {"x out of range", 4, 0, 2, false}, {"z out of range", 0, 3, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoxelGrid by_column({4, 4, 3});
        VoxelGrid by_voxel({4, 4, 3});
        for (VoxelGrid* g : {&by_column, &by_voxel}) {
            // This earlier write means the column's cells must be merged into an existing dirty
            // box rather than start a new one.
            g->set(1, 0, 0, kRed);  // an earlier write the box already holds
            if (c.brush) g->set_detail_brush(0.75f, 0.5f);
        }
        const std::span<const Rgb> colors = std::span(run).first(c.count);
        by_column.set_column(c.x, c.z, colors);
        for (std::uint32_t y = 0; y < colors.size(); ++y)
            by_voxel.set(c.x, y, c.z, colors[y]);
        EXPECT_EQ(by_column.rgba, by_voxel.rgba);
        EXPECT_EQ(by_column.detail, by_voxel.detail);
        EXPECT_EQ(by_column.dirty, by_voxel.dirty);
    }
}

// Roughness is clamped to 0..1.5 and bevel to 0..1, and each is stored as 1 plus the rounded value
// scaled to 0..254, so any authored value is at least 1. NaN is stored as 1, and exactly half a
// step (0.5/254 of the range) rounds up to 2.
TEST(VoxelGrid, DetailEncoding) {
    struct Case {
        float roughness, bevel;
        Detail stored;
    };
    const Case cases[] = {
        {1.5f, 1.0f, {255, 255}},
        {0.0f, 0.0f, {1, 1}},  // authored zero, unlike the unauthored 0, 0
        {-2.0f, -0.1f, {1, 1}},
        {0.75f, 0.5f, {128, 128}},  // 1 + round(127)
        {3.0f, 1.01f, {255, 255}},
        {NAN, NAN, {1, 1}},
        {1.5f * (0.5f / 254.0f), 0.5f / 254.0f, {2, 2}},  // half rounds away from zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.roughness << ", " << c.bevel);
        EXPECT_EQ(encode_detail(c.roughness, c.bevel), c.stored);
        VoxelGrid g({2, 2, 2});
        g.set_detail(1, 1, 1, c.roughness, c.bevel);
        // (2, 0, 0) lies outside the 2 × 2 × 2 grid, and neither call grows the dirty box.
        g.set_detail(2, 0, 0, c.roughness, c.bevel);  // ignored
        EXPECT_EQ(detail_at(g, 1, 1, 1), c.stored);
        EXPECT_EQ(g.dirty, std::nullopt);
    }
}

// Occupancy depends on alpha alone: black with alpha 1 counts, and a colour with alpha 0 does not.
// (9, 4, 9) lies in brick (1, 0, 1) of size 8, which is coarse cell 1 + 2·(0 + 2·1) = 5 of the 2 ×
// 2 × 2 mask; column x = 10 is outside and has no height.
TEST(VoxelGrid, AnyNonZeroAlphaOccupies) {
    VoxelGrid g({10, 10, 10});
    g.set_rgba(9, 4, 9, {0, 0, 0}, 1);
    g.set_rgba(0, 0, 0, {9, 9, 9}, 0);  // colour without alpha stays empty
    EXPECT_EQ(g.height_at(9, 9), 4u);
    EXPECT_EQ(g.height_at(0, 0), std::nullopt);
    EXPECT_EQ(g.height_at(10, 0), std::nullopt);
    EXPECT_EQ(g.brick_occupied(8, 1, 0, 1), 255);
    EXPECT_EQ(g.brick_occupied(8, 0, 0, 0), 0);
    EXPECT_EQ(g.brick_occupied(0, 1, 0, 1), 0);
    EXPECT_EQ(g.coarse_occupancy(8).mask, (Bytes{0, 0, 0, 0, 0, 255, 0, 0}));
}

// Each coarse axis is the grid axis divided by the brick size, rounded up, with a size of 0 taken
// as 1: 10 over 8 gives 2, and an axis of 0 stays 0.
TEST(VoxelGrid, CoarseDimensions) {
    struct Case {
        UVec3 dims;
        std::uint32_t b;
        UVec3 coarse;
    };
    const Case cases[] = {
        {{240, 48, 240}, 8, {30, 6, 30}},
        {{10, 10, 10}, 8, {2, 2, 2}},
        {{3, 2, 1}, 0, {3, 2, 1}},  // 0 taken as 1
        {{0, 4, 4}, 8, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dims.x << "x" << c.dims.y << "x" << c.dims.z << " B " << c.b);
        const CoarseOccupancy occ = VoxelGrid(c.dims).coarse_occupancy(c.b);
        EXPECT_EQ(occ.dims, c.coarse);
        EXPECT_EQ(occ.mask.size(), std::uint64_t{c.coarse.x} * c.coarse.y * c.coarse.z);
    }
}

// A 5 × 3 × 4 grid whose every voxel holds its own coordinates, alpha 255, and
// whose detail holds (x + 10 y, 100 + z).
VoxelGrid coordinate_grid() {
    VoxelGrid g({5, 3, 4});
    for (std::uint32_t z = 0; z < 4; ++z)
        for (std::uint32_t y = 0; y < 3; ++y)
            for (std::uint32_t x = 0; x < 5; ++x) {
                g.set(x, y, z,
                      {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                       static_cast<std::uint8_t>(z)});
                // The detail bytes are written directly, so each voxel gets its own recognisable
                // pair, independent of the detail encoding.
                const std::uint64_t i = (x + 5 * (y + 3 * z)) * 2;
                g.detail[i] = static_cast<std::uint8_t>(x + 10 * y);
                g.detail[i + 1] = static_cast<std::uint8_t>(100 + z);
            }
    return g;
}

// A brick of size b always yields b³ voxels in lx-fastest order, 4 colour bytes or 2 detail bytes
// each, with zeros wherever it lies outside the grid; size 0 gives an empty array.
TEST(VoxelGrid, BricksStraddlingTheEdgeAreFullSizeWithZerosOutside) {
    const VoxelGrid g = coordinate_grid();
    // Brick (1, 1, 1) of size 4 covers x 4..7, y 4..7, z 4..7: nothing inside.
    EXPECT_EQ(g.extract_brick(4, 1, 1, 1), Bytes(256, 0));
    // Brick (1, 0, 1) of size 3 covers x 3..5, y 0..2, z 3..5: x 3..4, z 3 inside.
    const Bytes colour = g.extract_brick(3, 1, 0, 1);
    const Bytes detail = g.extract_brick_detail(3, 1, 0, 1);
    ASSERT_EQ(colour.size(), 27u * 4);
    ASSERT_EQ(detail.size(), 27u * 2);
    for (std::uint32_t lz = 0; lz < 3; ++lz)
        for (std::uint32_t ly = 0; ly < 3; ++ly)
            for (std::uint32_t lx = 0; lx < 3; ++lx) {
                SCOPED_TRACE(testing::Message() << lx << "," << ly << "," << lz);
                const std::uint32_t x = 3 + lx, y = ly, z = 3 + lz;
                const bool in = x < 5 && z < 4;
                // Position of the local voxel inside the brick, x fastest.
                const std::size_t k = lx + 3 * (ly + 3 * lz);
                const Bytes want_colour =
                    in ? Bytes{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                               static_cast<std::uint8_t>(z), 255}
                       : Bytes(4, 0);
                const Bytes want_detail =
                    in ? Bytes{static_cast<std::uint8_t>(x + 10 * y), static_cast<std::uint8_t>(100 + z)}
                       : Bytes(2, 0);
                EXPECT_EQ(Bytes(colour.begin() + k * 4, colour.begin() + k * 4 + 4), want_colour);
                EXPECT_EQ(Bytes(detail.begin() + k * 2, detail.begin() + k * 2 + 2), want_detail);
            }
    EXPECT_EQ(g.extract_brick(0, 0, 0, 0), Bytes{});
}

// Brick and region coordinates are scaled by the brick size without 32-bit wrap, so bricks far
// outside read as empty instead of aliasing the red voxel at the origin. The last check shows that
// voxel is still found at brick (0, 0, 0).
TEST(VoxelGrid, BricksFarOutsideDoNotWrapIntoTheGrid) {
    VoxelGrid g({16, 16, 16});
    g.set(0, 0, 0, kRed);
    // 8 × 2^29 is 2^32: in 32 bits it would wrap to brick (0, 0, 0).
    const std::uint32_t wraps = 1u << 29;
    EXPECT_EQ(g.brick_occupied(8, wraps, 0, 0), 0);
    EXPECT_EQ(g.brick_occupied(8, 0, wraps, wraps), 0);
    EXPECT_EQ(g.extract_brick(8, wraps, 0, 0), Bytes(8 * 8 * 8 * 4, 0));
    // z = 0xFFFFFFFF times 8 would wrap as well in 32 bits.
    EXPECT_EQ(g.extract_brick_detail(8, 0, 0, 0xFFFFFFFFu), Bytes(8 * 8 * 8 * 2, 0));
    EXPECT_EQ(g.coarse_region(8, {wraps, 0, 0}, {1, 1, 1}), Bytes{0});
    // The largest brick size: the coarse cells 2^32 - 1 and 2^32 lie far outside.
    EXPECT_EQ(g.coarse_region(0xFFFFFFFFu, {0xFFFFFFFFu, 0, 0}, {2, 1, 1}), (Bytes{0, 0}));
    EXPECT_EQ(g.brick_occupied(8, 0, 0, 0), 255);
}

// A region is sx·sy·sz bytes, x fastest: 255 for an occupied coarse cell, 0 for an empty cell or
// one outside the grid. At B = 4, a 10-voxel axis has 3 coarse cells.
TEST(VoxelGrid, CoarseRegionOrderAndOutsideCells) {
    VoxelGrid g({10, 10, 10});
    g.set(9, 0, 0, kRed);  // coarse (2, 0, 0) at B = 4
    g.set(0, 5, 0, kRed);  // coarse (0, 1, 0)
    g.set(0, 0, 9, kRed);  // coarse (0, 0, 2)
    // Origin (0, 0, 0), size 4 × 2 × 3: x 3 lies wholly outside (coarse width 3).
    const Bytes region = g.coarse_region(4, {0, 0, 0}, {4, 2, 3});
    Bytes expected(4 * 2 * 3, 0);
    const auto at = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x + 4 * (y + 2 * z); };
    expected[at(2, 0, 0)] = 255;
    expected[at(0, 1, 0)] = 255;
    expected[at(0, 0, 2)] = 255;
    EXPECT_EQ(region, expected);
    // An origin inside, a size running past the grid, and B = 0 as 1.
    EXPECT_EQ(g.coarse_region(4, {2, 0, 0}, {2, 1, 1}), (Bytes{255, 0}));
    // With B taken as 1, coarse cells are voxels: x = 8 is empty, 9 holds the red voxel, and 10 is
    // outside.
    EXPECT_EQ(g.coarse_region(0, {8, 0, 0}, {3, 1, 1}), (Bytes{0, 255, 0}));
}

// extract_fine returns the colour bytes of the box in x-fastest order when the whole box lies
// inside, and an empty array otherwise; a zero size at the far corner counts as inside and is also
// empty. In the wrapping row, y = 0xFFFFFFFF plus size 2 would wrap to 1 in 32 bits and look
// inside.
TEST(VoxelGrid, ExtractFine) {
    const VoxelGrid g = coordinate_grid();
    struct Case {
        const char* name;
        UVec3 origin, size;
        bool inside;
    };
    const Case cases[] = {
        {"whole grid", {0, 0, 0}, {5, 3, 4}, true},
        {"inner box", {1, 1, 2}, {3, 2, 2}, true},
        {"one voxel at the far corner", {4, 2, 3}, {1, 1, 1}, true},
        {"empty size", {5, 3, 4}, {0, 0, 0}, true},
        {"past x", {3, 0, 0}, {3, 1, 1}, false},
        {"past z", {0, 0, 4}, {1, 1, 1}, false},
        {"wrapping origin + size", {0, 0xFFFFFFFFu, 0}, {1, 2, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes expected;
        // Cases outside the grid leave the expected bytes empty.
        if (c.inside)
            for (std::uint32_t z = c.origin.z; z < c.origin.z + c.size.z; ++z)
                for (std::uint32_t y = c.origin.y; y < c.origin.y + c.size.y; ++y)
                    for (std::uint32_t x = c.origin.x; x < c.origin.x + c.size.x; ++x)
                        expected.insert(expected.end(),
                                        {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                         static_cast<std::uint8_t>(z), 255});
        EXPECT_EQ(g.extract_fine(c.origin, c.size), expected);
    }
}

// The demo scene fills a two-layer floor, a sphere and three pillars, and leaves no dirty box.
// Each case probes one of them or the cell just past its edge; the sphere cases bracket its radius
// between 9.51 and 9.92. Example colour: the centre (31, 17, 31) gives 31.5/64·255 = 125.5 → 125
// and 17.5/32·255 = 139.45 → 139.
TEST(VoxelGrid, DemoScene) {
    const VoxelGrid g = VoxelGrid::demo_scene({64, 32, 64});
    EXPECT_EQ(g.dirty, std::nullopt);
    struct Case {
        const char* name;
        UVec3 at;
        std::array<std::uint8_t, 4> rgba;
    };
    // Sphere colour of cell (x, y, z): ((x + 0.5) / 64, (y + 0.5) / 32, (z + 0.5) / 64) × 255, truncated.
    const Case cases[] = {
        {"checker even", {0, 0, 0}, {70, 78, 86, 255}},
        {"checker odd", {4, 0, 0}, {95, 103, 111, 255}},
        {"checker second layer", {4, 1, 4}, {70, 78, 86, 255}},
        {"above the floor", {0, 2, 0}, {0, 0, 0, 0}},
        {"sphere centre", {31, 17, 31}, {125, 139, 125, 255}},
        {"sphere top, inside (distance 8.93)", {31, 26, 31}, {125, 211, 125, 255}},
        {"sphere top, outside (distance 9.92)", {31, 27, 31}, {0, 0, 0, 0}},
        {"sphere side, inside (distance 9.51)", {41, 17, 31}, {165, 139, 125, 255}},
        {"sphere side, outside (distance 10.51)", {42, 17, 31}, {0, 0, 0, 0}},
        {"pillar 1 low corner", {12, 2, 16}, {200, 120, 90, 255}},
        {"pillar 1 high corner", {14, 23, 18}, {200, 120, 90, 255}},
        {"above pillar 1", {12, 24, 16}, {0, 0, 0, 0}},
        {"beside pillar 1", {15, 2, 16}, {0, 0, 0, 0}},
        {"pillar 2", {51, 17, 21}, {110, 170, 120, 255}},
        {"above pillar 2", {51, 18, 21}, {0, 0, 0, 0}},
        {"pillar 3", {21, 20, 51}, {120, 130, 210, 255}},
        {"above pillar 3", {21, 21, 51}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(voxel(g, c.at.x, c.at.y, c.at.z), c.rgba);
    }
}

// On a 3 × 1 × 3 grid, everything that does not fit is clipped without failure, and the floor's
// bottom layer gives height 0 at (0, 0).
TEST(VoxelGrid, DemoSceneClipsToSmallGrids) {
    const VoxelGrid g = VoxelGrid::demo_scene({3, 1, 3});
    EXPECT_EQ(g.height_at(0, 0), 0u);  // the floor's second layer and the pillars fall outside
    EXPECT_EQ(g.dirty, std::nullopt);
}

}  // namespace
}  // namespace vossmer::v3d
