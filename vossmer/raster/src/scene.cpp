/*
 * Encodes drawing commands into a Scene's flat streams: path tags and words, draw tags and words,
 * transforms, styles and side resources. Each fill, stroke or layer first writes its transform and
 * style, but only when they differ from the last ones written. It then writes the path, then the
 * draw tag and its data. Patches record where in draw data or resources an image, gradient ramp or
 * glyph run lives. open_layers_ indexes the layer-kind word of every open layer so later blend
 * layers can upgrade their enclosing clips, and append merges another scene by shifting all these
 * offsets.
 */
#include "vossmer-raster/scene.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include <suite-base/check.hpp>

namespace vossmer::raster {

namespace {

// Appends a copy of `from` to `to` in one block: `insert` would copy entries
// with default member initializers one by one.
template <typename T>
void append_copy(std::vector<T>& to, const std::vector<T>& from) {
    // memcpy is only valid for trivially copyable types, which is checked at compile time.
    static_assert(std::is_trivially_copyable_v<T>);
    if (from.empty()) return;
    const std::size_t at = to.size();
    // resize value-initialises the new tail, which memcpy then overwrites.
    to.resize(at + from.size());
    std::memcpy(to.data() + at, from.data(), from.size() * sizeof(T));
}

std::uint32_t bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}
std::uint32_t bits(double v) {
    // Doubles are narrowed to f32 first, so every encoded word holds a float's bits.
    return std::bit_cast<std::uint32_t>(static_cast<float>(v));
}

void push_point(std::vector<std::uint32_t>& data, Point p) {
    data.push_back(bits(p.x));
    data.push_back(bits(p.y));
}

std::uint32_t brush_tag(const Brush& brush) {
    struct Visitor {
        std::uint32_t operator()(const Color&) const { return static_cast<std::uint32_t>(DrawTag::color); }
        std::uint32_t operator()(const Image&) const { return static_cast<std::uint32_t>(DrawTag::image); }
        std::uint32_t operator()(const Gradient& g) const {
            // Gradient kinds other than linear and radial are taken as sweep.
            if (std::holds_alternative<LinearGradient>(g.kind))
                return static_cast<std::uint32_t>(DrawTag::linear_gradient);
            if (std::holds_alternative<RadialGradient>(g.kind))
                return static_cast<std::uint32_t>(DrawTag::radial_gradient);
            return static_cast<std::uint32_t>(DrawTag::sweep_gradient);
        }
    };
    return std::visit(Visitor{}, brush);
}

void push_brush_transform(std::vector<std::uint32_t>& data, const std::optional<Affine>& t) {
    if (!t) {
        data.push_back(0);
        return;
    }
    data.push_back(1);
    // Converted to the six-float Transform, so the words match the entries of the transforms
    // stream.
    for (float v : Transform::from(*t).m)
        data.push_back(bits(v));
}

}  // namespace

Transform Transform::from(const Affine& a) {
    // Narrows the six coefficients to float in the order a through f.
    return {{static_cast<float>(a.a), static_cast<float>(a.b), static_cast<float>(a.c),
             static_cast<float>(a.d), static_cast<float>(a.e), static_cast<float>(a.f)}};
}

Affine Transform::to_affine() const {
    return {m[0], m[1], m[2], m[3], m[4], m[5]};
}

Style Style::fill(FillRule rule) {
    Style s;
    s.flags_and_miter_limit = rule == FillRule::even_odd ? even_odd_flag : 0u;
    return s;
}

Style Style::from_stroke(const Stroke& st) {
    Style s;
    // Only the high 16 bits of the f32 miter limit are kept: sign, exponent and 7 mantissa bits.
    // 4.0f is 0x40800000 and survives exactly, and miter_limit() rebuilds it with the low half
    // zero.
    const std::uint32_t miter = bits(st.miter_limit) >> 16;
    // Bits 0–1 hold the join, 2–3 the start cap, 4–5 the end cap and 16–31 the miter limit. The
    // line width goes in a word of its own.
    s.flags_and_miter_limit = stroke_flag | static_cast<std::uint32_t>(st.join) |
                              (static_cast<std::uint32_t>(st.start_cap) << 2) |
                              (static_cast<std::uint32_t>(st.end_cap) << 4) | (miter << 16);
    s.line_width = bits(st.width);
    return s;
}

FillRule Style::fill_rule() const {
    return (flags_and_miter_limit & even_odd_flag) != 0 ? FillRule::even_odd : FillRule::non_zero;
}

float Style::miter_limit() const {
    return std::bit_cast<float>(flags_and_miter_limit & 0xffff0000u);
}

float Style::width() const {
    return std::bit_cast<float>(line_width);
}

void Scene::reset() {
    enc_.path_tags.clear();
    enc_.path_data.clear();
    enc_.draw_tags.clear();
    enc_.draw_data.clear();
    enc_.transforms.clear();
    enc_.styles.clear();
    enc_.resources.patches.clear();
    enc_.resources.color_stops.clear();
    enc_.resources.glyphs.clear();
    enc_.resources.glyph_runs.clear();
    enc_.resources.normalized_coords.clear();
    enc_.n_paths = enc_.n_path_segments = enc_.n_clips = enc_.n_open_clips = enc_.flags = 0;
    // Forgetting the last transform and style forces the next draw to write them again, since the
    // cleared streams no longer hold any.
    last_transform_.reset();
    last_style_.reset();
    open_layers_.clear();
}

void Scene::encode_transform(const Transform& t) {
    // Consecutive draws with equal transforms share one entry; each transform tag pairs, in order,
    // with one new entry in transforms.
    if (last_transform_ == t) return;
    enc_.path_tags.push_back(static_cast<std::uint8_t>(PathTag::transform));
    enc_.transforms.push_back(t);
    last_transform_ = t;
}

void Scene::encode_style(const Style& s) {
    if (last_style_ == s) return;
    enc_.path_tags.push_back(static_cast<std::uint8_t>(PathTag::style));
    enc_.styles.push_back(s);
    last_style_ = s;
}

void Scene::encode_shape(const Shape& shape) {
    // scratch_ is reused across calls; append_shape turns the shape into path elements there.
    scratch_.clear();
    append_shape(shape, scratch_);
    auto& tags = enc_.path_tags;
    auto& data = enc_.path_data;
    for (const PathEl& el : scratch_.elements()) {
        switch (el.kind) {
            case PathEl::Kind::move_to:
                tags.push_back(static_cast<std::uint8_t>(PathTag::move_to));
                push_point(data, el.p[0]);
                // A move_to starts a subpath and is not counted in n_path_segments; continue skips
                // the increment below.
                continue;
            case PathEl::Kind::line_to:
                tags.push_back(static_cast<std::uint8_t>(PathTag::line_to));
                push_point(data, el.p[0]);
                break;
            case PathEl::Kind::quad_to:
                tags.push_back(static_cast<std::uint8_t>(PathTag::quad_to));
                push_point(data, el.p[0]);
                push_point(data, el.p[1]);
                break;
            case PathEl::Kind::cubic_to:
                tags.push_back(static_cast<std::uint8_t>(PathTag::cubic_to));
                push_point(data, el.p[0]);
                push_point(data, el.p[1]);
                push_point(data, el.p[2]);
                break;
            case PathEl::Kind::close:
                tags.push_back(static_cast<std::uint8_t>(PathTag::close));
                break;
        }
        ++enc_.n_path_segments;
    }
    // Every shape, even an empty one, ends with path_end and counts as one path.
    tags.push_back(static_cast<std::uint8_t>(PathTag::path_end));
    ++enc_.n_paths;
}

// Draw tag and draw data of a brush. Layouts (words):
//   colour:    r g b a (straight alpha)
//   gradients: ramp slot, extend | interpolation << 8 | hue << 16, alpha, geometry
//              (linear 4, radial 6, sweep 4), brush transform
//   image:     image slot, quality | x extend << 8 | y extend << 16, alpha, brush transform
// A brush transform is a word 0, or a word 1 and six f32.
void Scene::encode_brush(const Brush& brush, const std::optional<Affine>& brush_transform, bool glyphs,
                         float alpha) {
    // Glyph runs set the draw_tag_glyphs bit on top of the brush tag.
    enc_.draw_tags.push_back(brush_tag(brush) | (glyphs ? draw_tag_glyphs : 0u));
    auto& data = enc_.draw_data;
    if (const auto* c = std::get_if<Color>(&brush)) {
        // The call's alpha is folded into the colour's own alpha: a colour alpha of 0.5 under call
        // alpha 0.5 encodes 0.25.
        for (float v : {c->r, c->g, c->b, c->a * alpha})
            data.push_back(bits(v));
        return;
    }
    if (const auto* img = std::get_if<Image>(&brush)) {
        // The patch keeps the draw-data offset of the slot word pushed next, along with the image
        // itself.
        enc_.resources.patches.push_back(ImagePatch{static_cast<std::uint32_t>(data.size()), *img});
        data.push_back(0);
        data.push_back(static_cast<std::uint32_t>(img->quality) |
                       (static_cast<std::uint32_t>(img->x_extend) << 8) |
                       (static_cast<std::uint32_t>(img->y_extend) << 16));
        data.push_back(bits(img->alpha * alpha));
        push_brush_transform(data, brush_transform);
        return;
    }
    const auto& g = std::get<Gradient>(brush);
    auto& stops = enc_.resources.color_stops;
    const auto stops_start = static_cast<std::uint32_t>(stops.size());
    // Stops go into the shared list. The patch names the range from stops_start to the new end,
    // plus the offset of the ramp slot word.
    stops.insert(stops.end(), g.stops.begin(), g.stops.end());
    enc_.resources.patches.push_back(RampPatch{static_cast<std::uint32_t>(data.size()), stops_start,
                                               static_cast<std::uint32_t>(stops.size()), g.extend});
    data.push_back(0);
    data.push_back(static_cast<std::uint32_t>(g.extend) | (static_cast<std::uint32_t>(g.interpolation) << 8) |
                   (static_cast<std::uint32_t>(g.hue) << 16));
    // Gradients store the call's alpha alone.
    data.push_back(bits(alpha));
    if (const auto* l = std::get_if<LinearGradient>(&g.kind)) {
        push_point(data, l->start);
        push_point(data, l->end);
    } else if (const auto* r = std::get_if<RadialGradient>(&g.kind)) {
        push_point(data, r->start_centre);
        data.push_back(bits(r->start_radius));
        push_point(data, r->end_centre);
        data.push_back(bits(r->end_radius));
    } else {
        const auto& s = std::get<SweepGradient>(g.kind);
        push_point(data, s.centre);
        data.push_back(bits(s.start_angle));
        data.push_back(bits(s.end_angle));
    }
    push_brush_transform(data, brush_transform);
}

// After a stroke's brush: the dash count, the offset, then the dash lengths.
void Scene::encode_dashes(const Stroke& s) {
    auto& data = enc_.draw_data;
    // An empty pattern still writes the count 0 and the offset.
    data.push_back(static_cast<std::uint32_t>(s.dash_pattern.size()));
    data.push_back(bits(s.dash_offset));
    for (double d : s.dash_pattern)
        data.push_back(bits(d));
}

void Scene::fill(FillRule rule, const Affine& transform, const Brush& brush,
                 const std::optional<Affine>& brush_transform, const Shape& shape) {
    // Transform and style go first so they are in place before the path; the brush then adds one
    // draw tag for it.
    encode_transform(Transform::from(transform));
    encode_style(Style::fill(rule));
    encode_shape(shape);
    encode_brush(brush, brush_transform, false, 1.0f);
}

void Scene::stroke(const Stroke& style, const Affine& transform, const Brush& brush,
                   const std::optional<Affine>& brush_transform, const Shape& shape) {
    encode_transform(Transform::from(transform));
    encode_style(Style::from_stroke(style));
    encode_shape(shape);
    encode_brush(brush, brush_transform, false, 1.0f);
    // Dashes follow the brush words, so a stroke's draw data is the brush layout plus the dash
    // words.
    encode_dashes(style);
}

// Begin-clip draw data: mix | compose << 8, alpha, layer kind.
void Scene::push_layer(BlendMode blend, float alpha, const Affine& transform, const Shape& clip,
                       FillRule clip_rule) {
    // A NaN alpha counts as 0; other values are clamped to 0..1.
    alpha = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
    // A default blend at full alpha is only a clip. Anything else is a blend layer and forces the
    // enclosing clip layers to become groups.
    const bool plain = blend == BlendMode{} && alpha >= 1.0f;
    encode_transform(Transform::from(transform));
    encode_style(Style::fill(clip_rule));
    encode_shape(clip);
    enc_.draw_tags.push_back(static_cast<std::uint32_t>(DrawTag::begin_clip));
    // Three words are written: mix | compose << 8, alpha, and the layer kind, whose index
    // open_layers_ records below.
    enc_.draw_data.push_back(static_cast<std::uint32_t>(blend.mix) |
                             (static_cast<std::uint32_t>(blend.compose) << 8));
    enc_.draw_data.push_back(bits(alpha));
    enc_.draw_data.push_back(static_cast<std::uint32_t>(plain ? LayerKind::clip : LayerKind::blend));
    if (!plain) isolate_open_layers();
    open_layers_.push_back(static_cast<std::uint32_t>(enc_.draw_data.size() - 1));
    // n_clips counts begin and end tags alike, while n_open_clips counts only the layers still
    // open.
    ++enc_.n_clips;
    ++enc_.n_open_clips;
}

// A layer that blends with what lies below it must see only its parent's
// content, so every open clip-only layer around it becomes a group of its own.
void Scene::isolate_open_layers() {
    // The flag stays set for the rest of the scene's life, even after the layer is popped.
    enc_.flags |= Encoding::flag_blend_layers;
    for (std::uint32_t at : open_layers_)
        if (enc_.draw_data[at] == static_cast<std::uint32_t>(LayerKind::clip))
            enc_.draw_data[at] = static_cast<std::uint32_t>(LayerKind::blend);
}

void Scene::push_clip_layer(const Affine& transform, const Shape& clip, FillRule clip_rule) {
    push_layer(BlendMode{}, 1.0f, transform, clip, clip_rule);
}

void Scene::push_luminance_mask_layer(float alpha, const Affine& transform, const Shape& clip) {
    push_layer(BlendMode{}, alpha, transform, clip);
    // The kind word is last in draw data, and it is overwritten here with luminance_mask.
    enc_.draw_data.back() = static_cast<std::uint32_t>(LayerKind::luminance_mask);
    open_layers_.pop_back();
    // The mask's own entry is luminance_mask, so isolation upgrades only the clip layers around
    // it.
    isolate_open_layers();
    open_layers_.push_back(static_cast<std::uint32_t>(enc_.draw_data.size() - 1));
    enc_.flags |= Encoding::flag_luminance_mask;
}

void Scene::pop_layer() {
    // Popping with no layer open is a checked failure.
    suite::check(enc_.n_open_clips > 0, "Scene::pop_layer sin capa abierta");
    // end_clip carries no draw data.
    enc_.draw_tags.push_back(static_cast<std::uint32_t>(DrawTag::end_clip));
    ++enc_.n_clips;
    --enc_.n_open_clips;
    if (!open_layers_.empty()) open_layers_.pop_back();
}

void Scene::draw_image(const Image& image, const Affine& transform) {
    // The image fills a rect from (0, 0) to its pixel size, placed by transform, with no brush
    // transform.
    fill(FillRule::non_zero, transform, image, std::nullopt,
         Rect{0, 0, double(image.width), double(image.height)});
}

void Scene::draw_glyphs(const GlyphRun& run) {
    // An empty run encodes nothing, not even its brush.
    if (run.glyphs.empty()) return;
    auto& res = enc_.resources;
    EncodedGlyphRun out;
    out.font = run.font;
    out.transform = Transform::from(run.transform);
    if (run.glyph_transform) out.glyph_transform = Transform::from(*run.glyph_transform);
    out.font_size = run.font_size;
    out.hint = run.hint;
    // The run's style is either a fill rule or a full stroke. No path is encoded for a run; the
    // patch points at the run instead.
    if (const auto* rule = std::get_if<FillRule>(&run.style))
        out.style = Style::fill(*rule);
    else
        out.style = Style::from_stroke(std::get<Stroke>(run.style));
    // Glyphs and normalized coords are appended to shared lists, and the run keeps half-open index
    // ranges into them.
    out.glyphs_start = static_cast<std::uint32_t>(res.glyphs.size());
    res.glyphs.insert(res.glyphs.end(), run.glyphs.begin(), run.glyphs.end());
    out.glyphs_end = static_cast<std::uint32_t>(res.glyphs.size());
    out.coords_start = static_cast<std::uint32_t>(res.normalized_coords.size());
    res.normalized_coords.insert(res.normalized_coords.end(), run.normalized_coords.begin(),
                                 run.normalized_coords.end());
    out.coords_end = static_cast<std::uint32_t>(res.normalized_coords.size());
    // The patch holds the run's index, which equals glyph_runs.size() before the push.
    res.patches.push_back(GlyphRunPatch{static_cast<std::uint32_t>(res.glyph_runs.size())});
    res.glyph_runs.push_back(std::move(out));
    // The brush carries the glyphs bit and the run's own alpha.
    encode_brush(run.brush, std::nullopt, true, run.brush_alpha);
}

// Blur draw data: r g b a, x0 y0 x1 y1, radius, standard deviation. The path is
// the rectangle grown by three deviations, the reach of the blur.
void Scene::draw_blurred_rounded_rect(const Affine& transform, Rect rect, Color color, double radius,
                                      double std_dev) {
    // A negative deviation gives a reach of 0. For example, std_dev 2 gives reach 6, so a rect
    // spanning x 10..20 becomes a path from 4 to 26.
    const double reach = 3.0 * std::max(std_dev, 0.0);
    encode_transform(Transform::from(transform));
    encode_style(Style::fill(FillRule::non_zero));
    encode_shape(rect.inflate(reach, reach));
    enc_.draw_tags.push_back(static_cast<std::uint32_t>(DrawTag::blur_rect));
    // Ten words, all narrowed to f32. The rect stored is the unblurred one, not the grown path.
    for (double v : {double(color.r), double(color.g), double(color.b), double(color.a), rect.x0, rect.y0,
                     rect.x1, rect.y1, radius, std_dev})
        enc_.draw_data.push_back(bits(v));
}

void Scene::append(const Scene& other, const std::optional<Affine>& transform) {
    const Encoding& o = other.enc_;
    // The bases are taken before anything is appended, and every index from the other scene is
    // shifted by them.
    const auto draw_data_base = static_cast<std::uint32_t>(enc_.draw_data.size());
    const auto stops_base = static_cast<std::uint32_t>(enc_.resources.color_stops.size());
    const auto glyphs_base = static_cast<std::uint32_t>(enc_.resources.glyphs.size());
    const auto coords_base = static_cast<std::uint32_t>(enc_.resources.normalized_coords.size());
    const auto runs_base = static_cast<std::uint32_t>(enc_.resources.glyph_runs.size());

    // If the other scene holds blend layers, the layers open here around it must become groups
    // too, before its own layers are added.
    if (o.flags & Encoding::flag_blend_layers) isolate_open_layers();
    for (std::uint32_t at : other.open_layers_)
        open_layers_.push_back(at + draw_data_base);
    const auto map = [&](const Transform& t) {
        // With a transform, each of the other's transforms is composed as transform × t; without
        // one, entries are copied as they are.
        return transform ? Transform::from(*transform * t.to_affine()) : t;
    };
    enc_.path_tags.insert(enc_.path_tags.end(), o.path_tags.begin(), o.path_tags.end());
    enc_.path_data.insert(enc_.path_data.end(), o.path_data.begin(), o.path_data.end());
    // Tags are copied unchanged: they refer to transforms, styles and paths by order, which append
    // keeps.
    enc_.draw_tags.insert(enc_.draw_tags.end(), o.draw_tags.begin(), o.draw_tags.end());
    enc_.draw_data.insert(enc_.draw_data.end(), o.draw_data.begin(), o.draw_data.end());
    for (const Transform& t : o.transforms)
        enc_.transforms.push_back(map(t));
    append_copy(enc_.styles, o.styles);
    // The other scene's first path always names its transform and style, so
    // only what follows it must compare against its last state.
    if (!o.transforms.empty()) last_transform_ = enc_.transforms.back();
    if (!o.styles.empty()) last_style_ = enc_.styles.back();

    auto& res = enc_.resources;
    // Each entry is copied straight into place and shifted there.
    for (const Patch& from : o.resources.patches) {
        std::visit(
            [&](auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, RampPatch>) {
                    // Image and ramp patches point into draw data, so they move by draw_data_base;
                    // ramps also move their stop range.
                    v.draw_data_offset += draw_data_base;
                    v.stops_start += stops_base;
                    v.stops_end += stops_base;
                } else if constexpr (std::is_same_v<T, GlyphRunPatch>) {
                    v.run_index += runs_base;
                } else {
                    v.draw_data_offset += draw_data_base;
                }
            },
            res.patches.emplace_back(from));
    }
    res.color_stops.insert(res.color_stops.end(), o.resources.color_stops.begin(),
                           o.resources.color_stops.end());
    append_copy(res.glyphs, o.resources.glyphs);
    res.normalized_coords.insert(res.normalized_coords.end(), o.resources.normalized_coords.begin(),
                                 o.resources.normalized_coords.end());
    for (const EncodedGlyphRun& from : o.resources.glyph_runs) {
        EncodedGlyphRun& run = res.glyph_runs.emplace_back(from);
        // Run transforms are mapped like path transforms, while glyph_transform is left as it is.
        run.transform = map(run.transform);
        run.glyphs_start += glyphs_base;
        run.glyphs_end += glyphs_base;
        run.coords_start += coords_base;
        run.coords_end += coords_base;
    }
    enc_.n_paths += o.n_paths;
    enc_.n_path_segments += o.n_path_segments;
    enc_.n_clips += o.n_clips;
    // Open clips carry over, so the merged scene still needs pop_layer calls for the layers the
    // other scene left open.
    enc_.n_open_clips += o.n_open_clips;
    // Flags are ORed together, so a blend or luminance-mask flag in either scene holds for the
    // merged one.
    enc_.flags |= o.flags;
}

}  // namespace vossmer::raster
