#pragma once
// What the layout pass needs to size a text leaf: an owned copy of the
// size-relevant part of its text (colour and runs do not change the size).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <vossmer-text/style.hpp>

namespace vossmer::compositor {

struct TextSpec;

struct TextMeasure {
    std::optional<std::size_t> max_lines;
    std::string text;
    std::string features;
    std::string variations;
    std::optional<std::string> family;
    std::optional<std::vector<text::TextSpan>> spans;
    float size = 0.0f;
    float line_height = 1.2f;
    float weight = 400.0f;
    float letter_spacing = 0.0f;
    float word_spacing = 0.0f;
    float width = 100.0f;
    bool italic = false;
    bool ellipsis = false;
    bool underline = false;
    bool strikethrough = false;
    bool nowrap = false;
    bool break_anywhere = false;
    text::TextAlignment align = text::TextAlignment::Start;

    // A copy of the text's measurement inputs.
    static TextMeasure of(const TextSpec& spec);
    friend bool operator==(const TextMeasure&, const TextMeasure&) = default;
};

}  // namespace vossmer::compositor
