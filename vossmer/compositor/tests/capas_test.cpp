/*
 * Checks the compositor's over-layer helpers, each on its own fixture. over_bbox must give the
 * area of over-layer subtrees and over-painters, grown by node shadows and an 8-unit margin. The
 * presence checks must find each kind of painter. Debug lines must have fixed text, switched on by
 * an environment variable read once per process. paint_over_layers_at and paint_over_at must draw
 * into a scene shifted by an origin, and paint_gpu must hand each GPU painter the caller's own
 * frame objects.
 */
#include "vossmer-compositor/capas.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <vossmer-compositor-testing/scene_ops.hpp>
#include <vossmer-gpu/gpu.hpp>
#include <vossmer-text/typesetter.hpp>

#include "node_fixture.hpp"

namespace vossmer::compositor::capas {
namespace {

using testing::Msg;
using testing::NodeFixture;

// Matches the PainterFn signature so a test can install an over-painter that draws nothing.
void noop_painter(raster::Scene&, text::Typesetter&, const Rect&) {}
// Matches the GpuPainterFn signature for the same purpose.
void noop_gpu(const gpu::Device&, const gpu::Queue&, gpu::CommandEncoder&, const gpu::TextureView&,
              const Rect&, std::uint32_t, std::uint32_t) {}

// Expected boxes are corner pairs with an 8-unit margin. A rect at (100, 50) sized 20 × 10 gives
// 100−8 = 92, 50−8 = 42, 120+8 = 128 and 60+8 = 68.
TEST(OverBox, CoversOverLayersAndOverPaintersWithTheirShadowsAndAMargin) {
    const ShadowSpec shadow{.color = {0, 0, 0, 1}, .blur = 2, .offset_x = 0, .offset_y = 4, .spread = 1};
    struct Case {
        std::string name;
        std::function<void(NodeFixture&)> build;
        std::optional<raster::Rect> expected;
    };
    const std::vector<Case> cases = {
        {"nothing over",
         [](NodeFixture& f) {
             f.add(Rect{0, 0, 10, 10});
         },
         std::nullopt},
        {"a root",
         [](NodeFixture& f) {
             f.add(Rect{0, 0, 500, 500}, 1);
             // The large root is not an over layer, so only this child counts.
             f.add(Rect{100, 50, 20, 10}).over_layer = true;
         },
         raster::Rect{92, 42, 128, 68}},
        {"a root with a shadow",
         [&](NodeFixture& f) {
             MountedNode<Msg>& n = f.add(Rect{100, 50, 20, 10});
             n.over_layer = true;
             // The shadow reaches 7 beyond the rect, shifted 4 down. That gives 100−7−8 = 85,
             // 50+4−7−8 = 39, 120+7+8 = 135 and 60+4+7+8 = 79.
             n.rare_mut().shadow = shadow;
         },
         raster::Rect{85, 39, 135, 79}},
        {"effect shadows do not count",
         [&](NodeFixture& f) {
             MountedNode<Msg>& n = f.add(Rect{100, 50, 20, 10});
             n.over_layer = true;
             // A drop shadow given as an effect does not grow the box, unlike the node shadow
             // above.
             n.rare_mut().effects.push_back(Effect{Effect::DropShadow{shadow}});
         },
         raster::Rect{92, 42, 128, 68}},
        {"descendants and an over-painter united",
         [](NodeFixture& f) {
             f.add(Rect{100, 50, 20, 10}, 2).over_layer = true;
             f.add(std::nullopt);
             f.add(Rect{110, 55, 40, 40});
             f.add(Rect{0, 0, 5, 5});  // neither
             // The union runs from x −20 to 150 and y 0 to 95, the latter from the child at 55 +
             // 40. With the margin that is −28, −8, 158 and 103.
             f.add(Rect{-20, 0, 5, 5}).rare_mut().over_painter = make_handler<PainterFn>(noop_painter);
         },
         raster::Rect{-28, -8, 158, 103}},
        {"an over-painter without a rect",
         [](NodeFixture& f) {
             // An over-painter with no rect adds nothing, so the result matches having no over
             // content.
             f.add(std::nullopt).rare_mut().over_painter = make_handler<PainterFn>(noop_painter);
         },
         std::nullopt},
        {"a subtree end past the nodes",
         [](NodeFixture& f) {
             // The span of 5 runs past the two nodes and is cut at the list's end, so the child
             // still widens the box to 130 + 8.
             f.add(Rect{100, 50, 20, 10}, 5).over_layer = true;
             f.add(Rect{100, 50, 30, 10});
         },
         raster::Rect{92, 42, 138, 68}},
        {"a NaN coordinate keeps the other",
         [](NodeFixture& f) {
             f.add(Rect{100, 50, 20, 10}, 1).over_layer = true;
             // The NaN x is skipped, but y 40 still counts and lowers the top to 40 − 8 = 32.
             f.add(Rect{std::numeric_limits<float>::quiet_NaN(), 40, 5, 5});
         },
         raster::Rect{92, 32, 128, 68}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeFixture f;
        c.build(f);
        EXPECT_EQ(over_bbox(f.nodes, f.layout), c.expected);
    }
}

TEST(OverBox, PresenceTestsSeeEveryKindOfPainter) {
    NodeFixture f;
    f.add(Rect{0, 0, 10, 10}, 1);
    f.add(Rect{0, 0, 10, 10});
    EXPECT_FALSE(has_gpu_painter(f.nodes));
    EXPECT_FALSE(has_over_painter(f.nodes));
    // An over-layer node also counts as having an over painter.
    f.nodes[1].over_layer = true;
    EXPECT_TRUE(has_over_painter(f.nodes));
    f.nodes[1].over_layer = false;
    f.nodes[1].rare_mut().over_painter = make_handler<PainterFn>(noop_painter);
    EXPECT_TRUE(has_over_painter(f.nodes));
    EXPECT_FALSE(has_gpu_painter(f.nodes));
    // A GPU painter on the root is found as well.
    f.nodes[0].rare_mut().gpu_painter = make_handler<GpuPainterFn>(noop_gpu);
    EXPECT_TRUE(has_gpu_painter(f.nodes));
}

TEST(OverDebug, LinesAreExact) {
    // Whole floats print with ".0", 1e7 prints in full, and an absent rect prints as None.
    EXPECT_EQ(debug_line_layer(0, 4, 9, Rect{100, 50, 20, 10}),
              "[over] capa #0 idx=4 subtree_end=9 rect=Some(Rect { x: 100.0, y: 50.0, w: 20.0, h: 10.0 })");
    EXPECT_EQ(
        debug_line_layer(2, 12, 13, Rect{0.5f, -3, 0.1f, 1e7f}),
        "[over] capa #2 idx=12 subtree_end=13 rect=Some(Rect { x: 0.5, y: -3.0, w: 0.1, h: 10000000.0 })");
    EXPECT_EQ(debug_line_layer(1, 3, 5, std::nullopt), "[over] capa #1 idx=3 subtree_end=5 rect=None");
    EXPECT_EQ(debug_line_total(3, 120), "[over] total capas over pintadas: 3 (nodos=120)");
}

// The switch is read once per process, so each value is tried in a child.
TEST(OverDebugDeathTest, AnyValidValueOfTheVariableEnablesIt) {
    // The threadsafe style re-executes the test binary for each child, so each case starts with
    // the cached switch unread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* value;  // null: unset
        bool enabled;
    };
    for (const Case& c :
         std::vector<Case>{{"1", true}, {"0", true}, {"", true}, {nullptr, false}, {"\xff", false}}) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        EXPECT_EXIT(
            {
                if (c.value)
                    setenv("VOSSMER_DEBUG_OVER", c.value, 1);
                else
                    unsetenv("VOSSMER_DEBUG_OVER");
                const bool first = debug_over_enabled();
                setenv("VOSSMER_DEBUG_OVER", "1", 1);  // later changes are not seen
                std::exit(first == c.enabled && debug_over_enabled() == first ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// Over-layer roots at 1 (with a child, one without a rect) and 4, plain
// nodes around them, and a root 0 that holds them all.
NodeFixture two_over_layers() {
    NodeFixture f;
    // The root spans 5 nodes, and node 1 spans 2, its rectless node 2 and that node's child 3, so
    // node 1's subtree ends at 4.
    f.add(Rect{0, 0, 300, 200}, 5).background = raster::Color{1, 1, 1, 1};
    MountedNode<Msg>& first = f.add(Rect{100, 50, 20, 10}, 2);
    first.over_layer = true;
    first.background = raster::Color{1, 0, 0, 1};
    f.add(std::nullopt, 1);
    f.add(Rect{104, 52, 4, 4}).background = raster::Color{0, 1, 0, 1};
    f.add(Rect{150, 150, 20, 20}).over_layer = true;
    f.nodes[4].background = raster::Color{0, 0, 1, 1};
    f.add(Rect{0, 180, 300, 20}).background = raster::Color{0, 0, 0, 1};
    return f;
}

TEST(OverLayers, PaintsEachSubtreeShiftedByTheOrigin) {
    text::Typesetter ts;
    NodeFixture f = two_over_layers();
    raster::Scene scene;
    // Three fills are expected, the backgrounds of nodes 1, 3 and 4. The root and the strip are
    // outside any over layer, and node 2 has no rect. The bounds stay in node coordinates while
    // the transform carries the shift by the origin.
    EXPECT_TRUE(paint_over_layers_at(scene, f.nodes, f.layout, ts, std::nullopt, std::nullopt, 92, 42));
    const std::vector<testing::SceneOp> ops = testing::scene_ops(scene);
    const std::vector<raster::Rect> expected = {{100, 50, 120, 60}, {104, 52, 108, 56}, {150, 150, 170, 170}};
    ASSERT_EQ(ops.size(), expected.size());
    for (std::size_t i = 0; i < ops.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ops[i].kind, testing::SceneOp::Kind::fill);
        EXPECT_EQ(ops[i].transform, raster::Affine::translate(-92, -42));
        EXPECT_EQ(ops[i].bounds(), expected[i]);
    }

    NodeFixture plain = two_over_layers();
    plain.nodes[1].over_layer = plain.nodes[4].over_layer = false;
    raster::Scene empty;
    // With no over layers the call returns false and leaves the scene untouched.
    EXPECT_FALSE(
        paint_over_layers_at(empty, plain.nodes, plain.layout, ts, std::nullopt, std::nullopt, 0, 0));
    EXPECT_TRUE(empty.empty());
}

// With the switch on ("0" counts), one line per subtree and the total.
TEST(OverLayersDeathTest, DebugLinesGoToStandardError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The value "0" still switches the lines on. One line per over layer is printed in node order,
    // followed by the total with the count of all 6 nodes.
    EXPECT_EXIT(
        {
            setenv("VOSSMER_DEBUG_OVER", "0", 1);
            unsetenv("VOSSMER_DEBUG_CAPAS");
            text::Typesetter ts;
            NodeFixture f = two_over_layers();
            raster::Scene scene;
            const bool painted =
                paint_over_layers_at(scene, f.nodes, f.layout, ts, std::nullopt, std::nullopt, 0, 0);
            std::exit(painted ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        ::testing::Eq("[over] capa #0 idx=1 subtree_end=4 rect=Some(Rect { x: 100.0, y: 50.0, w: 20.0, h: "
                      "10.0 })\n"
                      "[over] capa #1 idx=4 subtree_end=5 rect=Some(Rect { x: 150.0, y: 150.0, w: 20.0, h: "
                      "20.0 })\n"
                      "[over] total capas over pintadas: 2 (nodos=6)\n"));
}

TEST(OverPainters, CalledOnceEachInNodeOrderWithShiftedRects) {
    text::Typesetter ts;
    raster::Scene scene;
    std::vector<std::pair<const raster::Scene*, Rect>> calls;
    const auto painter = make_handler<PainterFn>(
        [&](raster::Scene& s, text::Typesetter&, const Rect& r) { calls.emplace_back(&s, r); });
    NodeFixture f;
    f.add(Rect{0, 0, 300, 200}, 3);
    f.add(Rect{100, 50, 20, 10}).rare_mut().over_painter = painter;
    f.add(std::nullopt).rare_mut().over_painter = painter;  // no rect: not called
    f.add(Rect{0, 0, 5, 5}).rare_mut().over_painter = painter;
    // The origin is subtracted from each rect, so (100, 50) becomes (8, 8) and (0, 0) becomes
    // (−92, −42). Each call gets the same scene that was passed in.
    EXPECT_TRUE(paint_over_at(scene, f.nodes, f.layout, ts, 92, 42));
    EXPECT_EQ(calls, (std::vector<std::pair<const raster::Scene*, Rect>>{{&scene, Rect{8, 8, 20, 10}},
                                                                         {&scene, Rect{-92, -42, 5, 5}}}));

    NodeFixture none;
    none.add(Rect{0, 0, 10, 10});
    none.add(std::nullopt).rare_mut().over_painter = painter;
    // No painter with a rect runs, so the call returns false and calls stays at 2.
    EXPECT_FALSE(paint_over_at(scene, none.nodes, none.layout, ts, 0, 0));
    EXPECT_EQ(calls.size(), 2u);
}

TEST(GpuPainters, CalledOnceEachWithTheFrameAndTheLayoutRect) {
    const gpu::Device device;
    const gpu::Queue queue;
    gpu::CommandEncoder encoder;
    const gpu::TextureView target;
    struct Call {
        // Addresses are stored so the test checks that painters receive the caller's own objects.
        const void *device, *queue, *encoder, *target;
        Rect rect;
        std::uint32_t width, height;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    const auto painter = make_handler<GpuPainterFn>([&](const gpu::Device& d, const gpu::Queue& q,
                                                        gpu::CommandEncoder& e, const gpu::TextureView& t,
                                                        const Rect& r, std::uint32_t w, std::uint32_t h) {
        calls.push_back({&d, &q, &e, &t, r, w, h});
    });
    NodeFixture f;
    f.add(Rect{0, 0, 300, 200}, 3);
    f.add(Rect{10, 20, 30, 40}).rare_mut().gpu_painter = painter;
    f.add(std::nullopt).rare_mut().gpu_painter = painter;
    f.add(Rect{1.5f, 2, 3, 4}).rare_mut().gpu_painter = painter;
    // Rects reach the painters unshifted, along with the target size 640 × 480, and the rectless
    // node is skipped.
    EXPECT_TRUE(paint_gpu(f.nodes, f.layout, device, queue, encoder, target, 640, 480));
    EXPECT_EQ(calls,
              (std::vector<Call>{{&device, &queue, &encoder, &target, Rect{10, 20, 30, 40}, 640, 480},
                                 {&device, &queue, &encoder, &target, Rect{1.5f, 2, 3, 4}, 640, 480}}));

    NodeFixture none;
    none.add(Rect{0, 0, 10, 10});
    // With no GPU painter the call returns false and no call is recorded.
    EXPECT_FALSE(paint_gpu(none.nodes, none.layout, device, queue, encoder, target, 640, 480));
    EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
}  // namespace vossmer::compositor::capas
