// The tree's structure and keys, measure callbacks, incremental relayout and
// pixel rounding.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vossmer-layout/tree.hpp"

namespace vossmer::layout {
namespace {

// A definite 800 × 600 space for the roots in these tests.
constexpr Size<AvailableSpace> window{AvailableSpace::definite(800), AvailableSpace::definite(600)};

// A style with a fixed width and height and every other field at its default.
Style sized(float w, float h) {
    Style s;
    s.size = {Dimension::length(w), Dimension::length(h)};
    return s;
}

TEST(Dimension, PercentagesResolveToWholeSixtyFourthsTowardsZero) {
    struct Case {
        float fraction;
        float reference;
        float expected;
    };
    // A reference of zero or NaN resolves to 0; the whole of 123.456 is 7901.18 sixty-fourths, so
    // it resolves to 7901/64 = 123.453125.
    const Case cases[] = {
        {0.05f, 288.0f, 14.390625f},  // 14.4 is 921.6 64ths
        {0.7f, 100.0f, 70.0f},        // 0.7f is a hair below 0.7
        {0.3f, 300.0f, 90.0f},       {1.0f, 123.456f, 123.453125f},
        {-0.1f, 99.0f, -9.890625f},  // towards zero
        {0.5f, 0.0f, 0.0f},          {0.5f, NAN, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fraction) + " of " + std::to_string(c.reference));
        EXPECT_EQ(Dimension::percent(c.fraction).resolve(c.reference), c.expected);
    }
    // Without a reference, a percentage stays unresolved.
    EXPECT_EQ(Dimension::percent(0.5f).resolve(std::nullopt), std::nullopt);
}

TEST(LayoutTree, RootLeafTakesItsStyleSize) {
    LayoutTree tree;
    NodeId root = tree.new_leaf(sized(100, 50));
    tree.compute_layout(root, window);
    // The root is placed at the origin at its styled size.
    EXPECT_EQ(tree.layout(root), (Layout{{0, 0}, {100, 50}}));
}

TEST(LayoutTree, ChildrenArePlacedRelativeToTheirParent) {
    LayoutTree tree;
    NodeId a = tree.new_leaf(sized(30, 10));
    NodeId b = tree.new_leaf(sized(40, 10));
    Style row = sized(200, 50);
    // Padding is ordered top, right, bottom, left, as child a's position (7, 5) shows.
    row.padding = {Dimension::length(5), Dimension::length(5), Dimension::length(5), Dimension::length(7)};
    // new_with_children returns an expected value; the dereference relies on it succeeding.
    NodeId root = *tree.new_with_children(row, std::vector{a, b});
    tree.compute_layout(root, window);
    EXPECT_EQ(tree.layout(a), (Layout{{7, 5}, {30, 10}}));
    // A default style lays children out in a row with no gap, so b starts at 7 + 30 = 37.
    EXPECT_EQ(tree.layout(b), (Layout{{37, 5}, {40, 10}}));
}

TEST(LayoutTree, StructureErrors) {
    LayoutTree tree;
    NodeId a = tree.new_leaf({});
    NodeId b = tree.new_leaf({});
    NodeId parent = *tree.new_with_children({}, std::vector{a});
    // a already has a parent.
    EXPECT_EQ(tree.new_with_children({}, std::vector{a}).error(), TreeError::child_has_parent);
    // A child listed twice fails too: the second b already has the first b's parent.
    EXPECT_EQ(tree.new_with_children({}, std::vector{b, b}).error(), TreeError::child_has_parent);
    // parent is a's parent, so adding it under a would close a loop; adding a node under itself
    // also counts as a cycle.
    EXPECT_EQ(tree.add_child(a, parent).error(), TreeError::cycle);
    EXPECT_EQ(tree.add_child(parent, parent).error(), TreeError::cycle);
    // parent has a single child, so index 3 is out of range.
    EXPECT_EQ(tree.remove_child_at(parent, 3).error(), TreeError::index_out_of_range);
    ASSERT_TRUE(tree.add_child(parent, b));
    EXPECT_EQ(tree.children(parent).size(), 2u);
    EXPECT_EQ(tree.parent(b), parent);
    // Removal returns the detached child and clears its parent.
    EXPECT_EQ(*tree.remove_child_at(parent, 0), a);
    EXPECT_EQ(tree.parent(a), std::nullopt);
    // set_children replaces the whole child list, which detaches b because b is not in the new
    // list.
    ASSERT_TRUE(tree.set_children(parent, std::vector{a}));
    EXPECT_EQ(tree.parent(b), std::nullopt);
    // Detaching a node does not delete it: a, b and parent all remain.
    EXPECT_EQ(tree.node_count(), 3u);
    // to_string gives the message text for each error.
    EXPECT_EQ(to_string(TreeError::child_has_parent), "el nodo hijo ya tiene padre");
    EXPECT_EQ(to_string(TreeError::index_out_of_range), "índice de hijo fuera de rango");
}

TEST(LayoutTree, RemovedAndClearedKeysGoStale) {
    LayoutTree tree;
    NodeId a = tree.new_leaf({});
    NodeId parent = *tree.new_with_children({}, std::vector{a});
    // Removing a node also drops it from its parent's child list.
    tree.remove(a);
    EXPECT_FALSE(tree.contains(a));
    EXPECT_TRUE(tree.children(parent).empty());
    NodeId reused = tree.new_leaf({});
    // The freed slot is reused under a different key, so the old key a stays stale instead of
    // naming the new node.
    EXPECT_EQ(reused.slot(), a.slot());
    EXPECT_NE(reused, a);
    // clear invalidates every key and empties the tree.
    tree.clear();
    EXPECT_FALSE(tree.contains(parent));
    EXPECT_FALSE(tree.contains(reused));
    EXPECT_EQ(tree.node_count(), 0u);
}

TEST(LayoutTreeDeathTest, StaleKeyStops) {
    LayoutTree tree;
    NodeId a = tree.new_leaf({});
    tree.clear();
    // Using a stale key aborts with a message; a raw key the tree never issued is reported as
    // invalid instead.
    EXPECT_DEATH(tree.layout(a), "clave de nodo obsoleta");
    EXPECT_DEATH(tree.style(NodeId::from_raw(12345)), "clave de nodo inválida");
}

TEST(LayoutTree, HiddenSubtreeIsZero) {
    LayoutTree tree;
    NodeId inner = tree.new_leaf(sized(10, 10));
    Style none = sized(50, 50);
    none.display = Display::none;
    NodeId hidden = *tree.new_with_children(none, std::vector{inner});
    NodeId shown = tree.new_leaf(sized(20, 20));
    NodeId root = *tree.new_with_children(sized(100, 100), std::vector{hidden, shown});
    tree.compute_layout(root, window);
    // Although both the hidden node and its descendant have sizes set, each gets an all-zero box;
    // the hidden node takes no space, so shown starts at the origin.
    EXPECT_EQ(tree.layout(hidden), Layout{});
    EXPECT_EQ(tree.layout(inner), Layout{});
    EXPECT_EQ(tree.layout(shown), (Layout{{0, 0}, {20, 20}}));
}

TEST(LayoutTree, FarGridLinesAreClamped) {
    LayoutTree tree;
    Style far;
    far.grid_column = {GridPlacement::line(30000), GridPlacement::span(30000)};
    far.grid_row = {GridPlacement::line(-30000), GridPlacement::automatic()};
    NodeId item = tree.new_leaf(far);
    Style grid = sized(200, 100);
    grid.display = Display::grid;
    grid.grid_template_columns = {TrackSize::length(50), TrackSize::length(50)};
    // With one-pixel implicit columns, the number of columns the engine creates shows up directly
    // as the item's x offset.
    grid.grid_auto_columns = {TrackSize::length(1)};
    NodeId root = *tree.new_with_children(grid, std::vector{item});
    tree.compute_layout(root, window);
    // At most a thousand implicit one-pixel columns after the explicit ones.
    EXPECT_LE(tree.layout(item).location.x, 100 + 1000);
    // The clamped span must still produce a finite width.
    EXPECT_TRUE(std::isfinite(tree.layout(item).size.width));
}

TEST(LayoutTree, HidingAnEmptyBoxZeroesItsOverflowingChildren) {
    LayoutTree tree;
    Style overflowing = sized(30, 30);
    // Because neither box shrinks, the 30 × 30 child overflows its 0 × 0 parent.
    overflowing.flex_shrink = 0;
    NodeId child = tree.new_leaf(overflowing);
    Style empty = sized(0, 0);
    empty.flex_shrink = 0;
    NodeId box = *tree.new_with_children(empty, std::vector{child});
    NodeId root = *tree.new_with_children(sized(100, 100), std::vector{box});
    tree.compute_layout(root, window);
    EXPECT_EQ(tree.layout(child).size, (Size<float>{30, 30}));
    empty.display = Display::none;
    // The box's own size is 0 × 0 both before and after hiding, so only the child's zeroed box
    // shows that hiding took effect.
    tree.set_style(box, empty);
    tree.compute_layout(root, window);
    EXPECT_EQ(tree.layout(child), Layout{});
}

TEST(LayoutTree, SubtreeShownAgainIsLaidOutAgain) {
    LayoutTree tree;
    NodeId z = tree.new_leaf(sized(10, 10));
    Style padded = sized(50, 50);
    padded.padding.left = Dimension::length(7);
    NodeId y = *tree.new_with_children(padded, std::vector{z});
    // x has the default style, so showing it again below restores display flex.
    NodeId x = *tree.new_with_children({}, std::vector{y});
    NodeId root = *tree.new_with_children(sized(200, 100), std::vector{x});
    tree.compute_layout(root, window);
    // A copy rather than a reference, so it keeps the old box after z is zeroed.
    const Layout before = tree.layout(z);
    EXPECT_EQ(before.location.x, 7);

    Style hidden = tree.style(x);
    hidden.display = Display::none;
    tree.set_style(x, hidden);
    tree.compute_layout(root, window);
    // Hiding x, z's grandparent, zeroes z.
    EXPECT_EQ(tree.layout(z), Layout{});

    hidden.display = Display::flex;
    tree.set_style(x, hidden);
    tree.compute_layout(root, window);
    // Showing x again must lay z out anew, restoring the 7-pixel offset from y's left padding
    // instead of keeping the zeros.
    EXPECT_EQ(tree.layout(z), before);
}

// ---- Measure callbacks ------------------------------------------------------

struct MeasureCall {
    // The known content-box sizes passed to the measure callback.
    OptionalSize known;
    // The available space passed to the measure callback, per axis.
    Size<AvailableSpace> available;
};

// Text for failure messages only.
std::string describe(const AvailableSpace& s) {
    switch (s.kind) {
        case AvailableSpace::Kind::definite:
            return std::to_string(s.value);
        case AvailableSpace::Kind::min_content:
            return "min-content";
        case AvailableSpace::Kind::max_content:
            return "max-content";
    }
    // Reached only for a kind outside the three cases.
    return "?";
}
std::string describe(const std::optional<float>& v) {
    return v ? std::to_string(*v) : "none";
}
std::string describe(const MeasureCall& c) {
    return "known (" + describe(c.known.width) + ", " + describe(c.known.height) + ") available (" +
           describe(c.available.width) + ", " + describe(c.available.height) + ")";
}

// Each case lays out one leaf in a container, with a measure callback that always returns 40 × 12
// of content. The engine may measure several times, so one recorded call must match the expected
// one; the leaf's final box is checked as well. Known sizes are content-box sizes, with padding
// already removed.
TEST(Measure, CalledWithContentBoxKnownSizesAndAvailableSpace) {
    using A = AvailableSpace;
    auto pad = [](Style s, float p) {
        s.padding = {Dimension::length(p), Dimension::length(p), Dimension::length(p), Dimension::length(p)};
        return s;
    };
    auto column = [] {
        Style s = sized(200, 300);
        s.flex_direction = FlexDirection::column;
        return s;
    };
    auto block = [] {
        Style s = sized(200, 300);
        s.display = Display::block;
        return s;
    };
    struct Case {
        const char* name;
        Style container;
        Style leaf;
        MeasureCall expected;  // one of the calls the leaf must receive
        Layout expected_box;   // the leaf's box when content is 40 x 12
    };
    Style fixed_width;
    fixed_width.size.width = Dimension::length(100);
    // An auto column followed by a 50-pixel column; justify start keeps the columns at their sized
    // widths from the left. The leaf falls in the auto column and is measured at min-content and
    // max-content width, then once more at the column's resolved 40 to size its row.
    auto grid = [] {
        Style s = sized(200, 300);
        s.display = Display::grid;
        s.grid_template_columns = {TrackSize::automatic(), TrackSize::length(50)};
        s.justify_content = AlignContent::start;
        return s;
    };
    // In a 200-wide column, a leaf with 5 padding is stretched to 200, so its known width is 190
    // and its box is 12 + 10 = 22 tall. In a 60-high row its known height is 50 and its width is
    // 40 + 10. In a 30-wide row the 40-wide content does not fit, so it is measured at min-content
    // and the box stays 40 wide.
    const Case cases[] = {
        {"stretched column item knows its width",
         column(),
         pad({}, 5),
         {{190.0f, std::nullopt}, {A::definite(190), A::max_content()}},
         {{0, 0}, {200, 22}}},
        {"row item asks for its max-content width at its stretched height",
         sized(200, 60),
         pad({}, 5),
         {{std::nullopt, 50.0f}, {A::max_content(), A::definite(50)}},
         {{0, 0}, {50, 60}}},
        {"shrinking row item asks for its min-content width",
         sized(30, 60),
         {},
         {{std::nullopt, 60.0f}, {A::min_content(), A::definite(60)}},
         {{0, 0}, {40, 60}}},
        {"unstretched fixed width item knows its width",
         sized(200, 60),
         [&] {
             // Width 100 less 10 of padding on each side gives a known width of 80; flex_start
             // stops stretching, so the height is measured against a definite 60 - 20 = 40 and the
             // box is 12 + 20 = 32 tall.
             Style s = pad(fixed_width, 10);
             s.align_self = AlignItems::flex_start;
             return s;
         }(),
         {{80.0f, std::nullopt}, {A::definite(80), A::definite(40)}},
         {{0, 0}, {100, 32}}},
        {"grid item in an auto column asks for its min-content width",
         grid(),
         {},
         {{std::nullopt, std::nullopt}, {A::min_content(), A::max_content()}},
         {{0, 0}, {40, 300}}},
        {"grid item in an auto column asks for its max-content width",
         grid(),
         {},
         {{std::nullopt, std::nullopt}, {A::max_content(), A::max_content()}},
         {{0, 0}, {40, 300}}},
        {"grid item sizes its row knowing its column's width",
         grid(),
         {},
         {{40.0f, std::nullopt}, {A::definite(40), A::max_content()}},
         {{0, 0}, {40, 300}}},
        {"block child knows its width less margins",
         block(),
         [] {
             // Block layout subtracts the 30-pixel left margin from 200, giving a known width of
             // 170 and a box at x 30.
             Style s;
             s.margin.left = Dimension::length(30);
             return s;
         }(),
         {{170.0f, std::nullopt}, {A::definite(170), A::definite(300)}},
         {{30, 0}, {170, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh tree, so no cache carries over between cases.
        LayoutTree tree;
        NodeId leaf = tree.new_leaf(c.leaf);
        NodeId root = *tree.new_with_children(c.container, std::vector{leaf});
        std::vector<MeasureCall> calls;
        tree.compute_layout(root, window,
                            [&](const OptionalSize& known, const Size<AvailableSpace>& avail, NodeId id) {
                                // Only the leaf may be measured, never the container.
                                EXPECT_EQ(id, leaf);
                                calls.push_back({known, avail});
                                return Size<float>{40, 12};
                            });
        bool found = false;
        std::string seen;
        for (const MeasureCall& call : calls) {
            // A single call must match both the known sizes and the available space.
            found = found || (call.known == c.expected.known && call.available == c.expected.available);
            seen += "\n  " + describe(call);
        }
        // On failure the message lists every call that was received.
        EXPECT_TRUE(found) << "expected " << describe(c.expected) << ", got:" << seen;
        EXPECT_EQ(tree.layout(leaf), c.expected_box);
    }
}

TEST(Measure, ContainersAreNotMeasuredAndResultsAreCached) {
    LayoutTree tree;
    NodeId text = tree.new_leaf({});
    // The text leaf sits inside a row inside a column; only the leaf has content to measure.
    NodeId row = *tree.new_with_children({}, std::vector{text});
    Style col = sized(300, 200);
    col.flex_direction = FlexDirection::column;
    NodeId root = *tree.new_with_children(col, std::vector{row});
    int calls = 0;
    auto measure = [&](const OptionalSize& known, const Size<AvailableSpace>&, NodeId id) {
        EXPECT_EQ(id, text);
        ++calls;
        // With no known width the text is 50 wide, which is the size checked below.
        return Size<float>{known.width.value_or(50), 10};
    };
    tree.compute_layout(root, window, measure);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(tree.layout(text).size, (Size<float>{50, 10}));
    const int first = calls;
    // Nothing has changed, so this pass makes no measure calls.
    tree.compute_layout(root, window, measure);
    EXPECT_EQ(calls, first) << "an unchanged tree is served from the cache";
}

// ---- Incremental relayout ---------------------------------------------------

struct Panel {
    // The panel owns its tree, and the ids below are keys into it.
    LayoutTree tree;
    NodeId root;
    std::vector<NodeId> rows;
    // labels[i] is the middle child of rows[i], and both lists are in row order.
    std::vector<NodeId> labels;
};

// A side panel: a column of rows, each an icon, a label and a badge.
void build_panel(Panel& p, int rows) {
    // A fixed 260 × 2000 column with a 2-pixel gap between rows.
    Style column = sized(260, 2000);
    column.flex_direction = FlexDirection::column;
    column.gap.height = Dimension::length(2);
    std::vector<NodeId> row_ids;
    for (int i = 0; i < rows; ++i) {
        Style row;
        row.size.height = Dimension::length(24);
        row.align_items = AlignItems::center;
        // Left padding cycles through 8, 20 and 32, so neighbouring rows differ.
        row.padding.left = Dimension::length(static_cast<float>(8 + 12 * (i % 3)));
        row.gap.width = Dimension::length(6);
        Style label;
        label.flex_grow = 1;
        label.flex_shrink = 1;
        // The label grows and shrinks between a fixed 16 × 16 icon and a 20 × 14 badge.
        NodeId l = p.tree.new_leaf(label);
        NodeId r = *p.tree.new_with_children(
            row, std::vector{p.tree.new_leaf(sized(16, 16)), l, p.tree.new_leaf(sized(20, 14))});
        p.labels.push_back(l);
        p.rows.push_back(r);
    }
    p.root = *p.tree.new_with_children(column, p.rows);
}

TEST(Incremental, OnlyTheChangedLeafAndItsAncestorsAreRecomputed) {
    Panel p;
    build_panel(p, 20);
    std::vector<float> widths(p.labels.size(), 60.0f);
    // The label is found by linear search, and a known width takes precedence over its natural
    // width; icons and badges measure as empty.
    auto measure = [&](const OptionalSize& known, const Size<AvailableSpace>&, NodeId id) {
        for (std::size_t i = 0; i < p.labels.size(); ++i)
            if (p.labels[i] == id) return Size<float>{known.width.value_or(widths[i]), 12};
        return Size<float>{};
    };
    p.tree.compute_layout(p.root, window, measure);

    // Every node in pre-order, with its count before the change.
    std::vector<NodeId> all{p.root};
    // Appending children while walking the growing vector visits each node exactly once, level by
    // level: the root, then the rows, then each row's three leaves.
    for (std::size_t i = 0; i < all.size(); ++i)
        for (NodeId c : p.tree.children(all[i]))
            all.push_back(c);
    std::vector<uint64_t> before;
    for (NodeId n : all)
        before.push_back(p.tree.computation_count(n));

    const std::size_t changed = 7;
    widths[changed] = 90;
    // Marking propagates to ancestors, so the root becomes dirty, but not to siblings, so label 8
    // stays clean.
    p.tree.mark_dirty(p.labels[changed]);
    EXPECT_TRUE(p.tree.dirty(p.root));
    EXPECT_FALSE(p.tree.dirty(p.labels[changed + 1]));
    p.tree.compute_layout(p.root, window, measure);

    // Only these three nodes should be recomputed; row 7's icon and badge, and every node of the
    // other rows, keep their counts.
    const std::vector<NodeId> path{p.root, p.rows[changed], p.labels[changed]};
    for (std::size_t i = 0; i < all.size(); ++i) {
        bool on_path = std::find(path.begin(), path.end(), all[i]) != path.end();
        SCOPED_TRACE(i);
        if (on_path)
            EXPECT_GT(p.tree.computation_count(all[i]), before[i]);
        else
            EXPECT_EQ(p.tree.computation_count(all[i]), before[i]);
    }

    // The result equals a layout from scratch.
    Panel fresh;
    // The fresh panel uses the same widths, including 90 at index 7.
    build_panel(fresh, 20);
    auto fresh_measure = [&](const OptionalSize& known, const Size<AvailableSpace>&, NodeId id) {
        for (std::size_t i = 0; i < fresh.labels.size(); ++i)
            if (fresh.labels[i] == id) return Size<float>{known.width.value_or(widths[i]), 12};
        return Size<float>{};
    };
    fresh.tree.compute_layout(fresh.root, window, fresh_measure);
    for (std::size_t i = 0; i < p.rows.size(); ++i) {
        EXPECT_EQ(p.tree.layout(p.rows[i]), fresh.tree.layout(fresh.rows[i]));
        EXPECT_EQ(p.tree.layout(p.labels[i]), fresh.tree.layout(fresh.labels[i]));
    }
}

TEST(Incremental, RoundingFollowsMovedSubtrees) {
    // A fractional change above shifts a subtree that is not laid out again;
    // its rounded boxes must still follow.
    LayoutTree tree;
    NodeId top = tree.new_leaf(sized(100, 10.3f));
    NodeId inner = tree.new_leaf(sized(10, 10.4f));
    NodeId below = *tree.new_with_children(sized(100, 20.2f), std::vector{inner});
    Style col;
    col.flex_direction = FlexDirection::column;
    NodeId root = *tree.new_with_children(col, std::vector{top, below});
    tree.compute_layout(root, window);
    // y is relative to the parent's rounded box, so it is 0.
    EXPECT_EQ(tree.layout(inner).location.y, 0);
    // With h = 10.6, below starts at 10.6 and inner's edges 10.6 and 21.0 round to 11 and 21,
    // giving height 10; with h = 10.3 the edges 10.3 and 20.7 round to 10 and 21, giving height
    // 11. Inner's unrounded box is the same in both, yet its rounded height changes.
    for (float h : {10.6f, 11.2f, 10.3f}) {
        SCOPED_TRACE(h);
        tree.set_style(top, sized(100, h));
        tree.compute_layout(root, window);
        LayoutTree fresh;
        NodeId f_top = fresh.new_leaf(sized(100, h));
        NodeId f_inner = fresh.new_leaf(sized(10, 10.4f));
        NodeId f_below = *fresh.new_with_children(sized(100, 20.2f), std::vector{f_inner});
        NodeId f_root = *fresh.new_with_children(col, std::vector{f_top, f_below});
        fresh.compute_layout(f_root, window);
        EXPECT_EQ(tree.layout(below), fresh.layout(f_below));
        EXPECT_EQ(tree.layout(inner), fresh.layout(f_inner));
    }
    // Another root lays out and rounds its own subtree.
    tree.compute_layout(below, window);
    EXPECT_EQ(tree.layout(below).location, (Point<float>{0, 0}));
}

TEST(Incremental, StyleChangeMovesLaterSiblingsWithoutRecomputingThem) {
    LayoutTree tree;
    std::vector<NodeId> items;
    for (int i = 0; i < 5; ++i)
        items.push_back(tree.new_leaf(sized(100, 20)));
    Style col = sized(100, 500);
    col.flex_direction = FlexDirection::column;
    NodeId root = *tree.new_with_children(col, items);
    tree.compute_layout(root, window);
    // Item 4's computation count before the change.
    uint64_t last_count = tree.computation_count(items[4]);
    tree.set_style(items[1], sized(100, 50));
    tree.compute_layout(root, window);
    // The three items above item 4 now take 20 + 50 + 20 + 20 = 110.
    EXPECT_EQ(tree.layout(items[4]).location.y, 20 + 50 + 20 + 20);
    // Item 4 moved, but its size inputs did not change, so its cached result is reused.
    EXPECT_EQ(tree.computation_count(items[4]), last_count);
}

// ---- Rounding ---------------------------------------------------------------

TEST(Rounding, AdjacentEdgesStayShared) {
    // Equal flex-grow children split a width, with fractional offsets added so that their edges
    // fall between pixels.
    struct Case {
        const char* name;
        int children;
        float width;
        float left_padding;
    };
    const Case cases[] = {
        {"thirds", 3, 100, 0},
        {"sevenths with an offset", 7, 101, 0.4f},
        {"many narrow", 13, 97.5f, 1.3f},
        {"halves of an odd width", 2, 33, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutTree tree;
        std::vector<NodeId> kids;
        for (int i = 0; i < c.children; ++i) {
            Style s;
            s.flex_grow = 1;
            kids.push_back(tree.new_leaf(s));
        }
        // A 10.3 height and a fractional left padding; the outer root's 0.3 left and 0.6 top
        // padding put the row itself off whole pixels.
        Style row = sized(c.width, 10.3f);
        row.padding.left = Dimension::length(c.left_padding);
        NodeId inner = *tree.new_with_children(row, kids);
        Style outer;
        outer.padding.left = Dimension::length(0.3f);
        outer.padding.top = Dimension::length(0.6f);
        NodeId root = *tree.new_with_children(outer, std::vector{inner});
        // Thirds example: the row starts at absolute x 0.3, so the children's edges at 0.3, 33.63,
        // 66.97 and 100.3 round to 0, 34, 67 and 100, giving widths 34, 33 and 33 with shared
        // edges.
        tree.compute_layout(root, window);
        const Layout& in = tree.layout(inner);
        for (int i = 0; i < c.children; ++i) {
            const Layout& l = tree.layout(kids[i]);
            EXPECT_EQ(l.location.x, std::round(l.location.x));
            EXPECT_EQ(l.size.width, std::round(l.size.width));
            if (i + 1 < c.children) {
                const Layout& next = tree.layout(kids[i + 1]);
                EXPECT_EQ(l.location.x + l.size.width, next.location.x)
                    << "between " << i << " and " << i + 1;
            }
        }
        const Layout& last = tree.layout(kids[c.children - 1]);
        // There is no right padding, so the last child's right edge is the row's border edge.
        EXPECT_EQ(last.location.x + last.size.width, in.size.width)
            << "the last child ends at its parent's edge";
        // Rounding works on absolute edges: the parent's rounded box contains
        // exactly the rounded children.
        const Layout& raw = tree.unrounded_layout(inner);
        // Adding the root's rounded x gives the row's absolute rounded left; the root sits at the
        // origin, so the row's raw x (0.3 from the root's padding) is also absolute.
        EXPECT_EQ(in.location.x + tree.layout(root).location.x, std::round(raw.location.x));
        // The width is the difference of the rounded edges, for example round(100.3) - round(0.3)
        // = 100.
        EXPECT_EQ(in.size.width, std::round(raw.location.x + raw.size.width) - std::round(raw.location.x));
    }
}

TEST(Rounding, CanBeSwitchedOff) {
    LayoutTree tree;
    std::vector<NodeId> kids;
    for (int i = 0; i < 3; ++i) {
        Style s;
        s.flex_grow = 1;
        kids.push_back(tree.new_leaf(s));
    }
    NodeId root = *tree.new_with_children(sized(100, 10), kids);
    // Switched off before layout, so the rounded boxes equal the unrounded ones.
    tree.set_rounding(false);
    tree.compute_layout(root, window);
    // EXPECT_FLOAT_EQ allows a few units in the last place, because 100 / 3 is not exact in float.
    EXPECT_FLOAT_EQ(tree.layout(kids[1]).location.x, 100.0f / 3);
    EXPECT_EQ(tree.layout(kids[1]), tree.unrounded_layout(kids[1]));
}

}  // namespace
}  // namespace vossmer::layout
