/*
 * Checks both easings at sample points with exact float equality, including inputs outside [0, 1]
 * that must clamp to the ends.
 */
#include <vossmer-theme/easing.hpp>

#include <gtest/gtest.h>

namespace {

using namespace vossmer::motion;

TEST(Easing, ValuesAndClamping) {
    struct Case {
        Easing easing;
        const char* name;
        float t;
        float expected;
    };
    const Case cases[] = {
        {ease_out_cubic, "ease_out_cubic", 0.5f, 0.875f},
        {ease_out_cubic, "ease_out_cubic", -1.0f, 0.0f},
        {ease_out_cubic, "ease_out_cubic", 0.0f, 0.0f},
        {ease_out_cubic, "ease_out_cubic", 1.0f, 1.0f},
        {ease_out_cubic, "ease_out_cubic", 7.0f, 1.0f},
        {ease_out_cubic, "ease_out_cubic", 0.25f, 0.578125f},
        {linear, "linear", 2.0f, 1.0f},
        {linear, "linear", -0.5f, 0.0f},
        {linear, "linear", 0.3f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.t));
        // Exact comparison works because every expected value is exact in float. For example, at
        // 0.25 the rest is 0.75, which cubes to 0.421875, and 1 - 0.421875 = 0.578125.
        EXPECT_EQ(c.easing(c.t), c.expected);
    }
}

}  // namespace
