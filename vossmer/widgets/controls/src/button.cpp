/*
 * Builds the layout style for a button: full parent width, 30 units tall, 10 units of padding left
 * and right, and content centred both ways.
 */
#include "vossmer-controls/button.hpp"

namespace vossmer::controls {

layout::Style button_style() {
    using layout::Dimension;
    layout::Style style;
    style.size = {Dimension::percent(1.0f), Dimension::length(30.0f)};
    style.padding.left = style.padding.right = Dimension::length(10.0f);
    style.align_items = layout::AlignItems::center;
    style.justify_content = layout::AlignContent::center;
    return style;
}

}  // namespace vossmer::controls
