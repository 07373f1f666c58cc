#pragma once
// The framework's dense voxel volume, the one thing the voxel renderer draws.
// Producers write coloured voxels one at a time; the grid keeps the box of cells
// written since the renderer last took it, so that only the bricks inside it are
// uploaded again. It also answers the brick questions of the renderer's sparse
// brick pool. No GPU state, no threads; moved, never shared.
//
// Axes: x is width, y is height (up), z is depth. Cell (x, y, z) has the flat
// index x + width × (y + height × z) in every per-cell array. Writes and
// `height_at` ignore coordinates out of range; the queries clip to the grid.

#include <vossmer-3d/math.hpp>
#include <vossmer-3d/rgb.hpp>
#include <vossmer-3d/zeroed_bytes.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace vossmer::v3d {

// The cells written since the last take; both corners inclusive.
struct DirtyBox {
    UVec3 min;
    UVec3 max;
    bool operator==(const DirtyBox&) const = default;
};

// A voxel's authored surface detail: roughness byte, then bevel byte. Both 0 is
// "not authored"; an authored value lies in 1..255 (see `encode_detail`).
using Detail = std::array<std::uint8_t, 2>;

// The stored detail of a roughness amplitude in [0, 1.5] and a bevel in [0, 1]:
// each value (roughness first divided by 1.5) is taken as at least 0 (NaN as 0),
// then 255 above 1, else 1 + round(254 × value) rounded half away from zero.
Detail encode_detail(float roughness, float bevel);

// Which coarse cells (bricks) hold a voxel: `dims` is the coarse size, `mask`
// one byte per coarse cell in x-fastest order, 255 where occupied, else 0.
struct CoarseOccupancy {
    UVec3 dims;
    std::vector<std::uint8_t> mask;
    bool operator==(const CoarseOccupancy&) const = default;
};

struct VoxelGrid {
    ZeroedBytes rgba;    // 4 bytes per cell; alpha 0 is empty
    ZeroedBytes detail;  // 2 bytes per cell, a `Detail`
    std::optional<DirtyBox> dirty;
    UVec3 dims;
    std::optional<Detail> detail_brush;  // written by every `set` and `set_rgba` while set

    // Every voxel and detail byte zero, no dirty box, no brush. Stops the process
    // when width × height × depth does not fit in 32 bits.
    explicit VoxelGrid(UVec3 dims);

    // The demonstration scene (a checkered floor, a colour-gradient sphere and
    // three pillars) in a new grid of `dims`, with no dirty box.
    static VoxelGrid demo_scene(UVec3 dims);

    std::uint64_t voxel_count() const { return static_cast<std::uint64_t>(dims.x) * dims.y * dims.z; }

    // Voxel = colour with alpha 255 (opaque, matte); the brush when set; the
    // dirty box grows over the cell. Inline: producers call it per voxel.
    void set(std::uint32_t x, std::uint32_t y, std::uint32_t z, Rgb color) { set_rgba(x, y, z, color, 255); }
    // As `set` at (x, 0, z), (x, 1, z), … with one colour per voxel from the
    // bottom up: one bounds check and one dirty-box growth for the whole run.
    // Colours past the grid's height are ignored, as is a column out of range.
    void set_column(std::uint32_t x, std::uint32_t z, std::span<const Rgb> colors) {
        set_column(x, z, colors.size(), [colors](std::uint32_t y) { return colors[y]; });
    }
    // The same with the colour of voxel y given by `color_of(y)`, asked only for
    // the voxels that land in the grid; lets a producer compute each colour
    // right where it is stored.
    template <typename ColorOf>
    void set_column(std::uint32_t x, std::uint32_t z, std::uint64_t count, ColorOf&& color_of) {
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, dims.y));
        if (x >= dims.x || z >= dims.z || n == 0) return;
        const std::uint64_t stride = std::uint64_t{dims.x} * 4;
        std::uint8_t* v = &rgba[index(x, 0, z) * 4];
        for (std::uint32_t y = 0; y < n; ++y, v += stride) {
            // One 4-byte store per voxel rather than four byte stores.
            const Rgb c = color_of(y);
            const std::array<std::uint8_t, 4> voxel{c.r, c.g, c.b, 255};
            std::memcpy(v, voxel.data(), voxel.size());
        }
        if (detail_brush) brush_column(x, z, n);
        grow_dirty(x, 0, z);
        grow_dirty(x, n - 1, z);
    }
    // As `set` with the given alpha.
    void set_rgba(std::uint32_t x, std::uint32_t y, std::uint32_t z, Rgb color, std::uint8_t alpha) {
        if (!inside(x, y, z)) return;
        const std::uint64_t i = index(x, y, z);
        std::uint8_t* v = &rgba[i * 4];
        v[0] = color.r;
        v[1] = color.g;
        v[2] = color.b;
        v[3] = alpha;
        if (detail_brush) {
            detail[i * 2] = (*detail_brush)[0];
            detail[i * 2 + 1] = (*detail_brush)[1];
        }
        grow_dirty(x, y, z);
    }
    // Voxel and detail all zero (the brush is not applied); the dirty box grows.
    void clear(std::uint32_t x, std::uint32_t y, std::uint32_t z);
    // The encoded detail of one cell; the dirty box is left as it is.
    void set_detail(std::uint32_t x, std::uint32_t y, std::uint32_t z, float roughness, float bevel);
    void set_detail_brush(float roughness, float bevel) { detail_brush = encode_detail(roughness, bevel); }

    // The box written since the last take, and none from now on.
    std::optional<DirtyBox> take_dirty();

    // The highest occupied y of column (x, z); none when the column is empty or
    // out of range.
    std::optional<std::uint32_t> height_at(std::uint32_t x, std::uint32_t z) const;

    // A brick (bx, by, bz) of size b covers x in [b·bx, b·bx + b), and so on for
    // y and z, clipped to the grid; its corners are computed in 64 bits, so a
    // brick far outside reads as outside. 255 when a voxel of it has non-zero
    // alpha, else 0; b = 0 gives 0.
    std::uint8_t brick_occupied(std::uint32_t b, std::uint32_t bx, std::uint32_t by, std::uint32_t bz) const;
    // The brick's b³ voxels (4 bytes each) in brick-local x-fastest order, zero
    // where the brick leaves the grid.
    std::vector<std::uint8_t> extract_brick(std::uint32_t b, std::uint32_t bx, std::uint32_t by,
                                            std::uint32_t bz) const;
    // The brick's b³ detail pairs in the same order, zero outside the grid.
    std::vector<std::uint8_t> extract_brick_detail(std::uint32_t b, std::uint32_t bx, std::uint32_t by,
                                                   std::uint32_t bz) const;

    // Occupancy of every coarse cell of size b (0 taken as 1); the coarse size is
    // the grid's divided by b, rounded up.
    CoarseOccupancy coarse_occupancy(std::uint32_t b) const;
    // size.x × size.y × size.z bytes, z outermost, then y, then x: 255 where the
    // coarse cell origin + offset holds a voxel, 0 otherwise and outside the grid.
    std::vector<std::uint8_t> coarse_region(std::uint32_t b, UVec3 origin, UVec3 size) const;
    // The voxels of a box, 4 bytes each, z outermost, then y, then x. Empty when
    // the box does not lie wholly inside the grid.
    std::vector<std::uint8_t> extract_fine(UVec3 origin, UVec3 size) const;

  private:
    bool inside(std::uint32_t x, std::uint32_t y, std::uint32_t z) const {
        return x < dims.x && y < dims.y && z < dims.z;
    }
    std::uint64_t index(std::uint32_t x, std::uint32_t y, std::uint32_t z) const {
        return x + static_cast<std::uint64_t>(dims.x) * (y + static_cast<std::uint64_t>(dims.y) * z);
    }
    // The brush into the detail of (x, 0, z) … (x, n − 1, z), all inside.
    void brush_column(std::uint32_t x, std::uint32_t z, std::uint32_t n);
    void grow_dirty(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
        if (!dirty) {
            dirty = DirtyBox{{x, y, z}, {x, y, z}};
            return;
        }
        DirtyBox& box = *dirty;
        box.min = {std::min(box.min.x, x), std::min(box.min.y, y), std::min(box.min.z, z)};
        box.max = {std::max(box.max.x, x), std::max(box.max.y, y), std::max(box.max.z, z)};
    }
    // Whether any voxel of the box [lo, hi) (already clipped) has non-zero alpha.
    bool any_occupied(std::array<std::uint64_t, 3> lo, std::array<std::uint64_t, 3> hi) const;
};

}  // namespace vossmer::v3d
