/*
 * Tests pintado::build_clip_shape, which turns a node's rect and its clip attributes into a raster
 * shape with a fill rule, or into nothing when a path string does not parse. Insets are given top,
 * right, bottom, left, and a rect result is two corners, x0, y0, x1, y1. Every shape is placed in
 * the box left after clip_box_inset, and when several clip attributes are set one of them takes
 * precedence.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "path_text.hpp"
#include "vossmer-compositor/render/pintado.hpp"

namespace vossmer::compositor {
namespace {

using testing::path_text;

TEST(ClipShape, OversizedBoxInsetLeavesAnEmptyBox) {
    RareAttrs rare;
    rare.clip_box_inset = Insets{30, 80, 30, 80};
    // Left and right insets of 80 exceed the width of 100: x0 = 10 + 80 = 90 and the far edge is
    // held at 90, while y0 = 20 + 30 = 50 holds y1 at 50, leaving an empty box.
    const auto shape = pintado::build_clip_shape(Rect{10, 20, 100, 40}, rare);
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(std::get<raster::Rect>(shape->shape), (raster::Rect{90, 50, 90, 50}));
}

TEST(ClipShape, PolygonInPercentOfTheBox) {
    RareAttrs rare;
    // Each point is an x length, x percent, y length and y percent of the box: 0 + 50 % of 200
    // from (10, 20) gives (110, 20).
    rare.clip_polygon = std::vector<PolygonPoint>{{0, 50, 0, 0}, {0, 100, 0, 100}, {0, 0, 0, 100}};
    rare.clip_polygon_fill_rule = raster::FillRule::even_odd;
    const auto shape = pintado::build_clip_shape(Rect{10, 20, 200, 100}, rare);
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(path_text(std::get<raster::BezPath>(shape->shape)), "M110,20 L210,120 L10,120 Z");
    EXPECT_EQ(shape->rule, raster::FillRule::even_odd);

    // An empty polygon still yields a shape, an empty path, not nothing.
    rare.clip_polygon->clear();
    const auto empty = pintado::build_clip_shape(Rect{10, 20, 200, 100}, rare);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(std::get<raster::BezPath>(empty->shape).empty());
}

TEST(ClipShape, EllipseRadiusRules) {
    // A 200 × 100 box at the origin, centred at (25 %, 25 %) = (50, 25):
    // x sides 50 and 150 away, y sides 25 and 75.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float rule;
        double rx, ry;  // each radius with this rule
    };
    // The length rule sums 7 with 10 % of the width (20), of the height (10) and of √((200² +
    // 100²) / 2) ≈ 158.11 (15.811). Other rules are picked by the value truncated toward zero, and
    // values above 4 act as 4.
    const Case cases[] = {
        {"length", 0, 7 + 20 + 10 + 15.811, 7 + 20 + 10 + 15.811},
        {"closest side of all four", 1, 25, 25},
        {"farthest side of all four", 2, 150, 150},
        {"closest side on its axis", 3, 50, 25},
        {"farthest side on its axis", 4, 150, 75},
        {"any other value", 17, 150, 75},
        {"truncated toward zero", 2.9f, 150, 150},
        {"negative fraction truncates to the length", -0.5f, 52.811, 52.811},
        {"NaN is the length", nan, 52.811, 52.811},
        {"huge saturates", 1e20f, 150, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EllipseRadius r{7, 10, 10, 10, c.rule};
        RareAttrs rare;
        rare.clip_ellipse = ClipEllipse{0, 25, 0, 25, r, r};
        const auto shape = pintado::build_clip_shape(Rect{0, 0, 200, 100}, rare);
        ASSERT_TRUE(shape.has_value());
        const auto& e = std::get<raster::Ellipse>(shape->shape);
        EXPECT_EQ(e.centre, (raster::Point{50, 25}));
        EXPECT_NEAR(e.radius_x, c.rx, 1e-3);
        EXPECT_NEAR(e.radius_y, c.ry, 1e-3);
    }
}

TEST(ClipShape, ClosestSideEllipseIsRelativeToTheBox) {
    RareAttrs rare;
    const EllipseRadius closest{0, 0, 0, 0, 1};
    rare.clip_ellipse = ClipEllipse{0, 25, 0, 50, closest, closest};
    rare.clip_box_inset = Insets{5, 0, 5, 0};
    // The box inset leaves (10, 25) to (210, 125); the centre at 25 % and 50 % is (60, 75), whose
    // nearest sides are 50 away on both axes, so both radii are 50.
    const auto shape = pintado::build_clip_shape(Rect{10, 20, 200, 110}, rare);
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(std::get<raster::Ellipse>(shape->shape), (raster::Ellipse{{60, 75}, 50, 50, 0}));
}

TEST(ClipShape, FirstPresentRuleWins) {
    const Rect rect{10, 10, 100, 50};
    RareAttrs rare;
    rare.clip_box_inset = Insets{1, 2, 3, 4};
    const auto kind = [&] {
        const auto shape = pintado::build_clip_shape(rect, rare);
        EXPECT_TRUE(shape.has_value());
        return shape ? shape->shape.index() : std::size_t{99};
    };
    // Box inset alone gives (10 + 4, 10 + 1) to (110 - 2, 60 - 3).
    EXPECT_EQ(std::get<raster::Rect>(pintado::build_clip_shape(rect, rare)->shape),
              (raster::Rect{14, 11, 108, 57}));
    // clip_inset shrinks the box-inset rect by one more on each side.
    rare.clip_inset = Insets{1, 1, 1, 1};
    EXPECT_EQ(std::get<raster::Rect>(pintado::build_clip_shape(rect, rare)->shape),
              (raster::Rect{15, 12, 107, 56}));
    rare.clip_ellipse = ClipEllipse{};
    EXPECT_EQ(kind(), 3u);  // ellipse
    // A polygon takes precedence over the ellipse and uses the box-inset box only: its one point
    // is (14 + 1, 11 + 2), with clip_inset not applied.
    rare.clip_polygon = std::vector<PolygonPoint>{{1, 0, 2, 0}};
    EXPECT_EQ(path_text(std::get<raster::BezPath>(pintado::build_clip_shape(rect, rare)->shape)), "M15,13 Z");
    // A path string takes precedence over every other rule; it is offset to the box-inset origin
    // (14, 11) and carries its own fill rule.
    rare.clip_path = "M0 0 h5 v5 z";
    rare.clip_path_fill_rule = raster::FillRule::even_odd;
    const auto path = pintado::build_clip_shape(rect, rare);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path_text(std::get<raster::BezPath>(path->shape)), "M14,11 L19,11 L19,16 Z");
    EXPECT_EQ(path->rule, raster::FillRule::even_odd);
    // A path that does not parse gives no shape at all rather than falling back to the polygon.
    rare.clip_path = "M0 0 h5 v";
    EXPECT_FALSE(pintado::build_clip_shape(rect, rare).has_value());
}

}  // namespace
}  // namespace vossmer::compositor
