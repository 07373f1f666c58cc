/*
 * Tests the ripple registry, which keeps splashes started by trigger with a ripple key, a touch
 * point, a colour, a duration and a start time. Painting finds the node carrying each key and
 * draws each live splash as a fill inside a clip layer over that node. It then drops splashes
 * whose time is over and returns whether any remain. Splash::raw gives each splash's linear
 * progress.
 */
#include "vossmer-compositor/ripple.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

#include <vossmer-compositor-testing/scene_ops.hpp>

#include "node_fixture.hpp"

namespace vossmer::compositor {
namespace {

using namespace std::chrono_literals;
using raster::Color;
using testing::SceneOp;

// Times are offsets from the clock's zero, so each test can state them in milliseconds.
Instant at(std::chrono::milliseconds ms) {
    return Instant{} + ms;
}

constexpr Color ink{0.2f, 0.4f, 0.6f, 0.8f};

// A root with one 100 × 100 rounded node at (10, 10) carrying ripple key 3.
struct Pressable {
    testing::NodeFixture nodes;
    RippleRegistry registry;

    explicit Pressable(Rect rect = {10, 10, 100, 100}) {
        nodes.add(Rect{0, 0, 200, 200}, 1);
        auto& node = nodes.add(rect);
        node.radius = 8;
        node.rare_mut().ripple = RippleSpec{ink, 3, 200ms};
    }
    std::pair<bool, std::vector<SceneOp>> paint(Instant now) {
        raster::Scene scene;
        const bool live = registry.paint(scene, nodes.nodes, nodes.layout, now);
        return {live, testing::scene_ops(scene)};
    }
};

TEST(RippleRegistry, RadiusEasesToTheFarthestCornerAndOpacityFalls) {
    const struct {
        const char* name;
        float x, y;
        double reach;
    } rows[] = {
        {"centre", 50, 50, 70.710678},
        {"corner", 0, 0, 141.421356},
        {"edge", 0, 50, 111.803399},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Pressable p;
        p.registry.trigger(3, row.x, row.y, ink, 200ms, at(1000ms));
        const auto [live, ops] = p.paint(at(1100ms));
        EXPECT_TRUE(live);
        ASSERT_EQ(testing::op_kinds(ops), "(f)");
        EXPECT_EQ(ops[0].layer_kind(), raster::LayerKind::clip);
        const raster::Rect clip = ops[0].bounds();
        EXPECT_NEAR(clip.x0, 10, 1e-4);
        EXPECT_NEAR(clip.y1, 110, 1e-4);
        const raster::Rect disc = ops[1].bounds();
        // At 100 ms of 200 ms, the radius has already reached 0.875 of the reach while the opacity
        // has fallen to half the ink's alpha. The touch point is relative to the node, hence the
        // offset of 10.
        const double radius = 0.875 * row.reach;
        EXPECT_NEAR(disc.x0, 10 + row.x - radius, 1e-3);
        EXPECT_NEAR(disc.x1, 10 + row.x + radius, 1e-3);
        EXPECT_NEAR(disc.y0, 10 + row.y - radius, 1e-3);
        EXPECT_FLOAT_EQ(ops[1].word(3), ink.a / 2);
        EXPECT_FLOAT_EQ(ops[1].word(0), ink.r);
    }
}

TEST(RippleRegistry, ANodeOfWidthZeroDrawsNothingAndKeepsItsSplash) {
    Pressable p({10, 10, 0, 100});
    p.registry.trigger(3, 0, 0, ink, 200ms, at(1000ms));
    const auto [live, ops] = p.paint(at(1100ms));
    // A zero-width node is skipped only in drawing; its splash stays live.
    EXPECT_TRUE(live);
    EXPECT_TRUE(ops.empty());
    EXPECT_EQ(p.registry.splashes().size(), 1u);
}

TEST(RippleRegistry, SplashesOfAbsentNodesWaitUntilDone) {
    Pressable p;
    p.registry.trigger(4, 0, 0, ink, 200ms, at(1000ms));
    // Key 4 matches no node, so nothing is drawn, yet the splash is kept until it ends at 1200 ms,
    // 200 ms after its start.
    EXPECT_TRUE(p.paint(at(1100ms)).second.empty());
    EXPECT_EQ(p.registry.splashes().size(), 1u);
    EXPECT_FALSE(p.paint(at(1200ms)).first);
}

TEST(RippleRegistry, TwoPressesDrawInTriggerOrder) {
    Pressable p;
    const Color later{0.9f, 0.1f, 0.1f, 1};
    p.registry.trigger(3, 20, 20, ink, 200ms, at(1000ms));
    p.registry.trigger(3, 80, 80, later, 200ms, at(1050ms));
    const auto [live, ops] = p.paint(at(1100ms));
    // Each splash takes three ops (layer, fill and close), so the second fill sits at op 4, after
    // the first at op 1.
    ASSERT_EQ(testing::op_kinds(ops), "(f)(f)");
    EXPECT_FLOAT_EQ(ops[1].word(0), ink.r);
    EXPECT_FLOAT_EQ(ops[4].word(0), later.r);
}

TEST(RippleRegistry, ExpiredSplashesGoAndPaintTurnsFalse) {
    const struct {
        const char* name;
        std::chrono::milliseconds duration, paint_at;
    } rows[] = {
        {"zero duration", 0ms, 1000ms},
        {"last splash expired", 200ms, 1200ms},
    };
    // A zero duration is over at its own start, and a 200 ms splash is over exactly at 1200 ms, so
    // the end instant itself counts as expired.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Pressable p;
        p.registry.trigger(3, 50, 50, ink, row.duration, at(1000ms));
        const auto [live, ops] = p.paint(at(row.paint_at));
        EXPECT_FALSE(live);
        EXPECT_TRUE(ops.empty());
        EXPECT_TRUE(p.registry.splashes().empty());
    }
}

TEST(Splash, RawIsLinear) {
    Splash s;
    s.start = at(1000ms);
    s.duration = 200ms;
    // Times before the start clamp to 0 and times after the end clamp to 1, while 50 ms into 200
    // ms gives 0.25. A zero duration reads as finished rather than dividing by zero.
    EXPECT_FLOAT_EQ(s.raw(at(900ms)), 0.0f);
    EXPECT_FLOAT_EQ(s.raw(at(1050ms)), 0.25f);
    EXPECT_FLOAT_EQ(s.raw(at(1300ms)), 1.0f);
    s.duration = 0ms;
    EXPECT_FLOAT_EQ(s.raw(at(1000ms)), 1.0f);
}

}  // namespace
}  // namespace vossmer::compositor
