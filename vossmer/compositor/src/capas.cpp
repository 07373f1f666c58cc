/*
 * Finds and paints what is drawn above the main scene. That is each over-layer subtree, the nodes
 * from an `over_layer` node up to its `subtree_end`, plus single nodes that carry an
 * `over_painter`. `over_bbox` unites their rects, grown by shadows, into one padded box. The
 * `paint_*` functions run the layer painting, the per-node over painters or the GPU painters. Any
 * node without a rect in the `ComputedLayout` is skipped.
 */
#include "vossmer-compositor/capas.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <suite-base/utf8.hpp>
#include <vossmer-raster/geometry.hpp>

#include "decimal.hpp"
#include "vossmer-compositor/render/rango.hpp"

namespace vossmer::compositor::capas {

// Edge-wise union, e.g. (0,0,10,10) and (5,-2,20,8) give (0,-2,20,10).
raster::Rect unite_boxes(const raster::Rect& a, const raster::Rect& b) {
    return {std::fmin(a.x0, b.x0), std::fmin(a.y0, b.y0), std::fmax(a.x1, b.x1), std::fmax(a.y1, b.y1)};
}

namespace {

// The node's rect grown by its shadow: the offset box widened by 3 * blur +
// spread, computed in float.
raster::Rect contribution(const NodeBase& node, const Rect& r) {
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    const std::optional<ShadowSpec>& shadow = node.rare().shadow;
    if (!shadow) return {x0, y0, x1, y1};
    // With blur 2, spread 1 and offset_x 4 on x0=0, x1=10, g is 7, so the box spans x from -3 to
    // 21.
    const auto g = static_cast<float>(3.0 * shadow->blur + shadow->spread);
    const auto dx = static_cast<float>(shadow->offset_x);
    const auto dy = static_cast<float>(shadow->offset_y);
    return {std::fmin(x0, x0 + dx - g), std::fmin(y0, y0 + dy - g), std::fmax(x1, x1 + dx + g),
            std::fmax(y1, y1 + dy + g)};
}

// A NaN coordinate of either side keeps the other's.
void unite(std::optional<raster::Rect>& acc, const raster::Rect& b) {
    acc = acc ? unite_boxes(*acc, b) : b;
}

}  // namespace

// Covers every node of each over-layer subtree and any `over_painter` node outside one. Returns
// nullopt when none of them has a rect.
std::optional<raster::Rect> over_bbox(BaseNodes nodes, const ComputedLayout& layout) {
    constexpr float margin = 8.0f;
    const std::size_t n = nodes.size();
    std::optional<raster::Rect> acc;
    for (std::size_t k = 0; k < n;) {
        const NodeBase& node = nodes[k];
        if (node.over_layer) {
            // Clamped so that a `subtree_end` past the list stays in range.
            const std::size_t end = std::min(node.subtree_end, n);
            for (std::size_t j = k; j < end; ++j)
                if (const std::optional<Rect> r = layout.get(nodes[j].layout_node))
                    unite(acc, contribution(nodes[j], *r));
            // Skips the subtree just united. `max` keeps the loop moving even when `subtree_end`
            // is not past k.
            k = std::max(k + 1, node.subtree_end);
            continue;
        }
        if (node.rare().over_painter)
            if (const std::optional<Rect> r = layout.get(node.layout_node))
                unite(acc, contribution(node, *r));
        ++k;
    }
    if (!acc) return std::nullopt;
    const auto f = [](double v) { return static_cast<float>(v); };
    // Each edge is pushed out by `margin`, e.g. a union from x=10 to x=50 becomes 2 to 58.
    return raster::Rect{f(acc->x0) - margin, f(acc->y0) - margin, f(acc->x1) + margin, f(acc->y1) + margin};
}

// Paints each outermost over-layer subtree in node order, moved by (-ox, -oy). Over layers nested
// inside one are painted with it, since the loop jumps to its `subtree_end`. Returns whether any
// layer was painted.
bool paint_over_layers_at(raster::Scene& scene, BaseNodes nodes, const ComputedLayout& layout,
                          text::Typesetter& typesetter, std::optional<std::size_t> hovered,
                          std::optional<std::size_t> drop_target, float ox, float oy) {
    const bool debug = debug_over_enabled();
    const std::size_t n = nodes.size();
    std::size_t painted = 0;
    for (std::size_t k = 0; k < n;) {
        const NodeBase& node = nodes[k];
        if (!node.over_layer) {
            ++k;
            continue;
        }
        if (debug)
            std::fprintf(
                stderr, "%s\n",
                debug_line_layer(painted, k, node.subtree_end, layout.get(node.layout_node)).c_str());
        raster::Affine transform = raster::Affine::translate(-double{ox}, -double{oy});
        rango::paint_range(scene, nodes, layout, typesetter, hovered, drop_target, k, node.subtree_end,
                           transform);
        ++painted;
        k = std::max(k + 1, node.subtree_end);
    }
    if (debug) std::fprintf(stderr, "%s\n", debug_line_total(painted, n).c_str());
    return painted > 0;
}

// Runs every node's `over_painter`, inside an over layer or not, with its rect moved by (-ox,
// -oy). A rect at x=100 with ox=40 is passed at x=60.
bool paint_over_at(raster::Scene& scene, BaseNodes nodes, const ComputedLayout& layout,
                   text::Typesetter& typesetter, float ox, float oy) {
    bool ran = false;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const Painter& painter = nodes[k].rare().over_painter;
        if (!painter) continue;
        const std::optional<Rect> r = layout.get(nodes[k].layout_node);
        if (!r) continue;
        (*painter)(scene, typesetter, Rect{r->x - ox, r->y - oy, r->w, r->h});
        ran = true;
    }
    return ran;
}

// Same walk for `gpu_painter`, but the rect is passed unshifted, together with the target's width
// and height.
bool paint_gpu(BaseNodes nodes, const ComputedLayout& layout, const gpu::Device& device,
               const gpu::Queue& queue, gpu::CommandEncoder& encoder, const gpu::TextureView& target,
               std::uint32_t width, std::uint32_t height) {
    bool ran = false;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const GpuPainter& painter = nodes[k].rare().gpu_painter;
        if (!painter) continue;
        const std::optional<Rect> r = layout.get(nodes[k].layout_node);
        if (!r) continue;
        (*painter)(device, queue, encoder, target, *r, width, height);
        ran = true;
    }
    return ran;
}

bool has_gpu_painter(BaseNodes nodes) {
    for (std::size_t k = 0; k < nodes.size(); ++k)
        if (nodes[k].rare().gpu_painter) return true;
    return false;
}

bool has_over_painter(BaseNodes nodes) {
    for (std::size_t k = 0; k < nodes.size(); ++k)
        if (nodes[k].over_layer || nodes[k].rare().over_painter) return true;
    return false;
}

bool debug_over_enabled() {
    // Read once, on the first call, so later changes to the environment are not seen. Any valid
    // UTF-8 value turns logging on.
    static const bool enabled = [] {
        const char* value = std::getenv("VOSSMER_DEBUG_OVER");
        return value != nullptr && suite::is_valid_utf8(value);
    }();
    return enabled;
}

// x=1, y=0.5, w=20, h=3 gives "Some(Rect { x: 1.0, y: 0.5, w: 20.0, h: 3.0 })".
std::string debug_rect(std::optional<Rect> rect) {
    if (!rect) return "None";
    std::string out;
    const auto field = [&](std::string_view name, float v) {
        out += name;
        detail::append_shortest_point(out, v);
    };
    field("Some(Rect { x: ", rect->x);
    field(", y: ", rect->y);
    field(", w: ", rect->w);
    field(", h: ", rect->h);
    out += " })";
    return out;
}

std::string debug_line_layer(std::size_t painted_before, std::size_t index, std::size_t subtree_end,
                             std::optional<Rect> rect) {
    return "[over] capa #" + std::to_string(painted_before) + " idx=" + std::to_string(index) +
           " subtree_end=" + std::to_string(subtree_end) + " rect=" + debug_rect(rect);
}

std::string debug_line_total(std::size_t painted, std::size_t nodes) {
    return "[over] total capas over pintadas: " + std::to_string(painted) +
           " (nodos=" + std::to_string(nodes) + ")";
}

}  // namespace vossmer::compositor::capas
