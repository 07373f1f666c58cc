/*
 * Builds colour gradients. Each stop is turned from its own colour space into straight sRGB and
 * then into the interpolation space once, when the ramp is made. at() finds the pair of stops
 * around t, and between() blends them in that space with premultiplied alpha, adjusting hue in
 * polar spaces by the chosen direction. out() converts the result back to sRGB clamped to 0..1.
 * Non-finite inputs are read as zero, and offsets are forced to be non-decreasing.
 */
#include "color_ramp.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace vossmer::raster::detail {

namespace {

using Vec3 = std::array<float, 3>;

float to_linear(float c) {
    const float a = std::abs(c);
    const float v = a <= 0.04045f ? a / 12.92f : std::pow((a + 0.055f) / 1.055f, 2.4f);
    return std::copysign(v, c);
}

// Inverse of to_linear, also sign-preserving.
float from_linear(float c) {
    const float a = std::abs(c);
    const float v = a <= 0.0031308f ? a * 12.92f : 1.055f * std::pow(a, 1.0f / 2.4f) - 0.055f;
    return std::copysign(v, c);
}

// Linear sRGB to OKLab: one matrix, a cube root on each result, then a second matrix.
Vec3 linear_to_oklab(Vec3 c) {
    const float l = std::cbrt(0.4122214708f * c[0] + 0.5363325363f * c[1] + 0.0514459929f * c[2]);
    const float m = std::cbrt(0.2119034982f * c[0] + 0.6806995451f * c[1] + 0.1073969566f * c[2]);
    const float s = std::cbrt(0.0883024619f * c[0] + 0.2817188376f * c[1] + 0.6299787005f * c[2]);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

// Undoes linear_to_oklab: the inverse second matrix, cubing, then the inverse first matrix.
Vec3 oklab_to_linear(Vec3 c) {
    const float l = c[0] + 0.3963377774f * c[1] + 0.2158037573f * c[2];
    const float m = c[0] - 0.1055613458f * c[1] - 0.0638541728f * c[2];
    const float s = c[0] - 0.0894841775f * c[1] - 1.2914855480f * c[2];
    const float l3 = l * l * l, m3 = m * m * m, s3 = s * s * s;
    return {4.0767416621f * l3 - 3.3077115913f * m3 + 0.2309699292f * s3,
            -1.2684380046f * l3 + 2.6097574011f * m3 - 0.3413193965f * s3,
            -0.0041960863f * l3 - 0.7034186147f * m3 + 1.7076147010f * s3};
}

// atan2 gives -π..π; negative angles are shifted into 0..360, so -90° becomes 270.
float hue_degrees(float radians) {
    float h = radians * 180.0f / std::numbers::pi_v<float>;
    return h < 0.0f ? h + 360.0f : h;
}

// Grey input (max equals min) gives hue 0 and saturation 0. For red (1,0,0): l = 0.5, d = 1, s =
// 0.5 / 0.5 = 1, h = 0, giving (0, 1, 0.5). The +6 keeps hues below red positive.
Vec3 srgb_to_hsl(Vec3 c) {
    const float mx = std::max({c[0], c[1], c[2]}), mn = std::min({c[0], c[1], c[2]});
    const float l = (mx + mn) / 2.0f, d = mx - mn;
    if (d == 0.0f) return {0.0f, 0.0f, l};
    const float s = (l == 0.0f || l == 1.0f) ? 0.0f : (mx - l) / std::min(l, 1.0f - l);
    float h;
    if (mx == c[0])
        h = (c[1] - c[2]) / d + (c[1] < c[2] ? 6.0f : 0.0f);
    else if (mx == c[1])
        h = (c[2] - c[0]) / d + 2.0f;
    else
        h = (c[0] - c[1]) / d + 4.0f;
    return {h * 60.0f, s, l};
}

// Hue is wrapped into 0..360 first, so -30 becomes 330. For (0, 1, 0.5), red uses k = 0 and clamps
// to -1, giving 0.5 + 0.5 = 1, while green uses k = 8 and clamps to 1, giving 0.
Vec3 hsl_to_srgb(Vec3 c) {
    const float h = std::fmod(std::fmod(c[0], 360.0f) + 360.0f, 360.0f), s = c[1], l = c[2];
    const auto f = [&](float n) {
        const float k = std::fmod(n + h / 30.0f, 12.0f);
        const float a = s * std::min(l, 1.0f - l);
        return l - a * std::max(-1.0f, std::min({k - 3.0f, 9.0f - k, 1.0f}));
    };
    return {f(0.0f), f(8.0f), f(4.0f)};
}

// Straight sRGB to `space`, alpha untouched.
Vec3 from_srgb(Vec3 c, ColorSpace space) {
    switch (space) {
        case ColorSpace::srgb:
            return c;
        case ColorSpace::linear_srgb:
            return {to_linear(c[0]), to_linear(c[1]), to_linear(c[2])};
        case ColorSpace::oklab:
            return linear_to_oklab({to_linear(c[0]), to_linear(c[1]), to_linear(c[2])});
        case ColorSpace::oklch: {
            const Vec3 lab = linear_to_oklab({to_linear(c[0]), to_linear(c[1]), to_linear(c[2])});
            // Chroma is the length of (a, b) and hue is its angle in degrees.
            return {lab[0], std::hypot(lab[1], lab[2]), hue_degrees(std::atan2(lab[2], lab[1]))};
        }
        case ColorSpace::hsl:
            return srgb_to_hsl(c);
    }
    // Reached only for a value outside the listed spaces, which passes through unchanged.
    return c;
}

Vec3 to_srgb3(Vec3 c, ColorSpace space) {
    switch (space) {
        case ColorSpace::srgb:
            return c;
        case ColorSpace::linear_srgb:
            return {from_linear(c[0]), from_linear(c[1]), from_linear(c[2])};
        case ColorSpace::oklab: {
            const Vec3 l = oklab_to_linear(c);
            return {from_linear(l[0]), from_linear(l[1]), from_linear(l[2])};
        }
        case ColorSpace::oklch: {
            // Hue degrees back to radians, then back to a and b.
            const float h = c[2] * std::numbers::pi_v<float> / 180.0f;
            const Vec3 l = oklab_to_linear({c[0], c[1] * std::cos(h), c[1] * std::sin(h)});
            return {from_linear(l[0]), from_linear(l[1]), from_linear(l[2])};
        }
        case ColorSpace::hsl:
            return hsl_to_srgb(c);
    }
    return c;
}

// Index of the hue component of a polar space, or -1.
int hue_index(ColorSpace s) {
    if (s == ColorSpace::oklch) return 2;
    if (s == ColorSpace::hsl) return 0;
    return -1;
}

float finite_or_zero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

// Colour is left unclamped so out-of-gamut stops keep their values into the interpolation space;
// only alpha is clamped.
Rgba to_srgb(const ColorStop& stop) {
    const Vec3 c = to_srgb3({finite_or_zero(stop.components[0]), finite_or_zero(stop.components[1]),
                             finite_or_zero(stop.components[2])},
                            stop.space);
    return {c[0], c[1], c[2], std::clamp(finite_or_zero(stop.components[3]), 0.0f, 1.0f)};
}

// plain_ stays true only when interpolating in sRGB, every stop is sRGB, and every alpha equals
// the first stop's. The running maximum keeps offsets non-decreasing: 0, 0.6, 0.4 become 0, 0.6,
// 0.6.
ColorRamp::ColorRamp(std::span<const ColorStop> stops, ColorSpace interpolation, HueDirection hue)
    : space_(interpolation), hue_(hue) {
    plain_ = interpolation == ColorSpace::srgb;
    converted_.reserve(stops.size());
    float previous = -std::numeric_limits<float>::infinity();
    for (const ColorStop& s : stops) {
        const Rgba rgb = to_srgb(s);
        plain_ =
            plain_ && s.space == ColorSpace::srgb && (converted_.empty() || rgb[3] == converted_[0].c[3]);
        const Vec3 c = from_srgb({rgb[0], rgb[1], rgb[2]}, interpolation);
        previous = std::max(previous, finite_or_zero(s.offset));
        converted_.push_back({previous, {c[0], c[1], c[2], rgb[3]}});
    }
}

// Alpha is clamped but not checked for being finite, unlike the colour channels.
Rgba ColorRamp::out(const std::array<float, 4>& c) const {
    const Vec3 s = to_srgb3({c[0], c[1], c[2]}, space_);
    return Rgba{std::clamp(finite_or_zero(s[0]), 0.0f, 1.0f), std::clamp(finite_or_zero(s[1]), 0.0f, 1.0f),
                std::clamp(finite_or_zero(s[2]), 0.0f, 1.0f), std::clamp(c[3], 0.0f, 1.0f)};
}

// i must be below the number of stops.
Rgba ColorRamp::stop_color(std::size_t i) const {
    return out(converted_[i].c);
}

// A t at or before the first offset, or NaN (which fails the test), gives the first stop; a t at
// or past the last offset gives the last. Otherwise it scans for the first stop at or after t;
// with offsets 0, 0.5, 1 and t = 0.75, i = 2 and u = 0.5.
Rgba ColorRamp::at(float t) const {
    if (converted_.empty()) return {0, 0, 0, 0};
    if (!(t > converted_.front().offset)) return out(converted_.front().c);
    if (t >= converted_.back().offset) return out(converted_.back().c);
    std::size_t i = 1;
    while (i < converted_.size() && converted_[i].offset < t)
        ++i;
    const float span = converted_[i].offset - converted_[i - 1].offset;
    return between(i - 1, span > 0.0f ? (t - converted_[i - 1].offset) / span : 1.0f);
}

// Hue adjustments add 360 to one end so the plain blend takes the wanted way round. For shorter
// with h1 = 10 and h2 = 310 (d = 300), h1 becomes 370 and the blend moves 60° down, not 300° up.
Rgba ColorRamp::between(std::size_t i, float u) const {
    std::array<float, 4> ca = converted_[i].c, cb = converted_[i + 1].c;
    const int hi = hue_index(space_);
    if (hi >= 0) {
        float& h1 = ca[hi];
        float& h2 = cb[hi];
        const float d = h2 - h1;
        switch (hue_) {
            case HueDirection::shorter:
                if (d > 180.0f)
                    h1 += 360.0f;
                else if (d < -180.0f)
                    h2 += 360.0f;
                break;
            case HueDirection::longer:
                if (d > 0.0f && d < 180.0f)
                    h1 += 360.0f;
                else if (d > -180.0f && d <= 0.0f)
                    h2 += 360.0f;
                break;
            case HueDirection::increasing:
                if (d < 0.0f) h2 += 360.0f;
                break;
            case HueDirection::decreasing:
                if (d > 0.0f) h1 += 360.0f;
                break;
        }
    }
    // Premultiplied interpolation; the hue is never premultiplied.
    const float alpha = ca[3] + (cb[3] - ca[3]) * u;
    std::array<float, 4> r{};
    for (int k = 0; k < 3; ++k) {
        if (k == hi) {
            r[k] = ca[k] + (cb[k] - ca[k]) * u;
            continue;
        }
        const float pa = ca[k] * ca[3], pb = cb[k] * cb[3];
        const float p = pa + (pb - pa) * u;
        r[k] = alpha > 0.0f ? p / alpha : ca[k] + (cb[k] - ca[k]) * u;
    }
    r[3] = alpha;
    return out(r);
}

}  // namespace vossmer::raster::detail
