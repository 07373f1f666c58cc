/*
 * Tests HeroRegistry, which records each hero key's last laid-out rect. When that rect changes, it
 * flies the node from the old rect by writing a back transform over the node's transform until the
 * flight's duration ends. `back_transform` computes the affine map from the new rect onto the old
 * one. The Flight fixture mounts one hero node under a root and sets its rect and own transform
 * before each call of `reconcile`.
 */
#include "vossmer-compositor/hero.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "node_fixture.hpp"

namespace vossmer::compositor {
namespace {

using namespace std::chrono_literals;
using raster::Affine;

// Instants are counted from a default Instant, the same way the frame driver counts them.
Instant at(std::chrono::milliseconds ms) {
    return Instant{} + ms;
}

// Compares all six affine coefficients within 1e-9.
void expect_affine(const std::optional<Affine>& got, const Affine& want) {
    ASSERT_TRUE(got.has_value());
    EXPECT_NEAR(got->a, want.a, 1e-9);
    EXPECT_NEAR(got->b, want.b, 1e-9);
    EXPECT_NEAR(got->c, want.c, 1e-9);
    EXPECT_NEAR(got->d, want.d, 1e-9);
    EXPECT_NEAR(got->e, want.e, 1e-9);
    EXPECT_NEAR(got->f, want.f, 1e-9);
}

// One hero node under a root; each frame lays it out at a rect of its own.
struct Flight {
    testing::NodeFixture nodes;
    HeroRegistry registry;
    std::optional<Affine> own;

    explicit Flight(std::chrono::nanoseconds duration, std::optional<Affine> own_transform = std::nullopt)
        : own(own_transform) {
        nodes.add(Rect{0, 0, 400, 400}, 1);
        // Key 1 with linear easing, so progress equals the elapsed fraction of the duration.
        nodes.add(Rect{}).rare_mut().hero = HeroSpec{1, motion::linear, duration};
    }
    // The frame at `now` with the node at `rect`: the result and the node's transform.
    std::pair<bool, std::optional<Affine>> frame(Rect rect, Instant now) {
        // Writes the rect straight into the fixture's layout in place of a layout pass.
        nodes.layout.rects.insert_or_assign(nodes.nodes[1].layout_node.raw(), rect);
        // Resets the node's own transform each frame, so reconcile never sees the previous frame's
        // flight transform.
        nodes.nodes[1].rare_mut().transform = own;
        const bool flying = registry.reconcile(nodes.nodes, nodes.layout, now);
        return {flying, nodes.nodes[1].rare().transform};
    }
};

TEST(BackTransform, MapsTheNewRectOntoTheOld) {
    // Moved: translate by old minus new position. Wider: both centres are at x = 50, so only x
    // scales by 100 / 200. Zero width: the divisor becomes 1e-6, giving an x scale of 100 / 1e-6.
    const struct {
        const char* name;
        Rect new_rect, old_rect;
        Affine want;
    } rows[] = {
        {"moved", {200, 100, 100, 50}, {0, 0, 100, 50}, Affine::translate(-200, -100)},
        {"wider about the centre", {-50, 0, 200, 50}, {0, 0, 100, 50}, Affine::scale(0.5, 1)},
        {"new width 0", {50, 0, 0, 50}, {0, 0, 100, 50}, {100 / 1e-6, 0, 0, 1, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        expect_affine(back_transform(row.new_rect, row.old_rect), row.want);
    }
}

TEST(HeroRegistry, FirstSightRecordsTheRectWithoutFlight) {
    Flight f(100ms);
    // A key seen for the first time only records its rect.
    const auto [flying, transform] = f.frame({0, 0, 100, 50}, at(0ms));
    EXPECT_FALSE(flying);
    EXPECT_FALSE(transform);
    EXPECT_EQ(f.registry.flight(1), nullptr);
    ASSERT_NE(f.registry.rect(1), nullptr);
    EXPECT_EQ(*f.registry.rect(1), (Rect{0, 0, 100, 50}));
}

TEST(HeroRegistry, AMoveGlidesFromTheOldRect) {
    Flight f(100ms);
    f.frame({0, 0, 100, 50}, at(0ms));
    // Linear over 100 ms from 1000 ms: the full offset at the start, half (−100, −50) at 1050 ms,
    // and no transform once 1100 ms is reached.
    const struct {
        std::chrono::milliseconds when;
        bool flying;
        std::optional<Affine> want;
    } rows[] = {
        {1000ms, true, Affine::translate(-200, -100)},
        {1050ms, true, Affine::translate(-100, -50)},
        {1100ms, false, std::nullopt},
        {1200ms, false, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.when.count());
        const auto [flying, transform] = f.frame({200, 100, 100, 50}, at(row.when));
        EXPECT_EQ(flying, row.flying);
        if (row.want)
            expect_affine(transform, *row.want);
        else
            EXPECT_FALSE(transform);
    }
}

TEST(HeroRegistry, AMoveDuringAFlightKeepsItsStartRect) {
    Flight f(100ms);
    f.frame({0, 0, 100, 50}, at(0ms));
    f.frame({200, 100, 100, 50}, at(1000ms));
    // The flight keeps its start rect and start time. Halfway through, from (0, 0) toward (300,
    // 100), the translation is (−150, −50).
    const auto [flying, transform] = f.frame({300, 100, 100, 50}, at(1050ms));
    EXPECT_TRUE(flying);
    EXPECT_EQ(f.registry.flight(1)->from, (Rect{0, 0, 100, 50}));
    EXPECT_EQ(f.registry.flight(1)->start, at(1000ms));
    expect_affine(transform, Affine::translate(-150, -50));
}

TEST(HeroRegistry, TheFlightReplacesTheNodesOwnTransform) {
    Flight f(100ms, Affine::rotate(0.5));
    // Without a flight the node keeps its own rotation; during a flight the back transform
    // replaces it.
    EXPECT_EQ(f.frame({0, 0, 100, 50}, at(0ms)).second, Affine::rotate(0.5));
    expect_affine(f.frame({200, 100, 100, 50}, at(1000ms)).second, Affine::translate(-200, -100));
    EXPECT_FALSE(f.frame({200, 100, 100, 50}, at(1100ms)).second);
}

TEST(HeroRegistry, ZeroDurationDrawsOneFrameOverTheOldRect) {
    Flight f(0ms);
    f.frame({0, 0, 100, 50}, at(0ms));
    // With zero duration the first frame after the move still draws at the full offset.
    const auto [flying, transform] = f.frame({200, 100, 100, 50}, at(1000ms));
    EXPECT_TRUE(flying);
    expect_affine(transform, Affine::translate(-200, -100));
    // The next frame ends the flight and leaves no transform.
    const auto [still, after] = f.frame({200, 100, 100, 50}, at(1016ms));
    EXPECT_FALSE(still);
    EXPECT_FALSE(after);
}

TEST(HeroRegistry, KeysNotMetAreForgotten) {
    Flight f(100ms);
    f.frame({0, 0, 100, 50}, at(0ms));
    f.frame({200, 100, 100, 50}, at(1000ms));
    testing::NodeFixture empty;
    // A tree without the hero node: reconcile drops both the recorded rect and the flight for key
    // 1.
    empty.add(Rect{0, 0, 400, 400});
    EXPECT_FALSE(f.registry.reconcile(empty.nodes, empty.layout, at(1010ms)));
    EXPECT_EQ(f.registry.rect(1), nullptr);
    EXPECT_EQ(f.registry.flight(1), nullptr);
}

}  // namespace
}  // namespace vossmer::compositor
