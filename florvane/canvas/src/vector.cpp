/*
 * Draws a whole render plan as vector shapes into a raster scene, with every coordinate shifted by
 * the offset from canvas_offset. Quads become rectangles and polygons closed four-corner paths,
 * visited in the depth merge's order. Sprites follow, then glyphs, so both lie over all quads and
 * polygons. A single path object is cleared and refilled for each polygon or sprite instead of
 * being rebuilt.
 */
#include "florvane-canvas/paint.hpp"

#include <suite-base/utf8.hpp>
#include <vossmer-text-draw/draw.hpp>
#include <vossmer-text/measure.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include <string>
#include <variant>

namespace florvane {

namespace raster = vossmer::raster;

namespace {

// Every fill uses the non-zero rule, the identity transform and no brush transform, with the
// colour from plan_color.
void fill(raster::Scene& scene, const Rgba& rgba, const raster::Shape& shape) {
    scene.fill(raster::FillRule::non_zero, raster::Affine::identity(), plan_color(rgba), std::nullopt, shape);
}

// `path` made the polyline through `points` shifted by (ox, oy), closed or not.
void trace(raster::BezPath& path, const std::vector<PlanPoint>& points, double ox, double oy, bool closed) {
    // Clearing keeps the path's storage but drops the previous shape's segments. points[0] is read
    // without a check, so callers must pass at least one point.
    path.clear();
    path.move_to({points[0].x + ox, points[0].y + oy});
    for (std::size_t i = 1; i < points.size(); ++i)
        path.line_to({points[i].x + ox, points[i].y + oy});
    if (closed) path.close_path();
}

// One sprite primitive into the scene; the path's storage is kept for the next.
struct DrawSprite {
    raster::Scene& scene;
    // Must hold the BezPath alternative: std::get throws std::bad_variant_access otherwise.
    raster::Shape& path;  // holds a BezPath
    double ox;
    double oy;

    void operator()(const sprite::Fill& s) const {
        // Fewer than three points enclose no area, so such a fill is skipped.
        if (s.points.size() < 3) return;
        trace(std::get<raster::BezPath>(path), s.points, ox, oy, true);
        fill(scene, s.rgba, path);
    }
    void operator()(const sprite::Stroke& s) const {
        // A stroke needs at least one segment, so two points.
        if (s.points.size() < 2) return;
        trace(std::get<raster::BezPath>(path), s.points, ox, oy, false);
        // The stroke's defaults: round joins and caps, miter limit 4, no dashes.
        raster::Stroke style;
        style.width = s.width;
        scene.stroke(style, raster::Affine::identity(), plan_color(s.rgba), std::nullopt, path);
    }
    void operator()(const sprite::Disc& s) const {
        // A disc is drawn as a circle shape, so the shared path is left untouched.
        fill(scene, s.rgba, raster::Circle{{s.center.x + ox, s.center.y + oy}, s.radius});
    }
};

// Rejects values past 0x10FFFF and the surrogates 0xD800 to 0xDFFF; such a glyph is drawn as
// U+FFFD.
bool is_scalar_value(std::uint32_t ch) {
    return ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF);
}

}  // namespace

void paint_vector_full(const RenderPlan& plan, raster::Scene& scene, vossmer::text::Typesetter& typesetter,
                       const vossmer::compositor::Rect& rect, float pan_x, float pan_y) {
    if (plan.quads.empty() && plan.polygons.empty() && plan.sprites.empty() && plan.glyphs.empty()) return;
    const CanvasOffset o = canvas_offset(plan.bounds, rect, pan_x, pan_y);
    // The offsets widen to double once, so every coordinate sum below is computed in double.
    const double ox = o.x;
    const double oy = o.y;
    raster::Shape path = raster::BezPath{};
    merge_by_depth(
        plan,
        [&](const Quad& q) {
            const double x = q.x + ox;
            const double y = q.y + oy;
            fill(scene, q.rgba, raster::Rect{x, y, x + q.w, y + q.h});
        },
        [&](const Polygon& p) {
            // A polygon is always traced through exactly its first four points and closed.
            auto& bez = std::get<raster::BezPath>(path);
            bez.clear();
            bez.move_to({p.points[0].x + ox, p.points[0].y + oy});
            for (std::size_t i = 1; i < 4; ++i)
                bez.line_to({p.points[i].x + ox, p.points[i].y + oy});
            bez.close_path();
            fill(scene, p.rgba, path);
        });
    // Sprites and glyphs are drawn after the merge, so they lie over quads and polygons whatever
    // their depth.
    paint_sprites(plan, scene, ox, oy);
    paint_glyphs(plan, scene, typesetter, ox, oy);
}

void paint_sprites(const RenderPlan& plan, raster::Scene& scene, double ox, double oy) {
    raster::Shape path = raster::BezPath{};
    const DrawSprite draw{scene, path, ox, oy};
    for (const SpritePrim& prim : plan.sprites)
        std::visit(draw, prim);
}

void paint_glyphs(const RenderPlan& plan, raster::Scene& scene, vossmer::text::Typesetter& typesetter,
                  double ox, double oy) {
    std::string utf8;
    for (const Glyph& g : plan.glyphs) {
        utf8.clear();
        suite::append_utf8(utf8, is_scalar_value(g.ch) ? char32_t(g.ch) : U'\uFFFD');
        // The block takes no family and no wrap width, the glyph's size as font size and line
        // height 1.0, placed at the glyph's point plus the offset.
        const vossmer::text::TextBlock block{
            .family = std::nullopt,
            .max_width = std::nullopt,
            .text = utf8,
            .color = vossmer::to_run_brush(plan_color(g.rgba)),
            .x = g.x + ox,
            .y = g.y + oy,
            .font_size = g.size,
            .line_height = 1.0f,
        };
        vossmer::text::draw_block(scene, typesetter, block);
    }
}

}  // namespace florvane
