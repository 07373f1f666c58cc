/*
 * Derives a button's look from its palette and paints its gloss. button_look uses the background's
 * luminance to pick a lighter or darker border and the two gloss alphas. paint_gloss draws those
 * alphas as a vertical shading gradient over the rounded box, then adds a thin white strip just
 * below the top edge. gloss_painter wraps paint_gloss in a compositor painter that captures the
 * radius and gloss by value.
 */
#include "vossmer-controls/button_look.hpp"

#include <algorithm>
#include <cmath>

#include <vossmer-to-raster/to_raster.hpp>

#include "vossmer-controls/shapes.hpp"

namespace vossmer::controls {
namespace {

constexpr theme::Rgba kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr theme::Rgba kBlack{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace

// Weighted sum of the colour channels using the well-known Rec. 709 luma weights, with alpha
// ignored: white gives 1 and black gives 0.
float luminance(theme::Rgba c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// Moves each colour channel the given fraction of the way towards target and keeps c's alpha:
// factor 0 returns c, and factor 1 returns target's colour with c's alpha.
theme::Rgba mix_towards(theme::Rgba c, theme::Rgba target, float factor) {
    return {c.r + (target.r - c.r) * factor, c.g + (target.g - c.g) * factor, c.b + (target.b - c.b) * factor,
            c.a};
}

ButtonLook button_look(const ButtonPalette& palette) {
    ButtonLook look;
    look.luminance = luminance(palette.background);
    // A luminance of exactly 0.5 counts as light.
    look.dark = look.luminance < 0.5f;
    // Dark backgrounds get a border 16% of the way towards white, and light ones 14% towards
    // black, so white becomes 0.86 per channel.
    look.border = look.dark ? mix_towards(palette.background, kWhite, 0.16f)
                            : mix_towards(palette.background, kBlack, 0.14f);
    const float shade = 1.0f - look.luminance;
    // Darker backgrounds get stronger gloss. White (shade 0) gives {0.1, 0.22} and black (shade 1)
    // gives {0.22, 0.42}.
    look.gloss = {std::fmin(shade * 0.12f + 0.1f, 0.22f), std::fmin(shade * 0.2f + 0.22f, 0.5f)};
    return look;
}

compositor::ShadowSpec button_shadow() {
    return {raster::Color{0.0f, 0.0f, 0.0f, 38.0f / 255.0f}, 5.0, 0.0, 1.5, -1.0};
}

void paint_gloss(raster::Scene& scene, const compositor::Rect& rect, double radius, Gloss gloss) {
    // A zero, negative or NaN width or height paints nothing.
    if (!has_area(rect.w, rect.h)) return;
    const double x = rect.x, y = rect.y, w = rect.w, h = rect.h;
    fill_shape(scene,
               linear_gradient({x, y}, {x, y + h},
                               {raster::ColorStop::srgb(0.0f, to_raster(kWhite).with_alpha(gloss.top_alpha)),
                                raster::ColorStop::srgb(0.5f, to_raster(kWhite).with_alpha(0.0f)),
                                raster::ColorStop::srgb(1.0f, to_raster(kBlack).with_alpha(26.0f / 255.0f))}),
               fitted_rounded_rect(x, y, w, h, radius));
    // The strip is inset by the radius, held between 0.5 and 1. With x 10, width 100 and radius 5,
    // the strip runs from 11 to 109.
    const double inset = std::clamp(radius, 0.5, 1.0);
    const double strip_w = w - 2.0 * inset;
    // The test is negated so that a NaN width also stops here.
    if (!(strip_w > 0.0)) return;
    constexpr double strip_top = 0.6, strip_bottom = 1.8;
    // The strip spans y+0.6 to y+1.8. Its corner radius is at most half that 1.2 height, and at
    // most half the box radius.
    const double strip_radius =
        std::fmin(std::fabs(radius) / 2.0, std::fmin(strip_w, strip_bottom - strip_top) / 2.0);
    fill_shape(scene, to_raster(kWhite).with_alpha(gloss.highlight_alpha),
               raster::RoundedRect::uniform(
                   raster::Rect{x + inset, y + strip_top, x + w - inset, y + strip_bottom}, strip_radius));
}

compositor::Painter gloss_painter(double radius, Gloss gloss) {
    return compositor::make_handler<compositor::PainterFn>(
        [radius, gloss](raster::Scene& scene, text::Typesetter&, const compositor::Rect& rect) {
            paint_gloss(scene, rect, radius, gloss);
        });
}

}  // namespace vossmer::controls
