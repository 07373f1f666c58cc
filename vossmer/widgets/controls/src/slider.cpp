/*
 * Paints a slider's filled part and builds the layout styles for its row. paint_fill draws only a
 * half-height gloss when the palette has no fill gradient. Otherwise it draws a four-colour
 * horizontal gradient stretched over the whole track, then the gloss on top. fill_painter captures
 * the fraction and palette by value for the compositor. slider_styles lays out a centred row of
 * three fixed-width, non-shrinking columns: label, track holder and value.
 */
#include "vossmer-controls/slider.hpp"

#include <cmath>

#include "vossmer-controls/shapes.hpp"

namespace vossmer::controls {
namespace {

using layout::Dimension;

constexpr raster::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// White at `alpha` at the top edge, clear from half the height down.
void paint_gloss_half(raster::Scene& scene, const raster::RoundedRect& box, double x, double y, double h,
                      float alpha) {
    fill_shape(scene,
               linear_gradient({x, y}, {x, y + h / 2.0},
                               {raster::ColorStop::srgb(0.0f, kWhite.with_alpha(alpha)),
                                raster::ColorStop::srgb(1.0f, kWhite.with_alpha(0.0f))}),
               box);
}

// A fixed-width column that fills the row's height, never shrinks and centres its content.
layout::Style column(float width) {
    layout::Style s;
    s.size = {Dimension::length(width), Dimension::percent(1.0f)};
    s.flex_shrink = 0.0f;
    s.align_items = layout::AlignItems::center;
    return s;
}

}  // namespace

void paint_fill(raster::Scene& scene, const compositor::Rect& rect, float fraction,
                const SliderPalette& palette) {
    if (!has_area(rect.w, rect.h)) return;
    const double x = rect.x, y = rect.y, w = rect.w, h = rect.h;
    const raster::RoundedRect box = fitted_rounded_rect(x, y, w, h, palette.radius);
    // With no gradient, only the gloss is drawn over the box.
    if (!palette.fill_gradient) {
        paint_gloss_half(scene, box, x, y, h, 40.0f / 255.0f);
        return;
    }
    // The gradient must hold at least four colours, since indices 0 to 3 are read.
    const auto& colors = *palette.fill_gradient;
    // The rect covers only the filled part, so the gradient is stretched to the full track length
    // w / fraction. This keeps each colour at a fixed place on the track: width 30 at fraction 0.5
    // ends the gradient at x+60. The 0.001 floor keeps a zero fraction from dividing by zero.
    const double track_end = x + w / std::fmax(static_cast<double>(fraction), 0.001);
    fill_shape(scene,
               linear_gradient({x, y}, {track_end, y},
                               {raster::ColorStop::srgb(0.0f, to_raster(colors[0])),
                                raster::ColorStop::srgb(1.0f / 3.0f, to_raster(colors[1])),
                                raster::ColorStop::srgb(2.0f / 3.0f, to_raster(colors[2])),
                                raster::ColorStop::srgb(1.0f, to_raster(colors[3]))}),
               box);
    // The gloss is drawn after the gradient so it lies on top, slightly weaker than in the
    // no-gradient case.
    paint_gloss_half(scene, box, x, y, h, 34.0f / 255.0f);
}

compositor::Painter fill_painter(float fraction, const SliderPalette& palette) {
    return compositor::make_handler<compositor::PainterFn>(
        [fraction, palette](raster::Scene& scene, text::Typesetter&, const compositor::Rect& rect) {
            paint_fill(scene, rect, fraction, palette);
        });
}

SliderStyles slider_styles(const SliderPalette& palette) {
    SliderStyles styles;
    styles.row.size = {Dimension::percent(1.0f), Dimension::length(palette.row_height)};
    styles.row.gap.width = Dimension::length(8.0f);
    styles.row.align_items = layout::AlignItems::center;
    styles.label = column(palette.label_width);
    styles.track_holder = column(palette.track_width);
    // Also centres the track along the holder's main axis.
    styles.track_holder.justify_content = layout::AlignContent::center;
    // Track width is kept at least 1.
    styles.track.size = {Dimension::length(std::fmax(palette.track_width, 1.0f)),
                         Dimension::length(palette.track_height)};
    styles.track.flex_shrink = 0.0f;
    styles.value = column(palette.value_width);
    return styles;
}

}  // namespace vossmer::controls
