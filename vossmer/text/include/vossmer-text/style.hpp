#pragma once
// Small value records that say how a text is aligned and coloured; shared by the
// typesetter, the drawing functions and the view tree's text specification.

#include <cstdint>
#include <optional>
#include <string>

namespace vossmer::text {

// Horizontal alignment of the lines of a layout. Justify stretches every line
// but the last one of a paragraph.
enum class TextAlignment : std::uint8_t { Start = 0, Center = 1, End = 2, Justify = 3 };

// The colour of a run of a rich layout: sRGB, straight alpha, components 0..1.
struct RunBrush {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
    bool operator==(const RunBrush&) const = default;
};

// A byte range [start, end) of a text drawn with its own brush.
struct ColoredRun {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    RunBrush brush;
    bool operator==(const ColoredRun&) const = default;
};

// A byte range [start, end) of a rich text with the attributes it overrides;
// absent attributes inherit the defaults of the layout.
struct TextSpan {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::optional<float> size;
    std::optional<float> weight;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikethrough;
    std::optional<RunBrush> color;
    std::optional<std::string> family;
    bool operator==(const TextSpan&) const = default;
};

}  // namespace vossmer::text
