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

// Feeds the fields of a node in a fixed order, as 64-bit words: every
// optional field is preceded by whether it is present, every list and text by
// its length. The words are gathered in a buffer cut into blocks, each block
// going to its own lane, a hasher of its own: the lanes' chains of
// multiplications do not wait on each other. The result hashes the lanes'
// results in order; it depends on the words fed alone, as the blocks are cut
// at fixed places of the stream. The position is 32 bits wide, a type the
// 64-bit stores into the buffer cannot alias, so it stays in a register.
class Feed {
  public:
    Feed() = default;
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;

    void word(std::uint64_t v) {
        if (used_ == words_.size()) drain();
        words_[used_++] = v;
    }
    void real(float v) { word(std::bit_cast<std::uint32_t>(v)); }
    void real(double v) { word(std::bit_cast<std::uint64_t>(v)); }
    // Two floats' bit patterns in one word.
    void pair(float a, float b) {
        word(std::uint64_t{std::bit_cast<std::uint32_t>(a)} | std::uint64_t{std::bit_cast<std::uint32_t>(b)}
                                                                  << 32);
    }
    void flag(bool v) { word(v ? 1u : 0u); }
    template <typename E>
    requires std::is_enum_v<E>
    void tag(E e) { word(static_cast<std::uint64_t>(e)); }
    // The four channels' bit patterns, two to a word.
    void paint(const raster::Color& c) {
        pair(c.r, c.g);
        pair(c.b, c.a);
    }
    void point(const raster::Point& p) {
        real(p.x);
        real(p.y);
    }
    // The length, then the bytes eight at a time, the last word padded with zeros.
    void text(const std::string& s) {
        word(s.size());
        const std::size_t whole = s.size() / 8 * 8;
        for (std::size_t i = 0; i < whole; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, s.data() + i, sizeof w);
            word(w);
        }
        if (whole == s.size()) return;
        std::uint64_t tail = 0;
        for (std::size_t i = s.size(); i-- > whole;)
            tail = tail << 8 | static_cast<std::uint8_t>(s[i]);
        word(tail);
    }
    // Presence, then the value through `f`.
    template <typename T, typename F>
    void opt(const std::optional<T>& v, F&& f) {
        flag(v.has_value());
        if (v) f(*v);
    }

    // The hash of everything fed.
    std::uint64_t finish() {
        for (std::uint32_t i = 0; i < kLanes && i * kBlock < used_; ++i)
            lanes_[i].write_bytes(block(i, std::min(kBlock, used_ - i * kBlock)));
        used_ = 0;
        Hasher total;
        for (const Hasher& lane : lanes_)
            total.write_u64(lane.finish());
        return total.finish();
    }

  private:
    static constexpr std::uint32_t kLanes = 4;
    static constexpr std::uint32_t kBlock = 16;  // words

    std::span<const std::uint8_t> block(std::uint32_t i, std::uint32_t words) const {
        return {reinterpret_cast<const std::uint8_t*>(words_.data() + i * kBlock),
                words * sizeof(std::uint64_t)};
    }

    // Hands the full buffer to the lanes, one block each.
    void drain() {
        for (std::uint32_t i = 0; i < kLanes; ++i)
            lanes_[i].write_bytes(block(i, kBlock));
        used_ = 0;
    }

    std::array<Hasher, kLanes> lanes_{Hasher(Hasher::default_seed), Hasher(Hasher::default_seed + 1),
                                      Hasher(Hasher::default_seed + 2), Hasher(Hasher::default_seed + 3)};
    std::array<std::uint64_t, kLanes * kBlock> words_{};
    std::uint32_t used_ = 0;
};

void feed_shadow(Feed& f, const ShadowSpec& s) {
    f.paint(s.color);
    f.real(s.blur);
    f.real(s.spread);
    f.real(s.offset_x);
    f.real(s.offset_y);
}

void feed_insets(Feed& f, const Insets& i) {
    f.real(i.top);
    f.real(i.right);
    f.real(i.bottom);
    f.real(i.left);
}

void feed_ellipse_radius(Feed& f, const EllipseRadius& r) {
    f.real(r.px);
    f.real(r.percent_width);
    f.real(r.percent_height);
    f.real(r.percent_diagonal);
    f.real(r.rule);
}

void feed_gradient(Feed& f, const raster::Gradient& g) {
    f.word(g.kind.index());
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, raster::LinearGradient>) {
                f.point(k.start);
                f.point(k.end);
            } else if constexpr (std::is_same_v<K, raster::RadialGradient>) {
                f.point(k.start_centre);
                f.real(k.start_radius);
                f.point(k.end_centre);
                f.real(k.end_radius);
            } else {
                f.point(k.centre);
                f.real(k.start_angle);
                f.real(k.end_angle);
            }
        },
        g.kind);
    f.tag(g.extend);
    f.tag(g.interpolation);
    f.tag(g.hue);
    f.word(g.stops.size());
    for (const raster::ColorStop& s : g.stops) {
        f.real(s.offset);
        for (const float c : s.components)
            f.real(c);
        f.tag(s.space);
        f.word(s.flags);
    }
}

void feed_image(Feed& f, const raster::Image& i) {
    f.word(i.data ? i.data->id() : 0);
    f.word(i.width);
    f.word(i.height);
    f.tag(i.format);
    f.tag(i.alpha_type);
    f.tag(i.x_extend);
    f.tag(i.y_extend);
    f.tag(i.quality);
    f.real(i.alpha);
}

void feed_brush(Feed& f, const text::RunBrush& b) {
    f.real(b.r);
    f.real(b.g);
    f.real(b.b);
    f.real(b.a);
}

// What a text has, one bit each, fed before its fixed fields.
constexpr std::uint32_t kItalic = 1u << 0;
constexpr std::uint32_t kEllipsis = 1u << 1;
constexpr std::uint32_t kUnderline = 1u << 2;
constexpr std::uint32_t kStrikethrough = 1u << 3;
constexpr std::uint32_t kNowrap = 1u << 4;
constexpr std::uint32_t kBreakAnywhere = 1u << 5;
constexpr std::uint32_t kMaxLines = 1u << 6;
constexpr std::uint32_t kFamily = 1u << 7;
constexpr std::uint32_t kRuns = 1u << 8;
constexpr std::uint32_t kSpans = 1u << 9;

[[gnu::always_inline]] inline void feed_text(Feed& f, const TextSpec& t) {
    const std::uint32_t bits = (t.italic ? kItalic : 0) | (t.ellipsis ? kEllipsis : 0) |
                               (t.underline ? kUnderline : 0) | (t.strikethrough ? kStrikethrough : 0) |
                               (t.nowrap ? kNowrap : 0) | (t.break_anywhere ? kBreakAnywhere : 0) |
                               (t.max_lines ? kMaxLines : 0) | (t.family ? kFamily : 0) |
                               (t.runs ? kRuns : 0) | (t.spans ? kSpans : 0);
    f.word(std::uint64_t{bits} | std::uint64_t{static_cast<std::uint32_t>(t.align)} << 32);
    f.pair(t.size, t.weight);
    f.pair(t.line_height, t.letter_spacing);
    f.pair(t.word_spacing, t.width);
    f.paint(t.color);
    if (t.max_lines) f.word(*t.max_lines);
    f.text(t.text);
    f.text(t.features);
    f.text(t.variations);
    if (t.family) f.text(*t.family);
    if (t.runs) {
        f.word(t.runs->size());
        for (const text::ColoredRun& r : *t.runs) {
            f.word(r.start);
            f.word(r.end);
            feed_brush(f, r.brush);
        }
    }
    if (t.spans) {
        f.word(t.spans->size());
        for (const text::TextSpan& s : *t.spans) {
            f.word(s.start);
            f.word(s.end);
            f.opt(s.size, [&](float v) { f.real(v); });
            f.opt(s.weight, [&](float v) { f.real(v); });
            f.opt(s.italic, [&](bool v) { f.flag(v); });
            f.opt(s.underline, [&](bool v) { f.flag(v); });
            f.opt(s.strikethrough, [&](bool v) { f.flag(v); });
            f.opt(s.color, [&](const text::RunBrush& b) { feed_brush(f, b); });
            f.opt(s.family, [&](const std::string& v) { f.text(v); });
        }
    }
}

void feed_clip_shape(Feed& f, const RareAttrs& r) {
    f.opt(r.clip_inset, [&](const Insets& i) { feed_insets(f, i); });
    f.opt(r.clip_ellipse, [&](const ClipEllipse& e) {
        f.real(e.cx_px);
        f.real(e.cx_percent);
        f.real(e.cy_px);
        f.real(e.cy_percent);
        feed_ellipse_radius(f, e.rx);
        feed_ellipse_radius(f, e.ry);
    });
    f.opt(r.clip_polygon, [&](const std::vector<PolygonPoint>& points) {
        f.word(points.size());
        for (const PolygonPoint& p : points) {
            f.real(p.x_px);
            f.real(p.x_percent);
            f.real(p.y_px);
            f.real(p.y_percent);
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
            f.real(v);
    });
    f.opt(r.border, [&](const BorderSpec& b) {
        f.real(b.width);
        f.paint(b.color);
    });
    f.opt(r.shadow, [&](const ShadowSpec& s) { feed_shadow(f, s); });
    f.opt(r.transform, [&](const raster::Affine& t) {
        for (const double v : {t.a, t.b, t.c, t.d, t.e, t.f})
            f.real(v);
    });
    f.opt(r.translate_fraction, [&](const TranslateFraction& t) {
        f.real(t.x);
        f.real(t.y);
    });
    f.opt(r.background_gradient, [&](const raster::Gradient& g) { feed_gradient(f, g); });
    f.opt(r.image, [&](const raster::Image& i) { feed_image(f, i); });
    f.tag(r.image_fit);
    std::size_t drop_shadows = 0;
    for (const Effect& e : r.effects)
        if (std::holds_alternative<Effect::DropShadow>(e.value)) ++drop_shadows;
    f.word(drop_shadows);
    for (const Effect& e : r.effects)
        if (const auto* d = std::get_if<Effect::DropShadow>(&e.value)) feed_shadow(f, d->shadow);
    f.opt(r.blend, [&](const raster::BlendMode& b) {
        f.tag(b.mix);
        f.tag(b.compose);
    });
    feed_clip_shape(f, r);
    f.opt(r.sticky, [&](const StickyOffsets& s) {
        for (const std::optional<float>& v : {s.top, s.right, s.bottom, s.left})
            f.opt(v, [&](float x) { f.real(x); });
    });
    f.opt(r.transform_origin, [&](const TransformOrigin& o) {
        f.real(o.offset_x);
        f.real(o.offset_y);
        f.real(o.fraction_x);
        f.real(o.fraction_y);
    });
}

// What a node has, one bit each, fed with the node's subtree size so the
// fields that follow read unambiguously.
constexpr std::uint64_t kRect = 1u << 0;
constexpr std::uint64_t kBackground = 1u << 1;
constexpr std::uint64_t kAlpha = 1u << 2;
constexpr std::uint64_t kClip = 1u << 3;
constexpr std::uint64_t kText = 1u << 4;
constexpr std::uint64_t kOverLayer = 1u << 5;
constexpr std::uint64_t kUnderlay = 1u << 6;
// Most nodes have no rare attributes. A node whose rare block holds only
// defaults hashes apart from one without, which costs at most one
// recording more.
constexpr std::uint64_t kRare = 1u << 7;
constexpr std::uint64_t kRadius = 1u << 8;       // a radius other than +0
constexpr std::uint64_t kLongSubtree = 1u << 9;  // the subtree size follows as a word of its own

constexpr unsigned kSizeShift = 16;

void feed_node(Feed& f, const NodeBase& node, std::size_t k, const Rect* rect, float ox, float oy) {
    const std::uint64_t size = node.subtree_end - k;
    const bool long_subtree = (size >> (64 - kSizeShift)) != 0;
    const bool radius = std::bit_cast<std::uint64_t>(node.radius) != 0;
    const auto bit = [](bool on, std::uint64_t b) { return std::uint64_t{on} * b; };
    const std::uint64_t bits =
        bit(rect != nullptr, kRect) | bit(node.background.has_value(), kBackground) |
        bit(node.alpha.has_value(), kAlpha) | bit(node.clip, kClip) | bit(node.text.has_value(), kText) |
        bit(node.over_layer, kOverLayer) | bit(node.underlay != nullptr, kUnderlay) |
        bit(node.rare_box != nullptr, kRare) | bit(radius, kRadius) | bit(long_subtree, kLongSubtree);
    f.word(bits | (long_subtree ? 0 : size << kSizeShift));
    if (long_subtree) f.word(size);
    if (rect != nullptr) {
        f.pair(rect->x - ox, rect->y - oy);
        f.pair(rect->w, rect->h);
    }
    if (radius) f.real(node.radius);
    if (node.background) f.paint(*node.background);
    if (node.alpha) f.real(*node.alpha);
    if (node.text) feed_text(f, *node.text);
    if (node.underlay) f.word(raster::huella::huella_escena(*node.underlay).value_or(0));
    if (node.rare_box) feed_rare(f, *node.rare_box);
}

// The rect of a node (null when it has none): a pointer into the layout's
// map, cheaper to pass along than a copy.
const Rect* rect_of(const NodeBase& node, const ComputedLayout& layout) {
    return layout.rects.find(node.layout_node.raw());
}

// How many nodes ahead the hash starts loading a rect and a node's fields.
constexpr std::size_t kRectAhead = 8;
constexpr std::size_t kNodeAhead = 2;

// Starts loading the parts of a node that hashing reads past its first line.
void prefetch_node(const NodeBase& node) {
    __builtin_prefetch(reinterpret_cast<const char*>(&node.text) + sizeof node.text - 1);
    __builtin_prefetch(&node.radius);
    __builtin_prefetch(&node.rare_box);
    __builtin_prefetch(&node.underlay);
}

enum class Uncacheable : bool { ignore, stops };

// boundary_hash of [start, end); none when `uncacheable` stops it and a node
// of the range is uncacheable.
std::optional<std::uint64_t> hash_range(BaseNodes nodes, const ComputedLayout& layout, std::size_t start,
                                        std::size_t end, float ox, float oy, Uncacheable uncacheable) {
    Feed feed;
    for (std::size_t k = start; k < end; ++k) {
        if (k + kRectAhead < end) layout.rects.prefetch(nodes[k + kRectAhead].layout_node.raw());
        if (k + kNodeAhead < end) prefetch_node(nodes[k + kNodeAhead]);
        const NodeBase& node = nodes[k];
        if (uncacheable == Uncacheable::stops && is_uncacheable(node)) return std::nullopt;
        feed_node(feed, node, k, rect_of(node, layout), ox, oy);
    }
    return feed.finish();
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
    return *hash_range(nodes, layout, start, end, ox, oy, Uncacheable::ignore);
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

    // Paints one boundary; true when it went through the cache.
    const auto paint_boundary = [&](const Boundary& b) {
        if (holds(hovered, b.index, b.end) || holds(drop_target, b.index, b.end)) return false;
        // Recorded relative to the boundary's origin, so that moving it alone
        // keeps the recording.
        const std::optional<Rect> rect = layout.get(nodes[b.index].layout_node);
        const float ox = rect ? rect->x : 0.0f;
        const float oy = rect ? rect->y : 0.0f;
        const std::optional<std::uint64_t> hash =
            hash_range(nodes, layout, b.index, b.end, ox, oy, Uncacheable::stops);
        if (!hash) return false;
        const raster::Scene* recorded = cache.replay(b.key, *hash);
        if (recorded == nullptr) {
            raster::Scene& fresh = cache.record(b.key, *hash);
            Affine to_origin = Affine::translate(-double{ox}, -double{oy});
            rango::paint_range(fresh, nodes, layout, typesetter, hovered, drop_target, b.index, b.end,
                               to_origin);
            recorded = &fresh;
        }
        scene.append(*recorded, Affine::translate(ox, oy));
        return true;
    };

    cache.begin_frame();
    // The walk of collect_boundaries, but past each boundary it handles at
    // once: the boundaries nested in it are painted with it, and the layers
    // opened inside it end inside it (subtree ends nest, as mounting makes them).
    std::size_t painted = 0;  // the first node not painted yet
    std::vector<std::size_t> layers;
    for (std::size_t k = 0; k < n;) {
        const NodeBase& node = nodes[k];
        while (!layers.empty() && layers.back() <= k)
            layers.pop_back();
        if (layers.empty() && node.rare_box && node.rare_box->boundary_id) {
            const Boundary b{k, node.subtree_end, *node.rare_box->boundary_id};
            suite::check(b.end <= n, "boundary end past the nodes");
            if (painted < b.index) paint(painted, b.index);
            painted = b.end;
            if (!paint_boundary(b)) paint(b.index, b.end);
            if (b.end > k) {
                k = b.end;
                continue;
            }
        }
        if (is_layer_affecting(node)) layers.push_back(node.subtree_end);
        ++k;
    }
    if (painted < n) paint(painted, n);
    cache.gc();
}

}  // namespace cache
}  // namespace vossmer::compositor
