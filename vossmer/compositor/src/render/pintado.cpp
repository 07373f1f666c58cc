/*
 * Resolves a node's transform about its origin point, builds its clip shape inside an inset
 * reference box, and paints mask layers. A mask is tiled from an image by size and position rules.
 * paint_mask_close opens a mask layer, draws the base image and each extra layer with its compose
 * mode, then closes it, so it must run while the masked content's layer is still open.
 */
#include "vossmer-compositor/render/pintado.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <variant>

#include <suite-base/saturate.hpp>

namespace vossmer::compositor::pintado {

using raster::Affine;

std::optional<Affine> resolve_node_transform(const std::optional<Affine>& transform,
                                             const std::optional<TranslateFraction>& translate_fraction,
                                             const std::optional<TransformOrigin>& transform_origin,
                                             const Rect& rect) {
    // No transform and no fractional translate means no transform at all, not an identity.
    if (!transform && !translate_fraction) return std::nullopt;
    Affine t = transform.value_or(Affine::identity());
    if (translate_fraction) {
        // The fractional translate is scaled by the rect: -0.5 on a 200-wide rect adds -100 to the
        // x translation.
        t.e += translate_fraction->x * rect.w;
        t.f += translate_fraction->y * rect.h;
    }
    const TransformOrigin origin = transform_origin.value_or(TransformOrigin{});
    const double mx = double(rect.x) + origin.offset_x + double(rect.w) * origin.fraction_x;
    const double my = double(rect.y) + origin.offset_y + double(rect.h) * origin.fraction_y;
    // The origin point is moved to 0, t applied, and the point moved back, so t acts about the
    // origin point.
    return Affine::translate(mx, my) * t * Affine::translate(-mx, -my);
}

ClipBox clip_reference_box(const Rect& rect, const std::optional<Insets>& inset) {
    const Insets in = inset.value_or(Insets{});
    // std::max(0, NaN) keeps the NaN of the first operand... so compare by hand.
    const auto at_least_zero = [](double v) { return v < 0.0 ? 0.0 : v; };
    // Example: a 100×50 rect at (10, 10) with 5 on each side gives a 90×40 box at (15, 15); insets
    // larger than the rect give 0 size.
    return {double(rect.x) + in.left, double(rect.y) + in.top,
            at_least_zero(double(rect.w) - in.left - in.right),
            at_least_zero(double(rect.h) - in.top - in.bottom)};
}

namespace {

double ellipse_radius(const EllipseRadius& r, double centre, double extent, double other_centre,
                      double other_extent, const ClipBox& box) {
    // Distances from the centre to the nearer and farther edge, on this axis and on the other one.
    const double closest_own = std::min(centre, extent - centre);
    const double farthest_own = std::max(centre, extent - centre);
    const double closest_other = std::min(other_centre, other_extent - other_centre);
    const double farthest_other = std::max(other_centre, other_extent - other_centre);
    // Rule 0 sums a pixel length and percentages of width, height and the diagonal divided by √2.
    // Rules 1 to 3 pick edge distances. Any other value, clamped to int32 first, takes the farther
    // own edge.
    switch (suite::saturate_cast<std::int32_t>(r.rule)) {
        case 0: {
            const double diagonal = std::sqrt(box.w * box.w + box.h * box.h) / std::sqrt(2.0);
            return r.px + r.percent_width / 100.0 * box.w + r.percent_height / 100.0 * box.h +
                   r.percent_diagonal / 100.0 * diagonal;
        }
        case 1:
            return std::min(closest_own, closest_other);
        case 2:
            return std::max(farthest_own, farthest_other);
        case 3:
            return closest_own;
        default:
            return farthest_own;
    }
}

}  // namespace

std::expected<ClipShape, PathDataError> build_clip_shape(const Rect& rect, const RareAttrs& rare) {
    const ClipBox box = clip_reference_box(rect, rare.clip_box_inset);
    // Only one shape applies, checked as path, polygon, ellipse, inset, then the plain box. A path
    // that fails to parse returns its error; otherwise it is shifted to the box origin.
    if (rare.clip_path) {
        auto path = parse_svg_path(*rare.clip_path);
        if (!path) return std::unexpected(path.error());
        return ClipShape{path->transformed(Affine::translate(box.x, box.y)), rare.clip_path_fill_rule};
    }
    if (rare.clip_polygon) {
        raster::BezPath path;
        bool first = true;
        for (const PolygonPoint& p : *rare.clip_polygon) {
            // Each point is a pixel offset plus a percentage of the box; a list with no points
            // gives an empty, unclosed path.
            const raster::Point at{box.x + p.x_px + p.x_percent / 100.0 * box.w,
                                   box.y + p.y_px + p.y_percent / 100.0 * box.h};
            if (first)
                path.move_to(at);
            else
                path.line_to(at);
            first = false;
        }
        if (!first) path.close_path();
        return ClipShape{std::move(path), rare.clip_polygon_fill_rule};
    }
    if (rare.clip_ellipse) {
        const ClipEllipse& e = *rare.clip_ellipse;
        const double cx = e.cx_px + e.cx_percent / 100.0 * box.w;
        const double cy = e.cy_px + e.cy_percent / 100.0 * box.h;
        const double rx = ellipse_radius(e.rx, cx, box.w, cy, box.h, box);
        const double ry = ellipse_radius(e.ry, cy, box.h, cx, box.w, box);
        // Radii are taken as absolute values, so a negative result still draws.
        return ClipShape{raster::Ellipse{{box.x + cx, box.y + cy}, std::abs(rx), std::abs(ry), 0.0},
                         raster::FillRule::non_zero};
    }
    if (rare.clip_inset) {
        const Insets& in = *rare.clip_inset;
        return ClipShape{raster::Rect{box.x + in.left, box.y + in.top, box.x + box.w - in.right,
                                      box.y + box.h - in.bottom},
                         raster::FillRule::non_zero};
    }
    return ClipShape{raster::Rect{box.x, box.y, box.x + box.w, box.y + box.h}, raster::FillRule::non_zero};
}

raster::Point mask_tile_size(const MaskSize& size, double iw, double ih, double bw, double bh) {
    if (std::holds_alternative<MaskSize::Natural>(size.value)) return {iw, ih};
    if (std::holds_alternative<MaskSize::Cover>(size.value) ||
        std::holds_alternative<MaskSize::Contain>(size.value)) {
        // Cover takes the larger scale, contain the smaller: a 100×50 image over 300×300 covers at
        // 6 (600×300) or fits at 3 (300×150). If the chosen scale is NaN, the x scale is used.
        const double sx = bw / iw, sy = bh / ih;
        double k = std::holds_alternative<MaskSize::Cover>(size.value) ? std::max(sx, sy) : std::min(sx, sy);
        if (std::isnan(k)) k = sx;
        return {k * iw, k * ih};
    }
    const auto& e = std::get<MaskSize::Explicit>(size.value);
    const auto length = [](const MaskLength& l, double extent) -> std::optional<double> {
        switch (l.kind) {
            case MaskLength::Kind::Px:
                return l.value;
            case MaskLength::Kind::Percent:
                return l.value / 100.0 * extent;
            case MaskLength::Kind::Auto:
                break;
        }
        return std::nullopt;
    };
    const std::optional<double> w = length(e.width, bw);
    const std::optional<double> h = length(e.height, bh);
    // One auto side follows the image's aspect ratio from the other side; both auto give the image
    // size.
    if (w && h) return {*w, *h};
    if (w) return {*w, *w * ih / iw};
    if (h) return {*h * iw / ih, *h};
    return {iw, ih};
}

TileRun mask_tile_run(const MaskLength& position, double tile, double extent, bool repeat) {
    double start = 0.0;
    switch (position.kind) {
        case MaskLength::Kind::Px:
            start = position.value;
            break;
        case MaskLength::Kind::Percent:
            // A percentage places the tile within the leftover space: 0 puts it at the start, 100
            // flush with the end.
            start = position.value / 100.0 * (extent - tile);
            break;
        case MaskLength::Kind::Auto:
            break;
    }
    if (!repeat) return {start, 1};
    constexpr std::size_t max_tiles = 4096;
    // Whole tiles back until the start is at or before 0, in one step.
    if (start > 0.0) {
        // Example: start 30 with tile 100 becomes -70; the loop catches a start that rounding left
        // above 0.
        start -= std::ceil(start / tile) * tile;
        while (start > 0.0)
            start -= tile;
    }
    // An extent of 0 or less, or a NaN start, yields no tiles.
    if (!(start < extent)) return {start, 0};
    const double span = std::ceil((extent - start) / tile);
    std::size_t count = span >= double(max_tiles) ? max_tiles : static_cast<std::size_t>(span);
    // Rounding may count one tile too many or too few at the far edge.
    while (count > 0 && !(start + double(count - 1) * tile < extent))
        --count;
    // From -70 with tile 100 over 250, four tiles cover -70 to 330; at most 4096 tiles are
    // counted.
    while (count < max_tiles && start + double(count) * tile < extent)
        ++count;
    return {start, count};
}

void draw_mask_layer(raster::Scene& scene, const raster::Image& image, const raster::Rect& box,
                     const Affine& transform, const std::optional<MaskPlacement>& placement) {
    // A zero image side counts as 1 so the scale divisions stay finite.
    const double iw = image.width == 0 ? 1.0 : double(image.width);
    const double ih = image.height == 0 ? 1.0 : double(image.height);
    const double bw = box.width(), bh = box.height();
    if (!placement) {
        scene.fill(raster::FillRule::non_zero,
                   transform * Affine::translate(box.x0, box.y0) * Affine::scale(bw / iw, bh / ih), image,
                   std::nullopt, raster::Rect{0.0, 0.0, iw, ih});
        return;
    }
    const raster::Point tile = mask_tile_size(placement->size, iw, ih, bw, bh);
    // Tiles of half a pixel or less, or NaN, draw nothing.
    if (!(tile.x > 0.5) || !(tile.y > 0.5)) return;
    const TileRun xs = mask_tile_run(placement->x, tile.x, bw, placement->repeat_x);
    const TileRun ys = mask_tile_run(placement->y, tile.y, bh, placement->repeat_y);
    if (xs.count == 0 || ys.count == 0) return;
    raster::Image brush = image;
    // Only repeated axes repeat the brush; on the others the run is a single tile.
    if (placement->repeat_x) brush.x_extend = raster::Extend::repeat;
    if (placement->repeat_y) brush.y_extend = raster::Extend::repeat;
    // One fill over every tile position: in image pixels the shape is
    // count × the image size, and the brush repeats the image along it.
    scene.fill(raster::FillRule::non_zero,
               transform * Affine::translate(box.x0 + xs.first, box.y0 + ys.first) *
                   Affine::scale(tile.x / iw, tile.y / ih),
               brush, std::nullopt, raster::Rect{0.0, 0.0, iw * double(xs.count), ih * double(ys.count)});
}

namespace {

raster::Rect shrink(const raster::Rect& box, const Insets& in) {
    const double x0 = box.x0 + in.left, y0 = box.y0 + in.top;
    // Sides never cross: an inset past the far edge leaves a zero-size rect at the near edge.
    return {x0, y0, std::max(box.x1 - in.right, x0), std::max(box.y1 - in.bottom, y0)};
}

raster::Compose compose_of(MaskCompose mode) {
    switch (mode) {
        case MaskCompose::Subtract:
            return raster::Compose::src_out;
        case MaskCompose::Intersect:
            return raster::Compose::src_in;
        case MaskCompose::Exclude:
            return raster::Compose::xor_;
        case MaskCompose::Add:
            break;
    }
    // Add, and any unlisted value, draws source over.
    return raster::Compose::src_over;
}

}  // namespace

void paint_mask_close(raster::Scene& scene, const MaskRecord& record) {
    const std::optional<MaskPlacement>& placement = record.placement;
    // The mask region is the record box, or the box shrunk by clip insets for inset_box clipping.
    // Tiles are placed in the box, or in the box shrunk by origin insets when origin is 1.
    const raster::Rect region = placement && placement->clip == MaskBox::inset_box
                                    ? shrink(record.box, placement->clip_insets)
                                    : record.box;
    const raster::Rect place =
        placement && placement->origin == 1 ? shrink(record.box, placement->origin_insets) : record.box;
    // An alpha mask scales the content below by the mask's alpha (dest_in); otherwise the mask
    // layer is luminance based.
    if (placement && placement->alpha)
        scene.push_layer({raster::Mix::normal, raster::Compose::dest_in}, 1.0f, record.transform, region);
    else
        scene.push_luminance_mask_layer(1.0f, record.transform, region);
    draw_mask_layer(scene, record.image, place, record.transform, placement);
    for (const MaskLayer& layer : record.masks) {
        // Add layers draw straight into the mask layer. Other layers get their own layer, whose
        // compose mode combines them with what is drawn so far.
        if (layer.compose == MaskCompose::Add) {
            draw_mask_layer(scene, layer.image, place, record.transform, placement);
            continue;
        }
        scene.push_layer({raster::Mix::normal, compose_of(layer.compose)}, 1.0f, record.transform, region);
        draw_mask_layer(scene, layer.image, place, record.transform, placement);
        scene.pop_layer();
    }
    // Closes the mask layer; the caller then pops the content layer it masks.
    scene.pop_layer();
}

}  // namespace vossmer::compositor::pintado
