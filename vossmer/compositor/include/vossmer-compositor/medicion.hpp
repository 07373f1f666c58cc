#pragma once
// Sizing leaves for the layout pass: text leaves are laid out with the
// window's typesetter, leaves with a natural size (images, icons) keep its
// aspect ratio, every other leaf has no content. One measure function serves
// every pass, so every tree laid out from a view agrees with the drawn frame.

#include <vossmer-layout/geometry.hpp>
#include <vossmer-layout/tree.hpp>

#include "vossmer-compositor/id_map.hpp"
#include "vossmer-compositor/montaje.hpp"
#include "vossmer-compositor/text_measure.hpp"

namespace vossmer::text {
class Typesetter;
}

namespace vossmer::compositor {

// The content size of a text leaf, unrounded. The maximum line width is none
// with `nowrap`, else the known width + 1 (painting lays out at the node width
// + 1 too), else the available width (0 for min-content, none for
// max-content). The width is the widest line without trailing white space
// when there was a maximum, with it when there was none.
layout::Size<float> measure_text_node(text::Typesetter& typesetter, const TextMeasure& measure,
                                      const layout::OptionalSize& known,
                                      const layout::Size<layout::AvailableSpace>& available);

// The content size of a leaf with a natural size (each side taken as at least
// 0): a known side is kept; otherwise the width is the natural width under
// max-content, 0 under min-content and at most the available width under a
// definite one; the height follows the natural aspect ratio when both natural
// sides are positive, else it is the natural height.
layout::Size<float> measure_natural_size(NaturalSize natural, const layout::OptionalSize& known,
                                         const layout::Size<layout::AvailableSpace>& available);

// The measure function of a mounted tree's layout passes: leaves with a text
// measurement, then leaves with a natural size, then (0, 0).
class LeafMeasure {
  public:
    LeafMeasure(text::Typesetter& typesetter, const MountedMaps& maps)
        : typesetter_(typesetter), maps_(maps) {}

    layout::Size<float> operator()(const layout::OptionalSize& known,
                                   const layout::Size<layout::AvailableSpace>& available,
                                   layout::NodeId node) const;

  private:
    text::Typesetter& typesetter_;
    const MountedMaps& maps_;
};

}  // namespace vossmer::compositor
