#pragma once
// The Typesetter: turns strings into shaped, line-broken and aligned layouts
// with the embedded fonts (three text fonts and a symbol font behind them)
// plus the installed ones, and caches plain layouts in two generations.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <vossmer-text/builder.hpp>
#include <vossmer-text/font.hpp>
#include <vossmer-text/layout.hpp>
#include <vossmer-text/style.hpp>

namespace vossmer::text {

// Every parameter of a plain layout. Floats compare by bit pattern: 0.0 and
// -0.0 are different keys and a NaN equals the same NaN.
struct ShapeKey {
    std::string text;
    float font_size = 0.0f;
    std::optional<float> max_width;
    TextAlignment alignment = TextAlignment::Start;
    float line_height = 0.0f;
    bool italic = false;
    std::optional<std::string> family;
    float weight = 400.0f;
    bool underline = false;
    bool strikethrough = false;
    float letter_spacing = 0.0f;
    float word_spacing = 0.0f;
    bool break_anywhere = false;
    std::string features;
    std::string variations;
    float width = 100.0f;
};

// The same parameters borrowed, to look a key up without copying strings.
struct ShapeKeyView {
    std::string_view text;
    float font_size = 0.0f;
    std::optional<float> max_width;
    TextAlignment alignment = TextAlignment::Start;
    float line_height = 0.0f;
    bool italic = false;
    std::optional<std::string_view> family;
    float weight = 400.0f;
    bool underline = false;
    bool strikethrough = false;
    float letter_spacing = 0.0f;
    float word_spacing = 0.0f;
    bool break_anywhere = false;
    std::string_view features;
    std::string_view variations;
    float width = 100.0f;

    static ShapeKeyView of(const ShapeKey& k);
    ShapeKey to_owned() const;
};

bool operator==(const ShapeKeyView& a, const ShapeKeyView& b);

// Seeded hash of a key; equal keys (bitwise floats) hash equally.
struct ShapeKeyHash {
    using is_transparent = void;
    std::uint64_t seed = 0;
    std::size_t operator()(const ShapeKey& k) const { return (*this)(ShapeKeyView::of(k)); }
    std::size_t operator()(const ShapeKeyView& k) const;
};
struct ShapeKeyEq {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return view(a) == view(b);
    }
    static ShapeKeyView view(const ShapeKey& k) { return ShapeKeyView::of(k); }
    static const ShapeKeyView& view(const ShapeKeyView& k) { return k; }
};

// Finished plain layouts in two generations: `current` rotates into
// `previous` on a miss once it holds `capacity` entries; a hit in `previous`
// moves the entry back into `current`.
class ShapeCache {
  public:
    using Map = std::unordered_map<ShapeKey, Layout, ShapeKeyHash, ShapeKeyEq>;
    static constexpr std::size_t capacity = 512;

    ShapeCache();
    // The cached layout, promoting it from `previous` when found there.
    std::optional<Layout> get(const ShapeKeyView& key);
    // Stores a layout after a miss, rotating the generations first when full.
    void insert(const ShapeKeyView& key, const Layout& layout);
    // Empties both generations, keeping their storage.
    void clear();

    const Map& current() const { return current_; }
    const Map& previous() const { return previous_; }

  private:
    Map current_;
    Map previous_;
};

// Layouts strings with the program's fonts. One thread at a time.
class Typesetter {
  public:
    Typesetter();
    ~Typesetter();
    Typesetter(Typesetter&&) noexcept;
    Typesetter& operator=(Typesetter&&) noexcept;

    // A plain layout: `layout_inner` without break-anywhere, features or
    // variations, at width 100.
    Layout layout(std::string_view text, float font_size, std::optional<float> max_width,
                  TextAlignment alignment, float line_height, bool italic,
                  std::optional<std::string_view> family, float weight, bool underline, bool strikethrough,
                  float letter_spacing, float word_spacing);

    // A plain layout through the shape cache. `max_width` wraps lines (else only
    // hard breaks do); `family` is a CSS family list ("Liberation Mono" alone
    // means the monospace list); `width` is the font stretch in percent.
    Layout layout_inner(std::string_view text, float font_size, std::optional<float> max_width,
                        TextAlignment alignment, float line_height, bool italic,
                        std::optional<std::string_view> family, float weight, bool underline,
                        bool strikethrough, float letter_spacing, float word_spacing, bool break_anywhere,
                        std::string_view features, std::string_view variations, float width);

    // A rich layout with coloured runs (later runs win; runs with start >= end
    // or past the text are skipped). Hard line breaks only. Not cached.
    Layout layout_runs(std::string_view text, float font_size, RunBrush default_brush,
                       std::span<const ColoredRun> runs, TextAlignment alignment, float line_height,
                       float weight, bool underline, bool strikethrough,
                       std::optional<std::string_view> family);

    // A rich layout with spans overriding the defaults on their ranges (later
    // spans win; invalid spans are skipped). Not cached.
    Layout layout_spans(std::string_view text, float font_size, RunBrush default_brush, float weight,
                        float line_height, bool italic, std::optional<std::string_view> family,
                        bool underline, bool strikethrough, std::span<const TextSpan> spans,
                        std::optional<float> max_width, TextAlignment alignment);

    // A plain layout of at most `max_lines` lines (absent or 0: no limit).
    // The kept text ends with the last allowed line, without trailing white
    // space; without `ellipsis` that is all (a word wider than `max_width`
    // still overflows). With `ellipsis`, "…" follows, and graphemes leave the
    // end of the kept text (then its trailing white space) until "kept…" fits:
    // at most `max_lines` lines, none wider than `max_width`, or only "…" is
    // left. So a word longer than the box is cut inside it; and where word
    // wrap pushed such a word past the last allowed line ("·  " and a long
    // name), the cut starts from the end of the word's line and keeps its
    // start. A text on few enough lines but with a line too wide is cut too.
    // When even "…" alone is wider than `max_width` (as when measuring the
    // narrowest width, 0), only the line count counts: a text already on few
    // enough lines stays whole.
    Layout layout_clamped(std::string_view text, float font_size, std::optional<float> max_width,
                          TextAlignment alignment, float line_height, bool italic,
                          std::optional<std::string_view> family, float weight,
                          std::optional<std::size_t> max_lines, bool ellipsis, bool underline,
                          bool strikethrough, float letter_spacing, float word_spacing, bool break_anywhere,
                          std::string_view features, std::string_view variations, float width);

    // The font collection, for registering more fonts; empties the cache first.
    FontContext& font_context_mut();
    // Whether a family of this name exists, ignoring ASCII case.
    bool hay_familia(std::string_view name) const;
    // Whether the generic emoji family lists any family.
    bool hay_fuente_de_emoji() const;
    // Every family name, sorted by bytes, each once.
    std::vector<std::string> familias_disponibles() const;
    // Gives the emoji clusters of `text` the generic emoji family.
    static void empujar_familia_emoji(LayoutBuilder& builder, std::string_view text);

    // "Liberation Mono", or "Liberation Mono, <first Nerd Font family>".
    const std::string& monospace_families() const { return monospace_; }
    const ShapeCache& shape_cache() const { return cache_; }

  private:
    std::string_view resolve_family(std::string_view family) const;

    FontContext fonts_;
    LayoutContext plain_;
    LayoutContext rich_;
    std::string monospace_;
    ShapeCache cache_;
};

}  // namespace vossmer::text
