#pragma once
// The style record of a layout node: the CSS box, flexbox and grid properties
// the engine understands. Defaults follow CSS, except `display`, which is flex,
// and `box_sizing`, which is border-box, as user interfaces expect.

#include <cstdint>
#include <optional>
#include <vector>

#include "suite-base/saturate.hpp"
#include "vossmer-layout/geometry.hpp"

namespace vossmer::layout {

// A percentage (`fraction` of 1) of a reference length as browsers resolve it:
// truncated towards zero to a 64th of a pixel, the unit they lay boxes out in,
// so that boxes sized by percentages land where a browser puts them. NaN
// gives zero.
constexpr float percent_of(float fraction, float reference) {
    double px = static_cast<double>(fraction) * reference * 64.0;
    // A fraction such as 0.7f is a hair off its decimal value: a product
    // that is a whole number of 64ths must not lose one.
    const double magnitude = px < 0 ? -px : px;
    const double nudge = 1e-6 * (magnitude > 1.0 ? magnitude : 1.0);
    px += px < 0 ? -nudge : nudge;
    return static_cast<float>(suite::saturate_cast<int64_t>(px)) / 64.0f;
}

// A length that may also be a percentage (of the containing block) or auto.
// Percentages are stored as fractions: 50% is 0.5.
struct Dimension {
    enum class Kind : uint8_t { auto_, length, percent };
    Kind kind = Kind::auto_;
    float value = 0.0f;

    static constexpr Dimension automatic() { return {}; }
    static constexpr Dimension length(float px) { return {Kind::length, px}; }
    static constexpr Dimension percent(float fraction) { return {Kind::percent, fraction}; }
    constexpr bool is_auto() const { return kind == Kind::auto_; }
    // The value in pixels against a reference length; nothing for auto, or for a
    // percentage of an unknown reference.
    constexpr std::optional<float> resolve(std::optional<float> reference) const {
        switch (kind) {
            case Kind::length:
                return value;
            case Kind::percent:
                if (reference) return percent_of(value, *reference);
                return std::nullopt;
            case Kind::auto_:
                break;
        }
        return std::nullopt;
    }
    friend constexpr bool operator==(const Dimension&, const Dimension&) = default;
};

enum class Display : uint8_t { flex, grid, block, none };
enum class Position : uint8_t { relative, absolute };
enum class BoxSizing : uint8_t { border_box, content_box };
enum class FlexDirection : uint8_t { row, column, row_reverse, column_reverse };
enum class FlexWrap : uint8_t { no_wrap, wrap, wrap_reverse };

// What happens to content that overflows the box. The engine does not clip or
// scroll, but a scroll container (hidden or scroll) has no automatic minimum
// size as a flex or grid item, so it can shrink below its content.
enum class Overflow : uint8_t { visible, clip, hidden, scroll };

// align-items, align-self, justify-items, justify-self. Absent (std::nullopt in
// the style) is CSS `normal`, which behaves as stretch for items and as start
// for absolutely positioned boxes.
enum class AlignItems : uint8_t { start, end, flex_start, flex_end, center, baseline, stretch };

// align-content and justify-content. Absent is CSS `normal`.
enum class AlignContent : uint8_t {
    start,
    end,
    flex_start,
    flex_end,
    center,
    stretch,
    space_between,
    space_around,
    space_evenly
};

// One bound of a grid track sizing function.
struct TrackBound {
    enum class Kind : uint8_t { length, percent, fr, auto_, min_content, max_content };
    Kind kind = Kind::auto_;
    float value = 0.0f;  // pixels, fraction (percent) or flex factor (fr)

    friend constexpr bool operator==(const TrackBound&, const TrackBound&) = default;
};

// A track sizing function: minmax(min, max). A single value `v` is minmax(v, v),
// except `1fr`, which is minmax(auto, 1fr); a flexible minimum is not valid CSS
// and is treated as auto.
struct TrackSize {
    TrackBound min;
    TrackBound max;

    static constexpr TrackSize length(float px) {
        return {{TrackBound::Kind::length, px}, {TrackBound::Kind::length, px}};
    }
    static constexpr TrackSize percent(float f) {
        return {{TrackBound::Kind::percent, f}, {TrackBound::Kind::percent, f}};
    }
    static constexpr TrackSize fr(float factor) { return {{}, {TrackBound::Kind::fr, factor}}; }
    static constexpr TrackSize automatic() { return {}; }
    static constexpr TrackSize min_content() {
        return {{TrackBound::Kind::min_content, 0}, {TrackBound::Kind::min_content, 0}};
    }
    static constexpr TrackSize max_content() {
        return {{TrackBound::Kind::max_content, 0}, {TrackBound::Kind::max_content, 0}};
    }
    static constexpr TrackSize minmax(TrackBound min, TrackBound max) { return {min, max}; }
    friend constexpr bool operator==(const TrackSize&, const TrackSize&) = default;
};

// One end of an item's placement on a grid axis: auto, a line number (1-based;
// negative counts from the end of the explicit grid) or a span.
struct GridPlacement {
    enum class Kind : uint8_t { auto_, line, span };
    Kind kind = Kind::auto_;
    int16_t value = 0;

    static constexpr GridPlacement automatic() { return {}; }
    static constexpr GridPlacement line(int16_t n) { return {Kind::line, n}; }
    static constexpr GridPlacement span(int16_t n) { return {Kind::span, n}; }
    friend constexpr bool operator==(const GridPlacement&, const GridPlacement&) = default;
};

struct GridLine {
    GridPlacement start;
    GridPlacement end;
    friend constexpr bool operator==(const GridLine&, const GridLine&) = default;
};

enum class GridAutoFlow : uint8_t { row, column, row_dense, column_dense };

struct Style {
    Display display = Display::flex;
    Position position = Position::relative;
    BoxSizing box_sizing = BoxSizing::border_box;

    // Offsets of an absolutely positioned box from its parent's padding box;
    // ignored for relatively positioned boxes.
    Edges<Dimension> inset{};
    Size<Dimension> size{};
    Size<Dimension> min_size{};
    Size<Dimension> max_size{};
    // Width divided by height.
    std::optional<float> aspect_ratio;
    // Horizontal (x) and vertical (y) overflow.
    Point<Overflow> overflow{};

    Edges<Dimension> margin{Dimension::length(0), Dimension::length(0), Dimension::length(0),
                            Dimension::length(0)};
    // Padding and border take no auto: an auto value counts as zero.
    Edges<Dimension> padding{Dimension::length(0), Dimension::length(0), Dimension::length(0),
                             Dimension::length(0)};
    Edges<Dimension> border{Dimension::length(0), Dimension::length(0), Dimension::length(0),
                            Dimension::length(0)};

    std::optional<AlignItems> align_items;
    std::optional<AlignItems> align_self;
    std::optional<AlignItems> justify_items;
    std::optional<AlignItems> justify_self;
    std::optional<AlignContent> align_content;
    std::optional<AlignContent> justify_content;
    // Column gap (width) and row gap (height).
    Size<Dimension> gap{Dimension::length(0), Dimension::length(0)};

    FlexDirection flex_direction = FlexDirection::row;
    FlexWrap flex_wrap = FlexWrap::no_wrap;
    Dimension flex_basis{};
    float flex_grow = 0.0f;
    float flex_shrink = 1.0f;

    std::vector<TrackSize> grid_template_rows;
    std::vector<TrackSize> grid_template_columns;
    std::vector<TrackSize> grid_auto_rows;
    std::vector<TrackSize> grid_auto_columns;
    GridAutoFlow grid_auto_flow = GridAutoFlow::row;
    GridLine grid_row{};
    GridLine grid_column{};

    friend bool operator==(const Style&, const Style&) = default;
};

}  // namespace vossmer::layout
