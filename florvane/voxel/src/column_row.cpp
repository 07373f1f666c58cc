// The shading runs on kLanes columns at once in vector types; each lane goes
// through the same single-precision operations, in the same order, as a voxel
// shaded on its own, so the bytes are the same.
#include "column_row.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace florvane {

namespace {

static_assert(std::endian::native == std::endian::little,
              "a voxel is stored as one 32-bit word: red in its low byte, alpha in its high one");
constexpr std::uint32_t kOpaque = 0xFF000000u;

// kLanes columns' values side by side, in GCC's generic vectors: one
// instruction per operation on AVX2, two on plain SSE.
using Floats = float __attribute__((vector_size(kLanes * sizeof(float))));
using Words = std::uint32_t __attribute__((vector_size(kLanes * sizeof(std::uint32_t))));
using Ints = std::int32_t __attribute__((vector_size(kLanes * sizeof(std::int32_t))));

// The kLanes values from `values` on. (Vectors go in and out of the helpers
// by reference: as arguments or results they would change the calling
// convention between the two builds.)
template <typename V, typename T>
[[gnu::always_inline]] inline void load(V& v, const T* values) {
    static_assert(sizeof(V) == kLanes * sizeof(T));
    std::memcpy(&v, values, sizeof v);
}

// The byte round(clamp(s × channel, 0, 1) × 255), rounded half away from zero,
// for channels that are not NaN and s in (0, 1]: s × channel is then never NaN,
// so the clamp takes two plain selects. For v in [0, 255], round(v) is 0 below
// one half and floor(v + 0.5) from one half on: there the sum v + 0.5 is exact
// or rounds without reaching the next integer (only 0.5 − 2⁻²⁵ would, and it
// lies below one half), and floor is the truncating conversion of a positive
// float.
[[gnu::always_inline]] inline void channel_bytes(const Floats& s, const Floats& channel, Words& bytes) {
    const Floats zero{}, one = zero + 1.0f;
    Floats v = s * channel;
    v = v < zero ? zero : v;
    v = v > one ? one : v;
    v *= 255.0f;
    const Words rounded = reinterpret_cast<Words>(__builtin_convertvector(v + 0.5f, Ints));
    bytes = v < 0.5f ? Words{} : rounded;
}

// kLanes neighbouring columns of a row, from x0 on.
struct Block {
    Words height, top;
    Floats span, r, g, b;

    [[gnu::always_inline]] Block(const ColumnRow& row, std::size_t x0) {
        load(height, &row.height[x0]);
        load(top, &row.top[x0]);
        load(span, &row.span[x0]);
        load(r, &row.r[x0]);
        load(g, &row.g[x0]);
        load(b, &row.b[x0]);
    }

    // Voxel y of each column, shaded, as if every column wrote it.
    [[gnu::always_inline]] void shaded(std::uint32_t y, Words& out) const {
        // (0.45 × y) / (h − 1), as the unshaded ramp computes it; a lane that
        // writes nothing divides by whatever, and its result is unused.
        const Floats ramp = 0.45f * static_cast<float>(y) / span;
        const Floats s = height == 1u ? Floats{} + 1.0f : 0.55f + ramp;
        Words rb, gb, bb;
        channel_bytes(s, r, rb);
        channel_bytes(s, g, gb);
        channel_bytes(s, b, bb);
        out = rb | gb << 8 | bb << 16 | kOpaque;
    }

    // Voxel y of each column over the current bytes at `voxels`: shaded below
    // the column's height, zero below its top, else as it was.
    [[gnu::always_inline]] void write(std::uint32_t y, void* voxels) const {
        Words out, old;
        shaded(y, out);
        std::memcpy(&old, voxels, sizeof old);
        const Words kept = y < top ? Words{} : old;
        out = y < height ? out : kept;
        std::memcpy(voxels, &out, sizeof out);
    }
    // The same where every column is known to write voxel y: nothing to read.
    [[gnu::always_inline]] void overwrite(std::uint32_t y, void* voxels) const {
        Words out;
        shaded(y, out);
        std::memcpy(voxels, &out, sizeof out);
    }
};

}  // namespace

void ColumnRow::reset(std::size_t cols) {
    const std::size_t padded = (cols + kLanes - 1) / kLanes * kLanes;
    height.assign(padded, 0);
    top.assign(padded, 0);
    span.assign(padded, 1.0f);
    r.assign(padded, 0.0f);
    g.assign(padded, 0.0f);
    b.assign(padded, 0.0f);
}

// Also built for AVX2, picked at load time where the processor has it: twice
// the lanes per instruction. Same operations, same results.
//
// The voxels go up the row a height at a time, each height a run along memory
// (x is the fastest axis), so that the grid streams through the cache. Below
// the lowest column of a block every lane writes, and the old voxels are not
// read.
__attribute__((target_clones("avx2", "default"))) void write_row(vossmer::v3d::VoxelGrid& grid,
                                                                 std::uint32_t z, const ColumnRow& row,
                                                                 std::size_t cols) {
    const std::size_t blocks = (cols + kLanes - 1) / kLanes;
    std::vector<std::uint32_t>& reach = row.reach;
    std::vector<std::uint32_t>& floor = row.floor;
    reach.assign(blocks, 0);
    floor.assign(blocks, 0);
    std::uint32_t highest = 0;
    for (std::size_t k = 0; k < blocks; ++k) {
        const std::size_t x0 = k * kLanes;
        std::uint32_t most = 0, least = row.height[x0];
        for (std::size_t i = 0; i < kLanes; ++i) {
            most = std::max({most, row.height[x0 + i], row.top[x0 + i]});
            least = std::min(least, row.height[x0 + i]);
        }
        reach[k] = most;
        // A block narrower than kLanes always goes through `write`.
        floor[k] = x0 + kLanes <= cols ? least : 0;
        highest = std::max(highest, most);
    }

    const std::uint64_t stride = std::uint64_t{grid.dims.x} * 4;
    std::uint8_t* at = grid.rgba.data() + std::uint64_t{grid.dims.y} * z * stride;
    for (std::uint32_t y = 0; y < highest; ++y, at += stride)
        for (std::size_t k = 0; k < blocks; ++k) {
            if (y >= reach[k]) continue;
            const std::size_t x0 = k * kLanes;
            const Block block(row, x0);
            std::uint8_t* voxels = at + x0 * 4;
            if (y < floor[k]) {
                block.overwrite(y, voxels);
            } else if (x0 + kLanes <= cols) {
                block.write(y, voxels);
            } else {
                // The last block of a row narrower than kLanes: through a full
                // block of words, so that nothing past the row is touched.
                const std::size_t bytes = (cols - x0) * 4;
                std::uint8_t words[kLanes * 4] = {};
                std::memcpy(words, voxels, bytes);
                block.write(y, words);
                std::memcpy(voxels, words, bytes);
            }
        }
}

}  // namespace florvane
