/*
 * Gives the TextMeasure part of a TextSpec, reached through a cast to const TextMeasure&.
 */
#include "vossmer-compositor/text_measure.hpp"

#include "vossmer-compositor/text_spec.hpp"

namespace vossmer::compositor {

TextMeasure TextMeasure::of(const TextSpec& spec) {
    return static_cast<const TextMeasure&>(spec);
}

}  // namespace vossmer::compositor
