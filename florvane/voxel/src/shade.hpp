#pragma once
// The shading of a voxel column: brighter towards its top.

#include <florvane-render-plan/plan.hpp>
#include <vossmer-3d/rgb.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace florvane {

// Columns are shaded in blocks of this many voxels.
inline constexpr std::size_t kBlock = 8;

// The brightness of each voxel of a column of height h: s = 0.55 + 0.45 × y /
// (h − 1), from 55 % at the bottom to full at the top (1 for a single voxel).
// Ramps of the usual heights are built once per pass and kept; taller ones are
// built per column. Each ramp's storage is padded with zeros to whole blocks
// of kBlock, which `shade_column` reads.
class ShadeRamp {
  public:
    std::span<const float> of(std::uint32_t h) {
        if (h >= kKept) return build(scratch_, h);
        std::vector<float>& ramp = kept_[h];
        if (ramp.empty()) return build(ramp, h);
        return std::span<const float>(ramp).first(h);
    }

  private:
    static constexpr std::uint32_t kKept = 256;

    static std::span<const float> build(std::vector<float>& ramp, std::uint32_t h);

    std::vector<std::vector<float>> kept_ = std::vector<std::vector<float>>(kKept);
    std::vector<float> scratch_;
};

// The channel bytes round(clamp(s × channel, 0, 1) × 255), rounded half away
// from zero, of every voxel of a column, from its brightness ramp. The rounding
// is done in floats and the three bytes of a voxel are packed into one exact
// integer-valued float, so that the whole loop, the conversion to an integer
// included, vectorises:
// - for v in [0, 255], round(v) is 0 below one half and floor(v + 0.5) from one
//   half on: there the sum v + 0.5 is exact or rounds without reaching the next
//   integer (only 0.5 − 2⁻²⁵ would, and it lies below one half);
// - for x in [0, 2²³), (x + 2²³) − 2²³ is x rounded to the nearest integer, and
//   one less where that exceeds x is floor(x);
// - r + 256 g + 65536 b stays below 2²⁴, so the float holds it exactly and its
//   conversion to an integer can neither overflow nor meet a NaN.
// `words` receives one r + 256 g + 65536 b per ramp entry (and a few more, to
// whole blocks); `unpack` turns one into its colour.
void shade_column(std::span<const float> ramp, const Rgba& c, std::vector<std::uint32_t>& words);

inline vossmer::v3d::Rgb unpack(std::uint32_t word) {
    return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word >> 16)};
}

}  // namespace florvane
