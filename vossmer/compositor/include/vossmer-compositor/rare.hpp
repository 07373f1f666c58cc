#pragma once
// The rarely used attributes of a node that do not depend on the message
// type: decoration, clip shapes and masks, transforms, identity keys,
// animation settings, the cursor and the two painters outside the scene.
// A view keeps them in a record created on first use; a mounted node always
// carries them, with these defaults when its view had none.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <vossmer-layout/geometry.hpp>
#include <vossmer-raster/geometry.hpp>
#include <vossmer-raster/paint.hpp>

#include "vossmer-compositor/anim_spec.hpp"
#include "vossmer-compositor/clip_shape.hpp"
#include "vossmer-compositor/decoration.hpp"
#include "vossmer-compositor/handlers.hpp"

namespace vossmer::compositor {

// The pointer cursor over a node; `unset` leaves the choice to the nodes below.
enum class Cursor : std::uint8_t {
    default_arrow = 0,
    pointing_hand = 1,
    text = 2,
    crosshair = 3,
    move = 4,
    grab = 5,
    grabbing = 6,
    not_allowed = 7,
    wait = 8,
    progress = 9,
    help = 10,
    column_resize = 11,
    row_resize = 12,
    east_west_resize = 13,
    north_south_resize = 14,
    north_east_south_west_resize = 15,
    north_west_south_east_resize = 16,
    zoom_in = 17,
    zoom_out = 18,
    unset = 19,
};

// How an image fills the node's rect; `automatic` behaves as `contain`.
enum class ImageFit : std::uint8_t { contain = 0, cover = 1, fill = 2, natural = 3, automatic = 4 };

// Distances a sticky node keeps from its clipping ancestor's viewport.
struct StickyOffsets {
    std::optional<float> top;
    std::optional<float> right;
    std::optional<float> bottom;
    std::optional<float> left;
    friend constexpr bool operator==(const StickyOffsets&, const StickyOffsets&) = default;
};

// The point a transform turns about: an offset in pixels plus a fraction of
// the node size (the centre is fractions 0.5, 0.5).
struct TransformOrigin {
    float offset_x = 0.0f;
    float offset_y = 0.0f;
    float fraction_x = 0.5f;
    float fraction_y = 0.5f;
    friend constexpr bool operator==(const TransformOrigin&, const TransformOrigin&) = default;
};

// A translation by a fraction of the node's width and height.
struct TranslateFraction {
    double x = 0.0;
    double y = 0.0;
    friend constexpr bool operator==(const TranslateFraction&, const TranslateFraction&) = default;
};

// Polymorphic only so that a view's rare record (which extends this with its
// message slots) becomes its mounted node's record without a copy.
struct RareAttrs {
    RareAttrs() = default;
    RareAttrs(const RareAttrs&) = default;
    RareAttrs(RareAttrs&&) = default;
    RareAttrs& operator=(const RareAttrs&) = default;
    RareAttrs& operator=(RareAttrs&&) = default;
    virtual ~RareAttrs() = default;

    // Shape and decoration. `corner_radii` (top-left, top-right, bottom-right,
    // bottom-left) overrides the uniform radius.
    std::optional<std::array<double, 4>> corner_radii;
    std::optional<ShadowSpec> shadow;
    std::vector<Effect> effects;
    std::optional<BorderSpec> border;
    std::optional<raster::Gradient> background_gradient;
    // Fill while the node is the drop target of a drag carrying a payload.
    std::optional<raster::Color> drop_background;
    std::optional<raster::BlendMode> blend;
    std::optional<raster::Image> image;
    ImageFit image_fit = ImageFit::automatic;
    std::optional<raster::Image> mask_image;
    std::vector<MaskLayer> masks;
    std::optional<MaskPlacement> mask_placement;
    // Accessible name when the node has no label and no text.
    std::optional<std::string> alt_text;

    // Clip shape, used when the node clips: the first present of path,
    // polygon, ellipse and inset; the reference box shrunk by `clip_box_inset`.
    std::optional<Insets> clip_inset;
    std::optional<ClipEllipse> clip_ellipse;
    std::optional<std::vector<PolygonPoint>> clip_polygon;
    raster::FillRule clip_polygon_fill_rule = raster::FillRule::non_zero;
    std::optional<std::string> clip_path;  // SVG path data
    raster::FillRule clip_path_fill_rule = raster::FillRule::non_zero;
    std::optional<Insets> clip_box_inset;

    // Transform and position.
    std::optional<raster::Affine> transform;
    std::optional<TranslateFraction> translate_fraction;
    std::optional<TransformOrigin> transform_origin;
    std::optional<StickyOffsets> sticky;

    // Identity and caching.
    std::optional<std::uint64_t> drag_payload;
    std::optional<std::uint64_t> focus_id;
    std::optional<std::uint64_t> selectable_id;
    std::optional<std::uint64_t> boundary_id;  // an explicit repaint boundary
    // Natural size of a childless node, for layout.
    std::optional<layout::Size<float>> intrinsic_size;
    std::optional<float> backdrop_blur;  // standard deviation

    // Animation.
    std::optional<AnimSpec> anim;
    std::optional<SizeAnimSpec> size_anim;
    std::optional<HeroSpec> hero;
    std::optional<RippleSpec> ripple;

    // Input and painting outside the scene.
    bool double_tap_defers_click = false;
    Cursor cursor = Cursor::unset;
    Painter over_painter;
    GpuPainter gpu_painter;
};

}  // namespace vossmer::compositor
