/*
 * Draws a finished Layout into a raster Scene by walking its lines and runs in order. For each run
 * it records the glyph run, then an underline band, then a strikethrough band, each only where the
 * run's style asks for it, all in the run's brush and under one affine transform. The public
 * functions differ only in how they pick the brush (one for the whole layout, or each run's own
 * style brush) and whether they take a transform or a plain (x, y) translation.
 */
#include <vossmer-text-draw/draw.hpp>

#include <vossmer-text/typesetter.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include <vector>

namespace vossmer::text {

namespace {

// Fills the decoration band [baseline - offset, baseline - offset + thickness].
void decoration(raster::Scene& scene, const GlyphRun& run, float offset, float thickness,
                const raster::Brush& brush, const raster::Affine& xf) {
    // Run metrics measure offsets upwards while layout y grows downwards, so subtracting puts a
    // negative underline offset below the baseline: baseline 18, offset -2 gives top 20.
    const double top = double(run.baseline) - double(offset);
    // The band spans exactly the run's horizontal extent, from its start x to start plus advance.
    const raster::Rect rect{run.offset, top, double(run.offset) + double(run.advance),
                            top + double(thickness)};
    scene.fill(raster::FillRule::non_zero, xf, brush, std::nullopt, rect);
}

// The common walk: `brush_of` gives the brush of each run.
template <class BrushOf>
void draw_runs(raster::Scene& scene, const Layout& layout, const raster::Affine& xf, BrushOf&& brush_of) {
    // The buffer is reused per thread so its capacity carries over between runs and calls; it must
    // be cleared before each run, or the previous run's glyphs would be drawn again.
    thread_local std::vector<raster::Glyph> glyphs;
    for (const Line& line : layout.lines()) {
        for (const GlyphRun& run : layout.runs(line)) {
            // The brush is taken once per run so the glyphs and both decorations of that run share
            // it.
            const raster::Brush brush = brush_of(run);
            glyphs.clear();
            for (const Glyph& g : layout.glyphs(run))
                glyphs.push_back({g.id, g.x, g.y});
            // Runs with no glyphs record no glyph run but can still get their decorations below.
            if (!glyphs.empty()) {
                raster::GlyphRun gr;
                gr.font = to_raster(layout.font(run));
                gr.font_size = run.font_size;
                gr.transform = xf;
                gr.style = raster::FillRule::non_zero;
                gr.brush = brush;
                gr.glyphs = glyphs;
                scene.draw_glyphs(gr);
            }
            const RunStyle& style = layout.style(run);
            // A style override, when present, replaces the font's metric; otherwise the run's
            // metrics at its size are used.
            if (style.underline)
                decoration(scene, run, style.underline_offset.value_or(run.metrics.underline_offset),
                           style.underline_size.value_or(run.metrics.underline_size), brush, xf);
            if (style.strikethrough)
                decoration(scene, run, style.strikethrough_offset.value_or(run.metrics.strikethrough_offset),
                           style.strikethrough_size.value_or(run.metrics.strikethrough_size), brush, xf);
        }
    }
}

}  // namespace

void draw_layout_brush_xf(raster::Scene& scene, const Layout& layout, const raster::Brush& brush,
                          const raster::Affine& transform) {
    // Every run gets the same brush, whatever its style says.
    draw_runs(scene, layout, transform, [&](const GlyphRun&) { return brush; });
}

void draw_layout_xf(raster::Scene& scene, const Layout& layout, RunBrush color,
                    const raster::Affine& transform) {
    draw_layout_brush_xf(scene, layout, to_raster(color), transform);
}

void draw_layout(raster::Scene& scene, const Layout& layout, RunBrush color, double x, double y) {
    // The position is applied as a pure translation, the same as an explicit affine with offsets
    // (x, y).
    draw_layout_xf(scene, layout, color, raster::Affine::translate(x, y));
}

void draw_layout_runs_xf(raster::Scene& scene, const Layout& layout, const raster::Affine& transform) {
    // Each run is drawn in the brush stored in its own resolved style.
    draw_runs(scene, layout, transform,
              [&](const GlyphRun& run) { return to_raster(layout.style(run).brush); });
}

void draw_layout_runs(raster::Scene& scene, const Layout& layout, double x, double y) {
    draw_layout_runs_xf(scene, layout, raster::Affine::translate(x, y));
}

void draw_block(raster::Scene& scene, Typesetter& ts, const TextBlock& block) {
    // Lays the block out first and places it at the block's x and y in its color.
    draw_layout(scene, layout_block(ts, block), block.color, block.x, block.y);
}

}  // namespace vossmer::text
