#pragma once
// Drawing laid-out text into the vector scene: glyph runs, then their
// underlines and strikethroughs, line by line. The bridge between the text
// library, which measures and lays out without linking the rasteriser, and the
// scene.

#include <vossmer-raster/geometry.hpp>
#include <vossmer-raster/scene.hpp>

#include <vossmer-text/layout.hpp>
#include <vossmer-text/measure.hpp>
#include <vossmer-text/style.hpp>

namespace vossmer::text {

class Typesetter;

// Lays the block out and draws it in its colour with its top-left at (x, y).
void draw_block(raster::Scene& scene, Typesetter& ts, const TextBlock& block);
// Draws a layout with a solid colour, translated by (x, y).
void draw_layout(raster::Scene& scene, const Layout& layout, RunBrush color, double x, double y);
// Draws a layout with a solid colour under a transform.
void draw_layout_xf(raster::Scene& scene, const Layout& layout, RunBrush color,
                    const raster::Affine& transform);
// Draws a layout with any brush under a transform: per glyph run the glyphs,
// then the underline, then the strikethrough, all with the non-zero rule.
void draw_layout_brush_xf(raster::Scene& scene, const Layout& layout, const raster::Brush& brush,
                          const raster::Affine& transform);
// Draws a rich layout translated by (x, y), each run in its own RunBrush.
void draw_layout_runs(raster::Scene& scene, const Layout& layout, double x, double y);
// Draws a rich layout under a transform, each run in its own RunBrush.
void draw_layout_runs_xf(raster::Scene& scene, const Layout& layout, const raster::Affine& transform);

}  // namespace vossmer::text
