/*
 * Tests mount, which turns a View tree into a flat pre-order vector of MountedNode plus matching
 * nodes in a layout::LayoutTree. Each node's subtree_end is one past its last descendant, so
 * children are found by jumping from one subtree end to the next, and side tables keyed by raw
 * layout id hold text measurements and natural sizes for leaves. mount_recursive can also take
 * existing layout ids to reuse, updating their styles so only changed nodes and their ancestors
 * turn dirty, and node_rects reads the computed rects back per node.
 */
#include "vossmer-compositor/montaje.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "test_msg.hpp"

namespace vossmer::compositor {
namespace {

using testing::Clicked;
using testing::Msg;
using V = View<Msg>;

// Builds a vector from views, which are moved rather than copied: the tail is built first and the
// head inserted at the front, keeping argument order.
std::vector<V> list(V a) {
    std::vector<V> v;
    v.push_back(std::move(a));
    return v;
}
template <typename... Rest>
std::vector<V> list(V a, Rest... rest) {
    std::vector<V> v = list(std::move(rest)...);
    v.insert(v.begin(), std::move(a));
    return v;
}

layout::Style fixed(float w, float h) {
    layout::Style s;
    s.size = {layout::Dimension::length(w), layout::Dimension::length(h)};
    return s;
}

// A random tree whose views carry their pre-order number as click message.
V random_tree(std::mt19937& rng, int& next, int depth) {
    // next is taken before the children are built, so each view's number is its pre-order index. A
    // node has 0 to 3 children and depth 0 forces a leaf; the fixed seed gives the same trees on
    // every run.
    V v = V().on_click(Clicked{next++});
    const int kids = depth == 0 ? 0 : static_cast<int>(rng() % 4);
    std::vector<V> children;
    for (int i = 0; i < kids; ++i)
        children.push_back(random_tree(rng, next, depth - 1));
    return std::move(v).children(std::move(children));
}

TEST(Mount, GeneratedTreesAreFlatPreOrderWithTheirChildrenInOrder) {
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        layout::LayoutTree tree;
        int count = 0;
        // count ends as the number of views built, so it must equal the number of mounted nodes.
        const Mounted<Msg> m = mount(tree, random_tree(rng, count, 5));
        const std::size_t n = m.nodes.size();
        ASSERT_EQ(n, static_cast<std::size_t>(count));
        EXPECT_EQ(m.nodes[0].subtree_end, n);
        EXPECT_EQ(m.root, m.nodes[0].layout_node);
        for (std::size_t i = 0; i < n; ++i) {
            const MountedNode<Msg>& node = m.nodes[i];
            EXPECT_EQ(node.on_click, Msg(Clicked{static_cast<int>(i)})) << "pre-order at " << i;
            ASSERT_LT(i, node.subtree_end);
            ASSERT_LE(node.subtree_end, n);
            // The direct children, walked by skipping subtrees, are the layout
            // node's children in the same order.
            std::vector<layout::NodeId> kids;
            // Starting at i + 1 and jumping to each child's subtree end visits exactly the direct
            // children, each of which must end inside the parent's range.
            for (std::size_t c = i + 1; c < node.subtree_end; c = m.nodes[c].subtree_end) {
                ASSERT_LE(m.nodes[c].subtree_end, node.subtree_end);
                kids.push_back(m.nodes[c].layout_node);
            }
            const std::span<const layout::NodeId> engine = tree.children(node.layout_node);
            EXPECT_EQ(std::vector<layout::NodeId>(engine.begin(), engine.end()), kids);
        }
    }
}

TEST(Mount, SmallTreesGiveTheirNodesAndLayoutLeaves) {
    layout::LayoutTree tree;
    const Mounted<Msg> one = mount(tree, V());
    ASSERT_EQ(one.nodes.size(), 1u);
    EXPECT_EQ(one.nodes[0].subtree_end, 1u);
    EXPECT_TRUE(tree.children(one.root).empty());

    // Each leaf of a flat three-child tree ends right after itself, at index + 1.
    const Mounted<Msg> four = mount(tree, V().children(list(V(), V(), V())));
    ASSERT_EQ(four.nodes.size(), 4u);
    EXPECT_EQ(four.nodes[0].subtree_end, 4u);
    std::vector<layout::NodeId> leaves;
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(four.nodes[i].subtree_end, i + 1);
        leaves.push_back(four.nodes[i].layout_node);
    }
    const auto kids = tree.children(four.root);
    EXPECT_EQ(std::vector<layout::NodeId>(kids.begin(), kids.end()), leaves);
}

TEST(Mount, TextLeavesGetAMeasurementAndOthersDoNot) {
    const raster::Color ink{0, 0, 0, 1};
    V with_runs = V().text_aligned("colores", 12, ink, text::TextAlignment::Start);
    with_runs.attrs.text->runs = std::vector<text::ColoredRun>{{0, 3, {}}};
    V spans_empty = V().text_aligned("vacío", 12, ink, text::TextAlignment::End);
    spans_empty.attrs.text->spans = std::vector<text::TextSpan>{};
    layout::LayoutTree tree;
    // Indices: 0 the parent text, 1 a plain text leaf, 2 a text with colour runs, 3 a text with
    // spans set to empty. Only leaves without runs are measured, so 1 and 3 are; an empty span
    // list does not rule a node out.
    const Mounted<Msg> m =
        mount(tree, V().text_aligned("padre", 12, ink, text::TextAlignment::Start)
                        .children(list(V().text_aligned("hoja", 14, ink, text::TextAlignment::Center),
                                       std::move(with_runs), std::move(spans_empty))));
    EXPECT_EQ(m.measures.size(), 2u);
    EXPECT_FALSE(m.measures.contains(m.nodes[0].layout_node.raw())) << "a text with children";
    EXPECT_FALSE(m.measures.contains(m.nodes[2].layout_node.raw())) << "a text with runs";
    const TextMeasure* leaf = m.measures.find(m.nodes[1].layout_node.raw());
    ASSERT_NE(leaf, nullptr);
    // The stored measure equals one built from the node's own text attributes.
    EXPECT_EQ(*leaf, TextMeasure::of(*m.nodes[1].text));
    EXPECT_EQ(leaf->text, "hoja");
    EXPECT_EQ(leaf->align, text::TextAlignment::Center);
    ASSERT_TRUE(m.nodes[0].text) << "the node keeps its text either way";
    EXPECT_EQ(m.nodes[0].text->text, "padre");
}

TEST(Mount, MemoViewsAreLeavesAndIntrinsicSizesOnlyCountForLeaves) {
    V memo = V().children(list(V(), V()));
    memo.rare_mut().memo = MemoNode<Msg>{42, 7, make_handler<V()>([] { return V(); })};
    V sized_parent = V().children(list(V()));
    sized_parent.rare_attrs_mut().intrinsic_size = NaturalSize{30, 20};
    V sized_leaf;
    sized_leaf.rare_attrs_mut().intrinsic_size = NaturalSize{16, 8};
    V built = V();
    built.rare_mut().layout_builder = make_handler<V(float, float)>([](float, float) { return V(); });

    layout::LayoutTree tree;
    // Indices: 0 root, 1 the memo view, 2 the sized parent, 3 its child, 4 the sized leaf, 5 the
    // view with a layout builder; the memo view's two children are not mounted.
    const Mounted<Msg> m = mount(tree, V().children(list(std::move(memo), std::move(sized_parent),
                                                         std::move(sized_leaf), std::move(built))));
    ASSERT_EQ(m.nodes.size(), 6u);
    const MountedNode<Msg>& memo_node = m.nodes[1];
    EXPECT_EQ(memo_node.subtree_end, 2u) << "the memo view's own children are not mounted";
    EXPECT_TRUE(tree.children(memo_node.layout_node).empty());
    EXPECT_EQ(memo_node.memo_key, 42u);
    // Natural sizes are kept only for leaves: the parent's 30 × 20 is dropped, and the leaf's 16 ×
    // 8 is stored under its raw id.
    EXPECT_EQ(m.sizes.size(), 1u);
    EXPECT_FALSE(m.sizes.contains(m.nodes[2].layout_node.raw()));
    EXPECT_EQ(*m.sizes.find(m.nodes[4].layout_node.raw()), (NaturalSize{16, 8}));
    EXPECT_TRUE(m.nodes[5].has_layout_builder);
    EXPECT_FALSE(m.nodes[4].has_layout_builder);
}

TEST(Mount, NodesCarryTheirViewsAttributesOrTheRareDefaults) {
    V rich = V().cursor(Cursor::grab).on_click(Clicked{1}).aria_label("asa").on_pointer_enter(Clicked{2});
    rich.attrs.background = raster::Color{0, 1, 0, 1};
    rich.attrs.radius = 4;
    rich.attrs.clip = true;
    rich.rare_attrs_mut().focus_id = 9;
    rich.rare_mut().input.on_drop =
        make_handler<std::optional<Msg>(std::uint64_t)>([](std::uint64_t p) { return Msg(Clicked{int(p)}); });
    layout::LayoutTree tree;
    const Mounted<Msg> m = mount(tree, V().children(list(std::move(rich))));

    const MountedNode<Msg>& plain = m.nodes[0];
    EXPECT_EQ(plain.rare().cursor, Cursor::unset);
    EXPECT_EQ(plain.rare().image_fit, ImageFit::automatic);
    EXPECT_FALSE(plain.rare().blend);
    EXPECT_TRUE(plain.rare().effects.empty() && plain.rare().masks.empty());
    // The plain root shows the defaults: no slots, memo key, layout builder or underlay.
    EXPECT_EQ(plain.slots, SlotSet{});
    EXPECT_FALSE(plain.memo_key || plain.has_layout_builder || plain.underlay);

    const MountedNode<Msg>& node = m.nodes[1];
    EXPECT_EQ(node.rare().cursor, Cursor::grab);
    EXPECT_EQ(node.rare().focus_id, 9u);
    EXPECT_EQ(node.background, (raster::Color{0, 1, 0, 1}));
    EXPECT_EQ(node.radius, 4);
    EXPECT_TRUE(node.clip);
    EXPECT_EQ(*node.semantics->label, "asa");
    EXPECT_EQ(node.on_click, Msg(Clicked{1}));
    EXPECT_EQ(node.input.on_pointer_enter, Msg(Clicked{2}));
    // The drop handler stays callable: payload 5 yields Clicked{5}.
    EXPECT_EQ((*node.input.on_drop)(5), Msg(Clicked{5}));
    // Only message handlers set a slot bit; the cursor, label, focus id and styling add none.
    SlotSet expected;
    expected.set(Slot::on_click);
    expected.set(Slot::on_pointer_enter);
    expected.set(Slot::on_drop);
    EXPECT_EQ(node.slots, expected);
}

// Six nodes in pre-order: root, a box with two leaves, then a row with a 4-pixel gap holding one
// 20 × 10 item. Only the item's left margin depends on the argument, so two panels differ in one
// node's style.
V styled_panel(float margin) {
    layout::Style row;
    row.gap.width = layout::Dimension::length(4);
    layout::Style item = fixed(20, 10);
    item.margin.left = layout::Dimension::length(margin);
    // The lambdas run at once, building the row and its item as values that list can take.
    return V().children(list(V().children(list(V(), V())), [&] {
        V r;
        r.attrs.style = row;
        return std::move(r).children(list([&] {
            V leaf;
            leaf.attrs.style = item;
            return leaf;
        }()));
    }()));
}

std::vector<layout::NodeId> ids_of(const Mounted<Msg>& m) {
    std::vector<layout::NodeId> ids;
    for (const auto& n : m.nodes)
        ids.push_back(n.layout_node);
    return ids;
}

TEST(Mount, ReuseModeMarksOnlyChangedStylesAndTheirAncestors) {
    layout::LayoutTree tree;
    const Mounted<Msg> first = mount(tree, styled_panel(2));
    const std::vector<layout::NodeId> ids = ids_of(first);
    // Computing layout once leaves every node clean, so any dirty flag afterwards comes from the
    // remount.
    tree.compute_layout(first.root,
                        {layout::AvailableSpace::definite(200), layout::AvailableSpace::definite(100)});

    std::vector<MountedNode<Msg>> nodes;
    MountedMaps maps;
    std::vector<layout::NodeId> stack;
    // Remounting the same panel with the first ids as the reuse list gives back the same root and
    // the same ids in order.
    const layout::NodeId root =
        mount_recursive(tree, styled_panel(2), nodes, maps, std::span<const layout::NodeId>(ids), stack);
    EXPECT_EQ(root, first.root);
    // The nodes and maps are wrapped in a Mounted only so ids_of can read them.
    EXPECT_EQ(ids_of(Mounted<Msg>{{std::move(maps)}, std::move(nodes)}), ids);
    for (layout::NodeId id : ids)
        EXPECT_FALSE(tree.dirty(id)) << "an identical style leaves the node clean";

    // clear returns the moved-from vector to a known empty state before the second remount appends
    // to it.
    nodes.clear();
    MountedMaps again;
    mount_recursive(tree, styled_panel(3), nodes, again, std::span<const layout::NodeId>(ids), stack);
    // Nodes: 0 root, 1 box, 2 and 3 its leaves, 4 the row, 5 the changed item.
    const std::vector<bool> dirty = {true, false, false, false, true, true};
    // Changing the margin from 2 to 3 marks the item and its ancestors, the row and the root,
    // while the box and its leaves, off that path, stay clean.
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(tree.dirty(ids[i]), dirty[i]) << "node " << i;
    EXPECT_EQ(tree.style(ids[5]).margin.left, layout::Dimension::length(3));
    // The stack used for the walk is empty again once mount_recursive returns.
    EXPECT_TRUE(stack.empty());
}

TEST(MountDeathTest, AReuseListShorterThanTheTreeStops) {
    layout::LayoutTree tree;
    const Mounted<Msg> first = mount(tree, styled_panel(2));
    std::vector<layout::NodeId> ids = ids_of(first);
    // One id short of the six nodes: the walk runs out of ids, and the process must die with a
    // message mentioning the reuse list.
    ids.pop_back();
    EXPECT_DEATH(
        {
            std::vector<MountedNode<Msg>> nodes;
            MountedMaps maps;
            std::vector<layout::NodeId> stack;
            mount_recursive(tree, styled_panel(2), nodes, maps, std::span<const layout::NodeId>(ids), stack);
        },
        "reuse list");
}

TEST(Mount, NodeRectsAreRelativeToTheOriginAndZeroWithoutALayout) {
    layout::LayoutTree tree;
    V root;
    root.attrs.style = fixed(100, 40);
    V child;
    child.attrs.style = fixed(30, 20);
    child.attrs.style.margin.left = layout::Dimension::length(10);
    Mounted<Msg> m = mount(tree, std::move(root).children(list(std::move(child))));
    // The root is 100 × 40 at the origin, and the child, pushed by its 10-pixel margin, sits at x
    // = 10.
    ComputedLayout computed = compute(tree, m.root, 800, 600);
    std::vector<Rect> rects;
    // Rects come back with the origin (5, 2) subtracted: the root at (-5, -2) and the child at (10
    // - 5, 0 - 2).
    node_rects(m.nodes, computed, 5, 2, rects);
    EXPECT_EQ(rects, (std::vector<Rect>{{-5, -2, 100, 40}, {5, -2, 30, 20}}));
    // With no computed rects each node gets an empty rect, and the output again holds two entries,
    // so earlier contents are not kept.
    computed.rects.clear();
    node_rects(m.nodes, computed, 5, 2, rects);
    EXPECT_EQ(rects, (std::vector<Rect>{{}, {}}));
}

}  // namespace
}  // namespace vossmer::compositor
