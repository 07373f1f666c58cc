#include "vossmer-compositor/cache.hpp"

#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

#include <suite-base/check.hpp>

#include "vossmer-compositor/render/rango.hpp"

namespace vossmer::compositor {

void RepaintCache::gc() {
    std::vector<std::uint64_t> stale;
    entries_.for_each([&](std::uint64_t key, const CacheEntry&) {
        if (!used_.contains(key)) stale.push_back(key);
    });
    for (const std::uint64_t key : stale)
        entries_.erase(key);
}

const raster::Scene* RepaintCache::replay(std::uint64_t key, std::uint64_t hash) {
    const CacheEntry* e = entries_.find(key);
    if (e == nullptr || e->hash != hash) return nullptr;
    ++hits;
    used_.insert_or_assign(key, true);
    return &e->scene;
}

raster::Scene& RepaintCache::record(std::uint64_t key, std::uint64_t hash) {
    ++misses;
    used_.insert_or_assign(key, true);
    CacheEntry* e = entries_.find(key);
    if (e == nullptr) e = &entries_.insert_or_assign(key);
    e->scene.reset();
    e->hash = hash;
    return e->scene;
}

namespace cache {
namespace {

using raster::huella::Hasher;

// Feeds the fields of a node in a fixed order; every optional field is
// preceded by whether it is present, every list by its length. Words are
// gathered in a buffer that goes to the hasher 256 bytes at a time, so a
// node's many small fields cost a few folds instead of one each.
class Feed {
  public:
    explicit Feed(Hasher& h) : h_(h) {}
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;

    void u64(std::uint64_t v) { put(v); }
    void f32(float v) { put(std::bit_cast<std::uint32_t>(v)); }
    void f64(double v) { put(std::bit_cast<std::uint64_t>(v)); }
    void flag(bool v) { put(std::uint32_t{v ? 1u : 0u}); }
    template <typename E>
    requires std::is_enum_v<E>
    void tag(E e) { put(static_cast<std::uint32_t>(e)); }
    void text(const std::string& s) {
        u64(s.size());
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
        if (s.size() <= buffer_.size() - used_) {
            std::memcpy(buffer_.data() + used_, bytes, s.size());
            used_ += s.size();
            return;
        }
        flush();
        h_.write_bytes(std::span(bytes, s.size()));
    }
    // The four channels as `hash_color` feeds them.
    void color(const raster::Color& c) {
        f32(c.r);
        f32(c.g);
        f32(c.b);
        f32(c.a);
    }
    void point(const raster::Point& p) {
        f64(p.x);
        f64(p.y);
    }
    // Presence, then the value through `f`.
    template <typename T, typename F>
    void opt(const std::optional<T>& v, F&& f) {
        flag(v.has_value());
        if (v) f(*v);
    }

    // Hands what is buffered to the hasher.
    void flush() {
        if (used_ == 0) return;
        h_.write_bytes(std::span(buffer_.data(), used_));
        used_ = 0;
    }

  private:
    template <typename Word>
    void put(Word w) {
        if (buffer_.size() - used_ < sizeof w) flush();
        std::memcpy(buffer_.data() + used_, &w, sizeof w);
        used_ += sizeof w;
    }

    Hasher& h_;
    std::array<std::uint8_t, 256> buffer_{};
    std::size_t used_ = 0;
};

void feed_shadow(Feed& f, const ShadowSpec& s) {
    f.color(s.color);
    f.f64(s.blur);
    f.f64(s.spread);
    f.f64(s.offset_x);
    f.f64(s.offset_y);
}

void feed_insets(Feed& f, const Insets& i) {
    f.f32(i.top);
    f.f32(i.right);
    f.f32(i.bottom);
    f.f32(i.left);
}

void feed_ellipse_radius(Feed& f, const EllipseRadius& r) {
    f.f32(r.px);
    f.f32(r.percent_width);
    f.f32(r.percent_height);
    f.f32(r.percent_diagonal);
    f.f32(r.rule);
}

void feed_gradient(Feed& f, const raster::Gradient& g) {
    f.u64(g.kind.index());
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, raster::LinearGradient>) {
                f.point(k.start);
                f.point(k.end);
            } else if constexpr (std::is_same_v<K, raster::RadialGradient>) {
                f.point(k.start_centre);
                f.f32(k.start_radius);
                f.point(k.end_centre);
                f.f32(k.end_radius);
            } else {
                f.point(k.centre);
                f.f32(k.start_angle);
                f.f32(k.end_angle);
            }
        },
        g.kind);
    f.tag(g.extend);
    f.tag(g.interpolation);
    f.tag(g.hue);
    f.u64(g.stops.size());
    for (const raster::ColorStop& s : g.stops) {
        f.f32(s.offset);
        for (const float c : s.components)
            f.f32(c);
        f.tag(s.space);
        f.u64(s.flags);
    }
}

void feed_image(Feed& f, const raster::Image& i) {
    f.u64(i.data ? i.data->id() : 0);
    f.u64(i.width);
    f.u64(i.height);
    f.tag(i.format);
    f.tag(i.alpha_type);
    f.tag(i.x_extend);
    f.tag(i.y_extend);
    f.tag(i.quality);
    f.f32(i.alpha);
}

void feed_brush(Feed& f, const text::RunBrush& b) {
    f.f32(b.r);
    f.f32(b.g);
    f.f32(b.b);
    f.f32(b.a);
}

void feed_text(Feed& f, const TextSpec& t) {
    f.text(t.text);
    f.f32(t.size);
    f.color(t.color);
    f.f32(t.weight);
    f.f32(t.line_height);
    f.flag(t.italic);
    f.tag(t.align);
    f.opt(t.max_lines, [&](std::size_t n) { f.u64(n); });
    f.text(t.features);
    f.text(t.variations);
    f.opt(t.family, [&](const std::string& s) { f.text(s); });
    f.opt(t.runs, [&](const std::vector<text::ColoredRun>& runs) {
        f.u64(runs.size());
        for (const text::ColoredRun& r : runs) {
            f.u64(r.start);
            f.u64(r.end);
            feed_brush(f, r.brush);
        }
    });
    f.opt(t.spans, [&](const std::vector<text::TextSpan>& spans) {
        f.u64(spans.size());
        for (const text::TextSpan& s : spans) {
            f.u64(s.start);
            f.u64(s.end);
            f.opt(s.size, [&](float v) { f.f32(v); });
            f.opt(s.weight, [&](float v) { f.f32(v); });
            f.opt(s.italic, [&](bool v) { f.flag(v); });
            f.opt(s.underline, [&](bool v) { f.flag(v); });
            f.opt(s.strikethrough, [&](bool v) { f.flag(v); });
            f.opt(s.color, [&](const text::RunBrush& b) { feed_brush(f, b); });
            f.opt(s.family, [&](const std::string& v) { f.text(v); });
        }
    });
    f.f32(t.letter_spacing);
    f.f32(t.word_spacing);
    f.f32(t.width);
    f.flag(t.ellipsis);
    f.flag(t.underline);
    f.flag(t.strikethrough);
    f.flag(t.nowrap);
    f.flag(t.break_anywhere);
}

void feed_clip_shape(Feed& f, const RareAttrs& r) {
    f.opt(r.clip_inset, [&](const Insets& i) { feed_insets(f, i); });
    f.opt(r.clip_ellipse, [&](const ClipEllipse& e) {
        f.f32(e.cx_px);
        f.f32(e.cx_percent);
        f.f32(e.cy_px);
        f.f32(e.cy_percent);
        feed_ellipse_radius(f, e.rx);
        feed_ellipse_radius(f, e.ry);
    });
    f.opt(r.clip_polygon, [&](const std::vector<PolygonPoint>& points) {
        f.u64(points.size());
        for (const PolygonPoint& p : points) {
            f.f32(p.x_px);
            f.f32(p.x_percent);
            f.f32(p.y_px);
            f.f32(p.y_percent);
        }
    });
    f.tag(r.clip_polygon_fill_rule);
    f.opt(r.clip_path, [&](const std::string& s) { f.text(s); });
    f.tag(r.clip_path_fill_rule);
    f.opt(r.clip_box_inset, [&](const Insets& i) { feed_insets(f, i); });
}

// The rare attributes painting reads.
void feed_rare(Feed& f, const RareAttrs& r) {
    f.opt(r.corner_radii, [&](const std::array<double, 4>& radii) {
        for (const double v : radii)
            f.f64(v);
    });
    f.opt(r.border, [&](const BorderSpec& b) {
        f.f64(b.width);
        f.color(b.color);
    });
    f.opt(r.shadow, [&](const ShadowSpec& s) { feed_shadow(f, s); });
    f.opt(r.transform, [&](const raster::Affine& t) {
        for (const double v : {t.a, t.b, t.c, t.d, t.e, t.f})
            f.f64(v);
    });
    f.opt(r.translate_fraction, [&](const TranslateFraction& t) {
        f.f64(t.x);
        f.f64(t.y);
    });
    f.opt(r.background_gradient, [&](const raster::Gradient& g) { feed_gradient(f, g); });
    f.opt(r.image, [&](const raster::Image& i) { feed_image(f, i); });
    f.tag(r.image_fit);
    std::size_t drop_shadows = 0;
    for (const Effect& e : r.effects)
        if (std::holds_alternative<Effect::DropShadow>(e.value)) ++drop_shadows;
    f.u64(drop_shadows);
    for (const Effect& e : r.effects)
        if (const auto* d = std::get_if<Effect::DropShadow>(&e.value)) feed_shadow(f, d->shadow);
    f.opt(r.blend, [&](const raster::BlendMode& b) {
        f.tag(b.mix);
        f.tag(b.compose);
    });
    feed_clip_shape(f, r);
    f.opt(r.sticky, [&](const StickyOffsets& s) {
        for (const std::optional<float>& v : {s.top, s.right, s.bottom, s.left})
            f.opt(v, [&](float x) { f.f32(x); });
    });
    f.opt(r.transform_origin, [&](const TransformOrigin& o) {
        f.f32(o.offset_x);
        f.f32(o.offset_y);
        f.f32(o.fraction_x);
        f.f32(o.fraction_y);
    });
}

void feed_node(Feed& f, const NodeBase& node, std::size_t k, const ComputedLayout& layout, float ox,
               float oy) {
    if (const std::optional<Rect> rect = layout.get(node.layout_node)) {
        f.f32(rect->x - ox);
        f.f32(rect->y - oy);
        f.f32(rect->w);
        f.f32(rect->h);
    } else {
        f.u64(0xFFFF'FFFFu);
    }
    f.opt(node.background, [&](const raster::Color& c) { f.color(c); });
    f.f64(node.radius);
    f.opt(node.alpha, [&](float a) { f.f32(a); });
    f.flag(node.clip);
    f.opt(node.text, [&](const TextSpec& t) { feed_text(f, t); });
    f.u64(node.subtree_end - k);
    f.flag(node.over_layer);
    f.flag(node.underlay != nullptr);
    if (node.underlay) f.u64(raster::huella::huella_escena(*node.underlay).value_or(0));
    // Most nodes have no rare attributes: one word says so. A node whose rare
    // block holds only defaults hashes apart from one without, which costs at
    // most one recording more.
    f.flag(node.rare_box != nullptr);
    if (node.rare_box) feed_rare(f, *node.rare_box);
}

}  // namespace

bool is_layer_affecting(const NodeBase& node) {
    if (node.clip || node.alpha || node.over_layer) return true;
    if (!node.rare_box) return false;
    const RareAttrs& r = *node.rare_box;
    return r.blend || r.transform || r.translate_fraction || r.mask_image || r.sticky || r.clip_inset ||
           r.clip_ellipse || r.clip_polygon || r.clip_path || r.clip_box_inset;
}

bool is_uncacheable(const NodeBase& node) {
    if (node.painter) return true;
    if (!node.rare_box) return false;
    const RareAttrs& r = *node.rare_box;
    return r.gpu_painter || r.over_painter || r.mask_image || r.anim || r.hero || r.ripple || r.sticky;
}

bool subtree_uncacheable(BaseNodes nodes, std::size_t start, std::size_t end) {
    suite::check(end <= nodes.size(), "subtree end past the nodes");
    for (std::size_t k = start; k < end; ++k)
        if (is_uncacheable(nodes[k])) return true;
    return false;
}

std::vector<Boundary> collect_boundaries(BaseNodes nodes) {
    std::vector<Boundary> out;
    std::vector<std::size_t> layers;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const NodeBase& node = nodes[k];
        while (!layers.empty() && layers.back() <= k)
            layers.pop_back();
        if (layers.empty())
            if (const std::optional<std::uint64_t> key = node.rare().boundary_id)
                out.push_back({k, node.subtree_end, *key});
        if (is_layer_affecting(node)) layers.push_back(node.subtree_end);
    }
    return out;
}

void hash_color(const raster::Color& color, raster::huella::Hasher& hasher) {
    hasher.write_f32(color.r);
    hasher.write_f32(color.g);
    hasher.write_f32(color.b);
    hasher.write_f32(color.a);
}

std::uint64_t boundary_hash(BaseNodes nodes, const ComputedLayout& layout, std::size_t start, std::size_t end,
                            float ox, float oy) {
    suite::check(end <= nodes.size(), "boundary end past the nodes");
    Hasher hasher;
    Feed feed(hasher);
    for (std::size_t k = start; k < end; ++k)
        feed_node(feed, nodes[k], k, layout, ox, oy);
    feed.flush();
    return hasher.finish();
}

void paint_cached(raster::Scene& scene, BaseNodes nodes, const ComputedLayout& layout,
                  text::Typesetter& typesetter, std::optional<std::size_t> hovered,
                  std::optional<std::size_t> drop_target, RepaintCache& cache) {
    using raster::Affine;
    const std::size_t n = nodes.size();
    const auto paint = [&](std::size_t start, std::size_t end) {
        Affine transform = Affine::identity();
        rango::paint_range(scene, nodes, layout, typesetter, hovered, drop_target, start, end, transform);
    };
    const auto holds = [](std::optional<std::size_t> k, std::size_t start, std::size_t end) {
        return k && start <= *k && *k < end;
    };

    cache.begin_frame();
    std::size_t painted = 0;  // the first node not painted yet
    for (const Boundary& b : collect_boundaries(nodes)) {
        if (b.index < painted) continue;  // nested in one already handled
        suite::check(b.end <= n, "boundary end past the nodes");
        if (painted < b.index) paint(painted, b.index);
        painted = b.end;
        if (holds(hovered, b.index, b.end) || holds(drop_target, b.index, b.end) ||
            subtree_uncacheable(nodes, b.index, b.end)) {
            paint(b.index, b.end);
            continue;
        }
        // Recorded relative to the boundary's origin, so that moving it alone
        // keeps the recording.
        const std::optional<Rect> rect = layout.get(nodes[b.index].layout_node);
        const float ox = rect ? rect->x : 0.0f;
        const float oy = rect ? rect->y : 0.0f;
        const std::uint64_t hash = boundary_hash(nodes, layout, b.index, b.end, ox, oy);
        const raster::Scene* recorded = cache.replay(b.key, hash);
        if (recorded == nullptr) {
            raster::Scene& fresh = cache.record(b.key, hash);
            Affine to_origin = Affine::translate(-double{ox}, -double{oy});
            rango::paint_range(fresh, nodes, layout, typesetter, hovered, drop_target, b.index, b.end,
                               to_origin);
            recorded = &fresh;
        }
        scene.append(*recorded, Affine::translate(ox, oy));
    }
    if (painted < n) paint(painted, n);
    cache.gc();
}

}  // namespace cache
}  // namespace vossmer::compositor
