#pragma once
// The data behind a Layout: the shaped paragraph (logical order) and the lines
// it was broken into and positioned as.

#include <vossmer-text/layout.hpp>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace vossmer::text {

struct ShapedGlyph {
    std::uint32_t id = 0;
    float dx = 0.0f;  // offset from the pen, pixels
    float dy = 0.0f;  // upwards
    float advance = 0.0f;
};

// A shaping cluster in logical order.
struct ShapedCluster {
    std::uint32_t start = 0, end = 0;  // bytes
    std::uint32_t glyph_begin = 0, glyph_count = 0;
    std::uint32_t item = 0;
    float advance = 0.0f;  // with letter and word spacing
    bool whitespace = false;
    bool newline = false;
    bool word_separator = false;
    bool break_before = false;  // a soft line break opportunity at `start`
};

// A run of clusters with one style, font, script and bidi level.
struct ShapedItem {
    std::uint32_t start = 0, end = 0;
    std::uint32_t cluster_begin = 0, cluster_end = 0;
    std::uint32_t style = 0;
    std::uint32_t font = 0;
    std::uint8_t level = 0;
    float font_size = 0.0f;
    float line_height = 0.0f;  // pixels
    RunMetrics metrics;
};

struct LineSpan {
    std::uint32_t cluster_begin = 0, cluster_end = 0;
    std::uint32_t text_start = 0;  // for empty lines
    BreakReason reason = BreakReason::None;
};

struct LayoutData {
    std::string text;
    bool rtl = false;
    bool quantize = true;
    std::vector<RunStyle> styles;
    std::vector<FontData> fonts;
    std::vector<ShapedItem> items;
    std::vector<ShapedCluster> shaped;
    std::vector<ShapedGlyph> shaped_glyphs;
    RunMetrics empty_metrics;  // of the default style, for an empty text
    float empty_line_height = 0.0f;
    bool breaks_known = false;

    std::vector<LineSpan> spans;
    std::vector<Line> lines;
    std::vector<GlyphRun> runs;
    std::vector<Glyph> glyphs;
    std::vector<Cluster> clusters;
    float width = 0.0f;
    float full_width = 0.0f;
    float height = 0.0f;
};

// The widest a line broken at `max_advance` may be: a small tolerance lets a
// sum of advances equal to the maximum fit. A NaN maximum gives NaN, which no
// width exceeds.
inline float line_limit(float max_advance) {
    return max_advance + std::abs(max_advance) * 1e-6f + 1e-4f;
}

// Line breaking and positioning (layout.cpp).
void break_lines(LayoutData& d, std::optional<float> max_advance);
void position_lines(LayoutData& d, std::optional<float> container, TextAlignment alignment);

}  // namespace vossmer::text
