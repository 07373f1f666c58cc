#pragma once
// Clip shapes and image masks of a node: the records only; painting gives
// them their geometry.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <vossmer-raster/paint.hpp>

namespace vossmer::compositor {

// Four sides in the order top, right, bottom, left, in pixels.
struct Insets {
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float left = 0.0f;
    friend constexpr bool operator==(const Insets&, const Insets&) = default;
};

// One radius of a clip ellipse: a sum of lengths, or a keyword chosen by
// `rule`, which is kept as given and truncated toward zero when used (0 the
// length, 1 closest side, 2 farthest side, 3 closest side on its own axis,
// any other value farthest side on its own axis).
struct EllipseRadius {
    float px = 0.0f;
    float percent_width = 0.0f;
    float percent_height = 0.0f;
    float percent_diagonal = 0.0f;
    float rule = 0.0f;
    friend constexpr bool operator==(const EllipseRadius&, const EllipseRadius&) = default;
};

struct ClipEllipse {
    // Centre, each coordinate in pixels plus a percentage of the box.
    float cx_px = 0.0f;
    float cx_percent = 0.0f;
    float cy_px = 0.0f;
    float cy_percent = 0.0f;
    EllipseRadius rx;
    EllipseRadius ry;
    friend constexpr bool operator==(const ClipEllipse&, const ClipEllipse&) = default;
};

// A polygon vertex, each coordinate in pixels plus a percentage of the box.
struct PolygonPoint {
    float x_px = 0.0f;
    float x_percent = 0.0f;
    float y_px = 0.0f;
    float y_percent = 0.0f;
    friend constexpr bool operator==(const PolygonPoint&, const PolygonPoint&) = default;
};

// How a further mask image combines with the mask built so far.
enum class MaskCompose : std::uint8_t { Add = 0, Subtract = 1, Intersect = 2, Exclude = 3 };

struct MaskLayer {
    raster::Image image;
    MaskCompose compose = MaskCompose::Add;
};

// The region a mask applies to.
enum class MaskBox : std::uint8_t { node_box = 0, inset_box = 1 };

// A mask tile length: `Percent` is of the box extent less the tile extent for
// positions, of the box extent for sizes.
struct MaskLength {
    enum class Kind : std::uint32_t { Auto = 0, Px = 1, Percent = 2 };
    Kind kind = Kind::Auto;
    float value = 0.0f;
    friend constexpr bool operator==(const MaskLength&, const MaskLength&) = default;
};

struct MaskSize {
    struct Explicit {
        MaskLength width;
        MaskLength height;
        friend constexpr bool operator==(const Explicit&, const Explicit&) = default;
    };
    struct Natural {
        friend constexpr bool operator==(const Natural&, const Natural&) = default;
    };
    struct Cover {
        friend constexpr bool operator==(const Cover&, const Cover&) = default;
    };
    struct Contain {
        friend constexpr bool operator==(const Contain&, const Contain&) = default;
    };
    std::variant<Explicit, Natural, Cover, Contain> value;
    friend bool operator==(const MaskSize&, const MaskSize&) = default;
};

// How mask images are sized and placed; without one, each image is stretched
// over the node box as a luminance mask.
struct MaskPlacement {
    MaskBox clip = MaskBox::node_box;
    Insets clip_insets;
    // 1: images are placed in the node box shrunk by `origin_insets`; any other
    // value: in the node box.
    std::uint32_t origin = 0;
    Insets origin_insets;
    MaskLength x;
    MaskLength y;
    MaskSize size;
    bool repeat_x = false;
    bool repeat_y = false;
    bool alpha = false;  // false: a luminance mask
    friend bool operator==(const MaskPlacement&, const MaskPlacement&) = default;
};

}  // namespace vossmer::compositor
