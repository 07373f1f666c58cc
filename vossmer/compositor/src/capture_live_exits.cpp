/*
 * Snapshots each live exit node that the registry reports. The node's subtree is painted with the
 * identity transform into a fresh `Scene`. The registry then stores that picture under the exit's
 * key, together with the node's layout centre and its anim.
 */
#include "vossmer-compositor/capture_live_exits.hpp"

#include <memory>
#include <utility>

#include <suite-base/check.hpp>

#include "vossmer-compositor/render/rango.hpp"

namespace vossmer::compositor {

void capture_live_exits(AnimRegistry& registry, MutableNodes nodes, const ComputedLayout& layout,
                        text::Typesetter& typesetter, std::optional<std::size_t> hovered,
                        std::optional<std::size_t> drop_target) {
    for (const LiveExitNode& live : AnimRegistry::live_exit_nodes(nodes)) {
        NodeBase& node = nodes[live.index];
        // The underlay is moved out for the paint and put back after it, so the picture is painted
        // without it.
        std::shared_ptr<const raster::Scene> underlay = std::move(node.underlay);
        raster::Scene picture;
        raster::Affine transform = raster::Affine::identity();
        rango::paint_range(picture, nodes, layout, typesetter, hovered, drop_target, live.index, live.end,
                           transform);
        node.underlay = std::move(underlay);
        // With x=10 and w=20, cx is 20. The centre stays (0, 0) when the node has no rect.
        float cx = 0.0f, cy = 0.0f;
        if (const std::optional<Rect> r = layout.get(node.layout_node)) {
            cx = r->x + r->w / 2.0f;
            cy = r->y + r->h / 2.0f;
        }
        suite::check(node.rare_box && node.rare_box->anim, "nodo exit lleva anim");
        registry.store_live_exit(live.key, std::move(picture), cx, cy, *node.rare_box->anim);
    }
}

}  // namespace vossmer::compositor
