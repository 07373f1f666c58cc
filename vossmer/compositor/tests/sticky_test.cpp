// Sticky nodes are hit where they are painted: both passes take their shift
// from one rule, NaN offsets included.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <vossmer-compositor-testing/scene_ops.hpp>
#include <vossmer-text/typesetter.hpp>

#include "node_fixture.hpp"
#include "vossmer-compositor/hit.hpp"
#include "vossmer-compositor/render/geometria.hpp"
#include "vossmer-compositor/render/rango.hpp"

namespace vossmer::compositor {
namespace {

using raster::Affine;
using testing::NodeFixture;
using testing::SceneOp;

// Quiet NaN, used both as a sticky offset and as a rect coordinate, so that painting and hit
// testing meet the same undefined value.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Each case gives offsets in the order top, right, bottom, left, then the node's rect and the
// expected shift. Worked: "top pulls down" has top 0 at y -50, so it moves down 50 to the
// scroller's top edge. "bottom pushes up" ends at 110 with bottom 0, so it moves up 10. "left
// pulls right" starts at x -20 with left 5, so it moves right 25.
TEST(StickyShift, PaintingAndHitTestingMoveTheNodeAlike) {
    struct Case {
        const char* name;
        StickyOffsets sticky;
        Rect rect;
        double dx, dy;
    };
    // The node sits in a scroller clipping at (0, 0)-(100, 100).
    const Case cases[] = {
        {"top pulls down", {0.0f, {}, {}, {}}, {0, -50, 100, 20}, 0, 50},
        {"bottom pushes up", {{}, {}, 0.0f, {}}, {0, 90, 100, 20}, 0, -10},
        {"left pulls right", {{}, {}, {}, 5.0f}, {-20, 30, 40, 20}, 25, 0},
        {"NaN top", {nan, {}, {}, {}}, {0, 30, 100, 20}, 0, 0},
        {"NaN top beside a bottom that holds", {nan, {}, 0.0f, {}}, {0, 30, 100, 20}, 0, 0},
        {"NaN bottom past the bottom", {{}, {}, nan, {}}, {0, 85, 100, 10}, 0, 0},
        {"NaN left and right", {{}, nan, {}, nan}, {30, 30, 20, 20}, 0, 0},
        {"NaN rect", {0.0f, {}, {}, {}}, {0, nan, 100, 20}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeFixture f;
        // Node 0 is the clipping scroller with one descendant, so the sticky node is node 1, the
        // index the hit test must return.
        f.add(Rect{0, 0, 100, 100}, 1).clip = true;
        MountedNode<testing::Msg>& node = f.add(c.rect);
        node.rare_mut().sticky = c.sticky;
        node.background = raster::Color{1, 0, 0, 1};
        // The click slot makes the node a target for an any_press query.
        node.slots.set(Slot::on_click);
        EXPECT_EQ(geometria::sticky_shift(c.sticky, c.rect, Rect{0, 0, 100, 100}),
                  (geometria::StickyShift{c.dx, c.dy}));

        raster::Scene scene;
        text::Typesetter typesetter;
        Affine transform;
        rango::paint_range(scene, f.nodes, f.layout, typesetter, std::nullopt, std::nullopt, 0,
                           f.nodes.size(), transform);
        // The last fill with more than two points is kept; its transform carries the shift that
        // painting applied.
        std::optional<SceneOp> fill;
        for (const SceneOp& op : testing::scene_ops(scene))
            if (op.kind == SceneOp::Kind::fill && op.points.size() > 2) fill = op;
        ASSERT_TRUE(fill);
        EXPECT_EQ(fill->transform, Affine::translate(c.dx, c.dy));

        // The middle of the painted node, inside the scroller, finds it.
        const float x = std::isnan(c.rect.x) ? 50.0f : float(c.rect.x + c.rect.w / 2 + c.dx);
        const float y = std::isnan(c.rect.y) ? 50.0f : float(c.rect.y + c.rect.h / 2 + c.dy);
        const std::optional<std::size_t> hit =
            hit::hit_test_pred(f.nodes, f.layout, hit::HitQuery::any_press, x, y);
        // A node with a NaN y is not hit; every other case hits node 1.
        EXPECT_EQ(hit, std::isnan(c.rect.y) ? std::nullopt : std::optional<std::size_t>(1));
    }
}

}  // namespace
}  // namespace vossmer::compositor
