/*
 * Tests the two-pass layout builder. The first pass mounts a view, lays it out and uses
 * collect_builder_constraints to read one size per builder node from its computed rect. The second
 * pass runs expand_rec over a fresh copy of the view. It hands each builder the next size through
 * a shared cursor and puts what the builder returns in place of the node's children. Builders are
 * never called in the first pass, and a builder nested inside another builder's children is
 * neither measured nor called.
 */
#include "vossmer-compositor/layout_builder.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "test_msg.hpp"
#include "vossmer-compositor/montaje.hpp"

namespace vossmer::compositor {
namespace {

using testing::Msg;
using V = View<Msg>;
using layout::Dimension;

layout::Style sized(float w, float h) {
    layout::Style s;
    s.size = {Dimension::length(w), Dimension::length(h)};
    return s;
}

V box(layout::Style style, std::vector<V> children = {}) {
    V v;
    v.attrs.style = std::move(style);
    v.child_views = std::move(children);
    return v;
}

// A builder that records the sizes it receives and returns a leaf of that size.
struct Recorder {
    // Shared so that every copy of the handler, however the view is moved or copied, logs into the
    // same vector.
    std::shared_ptr<std::vector<BuilderConstraint>> seen = std::make_shared<std::vector<BuilderConstraint>>();
    V builder_box(layout::Style style, std::vector<V> children = {}) {
        V v = box(std::move(style), std::move(children));
        auto log = seen;
        v.rare_mut().layout_builder = make_handler<V(float, float)>([log](float w, float h) {
            log->push_back({w, h});
            // The returned leaf has exactly the size it received, which the test reads back from
            // the built child's style.
            return box(sized(w, h));
        });
        return v;
    }
};

// Two builders A (200 × 100) and B (50 × 20) in a column, B holding a third
// builder in its children.
V two_builders(Recorder& rec, bool nested) {
    layout::Style column = sized(400, 300);
    column.flex_direction = layout::FlexDirection::column;
    std::vector<V> b_children;
    // With nested set, B's only child is itself a builder.
    b_children.push_back(nested ? rec.builder_box(sized(5, 5)) : box(sized(5, 5)));
    std::vector<V> items;
    items.push_back(rec.builder_box(sized(200, 100), [] {
        std::vector<V> three;
        for (int i = 0; i < 3; ++i)
            three.push_back(box(sized(10, 10)));
        return three;
    }()));
    items.push_back(rec.builder_box(sized(50, 20), std::move(b_children)));
    return box(column, std::move(items));
}

std::vector<BuilderConstraint> first_pass(V view) {
    layout::LayoutTree tree;
    Mounted<Msg> m = mount(tree, std::move(view));
    // Laid out in an 800 x 600 viewport, where the fixed sizes of the column and its items set the
    // rects.
    const ComputedLayout layout = compute(tree, m.root, 800, 600);
    return collect_builder_constraints(m.nodes, layout);
}

TEST(LayoutBuilder, AViewWithoutBuildersComesBackUnchanged) {
    std::vector<V> kids;
    kids.push_back(box(sized(3, 4)));
    V view = box(sized(10, 10), std::move(kids));
    EXPECT_FALSE(has_layout_builder(view));
    std::size_t cursor = 0;
    // With no builder, the cursor stays 0 and the given constraint goes unused.
    V out = expand_rec(std::move(view), {{1, 2}}, cursor);
    EXPECT_EQ(cursor, 0u);
    ASSERT_EQ(out.child_views.size(), 1u);
    EXPECT_EQ(out.child_views[0].attrs.style, sized(3, 4));
}

TEST(LayoutBuilder, EachBuilderReceivesItsFirstPassSize) {
    struct Case {
        const char* name;
        bool nested;
    };
    for (const Case c : {Case{"flat", false}, Case{"a builder nested in B's children", true}}) {
        SCOPED_TRACE(c.name);
        Recorder first;
        const std::vector<BuilderConstraint> constraints = first_pass(two_builders(first, c.nested));
        // The first pass only measures; no builder has been called yet.
        EXPECT_TRUE(first.seen->empty());
        // There are two constraints even when nested, because B's inner builder is not counted.
        ASSERT_EQ(constraints.size(), 2u);

        // The second pass runs on a fresh view built the same way, with its own recorder.
        Recorder second;
        V view = two_builders(second, c.nested);
        EXPECT_TRUE(has_layout_builder(view));
        std::size_t cursor = 0;
        V out = expand_rec(std::move(view), constraints, cursor);
        // One constraint is consumed per builder called, in pre-order: A, then B.
        EXPECT_EQ(cursor, 2u);
        ASSERT_EQ(second.seen->size(), 2u);
        EXPECT_EQ((*second.seen)[0], (BuilderConstraint{200, 100}));
        EXPECT_EQ((*second.seen)[1], (BuilderConstraint{50, 20}));
        // A's three children became the one built child; B's nested builder is gone with its children.
        for (const V& node : out.child_views) {
            ASSERT_EQ(node.child_views.size(), 1u);
            EXPECT_FALSE(node.rare->layout_builder);
        }
        EXPECT_EQ(out.child_views[0].child_views[0].attrs.style, sized(200, 100));
        EXPECT_FALSE(has_layout_builder(out));
    }
}

TEST(LayoutBuilder, MissingConstraintsAndMissingRectsGiveZero) {
    // A flagged node without a rect yields (0, 0).
    std::vector<MountedNode<Msg>> nodes(2);
    ComputedLayout layout;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Raw ids start at 1, and subtree_end i + 1 makes each node a leaf.
        nodes[i].layout_node = layout::NodeId::from_raw(i + 1);
        nodes[i].subtree_end = i + 1;
        nodes[i].has_layout_builder = true;
    }
    // Only node 0's layout id has a rect. Its size counts and its position does not.
    layout.rects.insert_or_assign(1, Rect{5, 5, 30, 40});
    const std::vector<BuilderConstraint> c = collect_builder_constraints(nodes, layout);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0], (BuilderConstraint{30, 40}));
    EXPECT_EQ(c[1], (BuilderConstraint{0, 0}));

    // Three builders, two constraints: the third gets (0, 0).
    Recorder rec;
    std::vector<V> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(rec.builder_box(sized(1, 1)));
    // Three builders against two constraints.
    std::size_t cursor = 0;
    (void)expand_rec(box(sized(1, 1), std::move(items)), {{7, 8}, {9, 10}}, cursor);
    // The cursor still advances past the end of the constraints.
    EXPECT_EQ(cursor, 3u);
    ASSERT_EQ(rec.seen->size(), 3u);
    EXPECT_EQ((*rec.seen)[2], (BuilderConstraint{0, 0}));
    EXPECT_EQ((*rec.seen)[1], (BuilderConstraint{9, 10}));
}

}  // namespace
}  // namespace vossmer::compositor
