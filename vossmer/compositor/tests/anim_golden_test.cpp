// Animation pictures rendered on the CPU and compared with small committed
// pictures: a press ripple halfway, an exit ghost over the frame and a
// replaced picture under its live node.

#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include <vossmer-raster-golden/golden.hpp>
#include <vossmer-raster/renderer.hpp>
#include <vossmer-text/typesetter.hpp>

#include "node_fixture.hpp"
#include "vossmer-compositor/anim.hpp"
#include "vossmer-compositor/capture_live_exits.hpp"
#include "vossmer-compositor/render/rango.hpp"
#include "vossmer-compositor/ripple.hpp"

namespace vossmer::compositor {
namespace {

using namespace std::chrono_literals;
using raster::Affine;
using raster::Color;

::testing::AssertionResult matches_golden(const std::string& name, const raster::PixelsView& pixels) {
    // Built once per run. update_requested decides whether pictures are rewritten, and the string
    // is the command for regenerating these goldens.
    static const raster::golden::GoldenFolder folder{
        VOSSMER_COMPOSITOR_GOLDEN_DIR, raster::golden::update_requested(),
        "vossmer/raster/testing/update-goldens.sh vossmer/compositor/vossmer-compositor-tests "
        "'AnimGolden*'"};
    return raster::golden::matches_golden(folder, name, pixels);
}

// Colours and the 120×80 picture size shared by all three pictures.
constexpr Color white{1, 1, 1, 1};
constexpr Color grey{0.85f, 0.85f, 0.88f, 1};
constexpr Color red{0.9f, 0.1f, 0.1f, 1};
constexpr Color blue{0.1f, 0.2f, 0.9f, 1};

constexpr std::uint32_t width = 120;
constexpr std::uint32_t height = 80;

// Fixed instants from the default epoch, so each test's timing is exact.
Instant at(std::chrono::milliseconds ms) {
    return Instant{} + ms;
}

// A white panel over the whole picture whose subtree holds `children` nodes.
testing::NodeFixture panel(std::size_t children) {
    testing::NodeFixture f;
    // The panel is node 0, and its subtree takes the next `children` nodes added.
    f.add(Rect{0, 0, float(width), float(height)}, children).background = white;
    return f;
}

struct Picture {
    raster::Scene scene;
    text::Typesetter typesetter;
    raster::Renderer renderer;

    // Paints the whole tree into a fresh scene.
    void paint(const testing::NodeFixture& f) {
        // Reset first so a second paint does not stack over the first.
        scene.reset();
        Affine transform;
        // Paints every node from index 0 to the end with an identity transform.
        rango::paint_range(scene, f.nodes, f.layout, typesetter, std::nullopt, std::nullopt, 0,
                           f.nodes.size(), transform);
    }
    raster::PixelsView pixels() {
        // Renders over white. A failed render fails the expectation and yields an empty view.
        auto view = renderer.render_to_pixels(scene, width, height, white);
        EXPECT_TRUE(view.has_value());
        return view ? *view : raster::PixelsView{};
    }
};

TEST(AnimGolden, RippleHalfwayClippedToARoundedNode) {
    testing::NodeFixture f = panel(1);
    auto& node = f.add(Rect{10, 10, 100, 60});
    node.background = grey;
    node.radius = 18;
    const Color ink{0.1f, 0.3f, 0.9f, 0.8f};
    node.rare_mut().ripple = RippleSpec{ink, 1, 200ms};
    RippleRegistry ripples;
    // Ripple on node 1 at 25,20, started at 0 ms with 200 ms; painting at 100 ms shows it halfway.
    ripples.trigger(1, 25, 20, ink, 200ms, at(0ms));
    Picture picture;
    picture.paint(f);
    // Painted after the tree, so the ripple sits over node 1's grey background.
    EXPECT_TRUE(ripples.paint(picture.scene, f.nodes, f.layout, at(100ms)));
    EXPECT_TRUE(matches_golden("anim_ripple_halfway", picture.pixels()));
}

// A red exit node over a blue one; both paint under the ghost.
TEST(AnimGolden, ExitGhostAtHalfOpacityOverTheFrame) {
    AnimSpec exit;
    exit.key = 2;
    exit.duration = 100ms;
    exit.easing = motion::linear;
    exit.exit = true;
    Picture picture;
    AnimRegistry registry;

    testing::NodeFixture before = panel(2);
    before.add(Rect{40, 25, 60, 40}).background = blue;
    auto& leaving = before.add(Rect{15, 10, 50, 40});
    leaving.background = red;
    leaving.radius = 10;
    leaving.rare_mut().anim = exit;
    // The first frame registers key 2, and the capture records its picture while it is still live.
    registry.reconcile(before.nodes, at(0ms));
    capture_live_exits(registry, before.nodes, before.layout, picture.typesetter);

    testing::NodeFixture after = panel(1);
    after.add(Rect{40, 25, 60, 40}).background = blue;
    // Key 2 is gone at 1000 ms, so a ghost starts and reconcile reports running animation.
    EXPECT_TRUE(registry.reconcile(after.nodes, at(1000ms)));
    picture.paint(after);
    // 50 ms into the 100 ms linear exit, the ghost is at half opacity over the blue node.
    EXPECT_TRUE(registry.replay_ghosts(picture.scene, at(1050ms), float(width), float(height)));
    EXPECT_TRUE(matches_golden("anim_exit_ghost_half", picture.pixels()));
}

// A red picture replaced by a smaller opaque blue node: the old picture shows
// at half opacity only around the new node.
TEST(AnimGolden, ReplacedPictureUnderItsLiveNode) {
    AnimSpec replay;
    replay.key = 3;
    replay.duration = 100ms;
    replay.easing = motion::linear;
    // Changing the replay token from 1 to 2 between frames makes the registry keep the old picture
    // as a ghost.
    replay.replay_token = 1;
    // ghost_under puts the old picture in the node's underlay rather than over the frame.
    replay.ghost_under = true;
    Picture picture;
    AnimRegistry registry;

    testing::NodeFixture before = panel(1);
    auto& old_node = before.add(Rect{10, 10, 100, 60});
    old_node.background = red;
    old_node.radius = 24;
    old_node.rare_mut().anim = replay;
    registry.reconcile(before.nodes, at(0ms));
    capture_live_exits(registry, before.nodes, before.layout, picture.typesetter);

    replay.replay_token = 2;
    testing::NodeFixture after = panel(1);
    auto& new_node = after.add(Rect{35, 20, 50, 40});
    new_node.background = blue;
    new_node.radius = 6;
    new_node.rare_mut().anim = replay;
    registry.reconcile(after.nodes, at(1000ms));
    // At 1050 ms, 50 ms into 100 ms linear, the underlay holds the red picture at half opacity;
    // node 1 must have one.
    registry.prepare_underlays(after.nodes, at(1050ms));
    ASSERT_NE(after.nodes[1].underlay, nullptr);
    picture.paint(after);
    // With the ghost under its node, this draws nothing over the frame.
    registry.replay_ghosts(picture.scene, at(1050ms), float(width), float(height));
    EXPECT_TRUE(matches_golden("anim_ghost_under", picture.pixels()));
}

}  // namespace
}  // namespace vossmer::compositor
