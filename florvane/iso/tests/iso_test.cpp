/*
 * Tests check the relief sum, the projector's constants and projected points, and that unproject
 * inverts project on the base plane.
 */
#include <florvane-iso/iso.hpp>

#include <gtest/gtest.h>

namespace florvane {
namespace {

TEST(ZWeights, WeightedSum) {
    Grid grid(2, 1);
    grid.materia = {3, -10};
    grid.psique = {5, 0};
    grid.poder = {7, 0};
    grid.oro = {11, 0};
    grid.degradacion = {13, 0};
    EXPECT_EQ(ZWeights{}.z_of(grid, 0), 0.0f);
    EXPECT_EQ((ZWeights{1, 0, 0, 0, 0}.z_of(grid, 0)), 3.0f);
    // 1·3 + 2·5 + 3·7 + 4·11 + 5·13 = 143.
    EXPECT_EQ((ZWeights{1, 2, 3, 4, 5}.z_of(grid, 0)), 3 + 10 + 21 + 44 + 65.0f);
    EXPECT_EQ((ZWeights{1, 0, 0, 0, 0}.z_of(grid, 1)), -10.0f);
    // Materia is read first, so an index past the two cells dies naming it.
    EXPECT_DEATH(ZWeights{}.z_of(grid, 2), "materia tiene 2 celdas y el índice es 2");
}

TEST(IsoProjector, ConstantsAndProjection) {
    const IsoProjector p(3.0f, 0.55f);
    EXPECT_FLOAT_EQ(p.cos_a, 0.8660254f);
    EXPECT_FLOAT_EQ(p.sin_a, 0.5f);
    EXPECT_EQ(p.scale, 3.0f);
    EXPECT_EQ(p.z_scale, 0.55f);
    struct Case {
        float gx, gy, h, x, y;
    };
    // For (1, 0, 0): x = 0.866·3 ≈ 2.598 and y = 0.5·3 = 1.5; a height of 1 lifts y by 0.55·3 =
    // 1.65.
    const Case cases[] = {
        {1, 0, 0, 2.598076f, 1.5f},
        {0, 1, 0, -2.598076f, 1.5f},
        {0, 0, 1, 0.0f, -1.65f},
        {0, 0, -1, 0.0f, 1.65f},  // a negative relief moves points down the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gx << "," << c.gy << "," << c.h);
        const PlanPoint q = p.project(c.gx, c.gy, c.h);
        EXPECT_NEAR(q.x, c.x, 1e-5f);
        EXPECT_NEAR(q.y, c.y, 1e-5f);
    }
}

// Round trips stay within 1e-4 out to grid coordinate 239.
TEST(IsoProjector, BasePlaneInverseRoundTrip) {
    const IsoProjector p(3.0f, 0.55f);
    for (float gx : {0.0f, 1.5f, 17.25f, 239.0f})
        for (float gy : {0.0f, 0.75f, 120.0f, 239.0f}) {
            const PlanPoint q = p.project(gx, gy, 0);
            const GridPoint g = p.unproject(q.x, q.y);
            EXPECT_NEAR(g.x, gx, 1e-4f);
            EXPECT_NEAR(g.y, gy, 1e-4f);
        }
}

}  // namespace
}  // namespace florvane
