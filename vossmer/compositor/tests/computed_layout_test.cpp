/*
 * Tests ComputedLayout, the map from layout node ids to absolute rects that `compute` and
 * `compute_with_measure_reciclando` fill from a LayoutTree. The second entry point can take the
 * previous result and reuse its storage, and `limpiar` empties a result. The tests check that
 * rects are absolute, that ids from a cleared tree vanish, and that `limpiar` shrinks only
 * oversized tables. They also check that a recycled pass allocates nothing and that `finder()`
 * always agrees with the map's own lookup. The last two tests cover LayoutError text and the abort
 * when mounting is refused.
 */
#include "vossmer-compositor/computed_layout.hpp"

#include <gtest/gtest.h>

#include <suite-base/alloc_counter.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "vossmer-compositor/montaje.hpp"

namespace vossmer::compositor {
namespace {

// Sets only a fixed length width and height and leaves every other style field at its default.
layout::Style fixed(float w, float h) {
    layout::Style s;
    s.size = {layout::Dimension::length(w), layout::Dimension::length(h)};
    return s;
}

// A measure function that returns a value-initialized size for any node; the tests using it have
// only fixed-size leaves.
layout::Size<float> no_content(const layout::OptionalSize&, const layout::Size<layout::AvailableSpace>&,
                               layout::NodeId) {
    return {};
}

TEST(ComputedLayout, ARootLeafStartsAtTheOrigin) {
    layout::LayoutTree tree;
    const layout::NodeId root = tree.new_leaf(fixed(100, 50));
    // The root keeps its own fixed size at the origin; the 800x600 viewport only bounds the
    // available space.
    EXPECT_EQ(compute(tree, root, 800, 600).get(root), (Rect{0, 0, 100, 50}));
    // A nullopt previous result leaves nothing to recycle, so this pass must give the same rect as
    // plain `compute`.
    const ComputedLayout recycled =
        compute_with_measure_reciclando(tree, root, 800, 600, no_content, std::nullopt);
    EXPECT_EQ(recycled.get(root), (Rect{0, 0, 100, 50}));
    // The map holds one entry per laid-out node, here only the root.
    EXPECT_EQ(recycled.rects.size(), 1u);
}

TEST(ComputedLayout, ChildrenAreAbsoluteAtTheirParentsPositionPlusTheirOwn) {
    layout::LayoutTree tree;
    const layout::NodeId a = tree.new_leaf(fixed(20, 10));
    const layout::NodeId b = tree.new_leaf(fixed(30, 10));
    layout::Style row = fixed(200, 40);
    row.margin.left = layout::Dimension::length(15);
    row.margin.top = layout::Dimension::length(7);
    row.padding.left = layout::Dimension::length(5);
    row.gap.width = layout::Dimension::length(3);
    const layout::NodeId parent = *tree.new_with_children(row, std::vector{a, b});
    layout::Style outer;
    outer.padding.left = layout::Dimension::length(11);
    const layout::NodeId root = *tree.new_with_children(outer, std::vector{parent});

    const ComputedLayout computed = compute(tree, root, 800, 600);
    const Rect p = *computed.get(parent);
    // The outer padding of 11 plus the row's left margin of 15 gives 26; the outer style has no
    // top padding, so y is just the margin of 7.
    EXPECT_EQ(p.x, 26);
    EXPECT_EQ(p.y, 7);
    for (layout::NodeId child : {a, b}) {
        const Rect r = *computed.get(child);
        // The engine's location is relative to the parent, so each absolute rect is the parent's
        // absolute position plus that location.
        EXPECT_EQ(r.x, p.x + tree.layout(child).location.x);
        EXPECT_EQ(r.y, p.y + tree.layout(child).location.y);
    }
    // a starts after the row's left padding: 26 + 5 = 31. b follows a's width of 20 and the gap of
    // 3: 31 + 20 + 3 = 54.
    EXPECT_EQ(computed.get(a)->x, 31);
    EXPECT_EQ(computed.get(b)->x, 54);
}

TEST(ComputedLayout, IdsOfAClearedTreeAreAbsentFromTheNewResult) {
    layout::LayoutTree tree;
    const layout::NodeId old = tree.new_leaf(fixed(10, 10));
    ComputedLayout computed = compute(tree, old, 100, 100);
    // Clearing the tree and adding a new leaf gives ids of a new tree; the old result is then
    // recycled into a pass over that tree.
    tree.clear();
    const layout::NodeId fresh = tree.new_leaf(fixed(20, 20));
    computed = compute_with_measure_reciclando(tree, fresh, 100, 100, no_content, std::move(computed));
    // Recycling reuses storage only, so no entry from the earlier tree survives.
    EXPECT_FALSE(computed.get(old));
    EXPECT_EQ(computed.get(fresh), (Rect{0, 0, 20, 20}));
}

TEST(ComputedLayout, LimpiarShrinksOnlyStorageFarBeyondItsContents) {
    const struct {
        const char* name;
        std::size_t reserved;
        std::size_t entries;
        std::size_t buckets_after;  // 0: unchanged
    } cases[] = {
        {"capacity within four times the entries", 0, 40, 0},
        {"three entries in room for hundreds", 400, 3, IdMap<Rect>::buckets_for(6)},
        {"empty map with room for dozens", 40, 0, IdMap<Rect>::buckets_for(2)},
    };
    // Each case fills a fresh result, records the bucket count, then empties it with `limpiar`.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComputedLayout computed;
        computed.rects.reserve(c.reserved);
        for (std::size_t k = 0; k < c.entries; ++k)
            computed.rects.insert_or_assign(k, Rect{});
        const std::size_t before = computed.rects.bucket_count();
        computed.limpiar();
        EXPECT_TRUE(computed.rects.empty());
        // Where a shrink happens, the new size is `buckets_for` twice the entry count, with an
        // empty map counted as one entry. So 3 entries give `buckets_for(6)` and 0 entries give
        // `buckets_for(2)`.
        EXPECT_EQ(computed.rects.bucket_count(), c.buckets_after == 0 ? before : c.buckets_after);
        // This bound holds in every case, whether or not the table shrank.
        EXPECT_LT(computed.rects.bucket_count(),
                  2 * IdMap<Rect>::buckets_for(2 * std::max<std::size_t>(c.entries, 1)));
    }
    // Pins the sizes used above: 6 gives 8 buckets and 2 gives 4.
    EXPECT_EQ(IdMap<Rect>::buckets_for(6), 8u);
    EXPECT_EQ(IdMap<Rect>::buckets_for(2), 4u);
}

TEST(ComputedLayout, ASecondPassIntoThePreviousResultAllocatesNothing) {
    layout::LayoutTree tree(512);
    std::vector<layout::NodeId> rows;
    std::vector<layout::NodeId> leaves;
    for (int i = 0; i < 100; ++i) {
        const layout::NodeId a = tree.new_leaf(fixed(10, 10));
        // The second leaf of row i is i wide, so `leaves[3]`, the second leaf of row 1, is 1 wide.
        const layout::NodeId b = tree.new_leaf(fixed(float(i), 10));
        leaves.insert(leaves.end(), {a, b});
        rows.push_back(*tree.new_with_children(layout::Style{}, std::vector{a, b}));
    }
    layout::Style column;
    column.flex_direction = layout::FlexDirection::column;
    const layout::NodeId root = *tree.new_with_children(column, rows);
    ComputedLayout computed = compute_with_measure_reciclando(tree, root, 800, 600, no_content, std::nullopt);
    // 100 rows, each with two leaves, plus the root: 100 × 3 + 1 = 301 entries.
    ASSERT_EQ(computed.rects.size(), 301u);
    // Dirtying every leaf makes the second pass recompute them instead of reusing cached results.
    for (layout::NodeId leaf : leaves)
        tree.mark_dirty(leaf);

    // Counts this thread's allocations around a pass that gets the previous result moved in, so
    // the map's storage is reused.
    const std::uint64_t before = suite::testing::thread_allocations();
    computed = compute_with_measure_reciclando(tree, root, 800, 600, no_content, std::move(computed));
    EXPECT_EQ(suite::testing::thread_allocations() - before, 0u);
    EXPECT_EQ(computed.rects.size(), 301u);
    // Checks that the recycled pass still wrote fresh values: `leaves[3]` has width 1.
    EXPECT_EQ(computed.get(leaves[3])->w, 1);
}

// A finder looks first where each id's probe starts and falls back to the
// map's probing, so it agrees with the map whatever was edited since the pass.
TEST(ComputedLayout, FinderAgreesWithTheMapAfterItIsEdited) {
    layout::LayoutTree tree;
    std::vector<layout::NodeId> leaves;
    for (int i = 0; i < 20; ++i)
        leaves.push_back(tree.new_leaf(fixed(10, float(i + 1))));
    const layout::NodeId root = *tree.new_with_children(layout::Style{}, leaves);
    // Another generation of a leaf's slot: it probes past the leaf's bucket.
    const layout::NodeId twin(leaves[3].slot(), leaves[3].generation() + 1);
    // Each edit changes the result after a pass in a different way: erase, replace, change in
    // place, add a colliding twin, grow the table, or empty it.
    const std::vector<std::pair<std::string, std::function<void(ComputedLayout&)>>> edits = {
        {"none", [](ComputedLayout&) {}},
        {"a rect erased", [&](ComputedLayout& c) { c.rects.erase(leaves[3].raw()); }},
        {"a rect replaced",
         [&](ComputedLayout& c) {
             c.rects.insert_or_assign(leaves[4].raw(), Rect{1, 2, 3, 4});
         }},
        {"a rect changed in place", [&](ComputedLayout& c) { c.rects.find(leaves[5].raw())->w = 99; }},
        {"a twin added",
         [&](ComputedLayout& c) {
             c.rects.insert_or_assign(twin.raw(), Rect{7, 7, 7, 7});
         }},
        {"a twin added, then the leaf erased",
         [&](ComputedLayout& c) {
             c.rects.insert_or_assign(twin.raw(), Rect{7, 7, 7, 7});
             c.rects.erase(leaves[3].raw());
         }},
        {"the map grown and rehashed",
         [](ComputedLayout& c) {
             // Adds 500 extra keys so the table grows and rehashes after the pass.
             for (std::uint64_t k = 0; k < 500; ++k)
                 c.rects.insert_or_assign(~k, Rect{});
         }},
        {"emptied", [](ComputedLayout& c) { c.limpiar(); }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        // Each edit starts from a fresh pass, so edits never build on each other.
        ComputedLayout computed = compute(tree, root, 800, 600);
        edit(computed);
        std::vector<layout::NodeId> ids = leaves;
        ids.push_back(root);
        // The root and the twin are looked up too; the twin is absent unless an edit added it.
        ids.push_back(twin);
        for (const layout::NodeId id : ids)
            EXPECT_EQ(computed.finder().find(id), computed.rects.find(id.raw()));
    }

    // The ids of a cleared tree reuse the slots of the old ones.
    ComputedLayout computed = compute(tree, root, 800, 600);
    tree.clear();
    const layout::NodeId fresh = tree.new_leaf(fixed(5, 5));
    // The checks below rest on this slot reuse: the fresh leaf sits in the same slot as the old
    // `leaves[0]`.
    ASSERT_EQ(fresh.slot(), leaves[0].slot());
    computed = compute_with_measure_reciclando(tree, fresh, 100, 100, no_content, std::move(computed));
    // The old id shares the slot but not the generation, so the finder must not hand back the
    // fresh leaf's rect for it.
    EXPECT_EQ(computed.finder().find(leaves[0]), nullptr);
    ASSERT_NE(computed.finder().find(fresh), nullptr);
    EXPECT_EQ(*computed.finder().find(fresh), (Rect{0, 0, 5, 5}));
    // A default result has nothing to find for any id.
    EXPECT_EQ(ComputedLayout{}.finder().find(fresh), nullptr);
}

TEST(LayoutError, DisplaysThePrefixAndTheEngineMessage) {
    // An engine error carries the tree error's text unchanged as its message.
    const LayoutError e = LayoutError::engine(layout::TreeError::child_has_parent);
    const std::string message(layout::to_string(layout::TreeError::child_has_parent));
    EXPECT_EQ(e.kind, LayoutError::Kind::Engine);
    EXPECT_EQ(e.message, message);
    // The display form adds the "vossmer-layout: " prefix; the debug form wraps the message in
    // `Engine("...")`.
    EXPECT_EQ(e.display(), "vossmer-layout: " + message);
    EXPECT_EQ(e.debug(), "Engine(\"" + message + "\")");
}

TEST(LayoutErrorDeathTest, ARefusedNodeStopsMounting) {
    layout::LayoutTree tree;
    const layout::NodeId leaf = tree.new_leaf({});
    (void)*tree.new_with_children({}, std::vector{leaf});
    // The process dies with the "layout node: " prefix followed by the LayoutError's display text.
    EXPECT_DEATH(detail::place_layout_node(tree, layout::Style{}, std::vector{leaf}, std::nullopt, 0),
                 "layout node: vossmer-layout: ");
}

}  // namespace
}  // namespace vossmer::compositor
