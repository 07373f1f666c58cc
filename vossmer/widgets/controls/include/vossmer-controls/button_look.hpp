#pragma once
// What a text button derives from its palette: the border tint, the drop
// shadow and the gloss, all from the background colour alone, so three
// colours and a radius are enough for any theme. Compiled once; the view
// builders in button.hpp only assemble it.

#include <vossmer-compositor/decoration.hpp>
#include <vossmer-compositor/handlers.hpp>
#include <vossmer-compositor/rect.hpp>
#include <vossmer-raster/scene.hpp>
#include <vossmer-theme/theme.hpp>

namespace vossmer::controls {

// The colours, radius and label size given to the button builders.
struct ButtonPalette {
    theme::Rgba background;
    // The background while the pointer is over the button.
    theme::Rgba hover;
    theme::Rgba text;
    double radius = 5.0;
    float text_size = 13.0f;
};

// 0.2126 r + 0.7152 g + 0.0722 b.
float luminance(theme::Rgba c);

// Each of r, g and b moved towards the target's by `factor`; alpha kept.
theme::Rgba mix_towards(theme::Rgba c, theme::Rgba target, float factor);

// The gloss over a button: `top_alpha` at the top of its shading gradient,
// `highlight_alpha` on the thin strip under the top edge.
struct Gloss {
    float top_alpha = 0.0f;
    float highlight_alpha = 0.0f;
    friend bool operator==(const Gloss&, const Gloss&) = default;
};

// Everything a button takes from its background.
struct ButtonLook {
    float luminance = 0.0f;
    // Luminance below 0.5; exactly 0.5 counts as light.
    bool dark = false;
    // Towards white by 0.16 when dark, towards black by 0.14 when light.
    theme::Rgba border;
    Gloss gloss;
};

ButtonLook button_look(const ButtonPalette& palette);

// Black at 38/255, blur 5, offset (0, 1.5), spread −1.
compositor::ShadowSpec button_shadow();

// Paints the gloss into the rectangle: the rounded box shaded from white at
// `top_alpha` through clear at the middle to black at 26/255 at the bottom,
// then the highlight strip from (x + i, y + 0.6) to (x + w − i, y + 1.8),
// i = clamp(radius, 0.5, 1). Nothing when the width or the height is not
// positive; no strip when the button is too narrow for one.
void paint_gloss(raster::Scene& scene, const compositor::Rect& rect, double radius, Gloss gloss);

// A painter for `View::paint_with` that calls `paint_gloss`.
compositor::Painter gloss_painter(double radius, Gloss gloss);

}  // namespace vossmer::controls
