/*
 * Replays a scene's encoding onto a Cairo ARGB32 image surface. CairoRaster::render creates the
 * canvas surface again when the size changes, clips to the given areas (or to the whole surface),
 * replaces those pixels with the base colour and runs one Replay. The Replay walks the draw-tag
 * stream once and consumes path tags, path data, draw data and patches in lockstep through its own
 * cursors. Brushes become Cairo patterns, and a sweep gradient is painted per pixel. Layers become
 * a save and a clip, plus a group composed when the layer ends. A non-finite or singular input
 * skips that one draw, and only Cairo's own status is reported as an error.
 */
#include "cairo_raster.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include <cairo.h>
#include <suite-base/saturate.hpp>

#include "cairo_util.hpp"
#include "color_ramp.hpp"
#include "font_faces.hpp"
#include "pixel_ops.hpp"

namespace vossmer::raster::detail {

namespace {

// Blur masks larger than this many pixels are not made; the shape is filled sharp.
constexpr double max_blur_mask_pixels = 4096.0 * 4096.0;

// The streams hold f32 values as raw 32-bit words; this takes the bits back as a float.
float f32(std::uint32_t w) {
    return std::bit_cast<float>(w);
}

// NaN becomes 0 and anything else is clamped, so 1.7 gives 1 and -0.2 gives 0.
float unit(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

bool finite_matrix(const cairo_matrix_t& m) {
    // The determinant is also checked for being finite, because finite entries can overflow: xx =
    // yy = 1e200 gives an infinite product. A zero determinant is rejected, so every matrix that
    // passes can be inverted.
    const double det = m.xx * m.yy - m.yx * m.xy;
    return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy) &&
           std::isfinite(m.x0) && std::isfinite(m.y0) && std::isfinite(det) && det != 0.0;
}

cairo_matrix_t to_cairo(const Transform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.m[0], t.m[1], t.m[2], t.m[3], t.m[4], t.m[5]);
    return m;
}

cairo_operator_t compose_operator(Compose c) {
    switch (c) {
        case Compose::clear:
            return CAIRO_OPERATOR_CLEAR;
        case Compose::copy:
            return CAIRO_OPERATOR_SOURCE;
        case Compose::dest:
            return CAIRO_OPERATOR_DEST;
        case Compose::src_over:
            return CAIRO_OPERATOR_OVER;
        case Compose::dest_over:
            return CAIRO_OPERATOR_DEST_OVER;
        case Compose::src_in:
            return CAIRO_OPERATOR_IN;
        case Compose::dest_in:
            return CAIRO_OPERATOR_DEST_IN;
        case Compose::src_out:
            return CAIRO_OPERATOR_OUT;
        case Compose::dest_out:
            return CAIRO_OPERATOR_DEST_OUT;
        case Compose::src_atop:
            return CAIRO_OPERATOR_ATOP;
        case Compose::dest_atop:
            return CAIRO_OPERATOR_DEST_ATOP;
        case Compose::xor_:
            return CAIRO_OPERATOR_XOR;
        // plus and plus_lighter both become ADD.
        case Compose::plus:
        case Compose::plus_lighter:
            return CAIRO_OPERATOR_ADD;
    }
    return CAIRO_OPERATOR_OVER;
}

cairo_operator_t mix_operator(Mix m) {
    switch (m) {
        // The normal mix is plain source-over. composite handles a normal mix with any other
        // compose mode through compose_operator.
        case Mix::normal:
            return CAIRO_OPERATOR_OVER;
        case Mix::multiply:
            return CAIRO_OPERATOR_MULTIPLY;
        case Mix::screen:
            return CAIRO_OPERATOR_SCREEN;
        case Mix::overlay:
            return CAIRO_OPERATOR_OVERLAY;
        case Mix::darken:
            return CAIRO_OPERATOR_DARKEN;
        case Mix::lighten:
            return CAIRO_OPERATOR_LIGHTEN;
        case Mix::color_dodge:
            return CAIRO_OPERATOR_COLOR_DODGE;
        case Mix::color_burn:
            return CAIRO_OPERATOR_COLOR_BURN;
        case Mix::hard_light:
            return CAIRO_OPERATOR_HARD_LIGHT;
        case Mix::soft_light:
            return CAIRO_OPERATOR_SOFT_LIGHT;
        case Mix::difference:
            return CAIRO_OPERATOR_DIFFERENCE;
        case Mix::exclusion:
            return CAIRO_OPERATOR_EXCLUSION;
        case Mix::hue:
            return CAIRO_OPERATOR_HSL_HUE;
        case Mix::saturation:
            return CAIRO_OPERATOR_HSL_SATURATION;
        case Mix::color:
            return CAIRO_OPERATOR_HSL_COLOR;
        case Mix::luminosity:
            return CAIRO_OPERATOR_HSL_LUMINOSITY;
    }
    return CAIRO_OPERATOR_OVER;
}

cairo_extend_t cairo_extend(Extend e) {
    switch (e) {
        case Extend::pad:
            return CAIRO_EXTEND_PAD;
        case Extend::repeat:
            return CAIRO_EXTEND_REPEAT;
        case Extend::reflect:
            return CAIRO_EXTEND_REFLECT;
    }
    return CAIRO_EXTEND_PAD;
}

// Maps a ramp position into 0..1. Pad clamps. Repeat keeps the fraction, so 1.25 gives 0.25 and
// -0.25 gives 0.75. Reflect folds with a period of 2, so 1.25 gives 0.75 and 2.5 gives 0.5.
float apply_extend(float t, Extend e) {
    switch (e) {
        case Extend::pad:
            return std::clamp(t, 0.0f, 1.0f);
        case Extend::repeat:
            return t - std::floor(t);
        case Extend::reflect: {
            const float u = t - 2.0f * std::floor(t / 2.0f);
            return u > 1.0f ? 2.0f - u : u;
        }
    }
    return t;
}

// An owned pattern.
struct PatternPtr {
    cairo_pattern_t* p = nullptr;
    PatternPtr() = default;
    // Takes ownership of one reference. Declaring the moves leaves the type without copies, so a
    // pattern is destroyed exactly once.
    explicit PatternPtr(cairo_pattern_t* pattern) : p(pattern) {}
    PatternPtr(PatternPtr&& o) noexcept : p(std::exchange(o.p, nullptr)) {}
    PatternPtr& operator=(PatternPtr&& o) noexcept {
        // Swapping hands the old pattern to `o`, whose destructor releases it.
        std::swap(p, o.p);
        return *this;
    }
    ~PatternPtr() {
        if (p) cairo_pattern_destroy(p);
    }
};

// A layer open during a replay: how its group is composed when it ends.
struct Layer {
    // A clip layer pushes no group; it only saves the state and clips.
    LayerKind kind;
    BlendMode blend;
    float alpha;
};

// A brush made ready for one draw: the pattern and the opacity to paint it with.
struct Source {
    PatternPtr pattern;
    // The brush opacity, applied as a separate paint-with-alpha because the pattern itself does
    // not carry it. When ok is false the draw paints nothing.
    float alpha = 1.0f;
    bool ok = false;
};

// Cairo's stroke settings from a style: width, join, one cap for both ends
// (the start cap serves; dashes keep it at both ends of every dash), miter
// limit and dashes.
void set_stroke(cairo_t* cr, const Style& style, const std::vector<double>& dashes, double dash_offset) {
    // A non-finite width becomes 0 and a negative width is clamped to 0. Joins other than bevel
    // and miter become round, and caps other than butt and square become round.
    const float width = style.width();
    cairo_set_line_width(cr, std::isfinite(width) ? std::max(width, 0.0f) : 0.0);
    switch (style.join()) {
        case Join::bevel:
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
            break;
        case Join::miter:
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
            break;
        default:
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            break;
    }
    switch (style.start_cap()) {
        case Cap::butt:
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            break;
        case Cap::square:
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
            break;
        default:
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            break;
    }
    const float miter = style.miter_limit();
    // A miter limit below 1 is raised to 1, and a non-finite one becomes 4.
    cairo_set_miter_limit(cr, std::isfinite(miter) ? std::max(miter, 1.0f) : 4.0);
    // An empty dash vector turns dashing off.
    cairo_set_dash(cr, dashes.data(), int(dashes.size()), dash_offset);
}

using PathPoint = std::pair<double, double>;

// Adds a cap of `kind` at the end `at` of a stroke `half` a width wide, the
// stroke coming from `from`: a half disc or a half square outside the butt
// edge (nothing for a butt cap or a zero-length end).
void add_cap(cairo_t* cr, PathPoint at, PathPoint from, Cap kind, double half) {
    // The stroke's direction at this end, scaled to half the line width, gives the outward offset
    // (tx, ty). The perpendicular is (-ty, tx).
    const double dx = at.first - from.first, dy = at.second - from.second;
    const double len = std::hypot(dx, dy);
    // Written as !(len > 0) so that a NaN length also adds no cap.
    if (kind == Cap::butt || !(len > 0.0) || !(half > 0.0)) return;
    const double tx = dx / len * half, ty = dy / len * half;  // outwards, half a width long
    if (kind == Cap::round) {
        const double angle = std::atan2(ty, tx);
        cairo_new_sub_path(cr);
        // Decreasing from angle + π/2 to angle − π/2 passes through `angle` itself, so the half
        // disc lies outside the end.
        cairo_arc_negative(cr, at.first, at.second, half, angle + std::numbers::pi / 2,
                           angle - std::numbers::pi / 2);
    } else {
        // Square corners: at (10, 0) coming from (0, 0) with half = 2, tx = 2 and ty = 0, giving
        // (10, 2), (12, 2), (12, -2) and (10, -2).
        cairo_move_to(cr, at.first - ty, at.second + tx);
        cairo_line_to(cr, at.first - ty + tx, at.second + tx + ty);
        cairo_line_to(cr, at.first + ty + tx, at.second - tx + ty);
        cairo_line_to(cr, at.first + ty, at.second - tx);
    }
    cairo_close_path(cr);
}

// Adds the start and end caps of every open subpath of `path` as shapes of
// the current path; each end's direction is that of its nearest distinct point.
void add_end_caps(cairo_t* cr, const cairo_path_t* path, const Style& style, double half) {
    // Curve control points are collected too. The direction at an end therefore comes from its
    // nearest distinct point, even when that point is a control point.
    std::vector<PathPoint> points;
    const auto finish_subpath = [&](bool closed) {
        // Closed subpaths and single-point subpaths get no caps.
        if (!closed && points.size() > 1) {
            const auto first = points.front(), last = points.back();
            auto after_first = first, before_last = last;
            for (const auto& p : points)
                if (p != first) {
                    after_first = p;
                    break;
                }
            for (auto it = points.rbegin(); it != points.rend(); ++it)
                if (*it != last) {
                    before_last = *it;
                    break;
                }
            add_cap(cr, first, after_first, style.start_cap(), half);
            add_cap(cr, last, before_last, style.end_cap(), half);
        }
        points.clear();
    };
    // Each element's header gives its length in path-data entries; its points follow the header.
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t& d = path->data[i];
        switch (d.header.type) {
            case CAIRO_PATH_MOVE_TO:
                // A move-to ends the previous subpath as an open one.
                finish_subpath(false);
                points.push_back({path->data[i + 1].point.x, path->data[i + 1].point.y});
                break;
            case CAIRO_PATH_LINE_TO:
                points.push_back({path->data[i + 1].point.x, path->data[i + 1].point.y});
                break;
            case CAIRO_PATH_CURVE_TO:
                for (int k = 1; k <= 3; ++k)
                    points.push_back({path->data[i + k].point.x, path->data[i + k].point.y});
                break;
            case CAIRO_PATH_CLOSE_PATH:
                finish_subpath(true);
                break;
        }
    }
    // The last subpath, unless a close ended it, is open.
    finish_subpath(false);
}

// Cairo strokes with one cap for both ends. Different caps: stroke with butt
// ends, then add each end's cap as a shape outside the stroke that shares
// its butt edge (a half disc or a half square). Drawn with ADD in a group,
// the coverages of a shared edge sum to the true coverage: no seam.
void stroke_with_two_caps(cairo_t* cr, const Style& style, const Source& src) {
    // The half width and a copy of the path are taken first, because cairo_stroke clears the
    // current path and the caps are built from the copy.
    const double half = cairo_get_line_width(cr) / 2.0;
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_push_group(cr);
    cairo_set_source(cr, src.pattern.p);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    // Stroke and caps go into one group with ADD, so the coverages of a shared butt edge add up.
    // The group is then painted once with the brush opacity.
    cairo_stroke(cr);
    add_end_caps(cr, path, style, half);
    cairo_path_destroy(path);
    // With the non-zero rule, cap shapes that overlap each other are filled once.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, src.alpha);
}

// Fills or strokes the current path with a source.
void paint_path(cairo_t* cr, const Style& style, const Source& src, const std::vector<double>& dashes,
                double dash_offset) {
    cairo_set_source(cr, src.pattern.p);
    if (style.is_stroke()) {
        set_stroke(cr, style, dashes, dash_offset);
        // With dashes, Cairo's single cap is kept; the two-cap path applies only to undashed
        // strokes.
        if (style.start_cap() != style.end_cap() && dashes.empty()) {
            stroke_with_two_caps(cr, style, src);
            return;
        }
        if (src.alpha >= 1.0f) {
            cairo_stroke(cr);
            return;
        }
        // Cairo has no stroke with an opacity, so the stroke goes into a group that is painted
        // with the alpha.
        cairo_push_group(cr);
        cairo_set_source(cr, src.pattern.p);
        cairo_stroke(cr);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, src.alpha);
        return;
    }
    cairo_set_fill_rule(
        cr, style.fill_rule() == FillRule::even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    if (src.alpha >= 1.0f) {
        cairo_fill(cr);
        return;
    }
    // A fill with opacity: clip to the path and paint the source with the alpha.
    cairo_save(cr);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, src.alpha);
    cairo_restore(cr);
}

// Mixes a group's pixels with the backdrop they will be composed onto.
void mix_against_backdrop(cairo_t* cr, cairo_surface_t* content, Mix mix) {
    // Rewrites the group's pixels in place as the mix of each pixel with the backdrop beneath it.
    // The compose operator that follows then works on already mixed colours. It only works on
    // image surfaces, whose bytes are read directly.
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return;
    // Both surfaces are flushed before their bytes are read, and the content is marked dirty after
    // it is written.
    cairo_surface_flush(target);
    cairo_surface_flush(content);
    double sdx, sdy, tdx, tdy;
    cairo_surface_get_device_offset(content, &sdx, &sdy);
    cairo_surface_get_device_offset(target, &tdx, &tdy);
    const PixelRect s = pixels_of(content), t = pixels_of(target);
    // Content pixel i lies over target pixel i + shift.
    const int shift_x = int(std::lround(tdx - sdx)), shift_y = int(std::lround(tdy - sdy));
    const int x0 = std::max(0, -shift_x), y0 = std::max(0, -shift_y);
    // Only the overlap is mixed. With a content width of 50, a target width of 40 and a shift of
    // 10, x runs from 0 to 30.
    const int x1 = std::min(s.width, t.width - shift_x), y1 = std::min(s.height, t.height - shift_y);
    if (x1 <= x0 || y1 <= y0) return;
    const PixelRect src{s.data + std::ptrdiff_t(y0) * s.stride + x0 * 4, s.stride, x1 - x0, y1 - y0};
    const PixelRect back{t.data + std::ptrdiff_t(y0 + shift_y) * t.stride + (x0 + shift_x) * 4, t.stride,
                         x1 - x0, y1 - y0};
    mix_source(src, back, mix);
    cairo_surface_mark_dirty(content);
}

// Paints a layer's group onto what lies under it: as a luminance mask, or
// with its blend mode and opacity.
void composite(cairo_t* cr, cairo_pattern_t* group, const Layer& layer) {
    // Runs while the layer's clip is still set, so the group paints only inside it.
    cairo_surface_t* content = nullptr;
    cairo_pattern_get_surface(group, &content);
    const bool image = content && cairo_surface_get_type(content) == CAIRO_SURFACE_TYPE_IMAGE;
    cairo_set_source(cr, group);
    // The content's alpha becomes luminance times alpha. DEST_IN then keeps the backdrop scaled by
    // that alpha and by the layer alpha.
    if (layer.kind == LayerKind::luminance_mask) {
        if (image) {
            cairo_surface_flush(content);
            luminance_to_alpha(pixels_of(content));
            cairo_surface_mark_dirty(content);
        }
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    } else if (layer.blend.mix != Mix::normal && layer.blend.compose != Compose::src_over && image) {
        // No Cairo operator mixes and composes at once: mix the source
        // against the backdrop first, then compose the mixed source.
        mix_against_backdrop(cr, content, layer.blend.mix);
        cairo_set_operator(cr, compose_operator(layer.blend.compose));
    } else if (layer.blend.mix != Mix::normal) {
        cairo_set_operator(cr, mix_operator(layer.blend.mix));
    } else {
        cairo_set_operator(cr, compose_operator(layer.blend.compose));
    }
    cairo_paint_with_alpha(cr, layer.alpha);
    // Later draws in the replay expect OVER.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// The ramp's stops on a Cairo gradient. Cairo interpolates straight sRGB
// only: other ramps are sampled on every segment finely enough that its
// straight pieces follow the premultiplied curve, or the curve of the other
// space. Coincident stops stay a hard edge.
void add_ramp_stops(cairo_pattern_t* pattern, const ColorRamp& ramp) {
    // In the sampled case each segment gets 65 stops. A segment from 0.2 to 0.6 gets stops every
    // 0.00625. A zero-length segment gets just its two end stops at one offset, which makes a hard
    // edge.
    const auto add = [&](float t, const Rgba& c) {
        cairo_pattern_add_color_stop_rgba(pattern, t, c[0], c[1], c[2], c[3]);
    };
    // A single stop has no segment to sample.
    if (ramp.is_plain_srgb() || ramp.size() == 1) {
        for (std::size_t i = 0; i < ramp.size(); ++i)
            add(ramp.offset(i), ramp.stop_color(i));
        return;
    }
    constexpr int samples = 64;
    for (std::size_t i = 0; i + 1 < ramp.size(); ++i) {
        const float a = ramp.offset(i), b = ramp.offset(i + 1);
        const int n = b > a ? samples : 1;
        for (int k = 0; k <= n; ++k)
            add(a + (b - a) * float(k) / float(n), ramp.between(i, float(k) / float(n)));
    }
}

// The device pixels a sweep gradient must cover: the clip, narrowed to the
// path's extents (with room for a stroke `stroke_width` wide) when there is a
// path, within the surface.
IntRect sweep_area(cairo_t* cr, const cairo_matrix_t& ctm, bool have_path, double stroke_width, int width,
                   int height) {
    double x0, y0, x1, y1;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    if (have_path) {
        double px0, py0, px1, py1;
        cairo_path_extents(cr, &px0, &py0, &px1, &py1);
        // Room for a stroke's width around the path.
        const double grow = 2.0 + stroke_width * std::sqrt(std::abs(ctm.xx * ctm.yy - ctm.xy * ctm.yx));
        x0 = std::max(x0, px0 - grow);
        y0 = std::max(y0, py0 - grow);
        x1 = std::min(x1, px1 + grow);
        y1 = std::min(y1, py1 + grow);
    }
    cairo_restore(cr);
    // The saturating casts keep huge or infinite extents within int before the result is clamped
    // to the surface. A box with no overlap comes out empty, and the caller then skips the draw.
    const int ix0 = std::max(0, suite::saturate_cast<int>(std::floor(x0)));
    const int iy0 = std::max(0, suite::saturate_cast<int>(std::floor(y0)));
    const int ix1 = std::min(width, suite::saturate_cast<int>(std::ceil(x1)));
    const int iy1 = std::min(height, suite::saturate_cast<int>(std::ceil(y1)));
    return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

constexpr int sweep_lut_size = 1024;

// The ramp at sweep_lut_size evenly spaced points as premultiplied ARGB32 pixels.
std::vector<std::uint32_t> sweep_lut(const ColorRamp& ramp) {
    std::vector<std::uint32_t> lut(sweep_lut_size);
    for (int i = 0; i < sweep_lut_size; ++i) {
        const Rgba c = ramp.at(float(i) / (sweep_lut_size - 1));
        const auto q = [](float v) {
            return suite::saturate_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
        };
        lut[std::size_t(i)] =
            (q(c[3]) << 24) | (q(c[0] * c[3]) << 16) | (q(c[1] * c[3]) << 8) | q(c[2] * c[3]);
    }
    return lut;
}

// A sweep gradient's geometry in gradient space: its centre and the angles of
// its ramp's ends.
struct Sweep {
    // Angles are in radians, compared with atan2 angles brought into 0..2π.
    float cx, cy, a0, a1;
    Extend extend;
};

// Cairo has no sweep gradient: evaluate it per device pixel over the area
// the draw can touch (of a surface width × height) and paint that image.
PatternPtr sweep_pattern(cairo_t* cr, int width, int height, const ColorRamp& ramp, const Sweep& sweep,
                         const cairo_matrix_t& brush, bool have_path, double stroke_width) {
    cairo_matrix_t ctm;
    // Called after read_path, so the current matrix is the path's transform.
    cairo_get_matrix(cr, &ctm);
    const IntRect area = sweep_area(cr, ctm, have_path, stroke_width, width, height);
    if (area.empty()) return {};
    const std::vector<std::uint32_t> lut = sweep_lut(ramp);
    cairo_matrix_t to_gradient;
    // The brush transform followed by the path transform maps gradient space to the device. Its
    // inverse takes each device pixel centre back to gradient space.
    cairo_matrix_multiply(&to_gradient, &brush, &ctm);  // gradient space → device
    if (cairo_matrix_invert(&to_gradient) != CAIRO_STATUS_SUCCESS) return {};
    // The image covers only the area, so its pixel (0, 0) is device pixel (area.x, area.y).
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.width, area.height);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return {};
    }
    const PixelRect px = pixels_of(img);
    const float span = sweep.a1 - sweep.a0;
    constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;
    for (int y = 0; y < px.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(px.data + std::ptrdiff_t(y) * px.stride);
        for (int x = 0; x < px.width; ++x) {
            double gx = area.x + x + 0.5, gy = area.y + y + 0.5;
            cairo_matrix_transform_point(&to_gradient, &gx, &gy);
            float angle = std::atan2(float(gy) - sweep.cy, float(gx) - sweep.cx);
            if (angle < 0.0f) angle += two_pi;
            // For a0 = 0 and a1 = π, a pixel at angle π/2 gives t = 0.5 and table index round(0.5
            // × 1023 + 0.5) = 512. A zero span makes a hard step at a0.
            float t = span != 0.0f ? (angle - sweep.a0) / span : (angle < sweep.a0 ? 0.0f : 1.0f);
            t = apply_extend(std::isfinite(t) ? t : 0.0f, sweep.extend);
            row[x] = lut[std::size_t(std::clamp(suite::saturate_cast<int>(t * (sweep_lut_size - 1) + 0.5f), 0,
                                                sweep_lut_size - 1))];
        }
    }
    cairo_surface_mark_dirty(img);
    PatternPtr pattern(cairo_pattern_create_for_surface(img));
    // The pattern holds its own reference to the surface, so this drops only the local one.
    cairo_surface_destroy(img);
    cairo_matrix_t to_image;
    cairo_matrix_t shift;
    cairo_matrix_init_translate(&shift, -area.x, -area.y);
    // User space goes to the device through the matrix, then to the image by subtracting the
    // area's origin.
    cairo_matrix_multiply(&to_image, &ctm, &shift);  // user → device → image
    cairo_pattern_set_matrix(pattern.p, &to_image);
    // Image pixels match device pixels one to one, so no filtering is wanted.
    cairo_pattern_set_filter(pattern.p, CAIRO_FILTER_NEAREST);
    return pattern;
}

}  // namespace

// One pass over the streams of a scene, drawing as it goes.
class CairoRaster::Replay {
  public:
    // Holds references to the raster and the encoding for the length of one run.
    Replay(CairoRaster& raster, const Encoding& enc, cairo_t* cr, int width, int height)
        : r_(raster), e_(enc), cr_(cr), width_(width), height_(height) {}

    // Layers still open at the end are closed, so every save is matched by a restore and every
    // group is composited.
    void run() {
        for (std::uint32_t tag : e_.draw_tags)
            draw(tag);
        while (!layers_.empty())
            end_layer();
    }

  private:
    void draw(std::uint32_t tag) {
        // The low byte is the draw kind; draw_tag_glyphs marks a glyph run, which has no path.
        const auto kind = static_cast<DrawTag>(tag & 0xffu);
        if (kind == DrawTag::end_clip) {
            // An end clip with no layer open is ignored.
            if (!layers_.empty()) end_layer();
            return;
        }
        if (tag & draw_tag_glyphs) {
            draw_glyph_run(kind);
            return;
        }
        // The path is read first. It advances the transform and style cursors and sets the matrix,
        // which the sweep gradient and the brush patterns then use.
        const bool ok = read_path();
        // Until the first style tag, the default Style is used.
        const Style style = si_ >= 0 ? e_.styles[std::size_t(si_)] : Style{};
        switch (kind) {
            case DrawTag::begin_clip:
                begin_layer(ok, style);
                return;
            case DrawTag::blur_rect:
                draw_blur(ok);
                return;
            default:
                break;
        }
        Source src = make_source(kind, ok, style);
        std::vector<double> dashes;
        double dash_offset = 0.0;
        // A stroke's dash words follow its brush in the draw data. They are read even when nothing
        // is drawn, so the next draw's data stays aligned.
        if (style.is_stroke()) read_dashes(dashes, dash_offset);
        if (!ok || !src.ok) {
            cairo_new_path(cr_);
            return;
        }
        paint_path(cr_, style, src, dashes, dash_offset);
    }

    // Where reading one path stands: whether it is still drawable, whether its
    // transform is set, the current point and the subpath's start (local
    // coordinates).
    struct PathCursor {
        bool ok = true;
        bool matrix_set = false;
        double cx = 0, cy = 0, sx = 0, sy = 0;
    };

    // Consumes one path's tags and data and leaves it as Cairo's current path,
    // with the path's transform as Cairo's matrix. False when the transform is
    // singular or a coordinate is not finite: the caller then draws nothing.
    bool read_path() {
        cairo_new_path(cr_);
        PathCursor at;
        const auto& tags = e_.path_tags;
        while (pt_ < tags.size()) {
            const auto tag = static_cast<PathTag>(tags[pt_++]);
            switch (tag) {
                case PathTag::transform:
                    ++ti_;
                    continue;
                case PathTag::style:
                    ++si_;
                    continue;
                case PathTag::path_end:
                    set_path_matrix(at);
                    return at.ok;
                default:
                    break;
            }
            set_path_matrix(at);
            add_segment(tag, at);
        }
        return at.ok;
    }

    // The path's transform as Cairo's matrix, once, before its first segment.
    void set_path_matrix(PathCursor& at) {
        // Set once per path. On a bad matrix, Cairo keeps the previous matrix and the path is
        // marked not drawable.
        if (at.matrix_set) return;
        at.matrix_set = true;
        const cairo_matrix_t m =
            ti_ >= 0 ? to_cairo(e_.transforms[std::size_t(ti_)]) : cairo_matrix_t{1, 0, 0, 1, 0, 0};
        if (!finite_matrix(m)) {
            at.ok = false;
            return;
        }
        cairo_set_matrix(cr_, &m);
    }

    void read_point(PathCursor& at, double& x, double& y) {
        x = f32(e_.path_data[pd_]);
        y = f32(e_.path_data[pd_ + 1]);
        // The data cursor advances even for bad points, so later segments read their own words.
        pd_ += 2;
        at.ok = at.ok && std::isfinite(x) && std::isfinite(y);
    }

    // One segment of the path: its points read, and added while the path is
    // still drawable (quadratics as the equivalent cubics).
    void add_segment(PathTag tag, PathCursor& at) {
        double x1, y1, x2, y2, x3, y3;
        switch (tag) {
            case PathTag::move_to:
                read_point(at, x1, y1);
                if (at.ok) cairo_move_to(cr_, x1, y1);
                at.cx = at.sx = x1;
                at.cy = at.sy = y1;
                break;
            case PathTag::line_to:
                read_point(at, x1, y1);
                if (at.ok) cairo_line_to(cr_, x1, y1);
                at.cx = x1;
                at.cy = y1;
                break;
            case PathTag::quad_to: {
                read_point(at, x1, y1);
                read_point(at, x2, y2);
                // Each quadratic becomes a cubic with controls two thirds of the way to the
                // quadratic control. From (0, 0) with control (3, 0) to (3, 3), the cubic's
                // controls are (2, 0) and (3, 1).
                const double cx = at.cx, cy = at.cy;
                if (at.ok)
                    cairo_curve_to(cr_, cx + 2.0 / 3.0 * (x1 - cx), cy + 2.0 / 3.0 * (y1 - cy),
                                   x2 + 2.0 / 3.0 * (x1 - x2), y2 + 2.0 / 3.0 * (y1 - y2), x2, y2);
                at.cx = x2;
                at.cy = y2;
                break;
            }
            case PathTag::cubic_to:
                read_point(at, x1, y1);
                read_point(at, x2, y2);
                read_point(at, x3, y3);
                if (at.ok) cairo_curve_to(cr_, x1, y1, x2, y2, x3, y3);
                at.cx = x3;
                at.cy = y3;
                break;
            case PathTag::close:
                if (at.ok) cairo_close_path(cr_);
                // Closing moves the current point back to the subpath's start, as Cairo does.
                at.cx = at.sx;
                at.cy = at.sy;
                break;
            default:
                break;
        }
    }

    // Returns the next n draw-data words and moves past them. Every draw reads exactly the words
    // recorded for it, so dd_ stays on the next draw's data.
    const std::uint32_t* take(std::size_t n) {
        const std::uint32_t* p = e_.draw_data.data() + dd_;
        dd_ += n;
        return p;
    }

    template <class T>
    const T* next_patch() {
        // Patches are taken in order. One of another type is still consumed and yields null.
        if (patch_ >= e_.resources.patches.size()) return nullptr;
        return std::get_if<T>(&e_.resources.patches[patch_++]);
    }

    // Reads a brush transform (flag word, then six f32 when set) as the pattern
    // matrix (user to pattern space). False when it cannot be inverted.
    bool read_brush_matrix(cairo_matrix_t& pattern_matrix, cairo_matrix_t& brush) {
        const std::uint32_t flag = *take(1);
        cairo_matrix_init_identity(&brush);
        if (flag != 0) {
            const std::uint32_t* w = take(6);
            cairo_matrix_init(&brush, f32(w[0]), f32(w[1]), f32(w[2]), f32(w[3]), f32(w[4]), f32(w[5]));
        }
        pattern_matrix = brush;
        return finite_matrix(brush) && cairo_matrix_invert(&pattern_matrix) == CAIRO_STATUS_SUCCESS;
    }

    Source make_source(DrawTag kind, bool have_path, const Style& style) {
        Source src;
        switch (kind) {
            case DrawTag::color: {
                // Four straight RGBA words, each clamped to 0..1.
                const std::uint32_t* w = take(4);
                src.pattern = PatternPtr(cairo_pattern_create_rgba(unit(f32(w[0])), unit(f32(w[1])),
                                                                   unit(f32(w[2])), unit(f32(w[3]))));
                src.ok = true;
                return src;
            }
            case DrawTag::image: {
                const ImagePatch* patch = next_patch<ImagePatch>();
                // Word 1 packs the quality in its low byte and the extend in the next; word 2 is
                // the opacity. The brush matrix is read even when there is no surface, to keep the
                // data aligned.
                const std::uint32_t* w = take(3);
                cairo_matrix_t pm, brush;
                const bool inv = read_brush_matrix(pm, brush);
                cairo_surface_t* surface = patch ? r_.image_surface(patch->image) : nullptr;
                if (!surface || !inv) return src;
                src.pattern = PatternPtr(cairo_pattern_create_for_surface(surface));
                const std::uint32_t packed = w[1];
                cairo_pattern_set_extend(src.pattern.p,
                                         cairo_extend(static_cast<Extend>((packed >> 8) & 255u)));
                const auto quality = static_cast<ImageQuality>(packed & 255u);
                cairo_pattern_set_filter(src.pattern.p, quality == ImageQuality::low ? CAIRO_FILTER_NEAREST
                                                        : quality == ImageQuality::medium
                                                            ? CAIRO_FILTER_BILINEAR
                                                            : CAIRO_FILTER_GOOD);
                cairo_pattern_set_matrix(src.pattern.p, &pm);
                src.alpha = unit(f32(w[2]));
                src.ok = true;
                return src;
            }
            case DrawTag::linear_gradient:
            case DrawTag::radial_gradient:
            case DrawTag::sweep_gradient:
                return make_gradient(kind, have_path, style);
            default:
                return src;
        }
    }

    Source make_gradient(DrawTag kind, bool have_path, const Style& style) {
        Source src;
        // Every word is consumed before any early return: three header words, then 4 geometry
        // words (linear end points, or sweep centre and angles) or 6 (the two radial circles),
        // then the brush matrix.
        const RampPatch* patch = next_patch<RampPatch>();
        const std::uint32_t* w = take(3);
        const std::size_t geometry = kind == DrawTag::radial_gradient ? 6 : 4;
        const std::uint32_t* g = take(geometry);
        cairo_matrix_t pm, brush;
        const bool inv = read_brush_matrix(pm, brush);
        if (!patch || !inv) return src;
        // The bytes of word 1 are the extend, the interpolation space and the hue direction.
        const auto extend = static_cast<Extend>(w[1] & 255u);
        const auto space = static_cast<ColorSpace>((w[1] >> 8) & 255u);
        const auto hue = static_cast<HueDirection>((w[1] >> 16) & 255u);
        const std::span<const ColorStop> stops(e_.resources.color_stops.data() + patch->stops_start,
                                               patch->stops_end - patch->stops_start);
        const ColorRamp ramp(stops, space, hue);
        src.alpha = unit(f32(w[2]));
        for (std::size_t i = 0; i < geometry; ++i)
            if (!std::isfinite(f32(g[i]))) return src;

        if (kind == DrawTag::sweep_gradient) {
            const double reach =
                style.is_stroke() && std::isfinite(style.width()) ? std::abs(style.width()) : 0.0;
            src.pattern =
                sweep_pattern(cr_, width_, height_, ramp,
                              {f32(g[0]), f32(g[1]), f32(g[2]), f32(g[3]), extend}, brush, have_path, reach);
            src.ok = src.pattern.p != nullptr;
            return src;
        }
        if (kind == DrawTag::linear_gradient)
            src.pattern = PatternPtr(cairo_pattern_create_linear(f32(g[0]), f32(g[1]), f32(g[2]), f32(g[3])));
        else
            src.pattern = PatternPtr(cairo_pattern_create_radial(f32(g[0]), f32(g[1]), std::abs(f32(g[2])),
                                                                 f32(g[3]), f32(g[4]), std::abs(f32(g[5]))));
        add_ramp_stops(src.pattern.p, ramp);
        cairo_pattern_set_extend(src.pattern.p, cairo_extend(extend));
        cairo_pattern_set_matrix(src.pattern.p, &pm);
        src.ok = true;
        return src;
    }

    // A count, an offset, then that many lengths. A pattern like [4, -1] or [0, 0], or a
    // non-finite value, makes the stroke solid.
    void read_dashes(std::vector<double>& dashes, double& offset) {
        const std::uint32_t n = *take(1);
        offset = f32(*take(1));
        const std::uint32_t* w = take(n);
        double sum = 0.0;
        bool valid = std::isfinite(offset);
        for (std::uint32_t i = 0; i < n; ++i) {
            const double d = f32(w[i]);
            valid = valid && std::isfinite(d) && d >= 0.0;
            sum += d;
            dashes.push_back(d);
        }
        // Cairo refuses negative or all-zero patterns: draw those solid.
        if (!valid || !(sum > 0.0)) {
            dashes.clear();
            offset = 0.0;
        }
    }

    void draw_blur(bool ok) {
        // Ten words: an RGBA colour, two opposite corners, the corner radius and the standard
        // deviation. They are read before the early returns, so the data stays aligned.
        const std::uint32_t* w = take(10);
        cairo_new_path(cr_);
        if (!ok) return;
        float v[10];
        for (int i = 0; i < 10; ++i) {
            v[i] = f32(w[i]);
            if (!std::isfinite(v[i])) return;
        }
        const double x0 = std::min(v[4], v[6]), y0 = std::min(v[5], v[7]);
        const double width = std::abs(v[6] - v[4]), height = std::abs(v[7] - v[5]);
        const double radius = std::max(0.0f, v[8]), sigma = std::max(0.0f, v[9]);
        cairo_set_source_rgba(cr_, unit(v[0]), unit(v[1]), unit(v[2]), unit(v[3]));
        // Room for three standard deviations plus one pixel: σ 2.5 gives 9.
        const double pad = std::ceil(3.0 * sigma) + 1.0;
        // A very small blur, or a mask that would be too large, is filled sharp. A 4000 × 4000
        // rectangle with σ 40 has pad 121 and a (4242)² mask, which is over the limit.
        if (sigma < 0.05 || (width + 2 * pad) * (height + 2 * pad) > max_blur_mask_pixels) {
            add_rounded_rect(cr_, {x0, y0, x0 + width, y0 + height}, radius);
            cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
            cairo_fill(cr_);
            return;
        }
        const BlurEntry& mask = r_.blur_mask(width, height, radius, sigma);
        // The mask is placed offset by its padding; when it has no surface, nothing is drawn.
        if (mask.mask) cairo_mask_surface(cr_, mask.mask, x0 - mask.pad, y0 - mask.pad);
    }

    void begin_layer(bool ok, const Style& style) {
        const std::uint32_t* w = take(3);
        // Word 0 holds the mix in its low byte and the compose mode in the next; word 1 is the
        // opacity; word 2 is the layer kind.
        Layer layer{static_cast<LayerKind>(w[2]),
                    {static_cast<Mix>(w[0] & 255u), static_cast<Compose>((w[0] >> 8) & 255u)},
                    unit(f32(w[1]))};
        cairo_save(cr_);
        if (!ok) cairo_new_path(cr_);  // a degenerate clip hides everything inside it
        cairo_set_fill_rule(cr_, style.fill_rule() == FillRule::even_odd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                         : CAIRO_FILL_RULE_WINDING);
        // The clip stays in force until end_layer restores the state. The group is pushed after
        // the clip, so it is limited to it.
        cairo_clip(cr_);
        if (layer.kind != LayerKind::clip) cairo_push_group(cr_);
        layers_.push_back(layer);
    }

    void end_layer() {
        const Layer layer = layers_.back();
        layers_.pop_back();
        if (layer.kind != LayerKind::clip) {
            // The group is popped and composited before the restore, so the composite is still
            // clipped to the layer's shape.
            PatternPtr group(cairo_pop_group(cr_));
            composite(cr_, group.p, layer);
        }
        cairo_restore(cr_);
    }

    void draw_glyph_run(DrawTag brush_kind) {
        // The patch and the brush words are taken before any check, so a glyph run that is skipped
        // still leaves the cursors aligned.
        const GlyphRunPatch* patch = next_patch<GlyphRunPatch>();
        Source src = make_source(brush_kind, false, Style{});
        if (!patch || !src.ok || patch->run_index >= e_.resources.glyph_runs.size()) return;
        const EncodedGlyphRun& run = e_.resources.glyph_runs[patch->run_index];
        cairo_font_face_t* face = r_.fonts_->face(run.font);
        cairo_matrix_t m = to_cairo(run.transform);
        if (!face || !finite_matrix(m) || !(run.font_size > 0.0f) || !std::isfinite(run.font_size)) return;
        cairo_matrix_t font_matrix;
        cairo_matrix_init_scale(&font_matrix, run.font_size, run.font_size);
        if (run.glyph_transform) {
            const cairo_matrix_t g = to_cairo(*run.glyph_transform);
            if (!finite_matrix(g)) return;
            // The scale by the font size is applied first, then the glyph transform.
            cairo_matrix_multiply(&font_matrix, &font_matrix, &g);
        }
        glyphs_.clear();
        for (std::uint32_t i = run.glyphs_start; i < run.glyphs_end && i < e_.resources.glyphs.size(); ++i) {
            const Glyph& g = e_.resources.glyphs[i];
            // A glyph with a non-finite position is dropped on its own; the rest of the run is
            // drawn.
            if (std::isfinite(g.x) && std::isfinite(g.y)) glyphs_.push_back({g.id, g.x, g.y});
        }
        cairo_save(cr_);
        cairo_set_matrix(cr_, &m);
        cairo_set_font_face(cr_, face);
        cairo_set_font_matrix(cr_, &font_matrix);
        cairo_set_font_options(cr_, run.hint ? r_.hinted_ : r_.unhinted_);
        if (run.style.is_stroke()) {
            cairo_new_path(cr_);
            cairo_glyph_path(cr_, glyphs_.data(), int(glyphs_.size()));
            // A stroked run is outlined and stroked like a path, with no dashes.
            paint_path(cr_, run.style, src, {}, 0.0);
        } else if (src.alpha >= 1.0f) {
            cairo_set_source(cr_, src.pattern.p);
            cairo_show_glyphs(cr_, glyphs_.data(), int(glyphs_.size()));
        } else {
            // show_glyphs has no opacity, so a fill with alpha goes through a group.
            cairo_push_group(cr_);
            cairo_set_source(cr_, src.pattern.p);
            cairo_show_glyphs(cr_, glyphs_.data(), int(glyphs_.size()));
            cairo_pop_group_to_source(cr_);
            cairo_paint_with_alpha(cr_, src.alpha);
        }
        cairo_restore(cr_);
    }

    CairoRaster& r_;
    const Encoding& e_;
    cairo_t* cr_;
    int width_, height_;
    // Read positions in the path tags, path data, draw data and patches.
    std::size_t pt_ = 0, pd_ = 0, dd_ = 0, patch_ = 0;
    // -1 until the first transform or style tag: the identity matrix and the default style.
    std::ptrdiff_t ti_ = -1, si_ = -1;
    std::vector<Layer> layers_;
    // Kept between runs so its storage is reused.
    std::vector<cairo_glyph_t> glyphs_;
};

std::optional<std::string> CairoRaster::render(Canvas& canvas, const Encoding& scene, std::uint32_t width,
                                               std::uint32_t height, Color base,
                                               std::span<const IntRect> areas) {
    // A zero side is rejected, and so is a side over 32767.
    if (width == 0 || height == 0 || width > 32767 || height > 32767) return "tamaño de destino no válido";
    // A reference, so that replacing the surface updates the canvas.
    cairo_surface_t*& surface = canvas.surface_;
    if (!surface || width != canvas.width_ || height != canvas.height_) {
        if (surface) cairo_surface_destroy(surface);
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
        canvas.width_ = width;
        canvas.height_ = height;
        // A new surface has no old pixels to keep, so the whole of it is drawn.
        areas = {};
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            std::string error = cairo_status_to_string(cairo_surface_status(surface));
            cairo_surface_destroy(surface);
            surface = nullptr;
            // After a failed creation, no surface and a zero size make the next render try again.
            canvas.width_ = canvas.height_ = 0;
            return error;
        }
    }
    ++frame_;
    cairo_t* cr = cairo_create(surface);
    // Curves are flattened to within a tenth of a device pixel.
    cairo_set_tolerance(cr, 0.1);
    if (!areas.empty()) {
        for (const IntRect& a : areas)
            cairo_rectangle(cr, a.x, a.y, a.width, a.height);
        cairo_clip(cr);
    }
    // SOURCE replaces the old pixels with the base colour instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, unit(base.r), unit(base.g), unit(base.b), unit(base.a));
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    Replay(*this, scene, cr, int(width), int(height)).run();
    // The status is taken before the context is destroyed. The surface is flushed so that its
    // pixels can be read.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // Runs after every render that reached the replay, whether it failed or not.
    evict();
    if (status != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(status);
    return std::nullopt;
}

}  // namespace vossmer::raster::detail
