#pragma once
// Painting an icon into a view's rectangle of the vector scene.

#include <vossmer-raster/paint.hpp>
#include <vossmer-raster/scene.hpp>

#include "vossmer-icons/icon.hpp"

namespace vossmer::icons {

// Strokes the icon's drawing into `scene` once, never fills it. The grid square
// takes side = min(w, h) (when one size is NaN, the other), centred along the
// longer side of the rectangle (x, y, w, h) and flush along the shorter; it maps
// grid (gx, gy) to (s·gx + tx, s·gy + ty) with s = side / 24. The stroke is
// `stroke_width` grid units wide (so stroke_width · side / 24 pixels) with round
// joins and caps, in `color` with no brush transform.
// Draws nothing when the side is not a finite positive number, or when the
// rectangle's position or the translation is not finite.
void paint_icon(raster::Scene& scene, float x, float y, float w, float h, Icon icon, raster::Color color,
                float stroke_width);

}  // namespace vossmer::icons
