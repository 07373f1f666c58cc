#pragma once
// The text of a view: its measured part (content, font and line-layout
// attributes) and how it is coloured. Owned by its view; copies are deep.

#include <optional>
#include <vector>

#include <vossmer-raster/paint.hpp>
#include <vossmer-text/style.hpp>

#include "vossmer-compositor/text_measure.hpp"

namespace vossmer::compositor {

struct TextSpec : TextMeasure {
    // Coloured runs; a text with runs is not measured (its style sizes it).
    std::optional<std::vector<text::ColoredRun>> runs;
    raster::Color color;

    friend bool operator==(const TextSpec&, const TextSpec&) = default;
};

}  // namespace vossmer::compositor
