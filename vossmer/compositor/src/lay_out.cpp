/*
 * Lays out the tree from the mounted root at the given size, measuring leaves through the
 * typesetter and the mounted maps and handing the optional earlier result on.
 */
#include "vossmer-compositor/lay_out.hpp"

namespace vossmer::compositor {

ComputedLayout lay_out(layout::LayoutTree& tree, const MountedMaps& mounted, float width, float height,
                       text::Typesetter& typesetter, std::optional<ComputedLayout> storage) {
    const LeafMeasure measure(typesetter, mounted);
    return compute_with_measure_reciclando(tree, mounted.root, width, height, measure, std::move(storage));
}

}  // namespace vossmer::compositor
