/*
 * Implements the per-pixel operations on premultiplied ARGB32 words and A8 bytes. mix_source
 * unpacks each source and backdrop word to floats and undoes premultiplication. It then runs
 * blend, which sends separable modes to blend_channel channel by channel and builds hue,
 * saturation, color and luminosity from the lum, sat and clip_color helpers, and packs the
 * composed result back into the source. luminance_to_alpha works on integer channels directly, and
 * gaussian_blur_a8 runs two one-dimensional passes through a float buffer.
 */
#include "pixel_ops.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include <suite-base/saturate.hpp>

namespace vossmer::raster::detail {

namespace {

using Rgb = std::array<float, 3>;

// Separable blend B(Cb, Cs) on straight (unpremultiplied) channel values in 0..1. Any mode without
// a case returns cs, the source colour.
float blend_channel(Mix mix, float cb, float cs) {
    switch (mix) {
        case Mix::multiply:
            return cb * cs;
        case Mix::screen:
            return cb + cs - cb * cs;
        case Mix::overlay:
            // Overlay is hard light with backdrop and source swapped, so the backdrop chooses
            // between multiply and screen.
            return blend_channel(Mix::hard_light, cs, cb);
        case Mix::darken:
            return std::min(cb, cs);
        case Mix::lighten:
            return std::max(cb, cs);
        case Mix::color_dodge:
            // Order matters: a black backdrop stays 0 even under a white source, and cs = 1 gives
            // 1 without dividing by zero. For example, cb 0.3 and cs 0.5 give min(1, 0.6) = 0.6.
            if (cb == 0.0f) return 0.0f;
            if (cs >= 1.0f) return 1.0f;
            return std::min(1.0f, cb / (1.0f - cs));
        case Mix::color_burn:
            // Mirror of dodge: a white backdrop stays 1, and cs = 0 gives 0 without dividing by
            // zero.
            if (cb >= 1.0f) return 1.0f;
            if (cs <= 0.0f) return 0.0f;
            return 1.0f - std::min(1.0f, (1.0f - cb) / cs);
        case Mix::hard_light:
            // A source at most 0.5 multiplies by 2·cs, and above that it screens with 2·cs − 1.
            // For example, cb 0.5 and cs 0.75 screen 0.5 with 0.5, giving 0.75.
            return cs <= 0.5f ? cb * 2.0f * cs : blend_channel(Mix::screen, cb, 2.0f * cs - 1.0f);
        case Mix::soft_light: {
            if (cs <= 0.5f) return cb - (1.0f - 2.0f * cs) * cb * (1.0f - cb);
            // d is a cubic in cb for dark backdrops (cb ≤ 0.25) and the square root otherwise.
            const float d = cb <= 0.25f ? ((16.0f * cb - 12.0f) * cb + 4.0f) * cb : std::sqrt(cb);
            return cb + (2.0f * cs - 1.0f) * (d - cb);
        }
        case Mix::difference:
            return std::abs(cb - cs);
        case Mix::exclusion:
            return cb + cs - 2.0f * cb * cs;
        default:
            return cs;
    }
}

float lum(Rgb c) {
    // The weights sum to 1, so a grey (v, v, v) has luminance v.
    return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
}

// Scales the channels about the luminance so the lowest rises to 0 or the highest drops to 1,
// keeping lum unchanged. Both differences are tested against zero, so a grey colour is never
// divided by zero.
Rgb clip_color(Rgb c) {
    const float l = lum(c);
    const float n = std::min({c[0], c[1], c[2]}), x = std::max({c[0], c[1], c[2]});
    if (n < 0.0f && l - n != 0.0f)
        for (float& v : c)
            v = l + (v - l) * l / (l - n);
    if (x > 1.0f && x - l != 0.0f)
        for (float& v : c)
            v = l + (v - l) * (1.0f - l) / (x - l);
    return c;
}

Rgb set_lum(Rgb c, float l) {
    // Shifts every channel by the same amount to reach luminance l, then clips. For example, (0.2,
    // 0.2, 0.2) moved to l 0.5 adds 0.3 to each channel.
    const float d = l - lum(c);
    return clip_color({c[0] + d, c[1] + d, c[2] + d});
}

float sat(Rgb c) {
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}

Rgb set_sat(Rgb c, float s) {
    const float mx = std::max({c[0], c[1], c[2]}), mn = std::min({c[0], c[1], c[2]});
    Rgb out{};
    for (int i = 0; i < 3; ++i) {
        if (mx == mn)
            out[i] = 0.0f;
        else if (c[i] == mx)
            out[i] = s;
        else if (c[i] == mn)
            out[i] = 0.0f;
        else
            out[i] = (c[i] - mn) * s / (mx - mn);
    }
    return out;
}

Rgb blend(Mix mix, Rgb cb, Rgb cs) {
    switch (mix) {
        case Mix::hue:
            // The non-separable modes take hue, saturation or luminance from one side and the rest
            // from the other. Luminance is always set last, so clip_color has the final word.
            return set_lum(set_sat(cs, sat(cb)), lum(cb));
        case Mix::saturation:
            return set_lum(set_sat(cb, sat(cs)), lum(cb));
        case Mix::color:
            return set_lum(cs, lum(cb));
        case Mix::luminosity:
            return set_lum(cb, lum(cs));
        default:
            return {blend_channel(mix, cb[0], cs[0]), blend_channel(mix, cb[1], cs[1]),
                    blend_channel(mix, cb[2], cs[2])};
    }
}

// ARGB32 word: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
struct Px {
    float a, r, g, b;
};
// Each byte is divided by 255, so the colour values stay premultiplied by the alpha from bits
// 24–31.
Px unpack(std::uint32_t w) {
    return {float(w >> 24) / 255.0f, float((w >> 16) & 255) / 255.0f, float((w >> 8) & 255) / 255.0f,
            float(w & 255) / 255.0f};
}
std::uint32_t pack(float a, float r, float g, float b) {
    const auto q = [](float v) {
        // Clamps to 0..1 and rounds to nearest, so 0.5 gives 128.
        return suite::saturate_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return (q(a) << 24) | (q(r) << 16) | (q(g) << 8) | q(b);
}

}  // namespace

// Each rect's rows are addressed through its own byte stride. The source is rewritten in place and
// the backdrop is only read, using the source's width and height for both.
void mix_source(PixelRect source, PixelRect backdrop, Mix mix) {
    for (int y = 0; y < source.height; ++y) {
        auto* s = reinterpret_cast<std::uint32_t*>(source.data + std::ptrdiff_t(y) * source.stride);
        const auto* d =
            reinterpret_cast<const std::uint32_t*>(backdrop.data + std::ptrdiff_t(y) * backdrop.stride);
        for (int x = 0; x < source.width; ++x) {
            const Px ps = unpack(s[x]);
            // A fully transparent source is left as it is, since dividing by its alpha would fail.
            if (ps.a == 0.0f) continue;
            const Px pb = unpack(d[x]);
            if (pb.a == 0.0f) continue;  // (1 − 0)·Cs: the source unchanged
            // These are straight colours for the blend function; alpha is nonzero on both sides
            // here.
            const Rgb cs{ps.r / ps.a, ps.g / ps.a, ps.b / ps.a};
            const Rgb cb{pb.r / pb.a, pb.g / pb.a, pb.b / pb.a};
            const Rgb m = blend(mix, cb, cs);
            const auto out = [&](int i, float premul_s) {
                // Source alpha is kept. For example, source a 0.5, r 0.25 (straight 0.5) over
                // opaque backdrop r 1 in multiply gives m 0.5 and red 0 + 0.5·1·0.5 = 0.25.
                return (1.0f - pb.a) * premul_s + ps.a * pb.a * m[i];
            };
            s[x] = pack(ps.a, out(0, ps.r), out(1, ps.g), out(2, ps.b));
        }
    }
}

void luminance_to_alpha(PixelRect pixels) {
    for (int y = 0; y < pixels.height; ++y) {
        auto* p = reinterpret_cast<std::uint32_t*>(pixels.data + std::ptrdiff_t(y) * pixels.stride);
        for (int x = 0; x < pixels.width; ++x) {
            const std::uint32_t w = p[x];
            // Premultiplied channels: their luminance is the colour's luminance times alpha.
            const std::uint32_t l =
                (((w >> 16) & 255) * 54 + ((w >> 8) & 255) * 183 + (w & 255) * 19 + 128) >> 8;
            p[x] = (l << 24) | (l << 16) | (l << 8) | l;
        }
    }
}

void gaussian_blur_a8(PixelRect px, double sigma) {
    // The negated test also returns on a NaN sigma.
    if (!(sigma > 0.0) || px.width <= 0 || px.height <= 0) return;
    // Three deviations on each side, with at least one tap: sigma 1 gives radius 3 and a 7-tap
    // kernel. saturate_cast keeps a huge sigma from overflowing int.
    const int radius = std::max(1, suite::saturate_cast<int>(std::ceil(sigma * 3.0)));
    std::vector<float> kernel(std::size_t(2 * radius + 1));
    float sum = 0.0f;
    for (int i = -radius; i <= radius; ++i) {
        const float v = float(std::exp(-(double(i) * i) / (2.0 * sigma * sigma)));
        kernel[std::size_t(i + radius)] = v;
        sum += v;
    }
    // Normalising makes the taps sum to 1, so a flat area keeps its value.
    for (float& v : kernel)
        v /= sum;

    const int w = px.width, h = px.height;
    // The horizontal pass keeps unrounded floats here, so the vertical pass adds no extra
    // quantisation.
    std::vector<float> tmp(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = px.data + std::ptrdiff_t(y) * px.stride;
        for (int x = 0; x < w; ++x) {
            float acc = 0.0f;
            // Taps past the edge are dropped without renormalising, so pixels near the border get
            // less total weight and a flat area darkens toward the edge.
            const int lo = std::max(0, x - radius), hi = std::min(w - 1, x + radius);
            for (int k = lo; k <= hi; ++k)
                acc += kernel[std::size_t(k - x + radius)] * row[k];
            tmp[std::size_t(y) * w + x] = acc;
        }
    }
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            float acc = 0.0f;
            const int lo = std::max(0, y - radius), hi = std::min(h - 1, y + radius);
            for (int k = lo; k <= hi; ++k)
                acc += kernel[std::size_t(k - y + radius)] * tmp[std::size_t(k) * w + x];
            // The result is clamped, rounded and written back in place. tmp holds the whole
            // horizontal pass, so overwriting px cannot affect later columns.
            px.data[std::ptrdiff_t(y) * px.stride + x] =
                suite::saturate_cast<std::uint8_t>(std::clamp(acc, 0.0f, 255.0f) + 0.5f);
        }
    }
}

}  // namespace vossmer::raster::detail
