#pragma once
// The text of a view: content, font and line-layout attributes, and how it is
// coloured. Owned by its view; copies are deep.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <vossmer-raster/paint.hpp>
#include <vossmer-text/style.hpp>

namespace vossmer::compositor {

struct TextSpec {
    // Limit on the number of lines; with `ellipsis` the text is shortened to fit.
    std::optional<std::size_t> max_lines;
    std::string text;
    std::string features;    // font feature settings
    std::string variations;  // font variation settings
    // Absent: the typesetter's default sans-serif family.
    std::optional<std::string> family;
    // Coloured runs; a text with runs is not measured (its style sizes it).
    std::optional<std::vector<text::ColoredRun>> runs;
    // Rich spans; when present and not empty they take over layout.
    std::optional<std::vector<text::TextSpan>> spans;
    raster::Color color;
    float size = 0.0f;
    float weight = 400.0f;
    float line_height = 1.2f;  // factor of `size`
    float letter_spacing = 0.0f;
    float word_spacing = 0.0f;
    float width = 100.0f;  // font stretch in percent
    bool italic = false;
    bool ellipsis = false;
    bool underline = false;
    bool strikethrough = false;
    bool nowrap = false;          // true: only hard line breaks
    bool break_anywhere = false;  // a line may break inside a word
    text::TextAlignment align = text::TextAlignment::Start;

    friend bool operator==(const TextSpec&, const TextSpec&) = default;
};

}  // namespace vossmer::compositor
