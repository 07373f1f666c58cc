/*
 * Tests the boundary-suggestion detector and how a suggestion is printed. DetectorBoundaries is
 * fed the same node list and layout frame after frame. It reports subtrees that are large enough
 * and have stayed unchanged for enough frames, each as a SugerenciaBoundary holding a label, node
 * index, node count, rect and frame count. screen builds the scene the tests share, and observe
 * drives a fresh default detector and records the frames in which something was reported. A node
 * index passed in either optional argument of observar keeps every subtree holding it out, those
 * frames do not count, and clear starts the counts over.
 */
#include "vossmer-compositor/sugerencia.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "node_fixture.hpp"

namespace vossmer::compositor {
namespace {

using testing::NodeFixture;

// A root holding a still panel of `panel_nodes` nodes (the panel and its
// leaves, the second leaf with a text) and one more leaf.
NodeFixture screen(std::size_t panel_nodes) {
    // Indices are: root 0, panel 1, leaves 2 to panel_nodes, extra leaf panel_nodes + 1. add's
    // second argument counts descendants, so with 20 the root spans 22 nodes and the panel 20.
    NodeFixture f;
    f.add(Rect{0, 0, 800, 600}, panel_nodes + 1);
    f.add(Rect{0, 40, 300, 200}, panel_nodes - 1);
    for (std::size_t k = 1; k < panel_nodes; ++k) {
        // Each leaf is one pixel tall and one pixel lower than the one before, all inside the
        // panel's rect.
        f.add(Rect{0, 40.0f + static_cast<float>(k), 300, 1});
        // The leaf made when k is 2 is node 3; its text becomes the label reported for both the
        // root and the panel.
        if (k == 2) {
            f.nodes.back().text.emplace();
            f.nodes.back().text->text = "Inventario";
        }
    }
    f.add(Rect{0, 300, 10, 10});
    return f;
}

// The frames (1-based) in which `observar` reported something, and what it
// reported last.
struct Observed {
    std::vector<int> frames;
    std::vector<SugerenciaBoundary> last;
};
// per_frame may edit the scene before each observation. Only the frames with a non-empty report,
// and the last report, are kept.
Observed observe(NodeFixture& f, int frames, const std::function<void(NodeFixture&, int)>& per_frame = {}) {
    DetectorBoundaries d;
    Observed run;
    for (int frame = 1; frame <= frames; ++frame) {
        if (per_frame) per_frame(f, frame);
        std::vector<SugerenciaBoundary> s = d.observar(f.nodes, f.layout, std::nullopt, std::nullopt);
        if (!s.empty()) {
            run.frames.push_back(frame);
            run.last = std::move(s);
        }
    }
    return run;
}

// With the default detector, the 22-node root is reported at frame 30 and on every frame after it.
// Its frames field tells how long it has stood still, 32 at frame 32, and a single suggestion is
// given.
TEST(DetectorBoundaries, AStillLargeSubtreeIsReportedFromItsThirtiethFrame) {
    NodeFixture f = screen(20);
    const Observed run = observe(f, 32);
    // The root (22 nodes) is reported first and covers the panel.
    EXPECT_EQ(run.frames, (std::vector<int>{30, 31, 32}));
    ASSERT_EQ(run.last.size(), 1u);
    EXPECT_EQ(run.last[0], (SugerenciaBoundary{"Inventario", 0, 22, Rect{0, 0, 800, 600}, 32}));

    // With the root's last leaf hovered the panel alone is examined.
    for (const std::uint32_t min_frames : {30u, 3u}) {
        SCOPED_TRACE(min_frames);
        // With node 21 excluded the root is out. The panel (node 1, 20 nodes) appears on exactly
        // the min_frames-th observation, with frames equal to min_frames.
        DetectorBoundaries d = DetectorBoundaries::con(16, min_frames);
        for (std::uint32_t frame = 1; frame < min_frames; ++frame)
            EXPECT_TRUE(d.observar(f.nodes, f.layout, 21, std::nullopt).empty());
        EXPECT_EQ(
            d.observar(f.nodes, f.layout, 21, std::nullopt),
            (std::vector<SugerenciaBoundary>{{"Inventario", 1, 20, Rect{0, 40, 300, 200}, min_frames}}));
    }
}

// Worked: 13 panel nodes make a 15-node root, which is never reported in 40 frames. A change to
// node 3 in frame 11 makes frame 11 the first of a new still run, so the root first appears at
// frame 40, the run's 30th frame. A boundary_id on the root keeps every report out. So does a
// ripple inside, or alpha on the root with a ripple on the last leaf.
TEST(DetectorBoundaries, SmallChangingOrExcludedSubtreesAreNotReported) {
    struct Case {
        std::string name;
        std::size_t panel_nodes;
        std::function<void(NodeFixture&, int)> per_frame;
        std::vector<int> frames;
    };
    const std::vector<Case> cases = {
        {"15 nodes in all", 13, {}, {}},
        {"a change restarts the count",
         20,
         [](NodeFixture& f, int frame) {
             // Set only in frame 11; the node keeps the colour afterwards, so frame 11 alone
             // differs from the frame before it.
             if (frame == 11) f.nodes[3].background = raster::Color{1, 0, 0, 1};
         },
         {40}},
        {"a boundary covers it", 20, [](NodeFixture& f, int) { f.nodes[0].rare_mut().boundary_id = 1; }, {}},
        {"an uncacheable node",
         20,
         [](NodeFixture& f, int) { f.nodes[5].rare_mut().ripple = RippleSpec{}; },
         {}},
        {"inside a layer, the root uncacheable",
         20,
         [](NodeFixture& f, int) {
             f.nodes[0].alpha = 1;
             f.nodes[21].rare_mut().ripple = RippleSpec{};
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeFixture f = screen(c.panel_nodes);
        EXPECT_EQ(observe(f, 40, c.per_frame).frames, c.frames);
    }
}

// Frames one and two exclude node 5 through either argument, and they do not count. The free third
// frame is therefore still one short of two. The fourth frame, with node 21 excluded, reports the
// panel, and after clear the count starts again.
TEST(DetectorBoundaries, TheHoveredNodeKeepsItsSubtreesOut) {
    NodeFixture f = screen(20);
    DetectorBoundaries d = DetectorBoundaries::con(16, 2);
    EXPECT_TRUE(d.observar(f.nodes, f.layout, 5, std::nullopt).empty());
    EXPECT_TRUE(d.observar(f.nodes, f.layout, std::nullopt, 5).empty());
    EXPECT_TRUE(d.observar(f.nodes, f.layout, std::nullopt, std::nullopt).empty());
    EXPECT_EQ(d.observar(f.nodes, f.layout, 21, std::nullopt).size(),
              1u);  // the last leaf: the panel is clear
    d.clear();
    EXPECT_TRUE(d.observar(f.nodes, f.layout, std::nullopt, std::nullopt).empty());
}

// Traced from the cases: two spaces, then the index, node count, rect as "x,y w×h" in plain
// decimals (1e7 prints as 10000000) and frame count. The label follows in guillemets only when it
// was set, and an empty label still prints «». The 40-character label is cut to its first 28
// characters, trailing space kept.
TEST(Describir, TextIsExact) {
    const std::string forty = "Ñandú corre por la pampa en la tardecita";
    // Ñ and ú take two bytes each in UTF-8, so size() reports 42.
    ASSERT_EQ(forty.size(), 42u);  // 40 characters
    struct Case {
        const char* label;  // null: none
        std::size_t index, nodes;
        Rect rect;
        std::uint32_t frames;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {nullptr, 12, 20, Rect{0, 40, 300, 200}, 30,
         "  nodo 12 · 20 nodos · (0,40 300×200) · 30 cuadros quieto"},
        {"Inventario", 3, 16, Rect{0.5f, -2, 0.1f, 1e7f}, 31,
         "  nodo 3 · 16 nodos · (0.5,-2 0.1×10000000) · 31 cuadros quieto «Inventario»"},
        {forty.c_str(), 0, 22, Rect{}, 45,
         "  nodo 0 · 22 nodos · (0,0 0×0) · 45 cuadros quieto «Ñandú corre por la pampa en »"},
        {"", 1, 17, Rect{}, 30, "  nodo 1 · 17 nodos · (0,0 0×0) · 30 cuadros quieto «»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        SugerenciaBoundary s;
        // A null label leaves the field unset, so nothing in guillemets is printed.
        if (c.label) s.label = c.label;
        s.index = c.index;
        s.nodes = c.nodes;
        s.rect = c.rect;
        s.frames = c.frames;
        EXPECT_EQ(sugerencia::describir(s), c.expected);
    }
}

}  // namespace
}  // namespace vossmer::compositor
