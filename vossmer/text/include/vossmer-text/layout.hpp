#pragma once
// A laid-out block of text: shaped glyph runs broken into lines and aligned, and
// the cursor and selection geometry editors and selectable text need.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <vossmer-text/font.hpp>
#include <vossmer-text/style.hpp>

namespace vossmer::text {

// A UTF-8 byte range [start, end) of the laid-out text.
struct TextRange {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t size() const { return end - start; }
    bool empty() const { return end <= start; }
    bool operator==(const TextRange&) const = default;
};

// An axis-aligned rectangle in layout coordinates (origin at the top-left of
// the first line box, y downwards).
struct TextRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const TextRect&) const = default;
};

// The resolved style of a run, as the drawing functions need it.
struct RunStyle {
    float font_size = 16.0f;
    float line_height = 1.2f;  // factor of the font size
    float weight = 400.0f;
    bool italic = false;
    float stretch = 1.0f;
    FontStack font_stack;
    bool underline = false;
    bool strikethrough = false;
    // Decoration overrides; absent means the font's own metrics.
    std::optional<float> underline_offset;
    std::optional<float> underline_size;
    std::optional<float> strikethrough_offset;
    std::optional<float> strikethrough_size;
    float letter_spacing = 0.0f;
    float word_spacing = 0.0f;
    bool break_anywhere = false;
    std::vector<FontFeature> features;
    std::vector<FontVariation> variations;
    RunBrush brush;
    bool operator==(const RunStyle&) const = default;
};

// Font metrics of a run at its size, in pixels. Offsets are measured upwards
// from the baseline (an underline below the baseline has a negative offset).
struct RunMetrics {
    float ascent = 0.0f;
    float descent = 0.0f;
    float leading = 0.0f;
    float underline_offset = 0.0f;
    float underline_size = 0.0f;
    float strikethrough_offset = 0.0f;
    float strikethrough_size = 0.0f;
    bool operator==(const RunMetrics&) const = default;
};

// A glyph positioned relative to the layout origin (x along the baseline).
struct Glyph {
    std::uint32_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
    float advance = 0.0f;
    bool operator==(const Glyph&) const = default;
};

// Consecutive glyphs of one line sharing font, size, style and direction.
struct GlyphRun {
    std::uint32_t font = 0;   // index into Layout::fonts()
    std::uint32_t style = 0;  // index into Layout::styles()
    float font_size = 0.0f;
    float baseline = 0.0f;  // y of the baseline in layout coordinates
    float offset = 0.0f;    // x where the run starts
    float advance = 0.0f;
    TextRange text;
    std::uint8_t bidi_level = 0;
    RunMetrics metrics;
    std::uint32_t glyph_begin = 0;
    std::uint32_t glyph_end = 0;
    bool is_rtl() const { return (bidi_level & 1) != 0; }
};

// The smallest unit the cursor moves over: a grapheme cluster (or a ligature
// spanning several), with its visual position.
struct Cluster {
    TextRange text;
    float x = 0.0f;
    float advance = 0.0f;
    bool rtl = false;
    bool whitespace = false;
    bool newline = false;
};

enum class BreakReason : std::uint8_t { None, Regular, Explicit, Emergency };

struct LineMetrics {
    float ascent = 0.0f;
    float descent = 0.0f;
    float leading = 0.0f;
    float line_height = 0.0f;
    float baseline = 0.0f;  // y of the baseline
    float offset = 0.0f;    // x given by the alignment
    float advance = 0.0f;   // full advance including trailing white space
    float trailing_whitespace = 0.0f;
    float min_coord = 0.0f;  // top of the line box
    float max_coord = 0.0f;  // bottom of the line box
};

struct Line {
    TextRange text;
    LineMetrics metrics;
    BreakReason break_reason = BreakReason::None;
    std::uint32_t run_begin = 0, run_end = 0;          // visual order
    std::uint32_t cluster_begin = 0, cluster_end = 0;  // visual order
};

struct LayoutData;

// A finished layout. A value: copies share the immutable shaped data and are
// cheap; the breaking and alignment steps copy it first when it is shared.
class Layout {
  public:
    Layout();

    // Width of the widest line without its trailing white space.
    float width() const;
    // Width of the widest line including trailing white space.
    float full_width() const;
    float height() const;
    bool is_rtl() const;  // base direction of the paragraph
    std::size_t text_len() const;
    // The text that was laid out (a copy owned by the layout).
    std::string_view text() const;

    std::span<const Line> lines() const;
    std::span<const GlyphRun> runs(const Line& line) const;
    std::span<const Glyph> glyphs(const GlyphRun& run) const;
    std::span<const Cluster> clusters(const Line& line) const;
    std::span<const RunStyle> styles() const;
    const RunStyle& style(const GlyphRun& run) const;
    std::span<const FontData> fonts() const;
    const FontData& font(const GlyphRun& run) const;

    // Breaks the text into lines no wider than `max_advance` (white space hangs
    // at the end of a line); without a maximum only hard line breaks break.
    void break_all_lines(std::optional<float> max_advance);
    // Aligns the lines within `container_width` (the layout's width when
    // absent). Lines wider than the container stay at the start.
    void align(std::optional<float> container_width, TextAlignment alignment);
    // Both steps at once (positions the glyphs once).
    void break_and_align(std::optional<float> max_advance, std::optional<float> container_width,
                         TextAlignment alignment);

    explicit Layout(std::shared_ptr<LayoutData> data);
    const LayoutData& data() const { return *data_; }

  private:
    LayoutData& mutable_data();
    std::shared_ptr<LayoutData> data_;
};

// Which side of a byte position the cursor sticks to where the position is
// both the end of one line (or run) and the start of the next.
enum class Affinity : std::uint8_t { Downstream, Upstream };

// A caret position: a byte offset (always at a cluster boundary) and affinity.
struct Cursor {
    std::size_t index = 0;
    Affinity affinity = Affinity::Downstream;
    bool operator==(const Cursor&) const = default;

    // The cursor nearest to a point in layout coordinates.
    static Cursor from_point(const Layout& layout, float x, float y);
    // The cursor at a byte offset, clamped into the text and moved back to a
    // cluster boundary.
    static Cursor from_byte_index(const Layout& layout, std::size_t index, Affinity affinity);
    // The caret rectangle of the given width (full line height).
    TextRect geometry(const Layout& layout, float width) const;
    // Index of the line the caret is drawn on.
    std::size_t line_index(const Layout& layout) const;
};

// A selection between an anchor and a focus cursor; collapsed when they meet.
struct Selection {
    Cursor anchor;
    Cursor focus;
    bool operator==(const Selection&) const = default;

    static Selection collapsed(Cursor c) { return {c, c}; }
    static Selection from_point(const Layout& layout, float x, float y);
    bool is_collapsed() const { return anchor.index == focus.index; }
    // The selection with its focus moved to the cursor nearest to the point.
    Selection extend_to_point(const Layout& layout, float x, float y) const;
    // The selected bytes, start <= end.
    TextRange text_range() const;
    // One rectangle per visually contiguous piece of each line, top to bottom.
    std::vector<TextRect> geometry(const Layout& layout) const;
};

}  // namespace vossmer::text
