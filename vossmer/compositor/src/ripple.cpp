/*
 * Animates expanding circular splashes, each clipped to the shape of the node it belongs to.
 * trigger records a splash tied to a ripple key and to a point relative to that node. paint drops
 * finished splashes and finds each remaining one's node by key. It then draws a growing, fading
 * circle inside the node's rounded rectangle.
 */
#include "vossmer-compositor/ripple.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include <vossmer-motion/tween.hpp>

#include "vossmer-compositor/render/geometria.hpp"

namespace vossmer::compositor {

namespace {

// The first node whose ripple spec has `key`.
std::optional<std::size_t> ripple_node(BaseNodes nodes, std::uint64_t key) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const NodeBase& node = nodes[i];
        if (node.rare_box && node.rare_box->ripple && node.rare_box->ripple->key == key) return i;
    }
    return std::nullopt;
}

}  // namespace

float Splash::raw(Instant now) const {
    // Progress is linear here; the easing is applied later, to the radius only.
    return motion::progress_at(start, duration, motion::linear, now);
}

void RippleRegistry::trigger(std::uint64_t key, float x, float y, raster::Color colour,
                             std::chrono::nanoseconds duration, Instant now) {
    // The field order is start, duration, easing, key, colour, centre.
    splashes_.push_back({now, duration, motion::ease_out_cubic, key, colour, {x, y}});
}

bool RippleRegistry::paint(raster::Scene& scene, BaseNodes nodes, const ComputedLayout& layout, Instant now) {
    std::erase_if(splashes_, [&](const Splash& s) { return s.done(now); });
    // From here on the result is true while any splash remains, even one whose node is missing or
    // empty this frame.
    if (splashes_.empty()) return false;
    for (const Splash& splash : splashes_) {
        const std::optional<std::size_t> index = ripple_node(nodes, splash.key);
        if (!index) continue;
        const NodeBase& node = nodes[*index];
        const std::optional<Rect> r = layout.get(node.layout_node);
        // The negated tests also skip NaN sizes.
        if (!r || !(r->w > 0.0f) || !(r->h > 0.0f)) continue;
        const double cx = double(r->x) + splash.centre.x;
        const double cy = double(r->y) + splash.centre.y;
        const double x1 = double(r->x) + r->w;
        const double y1 = double(r->y) + r->h;
        double reach = 0.0;
        for (const auto& [x, y] : {std::pair{double(r->x), double(r->y)}, std::pair{x1, double(r->y)},
                                   std::pair{double(r->x), y1}, std::pair{x1, y1}})
            reach = std::max(reach, std::hypot(x - cx, y - cy));
        const float p = splash.raw(now);
        const double radius = double(splash.easing(p)) * reach;
        if (!(radius > 0.0)) continue;
        // Opacity falls linearly with raw progress, while the radius follows the easing.
        const float alpha = (1.0f - p) * splash.colour.a;
        if (!(alpha > 0.0f)) continue;
        // The clip keeps the circle inside the node's rounded corners; it is popped right after
        // the fill.
        scene.push_clip_layer(
            raster::Affine::identity(),
            geometria::node_rrect(r->x, r->y, x1, y1, node.radius, node.rare().corner_radii, 0.0));
        raster::Color colour = splash.colour;
        colour.a = alpha;
        scene.fill(raster::FillRule::non_zero, raster::Affine::identity(), colour, std::nullopt,
                   raster::Circle{{cx, cy}, radius});
        scene.pop_layer();
    }
    return true;
}

}  // namespace vossmer::compositor
