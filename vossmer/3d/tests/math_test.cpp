/*
 * Checks that max_of and min_of return the other operand when exactly one input is NaN and return
 * NaN only when both are, and that clamp_of maps NaN, the infinities and out-of-range values into
 * the bounds it is given. Each table row is traced by its operands, so a failing case names its
 * inputs.
 */
#include <vossmer-3d/math.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace vossmer::v3d {
namespace {

TEST(MinMax, TakeTheOtherOperandWhenOneIsNaN) {
    struct Case {
        float a, b, max, min;
    };
    const Case cases[] = {
        {1, 2, 2, 1},
        {-3, -4, -3, -4},
        {NAN, 2, 2, 2},
        {2, NAN, 2, 2},
        {-INFINITY, NAN, -INFINITY, -INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        EXPECT_EQ(max_of(c.a, c.b), c.max);
        EXPECT_EQ(min_of(c.a, c.b), c.min);
    }
    EXPECT_TRUE(std::isnan(max_of(NAN, NAN)));
    EXPECT_TRUE(std::isnan(min_of(NAN, NAN)));
}

TEST(MinMax, Clamp) {
    struct Case {
        float v, clamped;
    };
    // NaN clamps to the lower bound 0, as does -INFINITY, while INFINITY and 7 clamp to the upper
    // bound 1.
    const Case cases[] = {{0.5f, 0.5f}, {-1, 0}, {7, 1}, {NAN, 0}, {INFINITY, 1}, {-INFINITY, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(clamp_of(c.v, 0, 1), c.clamped);
    }
}

}  // namespace
}  // namespace vossmer::v3d
