#include <vossmer-text/typesetter.hpp>

#include <vossmer-text/emoji.hpp>

#include "embedded_fonts.hpp"
#include "layout_impl.hpp"
#include "unicode.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace vossmer::text {

namespace {

std::uint64_t fresh_seed() {
    thread_local std::mt19937_64 rng{std::random_device{}()};
    return rng();
}

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
}

std::uint64_t hash_bytes(std::uint64_t h, std::string_view s) {
    const char* p = s.data();
    std::size_t n = s.size();
    h = mix(h, n);
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = mix(h, w);
        p += 8;
        n -= 8;
    }
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    return mix(h, w);
}

std::uint32_t bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

bool same(std::optional<float> a, std::optional<float> b) {
    return a.has_value() == b.has_value() && (!a || bits(*a) == bits(*b));
}

}  // namespace

// ---- ShapeKey ----

ShapeKeyView ShapeKeyView::of(const ShapeKey& k) {
    ShapeKeyView v;
    v.text = k.text;
    v.font_size = k.font_size;
    v.max_width = k.max_width;
    v.alignment = k.alignment;
    v.line_height = k.line_height;
    v.italic = k.italic;
    if (k.family) v.family = *k.family;
    v.weight = k.weight;
    v.underline = k.underline;
    v.strikethrough = k.strikethrough;
    v.letter_spacing = k.letter_spacing;
    v.word_spacing = k.word_spacing;
    v.break_anywhere = k.break_anywhere;
    v.features = k.features;
    v.variations = k.variations;
    v.width = k.width;
    return v;
}

ShapeKey ShapeKeyView::to_owned() const {
    return ShapeKey{std::string(text),
                    font_size,
                    max_width,
                    alignment,
                    line_height,
                    italic,
                    family ? std::optional<std::string>(std::string(*family)) : std::nullopt,
                    weight,
                    underline,
                    strikethrough,
                    letter_spacing,
                    word_spacing,
                    break_anywhere,
                    std::string(features),
                    std::string(variations),
                    width};
}

bool operator==(const ShapeKeyView& a, const ShapeKeyView& b) {
    return a.text == b.text && bits(a.font_size) == bits(b.font_size) && same(a.max_width, b.max_width) &&
           a.alignment == b.alignment && bits(a.line_height) == bits(b.line_height) && a.italic == b.italic &&
           a.family == b.family && bits(a.weight) == bits(b.weight) && a.underline == b.underline &&
           a.strikethrough == b.strikethrough && bits(a.letter_spacing) == bits(b.letter_spacing) &&
           bits(a.word_spacing) == bits(b.word_spacing) && a.break_anywhere == b.break_anywhere &&
           a.features == b.features && a.variations == b.variations && bits(a.width) == bits(b.width);
}

std::size_t ShapeKeyHash::operator()(const ShapeKeyView& k) const {
    std::uint64_t h = hash_bytes(seed, k.text);
    h = mix(h, (std::uint64_t(bits(k.font_size)) << 32) | bits(k.line_height));
    h = mix(h, k.max_width ? (std::uint64_t(1) << 32) | bits(*k.max_width) : 0);
    h = mix(h, (std::uint64_t(bits(k.weight)) << 32) | bits(k.width));
    h = mix(h, (std::uint64_t(bits(k.letter_spacing)) << 32) | bits(k.word_spacing));
    h = mix(h, std::uint64_t(k.alignment) | (std::uint64_t(k.italic) << 8) |
                   (std::uint64_t(k.underline) << 9) | (std::uint64_t(k.strikethrough) << 10) |
                   (std::uint64_t(k.break_anywhere) << 11) | (std::uint64_t(k.family.has_value()) << 12));
    if (k.family) h = hash_bytes(h, *k.family);
    if (!k.features.empty()) h = hash_bytes(h, k.features);
    if (!k.variations.empty()) h = hash_bytes(h, k.variations);
    return std::size_t(h);
}

// ---- ShapeCache ----

ShapeCache::ShapeCache()
    : current_(0, ShapeKeyHash{fresh_seed()}), previous_(0, ShapeKeyHash{fresh_seed()}) {}

std::optional<Layout> ShapeCache::get(const ShapeKeyView& key) {
    if (!current_.empty()) {
        if (auto it = current_.find(key); it != current_.end()) return it->second;
    }
    if (previous_.empty()) return std::nullopt;
    auto it = previous_.find(key);
    if (it == previous_.end()) return std::nullopt;
    auto node = previous_.extract(it);
    Layout layout = node.mapped();
    current_.emplace(key.to_owned(), layout);
    return layout;
}

void ShapeCache::insert(const ShapeKeyView& key, const Layout& layout) {
    if (current_.size() >= capacity) {
        previous_ = std::move(current_);
        current_ = Map(0, ShapeKeyHash{fresh_seed()});
    }
    current_.emplace(key.to_owned(), layout);
}

void ShapeCache::clear() {
    current_.clear();
    previous_.clear();
}

// ---- Typesetter ----

Typesetter::Typesetter() : fonts_(true) {
    const auto& embedded = embedded_fonts();
    if (auto inter = fonts_.register_fonts(embedded.inter); !inter.empty()) {
        auto before = fonts_.generic_families(GenericFamily::sans_serif);
        std::vector<std::string> list = inter;
        for (const std::string& f : before)
            if (std::find(list.begin(), list.end(), f) == list.end()) list.push_back(f);
        fonts_.set_generic_families(GenericFamily::sans_serif, std::move(list));
    }
    if (auto dejavu = fonts_.register_fonts(embedded.dejavu_sans); !dejavu.empty())
        fonts_.append_fallback_families("Zyyy", dejavu);
    fonts_.register_fonts(embedded.liberation_mono);
    // Symbols and emoji that neither Inter nor DejaVu Sans has come from the
    // embedded symbol font before any installed one is asked, so they draw
    // the same on every machine (an installed emoji font still serves the
    // generic emoji family first).
    if (auto symbols = fonts_.register_fonts(embedded.symbola); !symbols.empty())
        fonts_.append_fallback_families("Zyyy", symbols);

    std::vector<std::string> nerd;
    for (std::string& name : fonts_.family_names())
        if (name.find("Nerd Font") != std::string::npos) nerd.push_back(std::move(name));
    std::sort(nerd.begin(), nerd.end());
    monospace_ = nerd.empty() ? std::string("Liberation Mono") : "Liberation Mono, " + nerd.front();
}

Typesetter::~Typesetter() = default;
Typesetter::Typesetter(Typesetter&&) noexcept = default;
Typesetter& Typesetter::operator=(Typesetter&&) noexcept = default;

std::string_view Typesetter::resolve_family(std::string_view family) const {
    return family == "Liberation Mono" ? std::string_view(monospace_) : family;
}

void Typesetter::empujar_familia_emoji(LayoutBuilder& builder, std::string_view text) {
    for (auto [start, end] : rangos_emoji(text))
        builder.push(prop::Stack{FontStack{GenericFamily::emoji}}, {start, end});
}

Layout Typesetter::layout(std::string_view text, float font_size, std::optional<float> max_width,
                          TextAlignment alignment, float line_height, bool italic,
                          std::optional<std::string_view> family, float weight, bool underline,
                          bool strikethrough, float letter_spacing, float word_spacing) {
    return layout_inner(text, font_size, max_width, alignment, line_height, italic, family, weight, underline,
                        strikethrough, letter_spacing, word_spacing, false, {}, {}, 100.0f);
}

Layout Typesetter::layout_inner(std::string_view text, float font_size, std::optional<float> max_width,
                                TextAlignment alignment, float line_height, bool italic,
                                std::optional<std::string_view> family, float weight, bool underline,
                                bool strikethrough, float letter_spacing, float word_spacing,
                                bool break_anywhere, std::string_view features, std::string_view variations,
                                float width) {
    const ShapeKeyView key{text,           font_size, max_width,  alignment,     line_height,    italic,
                           family,         weight,    underline,  strikethrough, letter_spacing, word_spacing,
                           break_anywhere, features,  variations, width};
    if (auto hit = cache_.get(key)) return std::move(*hit);

    LayoutBuilder b = plain_.builder(fonts_, text, 1.0f, true);
    b.push_default(prop::FontSize{font_size});
    b.push_default(prop::LineHeight{line_height});
    b.push_default(prop::FontWeight{weight});
    if (italic) b.push_default(prop::Italic{true});
    if (family) b.push_default(prop::Stack{parse_font_stack(resolve_family(*family))});
    if (underline) b.push_default(prop::Underline{true});
    if (strikethrough) b.push_default(prop::Strikethrough{true});
    if (letter_spacing != 0.0f || std::isnan(letter_spacing))
        b.push_default(prop::LetterSpacing{letter_spacing});
    if (word_spacing != 0.0f || std::isnan(word_spacing)) b.push_default(prop::WordSpacing{word_spacing});
    if (break_anywhere) b.push_default(prop::OverflowWrapAnywhere{true});
    if (!features.empty()) b.push_default(prop::Features{parse_font_features(features)});
    if (!variations.empty()) b.push_default(prop::Variations{parse_font_variations(variations)});
    if (std::abs(width - 100.0f) > 0.01f) b.push_default(prop::Stretch{width / 100.0f});
    empujar_familia_emoji(b, text);
    Layout layout = b.build();
    layout.break_and_align(max_width, max_width, alignment);

    cache_.insert(key, layout);
    return layout;
}

Layout Typesetter::layout_runs(std::string_view text, float font_size, RunBrush default_brush,
                               std::span<const ColoredRun> runs, TextAlignment alignment, float line_height,
                               float weight, bool underline, bool strikethrough,
                               std::optional<std::string_view> family) {
    LayoutBuilder b = rich_.builder(fonts_, text, 1.0f, true);
    if (family) b.push_default(prop::Stack{parse_font_stack(resolve_family(*family))});
    b.push_default(prop::FontSize{font_size});
    b.push_default(prop::LineHeight{line_height});
    b.push_default(prop::FontWeight{weight});
    b.push_default(prop::Brush{default_brush});
    if (underline) b.push_default(prop::Underline{true});
    if (strikethrough) b.push_default(prop::Strikethrough{true});
    for (const ColoredRun& r : runs) {
        if (r.start >= r.end || r.end > text.size()) continue;
        b.push(prop::Brush{r.brush}, {std::size_t(r.start), std::size_t(r.end)});
    }
    empujar_familia_emoji(b, text);
    Layout layout = b.build();
    layout.break_and_align(std::nullopt, std::nullopt, alignment);
    return layout;
}

Layout Typesetter::layout_spans(std::string_view text, float font_size, RunBrush default_brush, float weight,
                                float line_height, bool italic, std::optional<std::string_view> family,
                                bool underline, bool strikethrough, std::span<const TextSpan> spans,
                                std::optional<float> max_width, TextAlignment alignment) {
    LayoutBuilder b = rich_.builder(fonts_, text, 1.0f, true);
    b.push_default(prop::FontSize{font_size});
    b.push_default(prop::LineHeight{line_height});
    b.push_default(prop::FontWeight{weight});
    if (italic) b.push_default(prop::Italic{true});
    if (family) b.push_default(prop::Stack{parse_font_stack(resolve_family(*family))});
    b.push_default(prop::Brush{default_brush});
    if (underline) b.push_default(prop::Underline{true});
    if (strikethrough) b.push_default(prop::Strikethrough{true});
    for (const TextSpan& s : spans) {
        if (s.start >= s.end || s.end > text.size()) continue;
        const TextRange r{std::size_t(s.start), std::size_t(s.end)};
        if (s.size) b.push(prop::FontSize{*s.size}, r);
        if (s.weight) b.push(prop::FontWeight{*s.weight}, r);
        if (s.italic) b.push(prop::Italic{*s.italic}, r);
        if (s.family) b.push(prop::Stack{parse_font_stack(*s.family)}, r);
        if (s.color) b.push(prop::Brush{*s.color}, r);
        if (s.underline) b.push(prop::Underline{*s.underline}, r);
        if (s.strikethrough) b.push(prop::Strikethrough{*s.strikethrough}, r);
    }
    empujar_familia_emoji(b, text);
    Layout layout = b.build();
    layout.break_and_align(max_width, max_width, alignment);
    return layout;
}

// ---- Clamping ----

namespace {

constexpr std::string_view kEllipsis = "\u2026";

// `s` without its trailing white space.
std::string_view trim_end(std::string_view s) {
    while (!s.empty()) {
        std::size_t i = s.size() - 1;
        while (i > 0 && !unicode::is_boundary(s, i))
            --i;
        std::size_t j = i;
        if (!unicode::is_white_space(unicode::decode(s, j))) break;
        s = s.substr(0, i);
    }
    return s;
}

// Whether a line is wider than breaking at `max_width` allows (never without a
// maximum, nor for NaN widths or maxima).
bool too_wide(const Line& line, std::optional<float> max_width) {
    return max_width && line.metrics.advance - line.metrics.trailing_whitespace > line_limit(*max_width);
}

// One clamp to `max_lines` lines: the text, its full layout and the way every
// candidate is laid out (with the same parameters as the full text).
template <class Lay>
struct Clamp {
    std::string_view text;
    const Layout& full;
    std::size_t max_lines;
    std::optional<float> max_width;
    Lay& lay;

    bool fits(const Layout& l) const {
        if (l.lines().size() > max_lines) return false;
        for (const Line& line : l.lines())
            if (too_wide(line, max_width)) return false;
        return true;
    }

    // The first `end` bytes without trailing white space, then "…".
    Layout with_ellipsis(std::size_t end) const {
        std::string candidate(trim_end(text.substr(0, end)));
        candidate += kEllipsis;
        return lay(candidate);
    }

    // Where the cut starts from: the end of the last allowed line. When word
    // wrap pushed a word wider than the box onto the line after it (a list row
    // "·  " and a long one-word name), the end of that word's line instead, so
    // that the cut keeps the word's start rather than leaving "·…".
    std::size_t cut_start() const {
        const auto lines = full.lines();
        const std::size_t last = std::min(max_lines, lines.size()) - 1;
        std::size_t end = lines[last].text.end;
        if (last + 1 < lines.size() && lines[last].break_reason != BreakReason::Explicit &&
            too_wide(lines[last + 1], max_width))
            end = lines[last + 1].text.end;
        return std::min(end, text.size());
    }

    // The line whose advances best tell where the cut lands: the first line
    // before `start` too wide for the box (its word is cut), else the line
    // `start` ends.
    std::size_t estimate_line(std::size_t start) const {
        const auto lines = full.lines();
        std::size_t i = 0;
        while (i + 1 < lines.size() && lines[i].text.end < start && !too_wide(lines[i], max_width))
            ++i;
        return i;
    }

    // The end of the longest prefix of that line, up to `start`, whose width
    // plus `ellipsis_width` fits the box by the advances of the full layout
    // (shaping "kept…" anew may differ by a kerning pair): where the search
    // below starts.
    std::size_t estimate_cut(std::size_t start, float ellipsis_width) const {
        const Line& line = full.lines()[estimate_line(start)];
        const std::span<const Cluster> on_line = full.clusters(line);
        std::vector<Cluster> clusters(on_line.begin(), on_line.end());
        std::sort(clusters.begin(), clusters.end(),
                  [](const Cluster& a, const Cluster& b) { return a.text.start < b.text.start; });
        const float budget =
            max_width ? line_limit(*max_width) - ellipsis_width : std::numeric_limits<float>::infinity();
        std::size_t cut = line.text.start;
        float width = 0.0f;
        for (const Cluster& c : clusters) {
            if (c.newline || c.text.end > start) break;
            width += c.advance;
            if (c.whitespace) continue;
            if (!(width <= budget)) break;
            cut = c.text.end;
        }
        return cut;
    }

    // The longest prefix ending at one of `bounds` that fits with "…": what
    // taking graphemes off the end one at a time, from the last bound down,
    // finds first. Searched from a guess outwards by doubling steps and then
    // by halves, a few layouts rather than one per grapheme: a shorter prefix
    // never fits worse (up to a kerning pair), so fitting only turns false as
    // the prefix grows. `alone` ("…") fits.
    Layout longest_fitting(std::span<const std::uint32_t> bounds, std::size_t guess, Layout alone) const {
        std::size_t lo = 0, hi = bounds.size();  // bounds[lo] fits; none from hi on is tried
        Layout best = std::move(alone);
        auto probe = [&](std::size_t k) {
            Layout l = with_ellipsis(bounds[k]);
            if (!fits(l)) {
                hi = k;
                return false;
            }
            lo = k;
            best = std::move(l);
            return true;
        };
        std::size_t step = 1;
        if (guess <= lo || probe(guess)) {
            while (lo + step < hi && probe(lo + step))
                step *= 2;
        } else {
            while (lo + step < hi && !probe(hi - step))
                step *= 2;
        }
        while (hi - lo > 1)
            probe(lo + (hi - lo) / 2);
        return best;
    }

    // The cut when "…" fits the box (nothing when even "…" alone is too
    // wide): from the cut's start, graphemes leave the end of the kept text,
    // and then its trailing white space, until "kept…" fits: at most
    // `max_lines` lines, none wider than the box. Only "…" is left when no
    // grapheme fits with it.
    std::optional<Layout> cut_with_ellipsis() const {
        Layout alone = lay(kEllipsis);
        if (!fits(alone)) return std::nullopt;
        const std::size_t start = cut_start();
        std::vector<std::uint32_t> bounds;
        unicode::grapheme_boundaries(text.substr(0, start), bounds);
        const std::size_t cut = estimate_cut(start, alone.width());
        const auto guess =
            std::size_t(std::upper_bound(bounds.begin(), bounds.end(), cut) - bounds.begin()) - 1;
        return longest_fitting(bounds, guess, std::move(alone));
    }

    // The text up to the end of the last allowed line without its trailing
    // white space; with `ellipsis`, graphemes leave its end until "kept…" has
    // few enough lines (whatever its width), down to "…" alone.
    Layout cut_at_line_end(bool ellipsis) const {
        std::size_t cut = std::min<std::size_t>(full.lines()[max_lines - 1].text.end, text.size());
        while (cut > 0 && !unicode::is_boundary(text, cut))
            --cut;
        std::string_view kept = trim_end(text.substr(0, cut));
        if (!ellipsis) return lay(kept);
        std::vector<std::uint32_t> bounds;
        unicode::grapheme_boundaries(kept, bounds);
        std::string candidate;
        for (;;) {
            candidate.assign(kept);
            candidate += kEllipsis;
            Layout l = lay(candidate);
            if (kept.empty() || l.lines().size() <= max_lines) return l;
            while (bounds.back() >= kept.size())
                bounds.pop_back();
            kept = trim_end(kept.substr(0, bounds.back()));
        }
    }
};

}  // namespace

Layout Typesetter::layout_clamped(std::string_view text, float font_size, std::optional<float> max_width,
                                  TextAlignment alignment, float line_height, bool italic,
                                  std::optional<std::string_view> family, float weight,
                                  std::optional<std::size_t> max_lines, bool ellipsis, bool underline,
                                  bool strikethrough, float letter_spacing, float word_spacing,
                                  bool break_anywhere, std::string_view features, std::string_view variations,
                                  float width) {
    auto lay = [&](std::string_view t) {
        return layout_inner(t, font_size, max_width, alignment, line_height, italic, family, weight,
                            underline, strikethrough, letter_spacing, word_spacing, break_anywhere, features,
                            variations, width);
    };
    Layout full = lay(text);
    if (!max_lines || *max_lines == 0) return full;
    const Clamp<decltype(lay)> clamp{text, full, *max_lines, max_width, lay};
    const bool too_many = full.lines().size() > *max_lines;
    if (!too_many && (!ellipsis || clamp.fits(full))) return full;
    if (ellipsis)
        if (std::optional<Layout> cut = clamp.cut_with_ellipsis()) return std::move(*cut);
    if (!too_many) return full;
    return clamp.cut_at_line_end(ellipsis);
}

FontContext& Typesetter::font_context_mut() {
    cache_.clear();
    return fonts_;
}

bool Typesetter::hay_familia(std::string_view name) const {
    return fonts_.has_family(name);
}

bool Typesetter::hay_fuente_de_emoji() const {
    return !fonts_.generic_families(GenericFamily::emoji).empty();
}

std::vector<std::string> Typesetter::familias_disponibles() const {
    std::vector<std::string> names = fonts_.family_names();
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace vossmer::text
