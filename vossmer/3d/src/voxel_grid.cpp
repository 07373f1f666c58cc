/*
 * Keeps a dense voxel grid as two byte arrays: four colour bytes per cell, where a nonzero alpha
 * means occupied, and two detail bytes per cell. Both are in x-fastest, then y, then z order.
 * Edits such as clear grow a dirty box, which take_dirty hands out once. Coarse queries cut the
 * grid into cubic cells of side b, clipped at the grid edge by clip_cell, to report occupancy or
 * copy out bricks. Sizes are checked before allocation: the voxel count must fit 32 bits and
 * buffer sizes 64 bits, and larger values stop the process.
 */
#include "vossmer-3d/voxel_grid.hpp"

#include <suite-base/check.hpp>
#include <suite-base/saturate.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace vossmer::v3d {

namespace {

constexpr std::uint64_t kMaxVoxels = std::numeric_limits<std::uint32_t>::max();

// width × height × depth when it fits in 32 bits; stops the process otherwise,
// before anything is allocated.
std::uint64_t checked_voxel_count(UVec3 dims) {
    const std::uint64_t w = dims.x, h = dims.y, d = dims.z;
    if (w == 0 || h == 0 || d == 0) return 0;
    // Each side is below 2^32, so w·h cannot wrap in 64 bits. Once w·h is at most kMaxVoxels,
    // multiplying by d cannot wrap either, which is why w·h is tested first.
    if (w * h > kMaxVoxels || w * h * d > kMaxVoxels)
        suite::fatal("rejilla de vóxeles fuera de rango: " + std::to_string(w) + " × " + std::to_string(h) +
                     " × " + std::to_string(d) + " vóxeles no caben en 32 bits");
    return w * h * d;
}

// a × b × c, stopping the process when the product does not fit in 64 bits
// (no such buffer could be allocated anyway).
std::uint64_t checked_product(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    std::uint64_t ab = 0, abc = 0;
    if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc))
        suite::fatal("tamaño de bloque de vóxeles fuera de rango: " + std::to_string(a) + " × " +
                     std::to_string(b) + " × " + std::to_string(c));
    return abc;
}

std::uint8_t detail_byte(float v) {
    const float t = max_of(v, 0.0f);
    if (t > 1.0f) return 255;
    // Maps 0–1 onto 1–255, leaving 0 for a cleared cell. 0 gives 1, 0.5 gives 128 and 1 gives 255;
    // negatives give 1 and anything above 1 gives 255.
    return suite::saturate_cast<std::uint8_t>(1.0f + std::round(254.0f * t));
}

// The cells of the coarse cell (or brick) `c` of size `b` ≥ 1 that lie inside a
// grid of `dims`: [lo, hi) per axis, or none when the cell is wholly outside.
// Coordinates are 64-bit, and a cell is compared with the coarse size before
// it is multiplied out, so nothing wraps.
struct ClippedBox {
    std::array<std::uint64_t, 3> lo{};
    std::array<std::uint64_t, 3> hi{};
};

std::optional<ClippedBox> clip_cell(UVec3 dims, std::uint64_t b, std::array<std::uint64_t, 3> c) {
    const std::uint64_t dim[3] = {dims.x, dims.y, dims.z};
    ClippedBox box;
    for (int a = 0; a < 3; ++a) {
        // Coarse cells along the axis, rounded up. For dims 20 and b 8 there are 3; cell 2 spans
        // [16, 20), and cell 3 returns nothing.
        const std::uint64_t coarse = (dim[a] + b - 1) / b;
        if (c[a] >= coarse) return std::nullopt;
        box.lo[a] = c[a] * b;
        box.hi[a] = std::min(box.lo[a] + b, dim[a]);
    }
    return box;
}

}  // namespace

Detail encode_detail(float roughness, float bevel) {
    // Roughness is divided by 1.5 first, so 0.75 encodes as 128 and 1.5 or more as 255.
    return {detail_byte(roughness / 1.5f), detail_byte(bevel)};
}

VoxelGrid::VoxelGrid(UVec3 d) : dims(d) {
    const std::uint64_t n = checked_voxel_count(d);
    // n is below 2^32, so n·4 and n·2 cannot wrap.
    rgba = ZeroedBytes(n * 4);
    detail = ZeroedBytes(n * 2);
}

// Cells one y apart are dims.x cells apart. There is no bounds check, so x and z must be inside, n
// at most dims.y, and detail_brush must hold a value. Colours and the dirty box are left
// unchanged.
void VoxelGrid::brush_column(std::uint32_t x, std::uint32_t z, std::uint32_t n) {
    const std::uint64_t stride = std::uint64_t{dims.x} * 2;
    std::uint8_t* d = &detail[index(x, 0, z) * 2];
    for (std::uint32_t y = 0; y < n; ++y, d += stride) {
        d[0] = (*detail_brush)[0];
        d[1] = (*detail_brush)[1];
    }
}

void VoxelGrid::clear(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    if (!inside(x, y, z)) return;
    const std::uint64_t i = index(x, y, z);
    std::memset(&rgba[i * 4], 0, 4);
    std::memset(&detail[i * 2], 0, 2);
    // Recorded so that the next take_dirty covers this cell.
    grow_dirty(x, y, z);
}

// Writes only the detail pair. Unlike clear, it leaves the dirty box unchanged; cells outside the
// grid are ignored.
void VoxelGrid::set_detail(std::uint32_t x, std::uint32_t y, std::uint32_t z, float roughness, float bevel) {
    if (!inside(x, y, z)) return;
    const Detail d = encode_detail(roughness, bevel);
    const std::uint64_t i = index(x, y, z);
    detail[i * 2] = d[0];
    detail[i * 2 + 1] = d[1];
}

std::optional<DirtyBox> VoxelGrid::take_dirty() {
    // Each box is handed out once; a second call with no edits in between gets nothing.
    std::optional<DirtyBox> box = dirty;
    dirty.reset();
    return box;
}

std::optional<std::uint32_t> VoxelGrid::height_at(std::uint32_t x, std::uint32_t z) const {
    if (x >= dims.x || z >= dims.z) return std::nullopt;
    // y-- > 0 visits dims.y-1 down to 0 without unsigned wrap, so the first nonzero alpha found is
    // the highest occupied cell.
    for (std::uint32_t y = dims.y; y-- > 0;)
        if (rgba[index(x, y, z) * 4 + 3] != 0) return y;
    return std::nullopt;
}

// Scans the half-open box [lo, hi) row by row and stops at the first nonzero alpha. hi must lie
// within dims, and an empty box gives false.
bool VoxelGrid::any_occupied(std::array<std::uint64_t, 3> lo, std::array<std::uint64_t, 3> hi) const {
    const std::uint64_t w = dims.x, h = dims.y;
    for (std::uint64_t z = lo[2]; z < hi[2]; ++z)
        for (std::uint64_t y = lo[1]; y < hi[1]; ++y) {
            const std::uint8_t* row = &rgba[(lo[0] + w * (y + h * z)) * 4];
            for (std::uint64_t x = 0; x < hi[0] - lo[0]; ++x)
                if (row[x * 4 + 3] != 0) return true;
        }
    return false;
}

std::uint8_t VoxelGrid::brick_occupied(std::uint32_t b, std::uint32_t bx, std::uint32_t by,
                                       std::uint32_t bz) const {
    // A b of 0 would divide by zero in clip_cell, so it counts as empty.
    if (b == 0) return 0;
    const std::optional<ClippedBox> box = clip_cell(dims, b, {bx, by, bz});
    return box && any_occupied(box->lo, box->hi) ? 255 : 0;
}

namespace {

// Copies the clipped part of a brick out of a per-cell array of `stride` bytes
// into a brick-sized buffer of the same stride; the rest stays zero.
std::vector<std::uint8_t> copy_brick(const ZeroedBytes& cells, std::uint64_t stride, UVec3 dims,
                                     std::uint32_t b, std::array<std::uint64_t, 3> brick) {
    // b³·stride zeroed bytes, e.g. 2048 for b 8 and stride 4; b 0 gives an empty vector.
    std::vector<std::uint8_t> out(checked_product(b, b, checked_product(b, stride, 1)), 0);
    if (b == 0) return out;
    const std::optional<ClippedBox> box = clip_cell(dims, b, brick);
    if (!box) return out;
    const std::uint64_t w = dims.x, h = dims.y, bb = b;
    const std::uint64_t row_bytes = (box->hi[0] - box->lo[0]) * stride;
    for (std::uint64_t z = box->lo[2]; z < box->hi[2]; ++z)
        for (std::uint64_t y = box->lo[1]; y < box->hi[1]; ++y) {
            // Index of the row's first cell inside the brick, with rows b cells apart and layers
            // b² apart. Row y 2, layer z 1 of a brick of 8 gives 80, which is byte 320 at stride
            // 4. Clipped row tails and missing rows keep their zeros.
            const std::uint64_t local = (y - box->lo[1]) * bb + (z - box->lo[2]) * bb * bb;
            std::memcpy(&out[local * stride], &cells[(box->lo[0] + w * (y + h * z)) * stride], row_bytes);
        }
    return out;
}

}  // namespace

std::vector<std::uint8_t> VoxelGrid::extract_brick(std::uint32_t b, std::uint32_t bx, std::uint32_t by,
                                                   std::uint32_t bz) const {
    return copy_brick(rgba, 4, dims, b, {bx, by, bz});
}

std::vector<std::uint8_t> VoxelGrid::extract_brick_detail(std::uint32_t b, std::uint32_t bx, std::uint32_t by,
                                                          std::uint32_t bz) const {
    return copy_brick(detail, 2, dims, b, {bx, by, bz});
}

CoarseOccupancy VoxelGrid::coarse_occupancy(std::uint32_t b) const {
    // A b of 0 is treated as 1.
    const std::uint32_t s = std::max<std::uint32_t>(b, 1);
    const auto coarse = [s](std::uint32_t n) {
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(n) + s - 1) / s);
    };
    CoarseOccupancy occ;
    occ.dims = {coarse(dims.x), coarse(dims.y), coarse(dims.z)};
    occ.mask.assign(static_cast<std::uint64_t>(occ.dims.x) * occ.dims.y * occ.dims.z, 0);
    // An empty grid stops here, before the alpha pointer is taken.
    if (voxel_count() == 0) return occ;
    const std::uint64_t cw = occ.dims.x, ch = occ.dims.y;
    // Walks the colour bytes once in storage order, 4 bytes per voxel, so each voxel is read
    // exactly once.
    const std::uint8_t* alpha = rgba.data() + 3;
    for (std::uint32_t z = 0; z < dims.z; ++z)
        for (std::uint32_t y = 0; y < dims.y; ++y) {
            // The mask is x-fastest over coarse cells; with s 8, voxel (13, 2, 9) marks coarse
            // cell (1, 0, 1).
            std::uint8_t* mask_row = &occ.mask[cw * (y / s + ch * (z / s))];
            for (std::uint32_t x = 0; x < dims.x; ++x, alpha += 4)
                if (*alpha != 0) mask_row[x / s] = 255;
        }
    return occ;
}

std::vector<std::uint8_t> VoxelGrid::coarse_region(std::uint32_t b, UVec3 origin, UVec3 size) const {
    const std::uint64_t s = std::max<std::uint32_t>(b, 1);
    // One byte per coarse cell of the region, x fastest. 255 marks a cell with any occupied voxel,
    // and cells beyond the grid stay 0.
    std::vector<std::uint8_t> out(checked_product(size.x, size.y, size.z), 0);
    std::uint64_t k = 0;
    for (std::uint64_t dz = 0; dz < size.z; ++dz)
        for (std::uint64_t dy = 0; dy < size.y; ++dy)
            for (std::uint64_t dx = 0; dx < size.x; ++dx, ++k) {
                const std::optional<ClippedBox> box =
                    clip_cell(dims, s, {origin.x + dx, origin.y + dy, origin.z + dz});
                if (box && any_occupied(box->lo, box->hi)) out[k] = 255;
            }
    return out;
}

std::vector<std::uint8_t> VoxelGrid::extract_fine(UVec3 origin, UVec3 size) const {
    // The sums are taken in 64 bits, so an origin near 2^32 cannot wrap back into range. A box
    // reaching outside the grid gives an empty vector.
    const bool inside_grid = std::uint64_t{origin.x} + size.x <= dims.x &&
                             std::uint64_t{origin.y} + size.y <= dims.y &&
                             std::uint64_t{origin.z} + size.z <= dims.z;
    if (!inside_grid) return {};
    // Inside the grid, so the box holds at most the grid's 32-bit voxel count.
    std::vector<std::uint8_t> out(std::uint64_t{size.x} * size.y * size.z * 4);
    if (out.empty()) return out;
    std::uint8_t* dst = out.data();
    const std::uint64_t row_bytes = std::uint64_t{size.x} * 4;
    // Each row of size.x cells is contiguous in both grid and output, so one copy per (y, z) fills
    // the output in x-fastest order.
    for (std::uint32_t z = origin.z; z < origin.z + size.z; ++z)
        for (std::uint32_t y = origin.y; y < origin.y + size.y; ++y, dst += row_bytes)
            std::memcpy(dst, &rgba[index(origin.x, y, z) * 4], row_bytes);
    return out;
}

// Each step overwrites any cell an earlier one set.
VoxelGrid VoxelGrid::demo_scene(UVec3 d) {
    VoxelGrid g(d);
    const std::uint32_t X = d.x, Y = d.y, Z = d.z;

    // 1. A checkered floor two voxels thick, in 4 × 4 squares.
    for (std::uint32_t z = 0; z < Z; ++z)
        for (std::uint32_t x = 0; x < X; ++x) {
            // The shade alternates every 4 cells in x and z, and the three channels step up by 8.
            const std::uint8_t t = (x / 4 + z / 4) % 2 == 1 ? 95 : 70;
            const Rgb c{t, static_cast<std::uint8_t>(t + 8), static_cast<std::uint8_t>(t + 16)};
            g.set(x, 0, z, c);
            g.set(x, 1, z, c);
        }

    // 2. A sphere with a red-green-blue gradient along x, y and z.
    const float radius = 0.3f * static_cast<float>(std::min({X, Y, Z}));
    const Vec3 centre{0.5f * static_cast<float>(X), 0.55f * static_cast<float>(Y),
                      0.5f * static_cast<float>(Z)};
    // Maps cell i of n through its centre onto 0–255, so each axis runs from near 0 to near 255.
    const auto ramp = [](std::uint32_t i, std::uint32_t n) {
        return suite::saturate_cast<std::uint8_t>(
            clamp_of((static_cast<float>(i) + 0.5f) / static_cast<float>(n) * 255.0f, 0.0f, 255.0f));
    };
    for (std::uint32_t z = 0; z < Z; ++z)
        for (std::uint32_t y = 0; y < Y; ++y)
            for (std::uint32_t x = 0; x < X; ++x) {
                const Vec3 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f,
                             static_cast<float>(z) + 0.5f};
                if (length(p - centre) <= radius) g.set(x, y, z, {ramp(x, X), ramp(y, Y), ramp(z, Z)});
            }

    // 3. Three 3 × 3 pillars standing on the floor.
    struct Pillar {
        std::uint64_t x0, z0, h;
        Rgb color;
    };
    // 64-bit copies keep products such as 7·y/10 from wrapping for large sides.
    const std::uint64_t x = X, y = Y, z = Z;
    const Pillar pillars[] = {
        {x / 5, z / 4, 7 * y / 10, {200, 120, 90}},
        {4 * x / 5, z / 3, y / 2, {110, 170, 120}},
        {x / 3, 4 * z / 5, 3 * y / 5, {120, 130, 210}},
    };
    // Pillars start at y 2, just above the floor, and are cut at the grid's top and far edges; a
    // grid 2 or fewer cells tall gets none.
    for (const Pillar& p : pillars)
        for (std::uint64_t pz = p.z0; pz < std::min(p.z0 + 3, z); ++pz)
            for (std::uint64_t py = 2; py < std::min(y, 2 + p.h); ++py)
                for (std::uint64_t px = p.x0; px < std::min(p.x0 + 3, x); ++px)
                    g.set(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py),
                          static_cast<std::uint32_t>(pz), p.color);

    // Drops any dirty box the writes above left, so the first take_dirty on the new grid gives
    // nothing.
    g.dirty.reset();
    return g;
}

}  // namespace vossmer::v3d
