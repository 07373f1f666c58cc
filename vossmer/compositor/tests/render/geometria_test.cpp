/*
 * Checks two geometry helpers against tables of cases. node_rrect builds a rounded rectangle from
 * two corners, one radius or four corner radii, and an inset. resolve_node_transform combines an
 * optional affine, a translate fraction and an origin into one transform about a node's box. Each
 * row runs under SCOPED_TRACE with its name, so a failure reports which case it was.
 */
#include "vossmer-compositor/render/geometria.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "vossmer-compositor/render/pintado.hpp"

namespace vossmer::compositor {
namespace {

using raster::Affine;
using raster::Point;

// Rows give corners as x0, y0, x1, y1. In the first row, box 0..100 × 0..40 with radius 10 and
// inset 2 becomes 2..98 × 2..38, with radius 10 − 2 = 8.
TEST(NodeRrect, InsetRadiiAndLimits) {
    using Radii = std::optional<std::array<double, 4>>;
    struct Case {
        const char* name;
        double x0, y0, x1, y1, radius;
        Radii corners;
        double inset;
        raster::RoundedRect want;
    };
    // On a 40 × 20 box, radii are capped at 20 / 2 = 10. Explicit corners replace radius 30 and
    // each loses the inset, so 1, 2, 3, 4 become 0, 1, 2, 3. Radius 2 under inset 3 floors at 0.
    // Inset 6 on a 10-wide box puts the edges at 6 and 4, which come back sorted as 4..6.
    const Case cases[] = {
        {"border half-width inset", 0, 0, 100, 40, 10, std::nullopt, 2, {{2, 2, 98, 38}, {8, 8, 8, 8}}},
        {"corners limited to half the shorter side",
         0,
         0,
         40,
         20,
         0,
         Radii{{50, 50, 50, 50}},
         0,
         {{0, 0, 40, 20}, {10, 10, 10, 10}}},
        {"corners override the radius, in order",
         0,
         0,
         100,
         100,
         30,
         Radii{{1, 2, 3, 4}},
         1,
         {{1, 1, 99, 99}, {0, 1, 2, 3}}},
        {"an inset beyond the radius gives square corners",
         0,
         0,
         10,
         10,
         2,
         std::nullopt,
         3,
         {{3, 3, 7, 7}, {0, 0, 0, 0}}},
        {"reversed corners are normalised",
         50,
         60,
         10,
         20,
         5,
         std::nullopt,
         0,
         {{10, 20, 50, 60}, {5, 5, 5, 5}}},
        {"an inset past the middle flips the box",
         0,
         0,
         10,
         10,
         0,
         std::nullopt,
         6,
         {{4, 4, 6, 6}, {0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(geometria::node_rrect(c.x0, c.y0, c.x1, c.y1, c.radius, c.corners, c.inset), c.want);
    }
}

// With x0 NaN the x pair keeps its order, NaN then 3, while the y pair 5, 1 is still sorted to 1,
// 5.
TEST(NodeRrect, NanKeepsTheFirstCoordinate) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const raster::RoundedRect r = geometria::node_rrect(nan, 5, 3, 1, 0, std::nullopt, 0);
    EXPECT_TRUE(std::isnan(r.rect.x0));
    EXPECT_EQ(r.rect.x1, 3);
    EXPECT_EQ(r.rect.y0, 1);
    EXPECT_EQ(r.rect.y1, 5);
}

// The box spans x 10..110 and y 20..60, so its centre, the default origin, is (60, 40). Scale 2
// about that centre sends the corner (10, 20) to (60 − 100, 40 − 40) = (−40, 0).
TEST(ResolveNodeTransform, AboutTheOriginDefaultCentre) {
    const Rect rect{10, 20, 100, 40};
    struct Case {
        const char* name;
        std::optional<Affine> transform;
        std::optional<TranslateFraction> fraction;
        std::optional<TransformOrigin> origin;
        Point from, to;  // one point and where the transform takes it
    };
    // Origin {5, 0, 1, 0} leaves (115, 20) fixed, which is 10 + 5 + 1 × 100 across. A fraction
    // scales with the box size, so (0.5, −0.25) moves by (50, −10).
    const Case cases[] = {
        {"scale keeps the centre", Affine::scale(2, 2), {}, {}, {60, 40}, {60, 40}},
        {"scale about the centre moves the corner", Affine::scale(2, 2), {}, {}, {10, 20}, {-40, 0}},
        {"rotation about the centre", Affine::rotate(std::numbers::pi / 2), {}, {}, {110, 40}, {60, 90}},
        {"origin at the top-left corner",
         Affine::scale(2, 2),
         {},
         TransformOrigin{0, 0, 0, 0},
         {20, 30},
         {30, 40}},
        {"origin offset plus fraction",
         Affine::scale(2, 2),
         {},
         TransformOrigin{5, 0, 1, 0},
         {115, 20},
         {115, 20}},
        {"fraction alone translates by the size", {}, TranslateFraction{0.5, -0.25}, {}, {0, 0}, {50, -10}},
        {"fraction adds to the transform's translation",
         Affine::translate(1, 2),
         TranslateFraction{1, 1},
         {},
         {0, 0},
         {101, 42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = pintado::resolve_node_transform(c.transform, c.fraction, c.origin, rect);
        ASSERT_TRUE(t.has_value());
        const Point p = t->apply(c.from);
        EXPECT_NEAR(p.x, c.to.x, 1e-9);
        EXPECT_NEAR(p.y, c.to.y, 1e-9);
    }
    // With neither a transform nor a fraction the result is empty, and an origin alone does not
    // change that.
    EXPECT_FALSE(pintado::resolve_node_transform({}, {}, {}, rect).has_value());
    EXPECT_FALSE(pintado::resolve_node_transform({}, {}, TransformOrigin{3, 3, 0, 0}, rect).has_value());
}

}  // namespace
}  // namespace vossmer::compositor
