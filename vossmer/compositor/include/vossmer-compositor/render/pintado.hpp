#pragma once
// What painting derives from a node's rare attributes: its transform, its
// clip shape and its image mask.

#include <cstddef>
#include <expected>
#include <optional>
#include <vector>

#include <vossmer-raster/geometry.hpp>
#include <vossmer-raster/paint.hpp>
#include <vossmer-raster/scene.hpp>

#include "vossmer-compositor/clip_shape.hpp"
#include "vossmer-compositor/rare.hpp"
#include "vossmer-compositor/rect.hpp"
#include "vossmer-compositor/render/svg_path.hpp"

namespace vossmer::compositor::pintado {

// The node transform about its origin: none when neither `transform` nor
// `translate_fraction` is given (the origin alone is nothing). The
// translation fraction is of the node size; the origin is the offset plus a
// fraction of the size (the centre by default).
std::optional<raster::Affine> resolve_node_transform(
    const std::optional<raster::Affine>& transform,
    const std::optional<TranslateFraction>& translate_fraction,
    const std::optional<TransformOrigin>& transform_origin, const Rect& rect);

// The box clip shapes are measured in: the node rect shrunk by the insets,
// each side at least 0 (a NaN side stays NaN).
struct ClipBox {
    double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
    friend bool operator==(const ClipBox&, const ClipBox&) = default;
};
ClipBox clip_reference_box(const Rect& rect, const std::optional<Insets>& clip_box_inset);

// A shape to clip with and its fill rule.
struct ClipShape {
    raster::Shape shape;
    raster::FillRule rule = raster::FillRule::non_zero;
};

// The clip shape of a clipping node, in window pixels: the first present of
// its path, polygon, ellipse and inset rectangle, else its reference box.
// Path data that do not parse give their error (the node does not clip).
[[nodiscard]] std::expected<ClipShape, PathDataError> build_clip_shape(const Rect& rect,
                                                                       const RareAttrs& rare);

// A masked node's mask, kept from when its content layer opens until it
// closes.
struct MaskRecord {
    raster::Image image;
    std::vector<MaskLayer> masks;
    raster::Rect box;  // the node box
    raster::Affine transform;
    std::optional<MaskPlacement> placement;
};

// The size of one mask tile for a placement's `size` in a box of `bw` × `bh`,
// for an image of `iw` × `ih` pixels (each at least 1).
raster::Point mask_tile_size(const MaskSize& size, double iw, double ih, double bw, double bh);

// The positions of the tiles along one axis: the start from `position`
// (against extent - tile), stepped back by whole tiles below 0 and repeated
// while inside the extent when `repeat`, at most 4096 of them. `tile` must
// be positive (draw_mask_layer skips tiles of half a pixel or less first).
struct TileRun {
    double first = 0.0;
    std::size_t count = 0;
    friend bool operator==(const TileRun&, const TileRun&) = default;
};
TileRun mask_tile_run(const MaskLength& position, double tile, double extent, bool repeat);

// Draws one mask image into `box` under `transform`: stretched over the box
// without a placement, else placed and tiled as the placement says. A
// repeated axis is one fill whose image brush repeats, spanning exactly the
// tile positions; tiles of half a pixel or less draw nothing.
void draw_mask_layer(raster::Scene& scene, const raster::Image& image, const raster::Rect& box,
                     const raster::Affine& transform, const std::optional<MaskPlacement>& placement);

// Closes a masked node's mask: pushes the mask layer (destination-in for an
// alpha mask with a placement, else luminance), draws the mask images with
// their compose modes and pops it. The caller pops the content layer next.
void paint_mask_close(raster::Scene& scene, const MaskRecord& record);

}  // namespace vossmer::compositor::pintado
