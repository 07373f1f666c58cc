#include "vossmer-compositor/cache.hpp"

#include <array>
#include <bit>
#include <cstddef>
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

// 64×64 → 128-bit multiply folded to 64 bits.
[[gnu::always_inline]] inline std::uint64_t mum(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

inline std::uint64_t load64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::uint32_t load32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Two floats' bit patterns in one word.
inline std::uint64_t pair(float a, float b) {
    return std::uint64_t{std::bit_cast<std::uint32_t>(a)} | std::uint64_t{std::bit_cast<std::uint32_t>(b)}
                                                                << 32;
}

// Hashes a stream of 64-bit words: the fields of nodes. The words gather in a
// buffer, written through a cursor the caller keeps (in a register, in the
// loop over nodes); each group of eight goes to four lanes, two words to each,
// every lane a chain of multiply-folds of its own, so the lanes'
// multiplications do not wait on each other. The result hashes the lanes and
// the number of words with `Hasher`: it depends on the words fed alone, as the
// groups are cut at fixed places of the stream.
class Feed {
  public:
    using Cursor = std::uint64_t*;

    Feed() = default;
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;

    // Where the first word goes.
    Cursor begin() { return words_.data(); }
    // The cursor, with room for `n` more words (at most kRoom) after it.
    [[gnu::always_inline]] Cursor room(Cursor at, std::uint32_t n) {
        return at + n > words_.data() + kWords ? drain(at) : at;
    }

    // The hash of the words fed, the last of them before `at`.
    std::uint64_t finish(Cursor at) {
        at = drain(at);
        const auto left = static_cast<std::uint32_t>(at - words_.data());
        for (std::uint32_t i = left; i < kGroup; ++i)
            words_[i] = 0;
        mix_groups(kGroup);
        Hasher total;
        for (const std::uint64_t lane : lanes_)
            total.write_u64(lane);
        total.write_u64(fed_ + left);
        return total.finish();
    }

    // The most words one `room` may ask for.
    static constexpr std::uint32_t kRoom = 32;

  private:
    static constexpr std::uint32_t kGroup = 8;  // words, two to each of four lanes
    static constexpr std::uint32_t kWords = 64;
    static_assert(kRoom + kGroup <= kWords);

    static constexpr std::uint64_t kP0 = 0xa0761d6478bd642full;
    static constexpr std::uint64_t kP1 = 0xe7037ed1a0b428dbull;

    // Mixes the whole groups of the first `n` buffered words into the lanes.
    void mix_groups(std::uint32_t n) { mix(lanes_, words_.data(), words_.data() + n / kGroup * kGroup); }

    // A function of its own, so the lanes stay in registers.
    [[gnu::noinline]] static void mix(std::array<std::uint64_t, 4>& lanes, const std::uint64_t* w,
                                      const std::uint64_t* const last) {
        std::uint64_t a = lanes[0], b = lanes[1], c = lanes[2], d = lanes[3];
        for (; w != last; w += kGroup) {
            a = mum(w[0] ^ a ^ kP0, w[1] ^ kP1);
            b = mum(w[2] ^ b ^ kP0, w[3] ^ kP1);
            c = mum(w[4] ^ c ^ kP0, w[5] ^ kP1);
            d = mum(w[6] ^ d ^ kP0, w[7] ^ kP1);
        }
        lanes = {a, b, c, d};
    }

    // Mixes the whole groups before `at`, keeps the words after them at the
    // start of the buffer and returns the cursor past those.
    [[gnu::noinline]] Cursor drain(Cursor at) {
        const auto used = static_cast<std::uint32_t>(at - words_.data());
        const std::uint32_t whole = used / kGroup * kGroup;
        mix_groups(whole);
        for (std::uint32_t i = whole; i < used; ++i)
            words_[i - whole] = words_[i];
        fed_ += whole;
        return words_.data() + (used - whole);
    }

    std::array<std::uint64_t, 4> lanes_{Hasher::default_seed, Hasher::default_seed + 1,
                                        Hasher::default_seed + 2, Hasher::default_seed + 3};
    std::array<std::uint64_t, kWords> words_{};
    std::uint64_t fed_ = 0;  // words mixed so far
};

// Writes words into a `Feed` for the fields fewer nodes have, starting at a
// cursor and handing it back with `at`.
class Writer {
  public:
    Writer(Feed& feed, Feed::Cursor at) : feed_(feed), at_(at) {}
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    Feed::Cursor at() const { return at_; }

    void room(std::uint32_t n) { at_ = feed_.room(at_, n); }
    // A word, after `room` made space for it.
    void put(std::uint64_t v) { *at_++ = v; }

    void word(std::uint64_t v) {
        room(1);
        put(v);
    }
    void real(float v) { word(std::bit_cast<std::uint32_t>(v)); }
    void real(double v) { word(std::bit_cast<std::uint64_t>(v)); }
    void flag(bool v) { word(v ? 1u : 0u); }
    template <typename E>
    requires std::is_enum_v<E>
    void tag(E e) { word(static_cast<std::uint64_t>(e)); }
    // The four channels' bit patterns, two to a word.
    void paint(const raster::Color& c) {
        room(2);
        put(pair(c.r, c.g));
        put(pair(c.b, c.a));
    }
    void point(const raster::Point& p) {
        real(p.x);
        real(p.y);
    }
    // The bytes of [p, p + n), which the caller feeds the length of: whole
    // words, then the last eight bytes (overlapping the words before) when a
    // part is left; shorter runs in one word read from both ends.
    void bytes(const char* p, std::size_t n) {
        if (n >= 8) {
            const std::size_t whole = n / 8 * 8;
            for (std::size_t i = 0; i < whole; i += 8)
                word(load64(p + i));
            if (whole != n) word(load64(p + n - 8));
        } else if (n >= 4) {
            word(load32(p) | std::uint64_t{load32(p + n - 4)} << 32);
        } else if (n > 0) {
            word(std::uint64_t{static_cast<std::uint8_t>(p[0])} |
                 std::uint64_t{static_cast<std::uint8_t>(p[n / 2])} << 8 |
                 std::uint64_t{static_cast<std::uint8_t>(p[n - 1])} << 16);
        }
    }
    // The length, then the bytes.
    void text(const std::string& s) {
        word(s.size());
        bytes(s.data(), s.size());
    }
    // Presence, then the value through `f`.
    template <typename T, typename F>
    void opt(const std::optional<T>& v, F&& f) {
        flag(v.has_value());
        if (v) f(*v);
    }

  private:
    Feed& feed_;
    Feed::Cursor at_;
};

void feed_shadow(Writer& f, const ShadowSpec& s) {
    f.paint(s.color);
    f.real(s.blur);
    f.real(s.spread);
    f.real(s.offset_x);
    f.real(s.offset_y);
}

void feed_insets(Writer& f, const Insets& i) {
    f.real(i.top);
    f.real(i.right);
    f.real(i.bottom);
    f.real(i.left);
}

void feed_ellipse_radius(Writer& f, const EllipseRadius& r) {
    f.real(r.px);
    f.real(r.percent_width);
    f.real(r.percent_height);
    f.real(r.percent_diagonal);
    f.real(r.rule);
}

void feed_gradient(Writer& f, const raster::Gradient& g) {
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

void feed_image(Writer& f, const raster::Image& i) {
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

void feed_brush(Writer& f, const text::RunBrush& b) {
    f.real(b.r);
    f.real(b.g);
    f.real(b.b);
    f.real(b.a);
}

// A node's fields follow its first word in groups, in this order, each fed
// only when the node has it and opened by a word with the top bit set and the
// group's number below it. A node's first word has the top bit clear, so where
// a node ends reads unambiguously.
enum class Group : std::uint64_t { radius = 1, background, alpha, layers, text, underlay, rare };

constexpr std::uint64_t group_word(Group g) {
    return std::uint64_t{1} << 63 | static_cast<std::uint64_t>(g) << 56;
}

// What a text has, one bit each, in the word opening its group.
constexpr std::uint64_t kMaxLines = 1u << 0;
constexpr std::uint64_t kFamily = 1u << 1;
constexpr std::uint64_t kRuns = 1u << 2;
constexpr std::uint64_t kSpans = 1u << 3;
constexpr std::uint64_t kFeatures = 1u << 4;    // not empty
constexpr std::uint64_t kVariations = 1u << 5;  // not empty
constexpr std::uint64_t kLongText = 1u << 6;    // the length follows as a word of its own
// The length of the text, below 2^40, sits at bit 16.
constexpr unsigned kLengthShift = 16;

// The text's fixed fields lie next to each other: three words of the six
// metrics, one of the six flags (0 or 1 each) and the alignment, the byte
// after them (padding) masked off, and the two words of the colour.
static_assert(std::is_standard_layout_v<TextMeasure> && std::is_standard_layout_v<raster::Color>);
static_assert(sizeof(raster::Color) == 16 && offsetof(raster::Color, g) == 4 &&
              offsetof(raster::Color, b) == 8 && offsetof(raster::Color, a) == 12);
static_assert(offsetof(TextMeasure, weight) == offsetof(TextMeasure, size) + 4 &&
              offsetof(TextMeasure, letter_spacing) == offsetof(TextMeasure, line_height) + 4 &&
              offsetof(TextMeasure, width) == offsetof(TextMeasure, word_spacing) + 4);
static_assert(offsetof(TextMeasure, ellipsis) == offsetof(TextMeasure, italic) + 1 &&
              offsetof(TextMeasure, underline) == offsetof(TextMeasure, italic) + 2 &&
              offsetof(TextMeasure, strikethrough) == offsetof(TextMeasure, italic) + 3 &&
              offsetof(TextMeasure, nowrap) == offsetof(TextMeasure, italic) + 4 &&
              offsetof(TextMeasure, break_anywhere) == offsetof(TextMeasure, italic) + 5 &&
              offsetof(TextMeasure, align) == offsetof(TextMeasure, italic) + 6 &&
              sizeof(text::TextAlignment) == 1 && offsetof(TextMeasure, italic) + 8 <= sizeof(TextMeasure));
// Every field of for_each_text_field is fed below; a new one changes the size.
static_assert(sizeof(TextMeasure) == kTextMeasureSize, "a new text field: feed it in feed_text");

inline std::uint64_t text_bytes(const TextMeasure& t, std::size_t offset) {
    return load64(reinterpret_cast<const char*>(&t) + offset);
}

[[gnu::always_inline]] inline void feed_text(Writer& f, const TextSpec& t) {
    const std::size_t n = t.text.size();
    const bool long_text = (n >> 40) != 0;
    const std::uint64_t head =
        group_word(Group::text) | std::uint64_t{t.max_lines.has_value()} * kMaxLines |
        std::uint64_t{t.family.has_value()} * kFamily | std::uint64_t{t.runs.has_value()} * kRuns |
        std::uint64_t{t.spans.has_value()} * kSpans | std::uint64_t{!t.features.empty()} * kFeatures |
        std::uint64_t{!t.variations.empty()} * kVariations |
        (long_text ? kLongText : std::uint64_t{n} << kLengthShift);
    f.room(7);
    f.put(head);
    const TextMeasure& m = t;
    f.put(text_bytes(m, offsetof(TextMeasure, italic)) & 0x00ff'ffff'ffff'ffffu);
    f.put(text_bytes(m, offsetof(TextMeasure, size)));
    f.put(text_bytes(m, offsetof(TextMeasure, line_height)));
    f.put(text_bytes(m, offsetof(TextMeasure, word_spacing)));
    f.put(load64(reinterpret_cast<const char*>(&t.color)));
    f.put(load64(reinterpret_cast<const char*>(&t.color) + 8));
    if (long_text) f.word(n);
    if (t.max_lines) f.word(*t.max_lines);
    f.bytes(t.text.data(), n);
    if (!t.features.empty()) f.text(t.features);
    if (!t.variations.empty()) f.text(t.variations);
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

void feed_clip_shape(Writer& f, const RareAttrs& r) {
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
void feed_rare(Writer& f, const RareAttrs& r) {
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

// Two adjacent floats, subtracted lane by lane; their bits make a word packed as `pair` packs it.
using Float2 [[gnu::vector_size(8)]] = float;
static_assert(std::endian::native == std::endian::little);
static_assert(offsetof(Rect, y) == offsetof(Rect, x) + 4 && offsetof(Rect, h) == offsetof(Rect, w) + 4);

inline std::uint64_t packed(const Rect& r, std::size_t offset) {
    return load64(reinterpret_cast<const char*>(&r) + offset);
}

// A node: its first word holds its subtree size and whether it has a rect
// (the rect, relative to the origin, follows), then come the groups it has.
// A subtree size stays below 2^62, as nodes take far more than 4 bytes each.
// Most nodes have no rare attributes; a node whose rare block holds only
// defaults hashes apart from one without, which costs at most one recording more.

// Whether the node has any group: one test for the many nodes that have none.
[[gnu::always_inline]] inline bool has_groups(const NodeBase& node) {
    return (std::bit_cast<std::uint64_t>(node.radius) != 0) | node.background.has_value() |
           node.alpha.has_value() | node.clip | node.over_layer | node.text.has_value() |
           (node.underlay != nullptr) | (node.rare_box != nullptr);
}

// The groups of a node that has some.
[[gnu::noinline]] Feed::Cursor feed_groups(Feed& feed, Feed::Cursor at, const NodeBase& node) {
    Writer f(feed, at);
    if (std::bit_cast<std::uint64_t>(node.radius) != 0) {  // a radius other than +0
        f.room(2);
        f.put(group_word(Group::radius));
        f.put(std::bit_cast<std::uint64_t>(node.radius));
    }
    if (node.background) {
        f.room(3);
        f.put(group_word(Group::background));
        f.put(pair(node.background->r, node.background->g));
        f.put(pair(node.background->b, node.background->a));
    }
    if (node.alpha) f.word(group_word(Group::alpha) | std::bit_cast<std::uint32_t>(*node.alpha));
    if (node.clip || node.over_layer)
        f.word(group_word(Group::layers) | std::uint64_t{node.clip} | std::uint64_t{node.over_layer} << 1);
    if (node.text) feed_text(f, *node.text);
    if (node.underlay) {
        f.word(group_word(Group::underlay));
        f.word(raster::huella::huella_escena(*node.underlay).value_or(0));
    }
    if (node.rare_box) {
        f.word(group_word(Group::rare));
        feed_rare(f, *node.rare_box);
    }
    return f.at();
}

enum class Uncacheable : bool { ignore, stops };

// boundary_hash of [start, end); none when `uncacheable` stops it and a node
// of the range is uncacheable. The loop keeps the feed's cursor, the layout's
// storage and the origin in registers and writes a node's first words itself.
template <Uncacheable uncacheable>
[[gnu::noinline]] std::optional<std::uint64_t> hash_range(BaseNodes nodes, const ComputedLayout& layout,
                                                          std::size_t start, std::size_t end, float ox,
                                                          float oy) {
    Feed feed;
    Feed::Cursor at = feed.begin();
    const ComputedLayout::Finder rects = layout.finder();
    const Float2 origin = {ox, oy};
    for (std::size_t k = start; k < end; ++k) {
        const NodeBase& node = nodes[k];
        if constexpr (uncacheable == Uncacheable::stops)
            if (is_uncacheable(node)) return std::nullopt;
        const std::uint64_t size = node.subtree_end - k;
        at = feed.room(at, 3);
        if (const Rect* rect = rects.find(node.layout_node)) {
            Float2 xy;
            std::memcpy(&xy, reinterpret_cast<const char*>(rect) + offsetof(Rect, x), sizeof xy);
            xy -= origin;  // lane by lane, as rect->x - ox and rect->y - oy
            at[0] = size << 1 | 1;
            at[1] = std::bit_cast<std::uint64_t>(xy);
            at[2] = packed(*rect, offsetof(Rect, w));
            at += 3;
        } else {
            *at++ = size << 1;
        }
        if (has_groups(node)) at = feed_groups(feed, at, node);
    }
    return feed.finish(at);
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
    return *hash_range<Uncacheable::ignore>(nodes, layout, start, end, ox, oy);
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
            hash_range<Uncacheable::stops>(nodes, layout, b.index, b.end, ox, oy);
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
