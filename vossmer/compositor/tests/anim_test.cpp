/*
 * Unit tests for the animation registries. They cover enter fades and transforms, tweens that
 * retarget from the shown value, exit ghosts, cross-fades on replay-token changes, zero durations,
 * dropped keys, the capture of live exit pictures and size animations. Frames drives each frame in
 * the compositor's order (reconcile, prepare underlays, capture), and at() gives fixed instants so
 * eased values can be checked exactly.
 */
#include "vossmer-compositor/anim.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include <vossmer-compositor-testing/scene_ops.hpp>
#include <vossmer-raster/huella.hpp>
#include <vossmer-text/typesetter.hpp>

#include "node_fixture.hpp"
#include "test_msg.hpp"
#include "vossmer-compositor/capture_live_exits.hpp"
#include "vossmer-compositor/render/rango.hpp"

namespace vossmer::compositor {
namespace {

using namespace std::chrono_literals;
using raster::Affine;
using raster::Color;
using testing::NodeFixture;
using testing::SceneOp;

constexpr Color red{1, 0, 0, 1};
constexpr Color blue{0, 0, 1, 1};
constexpr Color green{0, 1, 0, 1};

Instant at(std::chrono::milliseconds ms) {
    return Instant{} + ms;
}

// A keyed leaf of one frame.
struct Leaf {
    AnimSpec spec;
    // Defaults: a red 100×60 leaf with no alpha or transform of its own.
    Rect rect{10, 20, 100, 60};
    std::optional<Color> background = red;
    std::optional<float> alpha;
    std::optional<Affine> transform;
};

Leaf keyed(AnimSpec spec) {
    Leaf out;
    out.spec = spec;
    return out;
}

// One frame's nodes: a root over the leaves given.
NodeFixture frame_of(const std::vector<Leaf>& leaves) {
    NodeFixture f;
    // The root's subtree covers every leaf, so all leaves are its children.
    f.add(Rect{0, 0, 200, 200}, leaves.size());
    for (const Leaf& leaf : leaves) {
        MountedNode<testing::Msg>& n = f.add(leaf.rect);
        n.background = leaf.background;
        n.alpha = leaf.alpha;
        n.rare_mut().anim = leaf.spec;
        n.rare_mut().transform = leaf.transform;
    }
    return f;
}

// The compositor's part of one frame for the registry: reconcile and the
// underlays, then the capture of pictures as after painting.
struct Frames {
    AnimRegistry registry;
    text::Typesetter typesetter;
    NodeFixture nodes;
    bool active = false;

    // Same order as a frame: reconcile, then underlays, then capture. Returns the last node, which
    // is the last leaf, or the root when there are no leaves.
    const MountedNode<testing::Msg>& frame(const std::vector<Leaf>& leaves, Instant now) {
        nodes = frame_of(leaves);
        // Whether any animation still runs after this frame.
        active = registry.reconcile(nodes.nodes, now);
        registry.prepare_underlays(nodes.nodes, now);
        capture_live_exits(registry, nodes.nodes, nodes.layout, typesetter);
        return nodes.nodes.back();
    }
    // Replays ghosts into a fresh 200×200 scene and decodes it.
    std::vector<SceneOp> ghosts(Instant now) {
        raster::Scene scene;
        registry.replay_ghosts(scene, now, 200, 200);
        return testing::scene_ops(scene);
    }
};

AnimSpec spec(std::uint64_t key, std::chrono::nanoseconds duration, motion::Easing easing = motion::linear) {
    AnimSpec s;
    s.key = key;
    s.duration = duration;
    s.easing = easing;
    return s;
}

TEST(Easing, EaseOutCubic) {
    const struct {
        float x, want;
    } rows[] = {{0.0f, 0.0f}, {0.5f, 0.875f}, {1.0f, 1.0f}, {-0.5f, 0.0f}, {3.0f, 1.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.x);
        EXPECT_FLOAT_EQ(motion::ease_out_cubic(row.x), row.want);
    }
}

TEST(AnimRegistry, EnterFadesInOverItsDuration) {
    const struct {
        std::optional<float> own;
        std::chrono::milliseconds when;
        std::optional<float> want;
    } rows[] = {
        {std::nullopt, 0ms, 0.0f}, {std::nullopt, 150ms, 0.875f}, {std::nullopt, 300ms, std::nullopt},
        {0.6f, 0ms, 0.0f},         {0.6f, 150ms, 0.525f},         {0.6f, 300ms, 0.6f},
        {0.6f, 450ms, 0.6f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.own) + " at " + std::to_string(row.when.count()));
        Frames run;
        Leaf leaf = keyed(enter_animation(7, 300ms, false, std::nullopt));
        leaf.alpha = row.own;
        // The first frame starts the enter; the second measures progress after `when`.
        run.frame({leaf}, at(1000ms));
        const auto& node = run.frame({leaf}, at(1000ms + row.when));
        ASSERT_EQ(node.alpha.has_value(), row.want.has_value());
        if (row.want) {
            EXPECT_FLOAT_EQ(*node.alpha, *row.want);
        }
        EXPECT_EQ(node.background, red);
        // Still running until the full 300 ms has passed.
        EXPECT_EQ(run.active, row.when < 300ms);
    }
}

TEST(AnimRegistry, EnterFromStartsAtThatTransform) {
    Frames run;
    const Leaf leaf = keyed(enter_animation(7, 300ms, false, Affine::translate(0, 40)));
    EXPECT_EQ(run.frame({leaf}, at(0ms)).rare().transform, Affine::translate(0, 40));
    const auto half = run.frame({leaf}, at(150ms)).rare().transform;
    ASSERT_TRUE(half);
    // Halfway, 1 - 0.875 of the 40 offset remains: 40 × 0.125 = 5.
    EXPECT_NEAR(half->f, 5.0, 1e-6);
    // Once finished, the node gets no transform of its own.
    EXPECT_FALSE(run.frame({leaf}, at(300ms)).rare().transform);
}

TEST(AnimRegistry, ChangesRunFromWhatIsShown) {
    Frames run;
    Leaf leaf = keyed(spec(3, 100ms));
    // Over 100 ms linear, red to blue halfway is (0.5, 0, 0.5). A retarget to green starts there,
    // and halfway to green gives (0.25, 0.5, 0.25).
    const struct {
        std::chrono::milliseconds when;
        Color target;
        Color shown;
    } rows[] = {
        {0ms, red, red},                           // first sight: no animation
        {1000ms, blue, red},                       // starts from red
        {1050ms, blue, {0.5f, 0, 0.5f, 1}},        // halfway
        {1050ms, green, {0.5f, 0, 0.5f, 1}},       // retarget starts from the halfway colour
        {1100ms, green, {0.25f, 0.5f, 0.25f, 1}},  // halfway to green
        {1150ms, green, green},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.when.count());
        leaf.background = row.target;
        const Color shown = *run.frame({leaf}, at(row.when)).background;
        EXPECT_FLOAT_EQ(shown.r, row.shown.r);
        EXPECT_FLOAT_EQ(shown.g, row.shown.g);
        EXPECT_FLOAT_EQ(shown.b, row.shown.b);
    }
    // The last row reaches green at the end of its 100 ms, so nothing runs.
    EXPECT_FALSE(run.active);
}

TEST(AnimRegistry, RemovedExitNodeLeavesAFadingGhost) {
    Frames run;
    const Leaf leaf = keyed(enter_animation(9, 300ms, true, std::nullopt));
    run.frame({leaf}, at(0ms));
    run.frame({leaf}, at(1000ms));
    // The picture captured while the leaf was live at 1000 ms.
    const raster::Scene picture = run.registry.live_exit(9)->picture;

    // Removed at 1100 ms, so the ghost's 300 ms start then.
    run.frame({}, at(1100ms));
    EXPECT_TRUE(run.active);
    ASSERT_NE(run.registry.ghost(9), nullptr);
    // At 1250 ms, 150 ms of 300 ms, the ghost's alpha is 1 - 0.875 = 0.125.
    const struct {
        std::chrono::milliseconds when;
        float alpha;
    } rows[] = {{1100ms, 1.0f}, {1250ms, 0.125f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.when.count());
        const std::vector<SceneOp> ops = run.ghosts(at(row.when));
        // A ghost is a pushed layer around the captured picture's own operations.
        ASSERT_EQ(testing::op_kinds(ops), "(" + testing::op_kinds(testing::scene_ops(picture)) + ")");
        EXPECT_FLOAT_EQ(ops.front().alpha(), row.alpha);
        // The layer covers the 200×200 area passed to replay_ghosts.
        EXPECT_EQ(ops.front().bounds(), (raster::Rect{0, 0, 200, 200}));
    }
    // 300 ms after removal the ghost is done and leaves nothing to draw.
    run.frame({}, at(1400ms));
    EXPECT_FALSE(run.active);
    EXPECT_EQ(run.registry.ghost_count(), 0u);
    EXPECT_TRUE(run.ghosts(at(1400ms)).empty());
}

TEST(AnimRegistry, ExitNodeComingBackCancelsItsGhost) {
    Frames run;
    const Leaf leaf = keyed(enter_animation(9, 300ms, true, std::nullopt));
    run.frame({leaf}, at(0ms));
    run.frame({}, at(1000ms));
    ASSERT_EQ(run.registry.ghost_count(), 1u);
    // The key returns before its ghost ends, which cancels the ghost.
    run.frame({leaf}, at(1100ms));
    EXPECT_EQ(run.registry.ghost_count(), 0u);
    EXPECT_TRUE(run.ghosts(at(1100ms)).empty());
}

TEST(AnimRegistry, ExitGhostMovesAboutItsCapturedCentre) {
    Frames run;
    Leaf leaf = keyed(spec(4, 100ms));
    leaf.spec.exit = true;
    leaf.spec.exit_to = Affine::scale(2, 2);
    leaf.rect = {50, 50, 100, 100};
    run.frame({leaf}, at(0ms));
    run.frame({}, at(1000ms));
    const Ghost* ghost = run.registry.ghost(4);
    ASSERT_NE(ghost, nullptr);
    // Centre of the rect at 50,50 sized 100×100. Halfway from identity to scale 2 is scale 1.5
    // about that centre, so corner 50 maps to 100 - 1.5 × 50 = 25.
    EXPECT_EQ(ghost->centre, (Centre{100, 100}));
    const Affine half = *ghost->xf(at(1050ms));
    const raster::Point c = half.apply({100, 100});
    const raster::Point corner = half.apply({50, 50});
    EXPECT_NEAR(c.x, 100, 1e-9);
    EXPECT_NEAR(c.y, 100, 1e-9);
    EXPECT_NEAR(corner.x, 25, 1e-9);
    EXPECT_NEAR(corner.y, 25, 1e-9);
    // The picture's background is drawn under the ghost's transform.
    const std::vector<SceneOp> ops = run.ghosts(at(1050ms));
    ASSERT_GE(ops.size(), 2u);
    // ops[0] is the layer push; ops[1] is the picture's background.
    EXPECT_EQ(ops[1].transform, half);
}

TEST(AnimRegistry, ReplayTokenChangeCrossFades) {
    // Ghost over the frame, ghost under the node, fading the new node in, or holding the ghost
    // opaque until the end.
    const struct {
        const char* name;
        bool ghost_under, fade, ghost_hold;
    } rows[] = {
        {"over", false, false, false},
        {"under", true, false, false},
        {"fade", false, true, false},
        {"hold", false, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Frames run;
        Leaf leaf = keyed(spec(5, 300ms, motion::ease_out_cubic));
        leaf.spec.replay_token = 1;
        leaf.spec.ghost_under = row.ghost_under;
        leaf.spec.fade = row.fade;
        leaf.spec.ghost_hold = row.ghost_hold;
        run.frame({leaf}, at(0ms));
        EXPECT_EQ(run.registry.ghost_count(), 0u);

        leaf.spec.replay_token = 2;
        leaf.background = blue;
        const auto& node = run.frame({leaf}, at(1000ms));
        ASSERT_NE(run.registry.ghost(5), nullptr);
        EXPECT_TRUE(run.active);
        // Only the under mode fills the node's underlay; the other modes draw the ghost over the
        // frame instead.
        EXPECT_EQ(node.underlay != nullptr, row.ghost_under);
        EXPECT_EQ(run.registry.underlaid().size(), row.ghost_under ? 1u : 0u);
        const std::vector<SceneOp> over = run.ghosts(at(1000ms));
        EXPECT_EQ(over.empty(), row.ghost_under);
        if (row.fade) {
            ASSERT_TRUE(node.alpha);
            EXPECT_FLOAT_EQ(*node.alpha, 0.0f);
            // The new node fades in with ease out cubic: 0 at the change, 0.875 after 150 ms of
            // 300 ms.
            EXPECT_FLOAT_EQ(*run.frame({leaf}, at(1150ms)).alpha, 0.875f);
        } else {
            EXPECT_FALSE(node.alpha);
        }
        if (row.ghost_under) {
            const std::vector<SceneOp> under = testing::scene_ops(*node.underlay);
            ASSERT_FALSE(under.empty());
            EXPECT_FLOAT_EQ(under.front().alpha(), 1.0f);
        }
        // At 150 ms the ghost is at 1 - 0.875 = 0.125, unless hold keeps it at 1.
        const float at_half = row.ghost_hold ? 1.0f : 0.125f;
        EXPECT_FLOAT_EQ(run.registry.ghost(5)->alpha(at(1150ms)), at_half);
        if (row.ghost_hold) {
            EXPECT_FLOAT_EQ(run.ghosts(at(1299ms)).front().alpha(), 1.0f);
            // A held ghost is still drawn 1 ms before its 300 ms end and is gone at 300 ms.
            EXPECT_TRUE(run.ghosts(at(1300ms)).empty());
        }
        run.frame({leaf}, at(1300ms));
        EXPECT_EQ(run.registry.ghost_count(), 0u);
        EXPECT_FALSE(run.active);
    }
}

TEST(AnimRegistry, ExitNodeIgnoresItsReplayToken) {
    Frames run;
    Leaf leaf = keyed(enter_animation(6, 300ms, true, std::nullopt));
    leaf.spec.replay_token = 1;
    run.frame({leaf}, at(0ms));
    leaf.spec.replay_token = 2;
    run.frame({leaf}, at(1000ms));
    // With exit set, a token change starts no cross-fade ghost.
    EXPECT_EQ(run.registry.ghost_count(), 0u);
}

TEST(AnimRegistry, ZeroDurationsJumpAndGhostsEndAtOnce) {
    Frames run;
    // Zero durations give no starting alpha or transform. Changes jump at once, and a removal
    // leaves no ghost.
    Leaf leaf = keyed(enter_animation(8, 0ms, true, Affine::translate(5, 5)));
    const auto& first = run.frame({leaf}, at(0ms));
    EXPECT_FALSE(first.alpha);
    EXPECT_FALSE(first.rare().transform);
    EXPECT_FALSE(run.active);
    leaf.background = blue;
    EXPECT_EQ(run.frame({leaf}, at(10ms)).background, blue);
    EXPECT_FALSE(run.active);
    run.frame({}, at(20ms));
    EXPECT_FALSE(run.active);
    EXPECT_EQ(run.registry.ghost_count(), 0u);
    EXPECT_TRUE(run.ghosts(at(20ms)).empty());
}

TEST(AnimRegistry, KeysNotMetAreForgotten) {
    Frames run;
    run.frame({keyed(spec(1, 100ms)), keyed(spec(2, 100ms))}, at(0ms));
    EXPECT_EQ(run.registry.entry_count(), 2u);
    // Key 1 is absent from this frame, so its entry is dropped.
    run.frame({keyed(spec(2, 100ms))}, at(10ms));
    EXPECT_EQ(run.registry.entry_count(), 1u);
    EXPECT_EQ(run.registry.entry(1), nullptr);
}

TEST(CaptureLiveExits, PictureIsTheNodesOwnPaintingWithoutItsUnderlay) {
    NodeFixture f;
    // Three nodes under the root: the exit node with one child, the blue child, and a node without
    // layout.
    f.add(Rect{0, 0, 200, 200}, 3);
    auto under = std::make_shared<raster::Scene>();
    under->fill(raster::FillRule::non_zero, Affine::identity(), green, std::nullopt,
                raster::Rect{0, 0, 5, 5});
    {
        auto& exit = f.add(Rect{10, 20, 100, 60}, 1);
        exit.background = red;
        exit.radius = 6;
        exit.rare_mut().anim = enter_animation(11, 100ms, true, std::nullopt);
        exit.underlay = under;
    }
    f.add(Rect{20, 30, 10, 10}).background = blue;
    auto& unlaid = f.add(std::nullopt);
    unlaid.rare_mut().anim = spec(12, 100ms);
    unlaid.rare_mut().anim->replay_token = 3;

    AnimRegistry registry;
    text::Typesetter ts;
    // Each triple matches a node's index, its subtree end and its key. The unlaid node is listed
    // for its replay token alone.
    EXPECT_EQ(AnimRegistry::live_exit_nodes(f.nodes), (std::vector<LiveExitNode>{{1, 3, 11}, {3, 4, 12}}));
    capture_live_exits(registry, f.nodes, f.layout, ts);
    // The underlay is back on the node after the capture.
    EXPECT_EQ(f.nodes[1].underlay, under);

    f.nodes[1].underlay.reset();
    raster::Scene alone;
    Affine identity;
    // Paints nodes 1 to 3 without the underlay and compares fingerprints with the captured
    // picture.
    rango::paint_range(alone, f.nodes, f.layout, ts, std::nullopt, std::nullopt, 1, 3, identity);
    ASSERT_NE(registry.live_exit(11), nullptr);
    EXPECT_EQ(raster::huella::huella_escena(registry.live_exit(11)->picture),
              raster::huella::huella_escena(alone));
    // Centre of the rect at 10,20 sized 100×60 is 60,50. The unlaid node gets 0,0.
    EXPECT_EQ(registry.live_exit(11)->centre, (Centre{60, 50}));
    EXPECT_EQ(registry.live_exit(12)->centre, (Centre{0, 0}));
}

// A view with a size spec over a child with another.
View<testing::Msg> sized_view(layout::Dimension w, float h, float child_w) {
    View<testing::Msg> child;
    child.attrs.style.size = {layout::Dimension::length(child_w), layout::Dimension::length(10)};
    // The child animates under key 2, the parent under key 1.
    child.rare_mut().size_anim = SizeAnimSpec{2, motion::linear, 100ms};
    View<testing::Msg> v;
    v.attrs.style.size = {w, layout::Dimension::length(h)};
    v.rare_mut().size_anim = SizeAnimSpec{1, motion::linear, 100ms};
    std::vector<View<testing::Msg>> children;
    children.push_back(std::move(child));
    return std::move(v).children(std::move(children));
}

TEST(SizeAnim, AutomaticWidthMakesNoEntry) {
    SizeAnimRegistry registry;
    auto v = sized_view(layout::Dimension::automatic(), 40, 10);
    // The automatic width leaves key 1 without an entry and untouched, while the child's fixed
    // width makes one for key 2.
    EXPECT_FALSE(reconcile_size_anim(v, registry, at(0ms)));
    EXPECT_EQ(registry.entry(1), nullptr);
    EXPECT_NE(registry.entry(2), nullptr);
    EXPECT_TRUE(v.attrs.style.size.width.is_auto());
}

TEST(SizeAnim, WidthRunsAndRetargetsFromTheCurrentValue) {
    SizeAnimRegistry registry;
    // Over 100 ms linear, a change from 100 to 200 is at 150 halfway. A retarget to 300 starts
    // from 150 and reaches 225 halfway, then 300 at the end.
    const struct {
        std::chrono::milliseconds when;
        float target, want;
        bool running;
    } rows[] = {
        {0ms, 100, 100, false},   {1000ms, 200, 100, true},
        {1050ms, 200, 150, true}, {1050ms, 300, 150, true},  // retarget from the current value
        {1100ms, 300, 225, true}, {1150ms, 300, 300, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.when.count());
        auto v = sized_view(layout::Dimension::length(row.target), 40, 10);
        EXPECT_EQ(reconcile_size_anim(v, registry, at(row.when)), row.running);
        EXPECT_FLOAT_EQ(v.attrs.style.size.width.value, row.want);
        // Only the width animates; the height stays at its spec.
        EXPECT_EQ(v.attrs.style.size.height, layout::Dimension::length(40));
        EXPECT_EQ(registry.is_animating(1, at(row.when)), row.running);
    }
    View<testing::Msg> plain;
    // A frame with no size animation drops every entry.
    EXPECT_FALSE(reconcile_size_anim(plain, registry, at(2000ms)));
    EXPECT_EQ(registry.size(), 0u);
}

}  // namespace
}  // namespace vossmer::compositor
