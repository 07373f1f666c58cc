/*
 * Builds a layout from a text and its styles. LayoutBuilder collects default and ranged style
 * properties, and build() turns them into interned styles and styled segments. BuildRun then runs
 * its passes in a fixed order: bidi levels and grapheme clusters, scripts, a face per cluster, and
 * finally shaping items into clusters and glyphs that it stores in a shared LayoutData. The
 * LayoutContext's Impl keeps a HarfBuzz buffer, scratch vectors refilled on each build, and a
 * cache of words shaped left to right. Left-to-right items without features or variations are
 * shaped word by word through that cache; all other items are shaped whole.
 */
#include <vossmer-text/builder.hpp>

#include "font_impl.hpp"
#include "layout_impl.hpp"
#include "unicode.hpp"

#include <hb.h>

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>

namespace vossmer::text {

namespace {

// One shaped glyph in font units, its cluster a byte offset into the text.
struct RawGlyph {
    // Glyph index; 0 is the font's missing glyph, which add_clusters tests for.
    std::uint32_t id = 0;
    // Relative to the word while the glyph sits in the word cache, and an absolute byte offset in
    // the text once it is appended to raw.
    std::uint32_t cluster = 0;
    // Advance and offsets are in font units; add_clusters multiplies them by font size over units
    // per em.
    std::int32_t x_advance = 0;
    std::int32_t x_offset = 0;
    std::int32_t y_offset = 0;
};

// A word shaped on its own: font file, face, script and text.
struct WordKey {
    // The font file id and face index together pick the face. The script is part of the key
    // because the shaping result depends on it.
    std::uint64_t font = 0;
    std::uint32_t index = 0;
    hb_script_t script = HB_SCRIPT_INVALID;
    std::string text;
};
// Borrowed twin of WordKey, so find can look up a word without building a std::string;
// is_transparent in WordHash and WordEq enables that lookup.
struct WordView {
    std::uint64_t font = 0;
    std::uint32_t index = 0;
    hb_script_t script = HB_SCRIPT_INVALID;
    std::string_view text;
};
struct WordHash {
    using is_transparent = void;
    // Mixes the text hash with the font id, face index and script. WordKey goes through this same
    // function, so a key and its view hash equally.
    std::size_t operator()(const WordView& k) const {
        return std::hash<std::string_view>{}(k.text) ^ (k.font * 0x9E3779B97F4A7C15ull) ^
               (std::size_t(k.index) << 20) ^ std::size_t(k.script);
    }
    std::size_t operator()(const WordKey& k) const {
        return (*this)(WordView{k.font, k.index, k.script, k.text});
    }
};
struct WordEq {
    using is_transparent = void;
    static WordView view(const WordKey& k) { return {k.font, k.index, k.script, k.text}; }
    static WordView view(const WordView& k) { return k; }
    // Compares any mix of keys and views field by field through their views.
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        const WordView x = view(a), y = view(b);
        return x.font == y.font && x.index == y.index && x.script == y.script && x.text == y.text;
    }
};

}  // namespace

// Per-context scratch kept across builds, so its vectors and HarfBuzz buffer keep their storage;
// every build on this context reuses it.
struct LayoutContext::Impl {
    Impl() : buffer(hb_buffer_create()) {}

    // Appends the buffer's glyphs with their clusters moved by `base`.
    void append_buffer(std::uint32_t base) {
        unsigned int count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        // Positions match infos index for index. Adding base to each cluster places a word shaped
        // alone at its offset in the text.
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
        for (unsigned int i = 0; i < count; ++i)
            raw.push_back({info[i].codepoint, info[i].cluster + base, pos[i].x_advance, pos[i].x_offset,
                           pos[i].y_offset});
    }

    // Shapes a left-to-right word (or run of spaces) without features, through
    // the word cache: shaping at units per em makes the result size-independent.
    void shape_word(hb_font_t* font, const FontData& fd, hb_script_t script, std::string_view word,
                    std::uint32_t base) {
        const WordView key{fd.id(), fd.index(), script, word};
        auto it = words.find(key);
        // On a miss the word is shaped into the shared buffer and appended to raw by
        // append_buffer. Its glyphs are then cut back out into the cache entry, which leaves raw
        // as it was before.
        if (it == words.end()) {
            // Reaching max_words drops the whole cache rather than single entries; later misses
            // refill it.
            if (words.size() >= max_words) words.clear();
            hb_buffer_clear_contents(buffer);
            // Adding only the word, starting at offset 0, makes clusters relative to its first
            // byte, so the cached glyphs fit any position in any text.
            hb_buffer_add_utf8(buffer, word.data(), int(word.size()), 0, int(word.size()));
            hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
            hb_buffer_set_script(buffer, script);
            hb_buffer_set_language(buffer, hb_language_get_default());
            hb_shape(font, buffer, nullptr, 0);
            const std::size_t from = raw.size();
            append_buffer(0);
            std::vector<RawGlyph> glyphs(raw.begin() + std::ptrdiff_t(from), raw.end());
            raw.resize(from);
            it = words.emplace(WordKey{key.font, key.index, script, std::string(word)}, std::move(glyphs))
                     .first;
        }
        // Appends copies of the cached glyphs, each moved by base: a word cached with clusters 0
        // and 1 and appended at base 12 yields clusters 12 and 13.
        for (RawGlyph g : it->second) {
            g.cluster += base;
            raw.push_back(g);
        }
    }

    static constexpr std::size_t max_words = 8192;
    std::unordered_map<WordKey, std::vector<RawGlyph>, WordHash, WordEq> words;
    std::vector<RawGlyph> raw;
    // The Impl owns the buffer, which is why copying is deleted.
    ~Impl() { hb_buffer_destroy(buffer); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    hb_buffer_t* buffer;
    // Grapheme boundaries as byte offsets, one more than there are clusters, so cluster g spans
    // graphemes[g] to graphemes[g + 1].
    std::vector<std::uint32_t> graphemes;
    // Bidi level per byte of the text. It stays empty when the text needs no bidi pass, and
    // level_at then reads 0.
    std::vector<std::uint8_t> levels;
    // Script per grapheme cluster, after Common and Inherited clusters have taken a neighbour's
    // script.
    std::vector<int> scripts;
    // Chosen face per grapheme cluster, or no_face.
    std::vector<std::uint32_t> faces;
    std::vector<hb_feature_t> features;
    std::vector<hb_variation_t> variations;
    // A run [begin, end) of raw glyphs sharing one cluster byte offset, later widened to cover a
    // whole grapheme cluster.
    struct Group {
        std::uint32_t cluster, begin, end;
    };
    std::vector<Group> groups;
};

namespace {

// Visitor helper that merges the lambdas below into one overload set for std::visit.
template <class... Ts>
struct overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
overloaded(Ts...) -> overloaded<Ts...>;

// Sets the single RunStyle field that a property names. Applying properties in order lets a later
// one of the same kind overwrite an earlier one.
void apply(RunStyle& s, const StyleProperty& p) {
    std::visit(overloaded{
                   [&](const prop::FontSize& v) { s.font_size = v.value; },
                   [&](const prop::LineHeight& v) { s.line_height = v.factor; },
                   [&](const prop::FontWeight& v) { s.weight = v.value; },
                   [&](const prop::Italic& v) { s.italic = v.value; },
                   [&](const prop::Stack& v) { s.font_stack = v.stack; },
                   [&](const prop::Underline& v) { s.underline = v.value; },
                   [&](const prop::Strikethrough& v) { s.strikethrough = v.value; },
                   [&](const prop::LetterSpacing& v) { s.letter_spacing = v.value; },
                   [&](const prop::WordSpacing& v) { s.word_spacing = v.value; },
                   [&](const prop::OverflowWrapAnywhere& v) { s.break_anywhere = v.value; },
                   [&](const prop::Features& v) { s.features = v.value; },
                   [&](const prop::Variations& v) { s.variations = v.value; },
                   [&](const prop::Stretch& v) { s.stretch = v.value; },
                   [&](const prop::Brush& v) { s.brush = v.value; },
               },
               p);
}

// Returns the index of an equal style already in the list, or appends the style. Equal styles
// share one index, which lets resolve_styles merge neighbouring segments; the search is linear in
// the number of distinct styles.
std::uint32_t intern(std::vector<RunStyle>& styles, const RunStyle& s) {
    for (std::size_t i = 0; i < styles.size(); ++i)
        if (styles[i] == s) return std::uint32_t(i);
    styles.push_back(s);
    return std::uint32_t(styles.size() - 1);
}

// A cluster made of exactly one of these code points gets word_spacing added to its advance.
bool is_word_separator(char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1361;
}

// Multiplies each face metric, given per unit of font size, by the size in pixels: an ascent of
// 0.9 at size 20 becomes 18.
RunMetrics scaled(const FaceMetrics& m, float size) {
    return {m.ascent * size,
            m.descent * size,
            m.leading * size,
            m.underline_offset * size,
            m.underline_size * size,
            m.strikethrough_offset * size,
            m.strikethrough_size * size};
}

// Byte range [start, end) of the text, plus the index of its style in LayoutData::styles.
struct StyledSegment {
    std::uint32_t start, end, style;
};

}  // namespace

LayoutContext::LayoutContext() : impl_(std::make_unique<Impl>()) {}
LayoutContext::~LayoutContext() = default;
LayoutContext::LayoutContext(LayoutContext&&) noexcept = default;
LayoutContext& LayoutContext::operator=(LayoutContext&&) noexcept = default;

// The builder keeps pointers to this context and to the fonts, and a view of the text, until
// build().
LayoutBuilder LayoutContext::builder(FontContext& fonts, std::string_view text, float scale, bool quantize) {
    return LayoutBuilder(*this, fonts, text, scale, quantize);
}

LayoutBuilder::LayoutBuilder(LayoutContext& lcx, FontContext& fcx, std::string_view text, float scale,
                             bool quantize)
    : lcx_(&lcx), fcx_(&fcx), text_(text), scale_(scale), quantize_(quantize) {}

// Defaults are applied in push order, so a later default of the same kind wins.
void LayoutBuilder::push_default(StyleProperty p) {
    defaults_.push_back(std::move(p));
}

void LayoutBuilder::push(StyleProperty p, TextRange range) {
    // Ranges are clipped to the text, and one left empty or reversed is dropped, so resolve_styles
    // only sees cuts inside the text.
    range.end = std::min(range.end, text_.size());
    if (range.start >= range.end) return;
    ranged_.push_back({std::move(p), range});
}

namespace {

// Marks a cluster with no face; shape_items gives such clusters zero width.
constexpr std::uint32_t no_face = std::numeric_limits<std::uint32_t>::max();

// The styles: the defaults, then every ranged property over the segments it
// covers. Fills `styles` (the default style first) and returns the segments.
template <class Pushed>
std::vector<StyledSegment> resolve_styles(const std::vector<StyleProperty>& defaults,
                                          const std::vector<Pushed>& ranged, float scale, std::uint32_t len,
                                          std::vector<RunStyle>& styles) {
    RunStyle base;
    for (const auto& p : defaults)
        apply(base, p);
    // The default style's size and spacings are scaled once here. Below, a ranged FontSize is
    // scaled again, while ranged letter and word spacing are used as given.
    if (scale != 1.0f) {
        base.font_size *= scale;
        base.letter_spacing *= scale;
        base.word_spacing *= scale;
    }
    styles.push_back(base);
    std::vector<StyledSegment> segments;
    // Without ranged properties the whole text is a single segment of the default style.
    if (ranged.empty()) {
        segments.push_back({0, len, 0});
        return segments;
    }
    // Cuts fall at both ends and at every range boundary, then are sorted and deduplicated: a
    // length of 10 with one range [2, 5) gives cuts 0, 2, 5 and 10.
    std::vector<std::uint32_t> cuts{0, len};
    for (const auto& r : ranged) {
        cuts.push_back(std::uint32_t(r.range.start));
        cuts.push_back(std::uint32_t(r.range.end));
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        RunStyle s = base;
        // No cut falls inside an interval, so a range either covers an interval completely or not
        // at all. Ranges apply in push order, so later ones win.
        for (const auto& r : ranged)
            if (r.range.start <= cuts[i] && r.range.end >= cuts[i + 1]) {
                apply(s, r.prop);
                if (scale != 1.0f && std::holds_alternative<prop::FontSize>(r.prop)) s.font_size *= scale;
            }
        std::uint32_t idx = intern(styles, s);
        // Neighbouring intervals with the same interned style merge. In the example, if the range
        // only repeats a default value, [0, 2), [2, 5) and [5, 10) become one segment.
        if (!segments.empty() && segments.back().style == idx)
            segments.back().end = cuts[i + 1];
        else
            segments.push_back({cuts[i], cuts[i + 1], idx});
    }
    return segments;
}

// One build of a layout: the text and its styled segments, the layout
// context's scratch, the fonts, and what the passes find per grapheme cluster.
struct BuildRun {
    LayoutContext::Impl& cx;
    FontContext::Impl& fx;
    LayoutData& d;
    std::string_view text;
    std::vector<StyledSegment> segments;
    std::size_t ng = 0;                        // grapheme clusters
    std::vector<int> own;                      // each cluster's own script
    std::vector<std::uint32_t> cluster_style;  // each cluster's style
    std::vector<std::uint32_t> font_slot;      // face -> index in d.fonts

    // text views the copy held by d, not the builder's borrowed text.
    BuildRun(LayoutContext::Impl& cx, FontContext::Impl& fx, LayoutData& d,
             std::vector<StyledSegment> segments)
        : cx(cx), fx(fx), d(d), text(d.text), segments(std::move(segments)) {}

    // Metrics for an empty text or an empty last line: the default style's
    // first font.
    void resolve_empty_metrics() {
        // Relies on resolve_styles having put the default style at the front of d.styles.
        const RunStyle& base = d.styles.front();
        FontAttributes a{base.weight, base.italic, base.stretch};
        const auto& faces = fx.resolve(base.font_stack, a);
        std::optional<std::uint32_t> face;
        // Face 0 stands in when the stack resolves to nothing but some face exists; the metrics
        // stay unset if the chosen face fails to load.
        if (!faces.empty())
            face = faces.front();
        else if (!fx.faces.empty())
            face = 0;
        if (face && fx.load(*face)) d.empty_metrics = scaled(fx.faces[*face].metrics, base.font_size);
        // Set whatever the face: a factor of 1.2 at size 14 gives 16.8.
        d.empty_line_height = base.line_height * base.font_size;
    }

    // Bidi levels (UAX #9) and grapheme clusters (UAX #29).
    void find_levels_and_clusters() {
        std::uint8_t para = 0;
        cx.levels.clear();
        // A text that needs no bidi pass keeps paragraph level 0 and an empty level table, so it
        // lays out left to right.
        if (unicode::needs_bidi(text)) para = unicode::bidi_levels(text, cx.levels);
        d.rtl = para == 1;
        unicode::grapheme_boundaries(text, cx.graphemes);
        ng = cx.graphemes.size() - 1;
    }

    // Scripts (UAX #24): Common and Inherited clusters take the script of the
    // text around them.
    void resolve_scripts() {
        cx.scripts.assign(ng, unicode::script_common);
        own.assign(ng, unicode::script_common);
        // -1 marks a Common or Inherited cluster met before any real script. The backward pass
        // fills it from the next real script, or with Common when none follows: in "12 abc" the
        // digits and space get Latin backward, while in "abc 12" they get it forward.
        int last_real = -1;
        for (std::size_t g = 0; g < ng; ++g) {
            std::size_t i = cx.graphemes[g];
            int s = unicode::script_of(unicode::decode(text, i));
            own[g] = s;
            if (s != unicode::script_common && s != unicode::script_inherited) last_real = s;
            cx.scripts[g] = s == unicode::script_common || s == unicode::script_inherited ? last_real : s;
        }
        int next_real = unicode::script_common;
        for (std::size_t g = ng; g-- > 0;) {
            // Only clusters whose own script is real update next_real, so filled-in values don't
            // spread past them.
            if (cx.scripts[g] >= 0 && own[g] != unicode::script_common && own[g] != unicode::script_inherited)
                next_real = cx.scripts[g];
            if (cx.scripts[g] < 0) cx.scripts[g] = next_real;
        }
    }

    // Font of each cluster: the first face of its stack that has every
    // character, else a fallback face, else the first face (missing glyphs).
    void choose_fonts() {
        cx.faces.assign(ng, no_face);
        // Resolved face list per style index, looked up at most once per style in this build.
        std::vector<const std::vector<std::uint32_t>*> style_faces(d.styles.size(), nullptr);
        d.shaped.reserve(ng);
        // Reservations guess the final sizes: one shaped cluster per grapheme, and a quarter more
        // glyphs than clusters.
        d.shaped_glyphs.reserve(ng + ng / 4);
        cluster_style.assign(ng, 0);
        std::size_t seg = 0;
        // Only the first 32 code points of a cluster are decoded and checked for coverage.
        char32_t cps[32];
        for (std::size_t g = 0; g < ng; ++g) {
            std::uint32_t a = cx.graphemes[g], b = cx.graphemes[g + 1];
            // Clusters come in text order and segments are contiguous, so the segment index only
            // moves forward.
            while (seg + 1 < segments.size() && segments[seg].end <= a)
                ++seg;
            const RunStyle& st = d.styles[segments[seg].style];
            cluster_style[g] = segments[seg].style;
            std::size_t n = 0;
            for (std::size_t i = a; i < b && n < 32;)
                cps[n++] = unicode::decode(text, i);
            FontAttributes attrs{st.weight, st.italic, st.stretch};
            const std::uint32_t si = segments[seg].style;
            if (!style_faces[si]) style_faces[si] = &fx.resolve(st.font_stack, attrs);
            const auto& faces = *style_faces[si];
            std::uint32_t chosen = no_face;
            // The first face covering every decoded code point wins, which keeps all of a
            // cluster's characters in one face.
            for (std::uint32_t f : faces) {
                bool all = true;
                for (std::size_t k = 0; k < n && all; ++k)
                    all = fx.covers(f, cps[k]);
                if (all) {
                    chosen = f;
                    break;
                }
            }
            if (chosen == no_face) chosen = fallback_face(g, faces, cps, n, attrs);
            cx.faces[g] = chosen;
        }
    }

    // The face for a cluster its stack does not cover: the fallback for the
    // first character the stack's first face lacks, else that first face.
    std::uint32_t fallback_face(std::size_t g, const std::vector<std::uint32_t>& faces, const char32_t* cps,
                                std::size_t n, const FontAttributes& attrs) {
        // Defaults to the first code point when the stack is empty; otherwise it takes the first
        // code point the stack's first face lacks.
        char32_t missing = cps[0];
        if (!faces.empty())
            for (std::size_t k = 0; k < n; ++k)
                if (!fx.covers(faces.front(), cps[k])) {
                    missing = cps[k];
                    break;
                }
        // The fallback is looked up by the cluster's own script, not the resolved one, with
        // Inherited asked as Common.
        auto fb = fx.fallback(
            unicode::script_tag(own[g] == unicode::script_inherited ? unicode::script_common : own[g]),
            missing, attrs);
        if (fb) return *fb;
        if (!faces.empty()) return faces.front();
        // Last resort: face 0 if it loads, otherwise no_face, which shape_items turns into
        // zero-width clusters.
        if (!fx.faces.empty() && fx.load(0)) return 0;
        return no_face;
    }

    // Level of the cluster's first byte, or 0 when there is no level table.
    std::uint8_t level_at(std::size_t g) const { return cx.levels.empty() ? 0 : cx.levels[cx.graphemes[g]]; }

    // Items (runs of clusters with one face, style, level and script), each
    // shaped into clusters and glyphs.
    void shape_items() {
        // An item grows while the next cluster matches it in face, style, bidi level and script,
        // so each item is shaped with one font and one direction.
        for (std::size_t g0 = 0; g0 < ng;) {
            std::size_t g1 = g0 + 1;
            while (g1 < ng && cx.faces[g1] == cx.faces[g0] && cluster_style[g1] == cluster_style[g0] &&
                   level_at(g1) == level_at(g0) && cx.scripts[g1] == cx.scripts[g0])
                ++g1;
            ShapedItem item;
            item.start = cx.graphemes[g0];
            item.end = cx.graphemes[g1];
            item.style = cluster_style[g0];
            item.level = level_at(g0);
            const RunStyle& st = d.styles[item.style];
            item.font_size = st.font_size;
            item.line_height = st.line_height * st.font_size;
            item.cluster_begin = std::uint32_t(d.shaped.size());
            const std::uint32_t face = cx.faces[g0];
            // A null font from fx.hb takes the same zero-width path as no_face.
            hb_font_t* font = face == no_face ? nullptr : fx.hb(face);
            if (font) {
                shape_item(item, st, face, font, g0);
            } else {
                // No font at all: zero-width clusters so offsets still map.
                for (std::size_t g = g0; g < g1; ++g) {
                    ShapedCluster c;
                    c.start = cx.graphemes[g];
                    c.end = cx.graphemes[g + 1];
                    c.item = std::uint32_t(d.items.size());
                    c.glyph_begin = std::uint32_t(d.shaped_glyphs.size());
                    d.shaped.push_back(c);
                }
                item.metrics = d.empty_metrics;
            }
            // cluster_begin and cluster_end bound this item's clusters in d.shaped.
            item.cluster_end = std::uint32_t(d.shaped.size());
            d.items.push_back(item);
            g0 = g1;
        }
    }

    void shape_item(ShapedItem& item, const RunStyle& st, std::uint32_t face, hb_font_t* font,
                    std::size_t g0) {
        const bool rtl = (item.level & 1) != 0;
        // font_slot maps a face to its index in d.fonts, so each face's data is stored once per
        // layout however many items use it.
        if (face >= font_slot.size()) font_slot.resize(face + 1, no_face);
        if (font_slot[face] == no_face) {
            font_slot[face] = std::uint32_t(d.fonts.size());
            d.fonts.push_back(fx.faces[face].data);
        }
        item.font = font_slot[face];
        item.metrics = scaled(fx.faces[face].metrics, st.font_size);

        std::string_view tag = unicode::script_tag(cx.scripts[g0]);
        const hb_script_t script = hb_script_from_string(tag.data(), int(tag.size()));
        cx.raw.clear();
        // Left-to-right items without features or variations use the word cache. Right-to-left
        // items, and any with features or variations, are shaped whole.
        if (!rtl && st.features.empty() && st.variations.empty())
            shape_words(item, face, font, script);
        else
            shape_run(item, st, font, script, rtl);
        // Both paths leave the glyphs in raw, with clusters as absolute byte offsets into the
        // text.
        group_glyphs(item, rtl);
        add_clusters(item, st, face, font);
    }

    // Words and runs of spaces are shaped apart and remembered.
    void shape_words(const ShapedItem& item, std::uint32_t face, hb_font_t* font, hb_script_t script) {
        const FontData& fd = fx.faces[face].data;
        std::uint32_t w0 = item.start;
        while (w0 < item.end) {
            // Only the ASCII space splits pieces here, and a run of spaces is shaped as one piece.
            const bool space = text[w0] == ' ';
            std::uint32_t w1 = w0 + 1;
            while (w1 < item.end && (text[w1] == ' ') == space)
                ++w1;
            cx.shape_word(font, fd, script, text.substr(w0, w1 - w0), w0);
            w0 = w1;
        }
    }

    // The whole item at once, with its direction, features and variations.
    void shape_run(const ShapedItem& item, const RunStyle& st, hb_font_t* font, hb_script_t script,
                   bool rtl) {
        hb_buffer_t* buf = cx.buffer;
        hb_buffer_clear_contents(buf);
        // Adding the whole text with an item offset gives HarfBuzz the surrounding context, while
        // clusters stay absolute byte offsets.
        hb_buffer_add_utf8(buf, text.data(), int(text.size()), item.start, int(item.end - item.start));
        hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buf, script);
        hb_buffer_set_language(buf, hb_language_get_default());
        cx.features.clear();
        for (const FontFeature& f : st.features)
            cx.features.push_back({f.tag, f.value, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
        hb_font_t* shaping_font = font;
        if (!st.variations.empty()) {
            // Variations are set on a sub font so the shared font stays unchanged; the sub font is
            // destroyed right after shaping.
            shaping_font = hb_font_create_sub_font(font);
            cx.variations.clear();
            for (const FontVariation& v : st.variations)
                cx.variations.push_back({v.tag, v.value});
            hb_font_set_variations(shaping_font, cx.variations.data(), unsigned(cx.variations.size()));
        }
        hb_shape(shaping_font, buf, cx.features.data(), unsigned(cx.features.size()));
        if (shaping_font != font) hb_font_destroy(shaping_font);
        cx.append_buffer(0);
    }

    // The shaped glyphs in groups of one cluster each, in logical order.
    void group_glyphs(const ShapedItem& item, bool rtl) {
        const unsigned int count = unsigned(cx.raw.size());
        const RawGlyph* info = cx.raw.data();
        cx.groups.clear();
        // Consecutive glyphs with the same cluster value form one group.
        for (unsigned int i = 0; i < count;) {
            unsigned int j = i + 1;
            while (j < count && info[j].cluster == info[i].cluster)
                ++j;
            cx.groups.push_back({info[i].cluster, i, j});
            i = j;
        }
        // Right-to-left output comes in visual order; reversing the groups puts them back in
        // logical order.
        if (rtl) std::reverse(cx.groups.begin(), cx.groups.end());
        // Shaping clusters never split a grapheme cluster (CR LF, for one):
        // a group starting inside one joins the group before it.
        std::size_t out = 0;
        // gb walks the grapheme boundaries alongside the groups, which are now in increasing
        // cluster order.
        auto gb = std::lower_bound(cx.graphemes.begin(), cx.graphemes.end(), item.start);
        for (std::size_t k = 0; k < cx.groups.size(); ++k) {
            const auto& gr = cx.groups[k];
            while (gb != cx.graphemes.end() && *gb < gr.cluster)
                ++gb;
            const bool boundary = gb != cx.graphemes.end() && *gb == gr.cluster;
            // A group whose cluster is not a grapheme boundary joins the previous group when their
            // glyphs are adjacent in raw: CR LF shaped as clusters 0 and 1 becomes one group at 0.
            // In right-to-left order, adjacent means the previous group begins where this one
            // ends.
            if (out > 0 && !boundary && !rtl && cx.groups[out - 1].end == gr.begin) {
                cx.groups[out - 1].end = gr.end;
            } else if (out > 0 && !boundary && rtl && cx.groups[out - 1].begin == gr.end) {
                cx.groups[out - 1].begin = gr.begin;
            } else {
                cx.groups[out++] = gr;
            }
        }
        cx.groups.resize(out);
    }

    // One cluster per group: its kind (white space, hard break, word
    // separator), its glyphs in pixels and its advance.
    void add_clusters(const ShapedItem& item, const RunStyle& st, std::uint32_t face, hb_font_t* font) {
        const RawGlyph* info = cx.raw.data();
        // Converts font units to pixels: at size 16 with 2048 units per em, an advance of 1024
        // becomes 8.
        const float s = st.font_size / fx.faces[face].upem;
        for (std::size_t k = 0; k < cx.groups.size(); ++k) {
            const auto& gr = cx.groups[k];
            ShapedCluster c;
            c.start = gr.cluster;
            // A cluster ends where the next group starts; the last one ends at the item's end.
            c.end = k + 1 < cx.groups.size() ? cx.groups[k + 1].cluster : item.end;
            c.item = std::uint32_t(d.items.size());
            c.glyph_begin = std::uint32_t(d.shaped_glyphs.size());
            bool all_white = true;
            char32_t first = 0;
            std::size_t ncp = 0;
            for (std::size_t i = c.start; i < c.end;) {
                char32_t cp = unicode::decode(text, i);
                if (ncp++ == 0) first = cp;
                all_white = all_white && unicode::is_white_space(cp);
                c.newline = c.newline || unicode::is_hard_break(cp);
            }
            // A cluster with no code points does not count as white space.
            c.whitespace = all_white && ncp > 0;
            c.word_separator = ncp == 1 && is_word_separator(first);
            bool missing = false;
            for (unsigned int i = gr.begin; i < gr.end; ++i)
                missing = missing || info[i].id == 0;
            if (c.whitespace && missing && !c.newline) {
                // White space the font has no glyph for (a tab, mostly): no
                // missing-glyph box, the width of a space (four for a tab).
                hb_codepoint_t space = 0;
                // At size 16 with no space glyph, a space advances 4 and a tab 16, before letter
                // spacing is added.
                float space_advance = st.font_size * 0.25f;
                if (hb_font_get_nominal_glyph(font, ' ', &space))
                    space_advance = float(hb_font_get_glyph_h_advance(font, space)) * s;
                const bool tab = text[c.start] == '\t';
                c.advance = space_advance * (tab ? 4.0f : 1.0f) + st.letter_spacing;
            } else if (!c.newline) {
                float adv = 0.0f;
                for (unsigned int i = gr.begin; i < gr.end; ++i) {
                    ShapedGlyph sg{info[i].id, float(info[i].x_offset) * s, float(info[i].y_offset) * s,
                                   float(info[i].x_advance) * s};
                    adv += sg.advance;
                    d.shaped_glyphs.push_back(sg);
                }
                c.glyph_count = gr.end - gr.begin;
                // Letter spacing is added once per cluster, and word spacing only to a word
                // separator.
                c.advance = adv + st.letter_spacing + (c.word_separator ? st.word_spacing : 0.0f);
            }
            d.shaped.push_back(c);
        }
    }
};

}  // namespace

// The steps must run in this order: the styles feed the empty metrics and the fonts, the clusters
// feed the scripts and the fonts, and shaping needs the faces, scripts and levels.
Layout LayoutBuilder::build() {
    auto data = std::make_shared<LayoutData>();
    LayoutData& d = *data;
    // The layout owns a copy of the text, so after this point nothing reads the builder's borrowed
    // text.
    d.text.assign(text_);
    d.quantize = quantize_;
    std::vector<StyledSegment> segments =
        resolve_styles(defaults_, ranged_, scale_, std::uint32_t(d.text.size()), d.styles);
    BuildRun run(lcx_->impl(), fcx_->impl(), d, std::move(segments));
    run.resolve_empty_metrics();
    run.find_levels_and_clusters();
    run.resolve_scripts();
    run.choose_fonts();
    run.shape_items();
    // The returned Layout takes over the shared LayoutData.
    return Layout(std::move(data));
}

}  // namespace vossmer::text
