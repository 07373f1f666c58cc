/*
 * Paints a range of mounted nodes in tree order into a scene. Each node carries subtree_end, the
 * index just past its subtree. The Walk opens layers, transforms and clip rects at a node and
 * keeps them on stacks tagged with that end, and close_until pops every finished entry before the
 * next node draws. The running transform is the caller's, updated in place. Layer depth and image
 * counts go to reportar_capas when sonda_capas_activa() is true.
 */
#include "vossmer-compositor/render/rango.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <suite-base/check.hpp>
#include <vossmer-text-draw/draw.hpp>
#include <vossmer-text/typesetter.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include "vossmer-compositor/render/geometria.hpp"
#include "vossmer-compositor/render/sonda_capas.hpp"

namespace vossmer::compositor::rango {

namespace {

using raster::Affine;

// A transform to restore once index end is reached.
struct SavedTransform {
    std::size_t end = 0;
    Affine saved;
};

// The rect of a clipping ancestor, in force until index end.
struct ClipRect {
    std::size_t end = 0;
    Rect rect;
};

// The working state of one call and the per-node steps, in drawing order.
class Walk {
  public:
    Walk(raster::Scene& scene, text::Typesetter& typesetter, Affine& transform)
        : scene_(scene), typesetter_(typesetter), current_(transform) {}

    void close_until(std::size_t k) {
        // Layers close first, then transforms are restored and clip rects dropped; an entry closes
        // when k reaches the end index stored with it.
        while (!layers_.empty() && layers_.back().end <= k)
            close_top_layer();
        while (!transforms_.empty() && transforms_.back().end <= k) {
            current_ = transforms_.back().saved;
            transforms_.pop_back();
        }
        while (!clip_rects_.empty() && clip_rects_.back().end <= k)
            clip_rects_.pop_back();
    }

    void close_all() {
        while (!layers_.empty())
            close_top_layer();
    }

    void paint_node(const NodeBase& node, const Rect& r, bool hovered, bool drop_target) {
        const RareAttrs& rare = node.rare();
        const std::size_t end = node.subtree_end;
        // The steps below run in a fixed order: sticky before clip so the sticky node sees only
        // its ancestors' clips, and the clip layer last so it affects descendants only.
        if (node.underlay) scene_.append(*node.underlay, current_);
        if (rare.sticky) sticky_shift(*rare.sticky, r, end);
        // The clip rect is the untransformed layout rect; sticky descendants read it as their
        // container.
        if (node.clip) clip_rects_.push_back({end, r});
        if (auto t = pintado::resolve_node_transform(rare.transform, rare.translate_fraction,
                                                     rare.transform_origin, r)) {
            transforms_.push_back({end, current_});
            current_ = current_ * *t;
        }
        const raster::Rect box = raster::Rect::from_xywh(r.x, r.y, r.w, r.h);
        // Blend, alpha (clamped to 0..1) and mask each open their own layer, all closed at the
        // subtree end.
        if (rare.blend) push_layer(*rare.blend, 1.0f, box, end);
        if (node.alpha) push_layer({}, std::clamp(*node.alpha, 0.0f, 1.0f), box, end);
        if (rare.mask_image) {
            // The mask is painted when this layer closes, after the subtree's content is in it.
            push_layer({}, 1.0f, box, end);
            layers_.back().mask =
                pintado::MaskRecord{*rare.mask_image, rare.masks, box, current_, rare.mask_placement};
        }
        if (rare.shadow) shadow(*rare.shadow, node.radius, r);
        // Drop-shadow effects are drawn in reverse list order, after the plain shadow.
        for (auto it = rare.effects.rbegin(); it != rare.effects.rend(); ++it)
            if (const auto* drop = std::get_if<Effect::DropShadow>(&it->value))
                shadow(drop->shadow, node.radius, r);
        const raster::RoundedRect rrect =
            geometria::node_rrect(box.x0, box.y0, box.x1, box.y1, node.radius, rare.corner_radii, 0.0);
        background(node, rare, rrect, r, hovered, drop_target);
        border(node, rare, box, r);
        if (rare.image) image(*rare.image, rare.image_fit, rrect, r);
        if (node.painter) (*node.painter)(scene_, typesetter_, r);
        if (node.text) text(*node.text, r);
        if (node.clip) clip(rare, r, end);
        // Counts the layers open after this node towards max_depth.
        note_depth(0);
    }

    // Deepest layer stack seen, images drawn, and nodes with an image including skipped ones.
    std::size_t max_depth = 0;
    std::size_t images = 0;
    std::size_t image_nodes = 0;

  private:
    void close_top_layer() {
        // The mask draws inside the still-open content layer before it is popped.
        if (layers_.back().mask) pintado::paint_mask_close(scene_, *layers_.back().mask);
        scene_.pop_layer();
        layers_.pop_back();
    }

    void push_layer(raster::BlendMode blend, float alpha, const raster::Rect& box, std::size_t end) {
        scene_.push_layer(blend, alpha, current_, box);
        layers_.push_back({end, std::nullopt});
    }

    void note_depth(std::size_t extra) { max_depth = std::max(max_depth, layers_.size() + extra); }

    // Keeps a sticky node inside its innermost clipping ancestor's rect.
    void sticky_shift(const StickyOffsets& sticky, const Rect& r, std::size_t end) {
        const std::optional<Rect> container =
            clip_rects_.empty() ? std::nullopt : std::optional<Rect>(clip_rects_.back().rect);
        const geometria::StickyShift d = geometria::sticky_shift(sticky, r, container);
        // A zero shift pushes nothing, so the transform stack is unchanged.
        if (d.dx == 0.0 && d.dy == 0.0) return;
        transforms_.push_back({end, current_});
        current_ = current_ * Affine::translate(d.dx, d.dy);
    }

    void shadow(const ShadowSpec& s, double radius, const Rect& r) {
        if (!(s.color.a > 0.0f) || !(r.w > 0.0f) || !(r.h > 0.0f)) return;
        // The shadow rect is the node rect moved by the offset and grown by spread on each side;
        // the radius grows by spread too, never below 0.
        const raster::Rect rect{r.x + s.offset_x - s.spread, r.y + s.offset_y - s.spread,
                                double(r.x) + r.w + s.offset_x + s.spread,
                                double(r.y) + r.h + s.offset_y + s.spread};
        scene_.draw_blurred_rounded_rect(current_, rect, s.color, std::max(radius + s.spread, 0.0), s.blur);
    }

    // The drop target's colours beat the hover colours, which beat the
    // gradient; a plain background comes last.
    void background(const NodeBase& node, const RareAttrs& rare, const raster::RoundedRect& rrect,
                    const Rect& r, bool hovered, bool drop_target) {
        std::optional<raster::Color> colour;
        // Hover falls back to the plain background, so a hovered node without a hover colour still
        // draws its background over a gradient.
        if (drop_target)
            colour = rare.drop_background ? rare.drop_background
                                          : (node.hover_background ? node.hover_background : node.background);
        else if (hovered)
            colour = node.hover_background ? node.hover_background : node.background;
        if (colour) {
            scene_.fill(raster::FillRule::non_zero, current_, *colour, std::nullopt, rrect);
        } else if (rare.background_gradient) {
            // The gradient's unit square is stretched over the node rect.
            scene_.fill(raster::FillRule::non_zero, current_, *rare.background_gradient,
                        Affine::translate(r.x, r.y) * Affine::scale(r.w, r.h), rrect);
        } else if (node.background) {
            scene_.fill(raster::FillRule::non_zero, current_, *node.background, std::nullopt, rrect);
        }
    }

    void border(const NodeBase& node, const RareAttrs& rare, const raster::Rect& box, const Rect& r) {
        if (!rare.border) return;
        const BorderSpec& b = *rare.border;
        // Zero or NaN width, an empty node, or a transparent colour draws no border.
        if (!(b.width > 0.0) || !(r.h > 0.0f) || !(r.w > 0.0f) || !(b.color.a > 0.0f)) return;
        raster::Stroke stroke;
        stroke.width = b.width;
        stroke.join = raster::Join::round;
        stroke.start_cap = raster::Cap::round;
        stroke.end_cap = raster::Cap::round;
        stroke.miter_limit = 4.0;
        // Inset by half the stroke width, the stroke's outer edge lies on the node box, and the
        // corner radii shrink to match.
        scene_.stroke(stroke, current_, b.color, std::nullopt,
                      geometria::node_rrect(box.x0, box.y0, box.x1, box.y1, node.radius, rare.corner_radii,
                                            b.width / 2.0));
    }

    // The image fitted into the box, always clipped to the node's rounded box.
    void image(const raster::Image& img, ImageFit fit, const raster::RoundedRect& rrect, const Rect& r) {
        ++image_nodes;
        // The node still counts in image_nodes when an empty image or box skips drawing.
        if (img.width == 0 || img.height == 0 || !(r.w > 0.0f) || !(r.h > 0.0f)) return;
        const double iw = img.width, ih = img.height, w = r.w, h = r.h;
        const double sx = w / iw, sy = h / ih;
        Affine place;
        switch (fit) {
            case ImageFit::fill:
                place = Affine::translate(r.x, r.y) * Affine::scale(sx, sy);
                break;
            case ImageFit::natural:
                place = Affine::translate((w - iw) / 2.0 + r.x, (h - ih) / 2.0 + r.y);
                break;
            case ImageFit::cover:
            case ImageFit::contain:
            case ImageFit::automatic: {
                // Example: a 100×100 image in a 200×100 box contains at scale 1, offset (50, 0),
                // and covers at scale 2, offset (0, -50); automatic fits like contain.
                double s = fit == ImageFit::cover ? std::max(sx, sy) : std::min(sx, sy);
                if (std::isnan(s)) s = sx;
                place = Affine::translate((w - s * iw) / 2.0 + r.x, (h - s * ih) / 2.0 + r.y) *
                        Affine::scale(s, s);
                break;
            }
        }
        scene_.push_clip_layer(current_, rrect);
        // The clip layer counts one extra in the depth record.
        note_depth(1);
        scene_.draw_image(img, current_ * place);
        scene_.pop_layer();
        ++images;
    }

    void text(const TextSpec& spec, const Rect& r) {
        const std::optional<std::string_view> family =
            spec.family ? std::optional<std::string_view>(*spec.family) : std::nullopt;
        const text::RunBrush colour = to_run_brush(spec.color);
        // Spans or runs are drawn with draw_layout_runs_xf; plain text is drawn with
        // draw_layout_xf in the spec colour.
        const bool rich = (spec.spans && !spec.spans->empty()) || spec.runs;
        text::Layout laid_out;
        // The wrap width r.w + 1 matches the measure pass, which wraps at the known width plus 1;
        // runs are laid out without a wrap width.
        if (spec.spans && !spec.spans->empty())
            laid_out = typesetter_.layout_spans(spec.text, spec.size, colour, spec.weight, spec.line_height,
                                                spec.italic, family, spec.underline, spec.strikethrough,
                                                *spec.spans, r.w + 1.0f, spec.align);
        else if (!spec.runs)
            laid_out = typesetter_.layout_clamped(
                spec.text, spec.size, spec.nowrap ? std::nullopt : std::optional<float>(r.w + 1.0f),
                spec.align, spec.line_height, spec.italic, family, spec.weight, spec.max_lines, spec.ellipsis,
                spec.underline, spec.strikethrough, spec.letter_spacing, spec.word_spacing,
                spec.break_anywhere, spec.features, spec.variations, spec.width);
        else
            laid_out = typesetter_.layout_runs(spec.text, spec.size, colour, *spec.runs, spec.align,
                                               spec.line_height, spec.weight, spec.underline,
                                               spec.strikethrough, family);
        double y = r.y;
        // Only centred text is centred vertically, and a layout taller than the box stays at the
        // top.
        if (spec.align == text::TextAlignment::Center)
            y += std::max(0.0, (double(r.h) - laid_out.height()) * 0.5);
        const Affine at = current_ * Affine::translate(r.x, y);
        if (rich)
            text::draw_layout_runs_xf(scene_, laid_out, at);
        else
            text::draw_layout_xf(scene_, laid_out, colour, at);
    }

    // Descendants clip to the node's clip shape; data that do not parse clip nothing.
    void clip(const RareAttrs& rare, const Rect& r, std::size_t end) {
        auto shape = pintado::build_clip_shape(r, rare);
        if (!shape) return;
        scene_.push_clip_layer(current_, shape->shape, shape->rule);
        // The clip layer is tagged with the subtree end so it closes after the last descendant.
        layers_.push_back({end, std::nullopt});
    }

    raster::Scene& scene_;
    text::Typesetter& typesetter_;
    // The caller's transform, changed in place as nodes push and restore transforms.
    Affine& current_;
    std::vector<SavedTransform> transforms_;
    std::vector<ClipRect> clip_rects_;
    std::vector<LayerEntry> layers_;
};

}  // namespace

void paint_range(raster::Scene& scene, BaseNodes nodes, const ComputedLayout& layout,
                 text::Typesetter& typesetter, std::optional<std::size_t> hovered,
                 std::optional<std::size_t> drop_target, std::size_t start, std::size_t end,
                 raster::Affine& transform) {
    suite::check(end <= nodes.size(), "paint_range: el final del tramo pasa del último nodo");
    Walk walk(scene, typesetter, transform);
    for (std::size_t k = start; k < end;) {
        walk.close_until(k);
        const NodeBase& node = nodes[k];
        // Over-layer nodes other than the first are skipped with their subtree; the first is
        // painted even if it is one.
        if (k != start && node.over_layer) {
            k = std::max(node.subtree_end, k + 1);
            continue;
        }
        // A node without a computed rect is not painted, but its descendants still are.
        if (const std::optional<Rect> r = layout.get(node.layout_node))
            walk.paint_node(node, *r, hovered == k, drop_target == k);
        ++k;
    }
    walk.close_all();
    if (sonda_capas_activa())
        reportar_capas(walk.max_depth, walk.images, walk.image_nodes, end < start ? 0 : end - start);
}

}  // namespace vossmer::compositor::rango
