// Built with -fno-trapping-math (see CMakeLists.txt) so that the float selects
// below may be evaluated unconditionally and the loops vectorise; no value
// changes, as nothing here reads floating-point exception flags.
#include "shade.hpp"

#include <cstdint>

namespace florvane {

namespace {

// round(v) for v = clamp(s × channel, 0, 1) × 255, as an integer-valued float
// (see shade_column).
float rounded(float v) {
    const float x = v + 0.5f;
    const float nearest = (x + 8388608.0f) - 8388608.0f;
    const float floor = nearest - (nearest > x ? 1.0f : 0.0f);
    return v < 0.5f ? 0.0f : floor;
}

// Any channel: clamped first. A NaN channel clamps to 0 whatever s is, so it is
// replaced by 0 up front and s × channel is never NaN.
float byte_clamped(float s, float channel) {
    float v = s * (channel == channel ? channel : 0.0f);
    v = v > 0.0f ? v : 0.0f;
    v = v < 1.0f ? v : 1.0f;
    return rounded(v * 255.0f);
}

// A channel in [0, 1]: with s in (0, 1], s × channel already lies in [0, 1] and
// the clamp changes nothing.
float byte_unit(float s, float channel) {
    return rounded(s * channel * 255.0f);
}

// The packed bytes as an integer: `packed` is integer-valued in [0, 2²⁴) (see
// shade_column), so the plain conversion is exact and cannot overflow.
std::uint32_t word_of(float packed) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(packed));
}

bool unit(float channel) {
    return channel >= 0.0f && channel <= 1.0f;
}

}  // namespace

std::span<const float> ShadeRamp::build(std::vector<float>& ramp, std::uint32_t h) {
    ramp.assign((h + kBlock - 1) / kBlock * kBlock, 0.0f);
    for (std::uint32_t y = 0; y < h; ++y)
        ramp[y] = h == 1 ? 1.0f : 0.55f + 0.45f * static_cast<float>(y) / static_cast<float>(h - 1);
    return std::span<const float>(ramp).first(h);
}

// Also built for AVX2, picked at load time where the processor has it: twice
// the lanes for the loops below. Same operations, same results.
__attribute__((target_clones("avx2", "default"))) void shade_column(std::span<const float> ramp,
                                                                    const Rgba& c,
                                                                    std::vector<std::uint32_t>& words) {
    // Whole blocks of kBlock voxels, so that the loops have no scalar remainder;
    // the ramp's storage is padded to match and the extra entries are unused.
    const std::size_t n = ramp.size();
    const std::size_t padded = (n + kBlock - 1) / kBlock * kBlock;
    words.resize(padded);
    const float* s = ramp.data();
    const float r = c[0], g = c[1], b = c[2];
    if (unit(r) && unit(g) && unit(b)) {
        for (std::size_t y = 0; y < padded; ++y)
            words[y] =
                word_of(byte_unit(s[y], r) + 256.0f * byte_unit(s[y], g) + 65536.0f * byte_unit(s[y], b));
    } else {
        for (std::size_t y = 0; y < padded; ++y)
            words[y] = word_of(byte_clamped(s[y], r) + 256.0f * byte_clamped(s[y], g) +
                               65536.0f * byte_clamped(s[y], b));
    }
}

}  // namespace florvane
