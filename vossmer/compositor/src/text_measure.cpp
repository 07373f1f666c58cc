#include "vossmer-compositor/text_measure.hpp"

#include "vossmer-compositor/text_spec.hpp"

namespace vossmer::compositor {

TextMeasure TextMeasure::of(const TextSpec& spec) {
    TextMeasure m;
    m.max_lines = spec.max_lines;
    m.text = spec.text;
    m.features = spec.features;
    m.variations = spec.variations;
    m.family = spec.family;
    m.spans = spec.spans;
    m.size = spec.size;
    m.line_height = spec.line_height;
    m.weight = spec.weight;
    m.letter_spacing = spec.letter_spacing;
    m.word_spacing = spec.word_spacing;
    m.width = spec.width;
    m.italic = spec.italic;
    m.ellipsis = spec.ellipsis;
    m.underline = spec.underline;
    m.strikethrough = spec.strikethrough;
    m.nowrap = spec.nowrap;
    m.break_anywhere = spec.break_anywhere;
    m.align = spec.align;
    return m;
}

}  // namespace vossmer::compositor
