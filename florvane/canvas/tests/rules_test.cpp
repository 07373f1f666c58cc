// The shared rules of the canvas painters: the offset into the node, the colour
// bytes, the GPU painter's scissor, the path switch and the depth merge.
#include <florvane-canvas/rules.hpp>

#include <suite-testing/temp_env.hpp>
#include <vossmer-theme/theme.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace florvane {
namespace {

namespace compositor = vossmer::compositor;
using vossmer::raster::ScissorRect;
// Non-finite inputs used to probe how each rule handles NaN and infinity.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(CanvasOffset, CentresTheBoundsOnTheNodeMovedByThePan) {
    // Bounds {-10,-10,10,10} centre on plan point (0, 0), and the node {100,50,200,100} centres on
    // (200, 100); adding the pan (5, -5) gives (205, 95).
    const CanvasOffset o = canvas_offset({-10, -10, 10, 10}, {100, 50, 200, 100}, 5, -5);
    EXPECT_EQ(o, (CanvasOffset{205, 95})) << "plan point (0, 0) lands on node pixel (205, 95)";
    // Bounds away from the origin: their centre (30, 10) goes to the node's (200, 100).
    EXPECT_EQ(canvas_offset({20, 0, 40, 20}, {100, 50, 200, 100}, 0, 0), (CanvasOffset{170, 90}));
    // A NaN pan on x poisons only x; y is still worked out on its own, 100 plus a pan of 0.
    const CanvasOffset broken = canvas_offset({-10, -10, 10, 10}, {100, 50, 200, 100}, kNaN, 0);
    EXPECT_TRUE(std::isnan(broken.x));
    EXPECT_EQ(broken.y, 100);
}

TEST(CanvasColour, BytesAndTheColourHandedOn) {
    struct Case {
        const char* name;
        Rgba in;
        std::array<std::uint8_t, 4> bytes;
    };
    // Traced: 0.5*255 = 127.5 rounds up to 128, 0.2*255 = 51, 0.18*255 = 45.9 gives 46, 0.998*255
    // = 254.49 gives 254, and 0.0019*255 = 0.48 gives 0; NaN and anything below zero give 0, and
    // anything above one gives 255.
    const std::vector<Case> cases{
        {"above one, below zero, a half, NaN", {1.2f, -0.1f, 0.5f, kNaN}, {255, 0, 128, 0}},
        {"one and zero exactly", {1.0f, 0.0f, 1.0f, 1.0f}, {255, 0, 255, 255}},
        {"infinities", {kInf, -kInf, 0.2f, 0.18f}, {255, 0, 51, 46}},
        {"just under the rounding step", {0.5f / 255.0f - 1e-6f, 0.0019f, 0.999f, 0.998f}, {0, 0, 255, 254}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(to_rgba8(c.in), c.bytes);
        // The colour handed on is built from the quantised bytes, not the input floats, so 0.5
        // alpha comes out as 128 times the scale.
        const float s = vossmer::theme::channel_scale;
        EXPECT_EQ(plan_color(c.in),
                  (vossmer::raster::Color{c.bytes[0] * s, c.bytes[1] * s, c.bytes[2] * s, c.bytes[3] * s}))
            << "straight alpha, each byte times the theme's channel scale";
    }
}

TEST(CanvasColour, BytesRoundLikeStdRoundAroundEveryHalfStep) {
    // The reference rule, with a NaN channel already known to give 0.
    const auto reference = [](float c) -> int {
        // std::round sends exact halves away from zero, so 127.5 becomes 128.
        return c > 1.0f ? 255 : int(std::round(std::max(c, 0.0f) * 255.0f));
    };
    for (int k = 0; k <= 255; ++k) {
        // For each byte k, both the exact step k/255 and the half step between k and k+1 are
        // probed.
        for (const float centre : {k / 255.0f, (k + 0.5f) / 255.0f}) {
            float c = centre;
            // Step four floats below the centre, then walk nine floats upward across it, so values
            // right at a rounding boundary are compared with the reference.
            for (int i = 0; i < 4; ++i)
                c = std::nextafter(c, -1.0f);
            for (int i = 0; i < 9; ++i, c = std::nextafter(c, 2.0f)) {
                SCOPED_TRACE(testing::Message() << std::hexfloat << c);
                EXPECT_EQ(to_rgba8({c, 0, 0, 0})[0], reference(c));
            }
        }
    }
    // The smallest positive float still rounds to 0.
    EXPECT_EQ(to_rgba8({std::numeric_limits<float>::denorm_min(), 0, 0, 0})[0], 0);
}

TEST(NodeScissor, OutwardToWholePixelsAndClampedToTheTarget) {
    struct Case {
        const char* name;
        compositor::Rect rect;
        std::optional<ScissorRect> want;
    };
    // Traced on the 100 by 80 target: {10.4, 20.6, 30.2, 40.1} has left and top floored to 10 and
    // 20, right 40.6 ceiled to 41 and bottom 60.7 to 61, so it becomes {10, 20, 31, 41}; {-5.5,
    // -3, 20, 10} is clipped at 0, keeping right 14.5 ceiled to 15 and bottom 7.
    const std::vector<Case> cases{
        {"whole pixels", {0, 0, 100, 80}, ScissorRect{0, 0, 100, 80}},
        {"left and top down, right and bottom up", {10.4f, 20.6f, 30.2f, 40.1f}, ScissorRect{10, 20, 31, 41}},
        {"less than a pixel", {10.2f, 10.2f, 0.1f, 0.1f}, ScissorRect{10, 10, 1, 1}},
        {"starting left of and above the target", {-5.5f, -3, 20, 10}, ScissorRect{0, 0, 15, 7}},
        {"past the right and bottom edges", {90, 70, 20, 20}, ScissorRect{90, 70, 10, 10}},
        {"wholly right of the target", {100, 0, 10, 10}, std::nullopt},
        {"wholly above the target", {0, -20, 10, 10}, std::nullopt},
        {"no width", {10, 10, 0, 10}, std::nullopt},
        {"NaN", {kNaN, 0, 10, 10}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(node_scissor(c.rect, 100, 80), c.want);
    }
}

TEST(LegacyPath, PresenceOfTheVariableWhateverItsValue) {
    const std::vector<std::pair<std::optional<std::string>, bool>> cases{
        {std::nullopt, false}, {"", true}, {"0", true}, {"1", true}};
    // Only whether the variable exists matters; an empty string and "0" both select the legacy
    // path.
    for (const auto& [value, want] : cases) {
        SCOPED_TRACE(value.value_or("(unset)"));
        const suite::testing::ScopedEnv env("FLORVANE_RENDER_LEGACY", value);
        EXPECT_EQ(legacy_path(), want);
    }
}

// The merge as a string: "q0 p0 q1 ..." in drawing order.
std::string merged(const std::vector<float>& quad_depths, const std::vector<float>& polygon_depths) {
    RenderPlan plan;
    // Each item's x holds its index in its own list, so the callbacks can name which quad or
    // polygon was drawn.
    for (float d : quad_depths)
        plan.quads.push_back(Quad{.x = float(plan.quads.size()), .depth = d});
    for (float d : polygon_depths)
        plan.polygons.push_back(Polygon{.points = {{{float(plan.polygons.size()), 0}}}, .depth = d});
    std::string out;
    merge_by_depth(
        plan, [&](const Quad& q) { out += " q" + std::to_string(int(q.x)); },
        [&](const Polygon& p) { out += " p" + std::to_string(int(p.points[0].x)); });
    // Drops the leading space; with nothing drawn the string stays empty.
    return out.empty() ? out : out.substr(1);
}

TEST(DepthMerge, TheMergeOfTwoAscendingLists) {
    struct Case {
        const char* name;
        std::vector<float> quads, polygons;
        std::string want;
    };
    // At equal depth the quad is drawn first, and a list that is not ascending, such as {2, 1},
    // keeps its own order because the merge only compares the two list heads.
    const std::vector<Case> cases{
        {"interleaved", {1, 3, 5}, {2, 4, 6}, "q0 p0 q1 p1 q2 p2"},
        {"a quad before a polygon of equal depth", {1, 2}, {1, 2}, "q0 p0 q1 p1"},
        {"polygons left after the quads", {1}, {0.5f, 2, 3}, "p0 q0 p1 p2"},
        {"polygons first", {5, 6}, {1, 2}, "p0 p1 q0 q1"},
        {"list order kept, never sorted", {2, 1}, {}, "q0 q1"},
        {"no quads", {}, {1, 3}, "p0 p1"},
        {"nothing", {}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(merged(c.quads, c.polygons), c.want);
    }
}

}  // namespace
}  // namespace florvane
