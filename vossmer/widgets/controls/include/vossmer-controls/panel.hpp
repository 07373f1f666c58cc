#pragma once
// The panel look: a rounded box filled with a soft vertical two-tone gradient
// around one base colour, with an optional thin highlight along its top edge.

#include <vossmer-compositor/handlers.hpp>
#include <vossmer-compositor/rect.hpp>
#include <vossmer-raster/scene.hpp>
#include <vossmer-theme/theme.hpp>

namespace vossmer::controls {

// How a panel paints its own background.
struct PanelStyle {
    // The colour at the middle of the gradient.
    theme::Rgba base;
    // The colour of the top-edge line.
    theme::Rgba highlight;
    // The painter uses its absolute value, at most half the shorter side.
    double corner_radius = 0.0;
    // Multiplies the highlight's alpha; 0 or less draws no line.
    float highlight_strength = 0.0f;
    // How far the top and bottom colours lie from `base` (negative: top darker).
    float gradient_delta = 0.0f;

    // `base` with the delta added to red, green and blue, each clamped to
    // [0, 1] (NaN stays NaN); alpha unchanged.
    theme::Rgba bg_top() const;
    // `base` with the delta taken from red, green and blue, as `bg_top`.
    theme::Rgba bg_bot() const;
};

// Paints the panel into the rectangle: the rounded gradient box, then, when
// the strength is positive and the box is wider than 2 × radius + 4, the 1 px
// highlight inset by the radius at both ends. Nothing when the width or the
// height is not positive (NaN included).
void paint_panel(raster::Scene& scene, const PanelStyle& style, const compositor::Rect& rect);

// A painter for `View::paint_with` over a copy of the style.
compositor::Painter panel_signature_painter(const PanelStyle& style);

}  // namespace vossmer::controls
