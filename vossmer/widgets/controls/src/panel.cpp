/*
 * Paints a panel as a rounded box filled with a vertical gradient, running from a lightened copy
 * of the base colour to a darkened one. When the style allows, it adds a one-unit highlight line
 * along the straight part of the top edge. PanelStyle supplies the colours, radius and strengths.
 * panel_signature_painter copies the style into a compositor painter.
 */
#include "vossmer-controls/panel.hpp"

#include <algorithm>

#include <vossmer-to-raster/to_raster.hpp>

#include "vossmer-controls/shapes.hpp"

namespace vossmer::controls {
namespace {

// Adds delta to each colour channel and clamps the result to [0, 1], leaving alpha unchanged.
theme::Rgba shifted(theme::Rgba c, float delta) {
    return {std::clamp(c.r + delta, 0.0f, 1.0f), std::clamp(c.g + delta, 0.0f, 1.0f),
            std::clamp(c.b + delta, 0.0f, 1.0f), c.a};
}

}  // namespace

theme::Rgba PanelStyle::bg_top() const {
    return shifted(base, gradient_delta);
}

theme::Rgba PanelStyle::bg_bot() const {
    return shifted(base, -gradient_delta);
}

void paint_panel(raster::Scene& scene, const PanelStyle& style, const compositor::Rect& rect) {
    if (!has_area(rect.w, rect.h)) return;
    const double x = rect.x, y = rect.y, w = rect.w, h = rect.h;
    fill_shape(scene,
               linear_gradient({x, y}, {x, y + h},
                               {raster::ColorStop::srgb(0.0f, to_raster(style.bg_top())),
                                raster::ColorStop::srgb(1.0f, to_raster(style.bg_bot()))}),
               fitted_rounded_rect(x, y, w, h, style.corner_radius));
    const double r = style.corner_radius;
    // The line runs between the corners, from x+r to x+w−r, and is drawn only when more than 4
    // units of straight edge remain: a radius of 8 needs a width over 20. A zero or negative
    // strength draws no line.
    if (style.highlight_strength > 0.0f && w > 2.0 * r + 4.0) {
        const theme::Rgba line = style.highlight;
        // The strength scales only the highlight's alpha.
        fill_shape(scene, to_raster(theme::Rgba{line.r, line.g, line.b, line.a * style.highlight_strength}),
                   raster::Rect{x + r, y, x + w - r, y + 1.0});
    }
}

compositor::Painter panel_signature_painter(const PanelStyle& style) {
    return compositor::make_handler<compositor::PainterFn>(
        [style](raster::Scene& scene, text::Typesetter&, const compositor::Rect& rect) {
            paint_panel(scene, style, rect);
        });
}

}  // namespace vossmer::controls
