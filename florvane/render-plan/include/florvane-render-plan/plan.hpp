#pragma once
// The drawing plan of one picture of the 2D map: flat lists of rectangles,
// quadrilaterals, characters and icon parts in plan units, with their bounding
// box. Built off the UI thread, then shared read-only.
//
// Drawing contract: `quads` and `polygons` are each sorted by depth ascending and
// drawn merged by depth (a quad before a polygon of equal depth, larger depth in
// front); then every sprite primitive and then every glyph, in list order.

#include <florvane-iso/iso.hpp>

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

namespace florvane {

// Red, green, blue, alpha; nominally in 0..1.
using Rgba = std::array<float, 4>;

// An axis-aligned filled rectangle; (x, y) is its top-left corner.
struct Quad {
    Rgba rgba{};
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    float depth = 0;
    bool operator==(const Quad&) const = default;
};

// A filled quadrilateral through its four corners in emission order.
struct Polygon {
    std::array<PlanPoint, 4> points{};
    Rgba rgba{};
    float depth = 0;
    bool operator==(const Polygon&) const = default;
};

// One character; (x, y) is the top-left corner of its text block. Glyphs are
// drawn last in list order, so `depth` orders nothing when drawing.
struct Glyph {
    std::uint32_t ch = 0;
    float x = 0;
    float y = 0;
    float size = 0;
    Rgba rgba{};
    float depth = 0;
    bool operator==(const Glyph&) const = default;
};

namespace sprite {
// A closed polygon, filled; drawn only with at least three points.
struct Fill {
    std::vector<PlanPoint> points;
    Rgba rgba{};
    bool operator==(const Fill&) const = default;
};
// An open polyline stroked at `width`; drawn only with at least two points.
struct Stroke {
    std::vector<PlanPoint> points;
    Rgba rgba{};
    float width = 0;
    bool operator==(const Stroke&) const = default;
};
// A filled circle.
struct Disc {
    Rgba rgba{};
    PlanPoint center;
    float radius = 0;
    bool operator==(const Disc&) const = default;
};
}  // namespace sprite

// One part of a concept icon; icons have no depth and keep emission order.
using SpritePrim = std::variant<sprite::Fill, sprite::Stroke, sprite::Disc>;

// A box of plan space: the bounds of a plan, or the visible window to cull to.
struct Viewport {
    float min_x = 0;
    float min_y = 0;
    float max_x = 0;
    float max_y = 0;
    bool operator==(const Viewport&) const = default;
};

struct RenderPlan {
    std::vector<Quad> quads;        // by depth ascending, stable
    std::vector<Polygon> polygons;  // by depth ascending, stable
    std::vector<Glyph> glyphs;      // emission order
    std::vector<SpritePrim> sprites;
    // Smallest box holding every quad rectangle and polygon corner (glyphs and
    // sprites do not count); all zero without quads and polygons.
    Viewport bounds;

    bool operator==(const RenderPlan&) const = default;
};

// The box of the quads and polygons of a plan; NaN coordinates are skipped, and
// a plan without quads and polygons gives (0, 0, 0, 0).
Viewport plan_bounds(const std::vector<Quad>& quads, const std::vector<Polygon>& polygons);

}  // namespace florvane
