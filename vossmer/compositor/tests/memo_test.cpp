/*
 * Tests memo placeholders, views carrying a MemoNode with a key, a content hash and a builder.
 * take_memo_builders moves the builders out of a view tree before mount, and mount leaves each
 * placeholder as a leaf. After layout, splice_memos builds or reuses each keyed subtree, inserts
 * its nodes right after the placeholder with ids counting down from the top of the id range, and
 * keeps the results in a MemoRegistry across frames. Frame runs that sequence once per draw, so
 * reuse and pruning of registry entries can be watched frame by frame.
 */
#include "vossmer-compositor/memo.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <vossmer-text/typesetter.hpp>

#include "test_msg.hpp"

namespace vossmer::compositor {
namespace {

using testing::Msg;
using V = View<Msg>;
using layout::Dimension;

// Spliced copies take layout ids counting down from here, the k-th copied node getting kTop - k.
constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();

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

// A 60 × 30 row with padding 5 and three 10 × 10 squares: 4 nodes.
V row_of_three() {
    // Relative to the row, the padding puts the squares at x = 5, 15 and 25 and y = 5.
    layout::Style row = sized(60, 30);
    row.padding = {Dimension::length(5), Dimension::length(5), Dimension::length(5), Dimension::length(5)};
    std::vector<V> kids;
    for (int i = 0; i < 3; ++i)
        kids.push_back(box(sized(10, 10)));
    return box(row, std::move(kids));
}

// A placeholder whose builder counts its calls.
V placeholder(std::uint64_t key, std::uint64_t hash, layout::Style style, std::shared_ptr<int> calls,
              V (*content)() = row_of_three) {
    V v = box(std::move(style));
    // The builder holds the shared counter, so the count stays readable after the view and its
    // builder are moved or dropped.
    v.rare_mut().memo = MemoNode<Msg>{key, hash, make_handler<V()>([calls, content] {
                                          ++*calls;
                                          return content();
                                      })};
    return v;
}

// One window: mount the view (builders taken first), lay it out, splice.
struct Frame {
    text::Typesetter ts;
    MemoRegistry<Msg> registry;
    Mounted<Msg> mounted;
    ComputedLayout layout;
    layout::LayoutTree tree;

    // Builders are taken before mount because mount consumes the view. The tree is rebuilt every
    // frame while the registry persists, and splicing runs only when some placeholder was
    // recorded.
    void draw(V view) {
        std::vector<MemoBuilder<Msg>> records;
        take_memo_builders(view, records);
        tree = layout::LayoutTree();
        mounted = mount(tree, std::move(view));
        const LeafMeasure measure(ts, mounted);
        layout = compute_with_measure_reciclando(tree, mounted.root, 400, 300, measure, std::nullopt);
        if (!records.empty()) splice_memos(mounted, layout, records, registry, ts);
    }
    // Expects node i to have a rect; the result is dereferenced without a check.
    Rect rect(std::size_t i) const { return *layout.get(mounted.nodes[i].layout_node); }
};

// A 20-pixel header, then the placeholder.
V page(std::shared_ptr<int> calls, float width, std::uint64_t hash = 7) {
    // The column stacks the header first, so the placeholder's rect starts at y = 20.
    layout::Style column = sized(400, 300);
    column.flex_direction = layout::FlexDirection::column;
    std::vector<V> items;
    items.push_back(box(sized(400, 20)));
    items.push_back(placeholder(1, hash, sized(width, 50), calls));
    return box(column, std::move(items));
}

TEST(Memo, TakingBuildersLeavesKeyAndHash) {
    auto calls = std::make_shared<int>(0);
    std::vector<V> inner;
    inner.push_back(placeholder(2, 20, sized(1, 1), calls));
    V outer = placeholder(1, 10, sized(5, 6), calls);
    outer.child_views = std::move(inner);
    V spent = box(sized(1, 1));
    spent.rare_mut().memo = MemoNode<Msg>{3, 30, nullptr};
    std::vector<V> kids;
    kids.push_back(std::move(outer));
    kids.push_back(std::move(spent));
    V root = box(sized(9, 9), std::move(kids));

    // The outer placeholder's own children are still walked, so key 2 is recorded after key 1 in
    // pre-order, and the memo with a null builder is skipped. Each record keeps the placeholder's
    // style, and the view keeps its key and hash but loses its builder; no builder runs.
    std::vector<MemoBuilder<Msg>> records;
    take_memo_builders(root, records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].key, 1u);
    EXPECT_EQ(records[0].hash, 10u);
    EXPECT_EQ(records[0].style, sized(5, 6));
    EXPECT_EQ(records[1].key, 2u);
    const MemoNode<Msg>& left = *root.child_views[0].rare->memo;
    EXPECT_EQ(left.key, 1u);
    EXPECT_EQ(left.hash, 10u);
    EXPECT_FALSE(left.builder);
    EXPECT_EQ(*calls, 0);
}

TEST(Memo, BuildsOnceAndReusesUntilTheSizeOrHashChanges) {
    auto calls = std::make_shared<int>(0);
    Frame f;
    f.draw(page(calls, 100));
    EXPECT_EQ(*calls, 1);
    ASSERT_EQ(f.mounted.nodes.size(), 7u);  // column, header, placeholder + 4 copies
    // The placeholder is 100 × 50 under the header; the built row sits at its origin, and its
    // squares sit 5 pixels in because of the row's padding.
    const Rect origin = f.rect(2);
    EXPECT_EQ(origin, (Rect{0, 20, 100, 50}));
    EXPECT_EQ(f.mounted.nodes[2].subtree_end, 7u);
    EXPECT_EQ(f.mounted.nodes[0].subtree_end, 7u);
    EXPECT_EQ(f.rect(3), (Rect{0, 20, 60, 30}));
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(f.rect(4 + k), (Rect{5 + 10.0f * k, 25, 10, 10}));
    // The four copies take ids kTop, kTop - 1, kTop - 2 and kTop - 3 in pre-order.
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(f.mounted.nodes[3 + k].layout_node.raw(), kTop - k);

    std::vector<std::uint64_t> ids;
    std::vector<Rect> rects;
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < f.mounted.nodes.size(); ++i) {
        ids.push_back(f.mounted.nodes[i].layout_node.raw());
        rects.push_back(f.rect(i));
        ends.push_back(f.mounted.nodes[i].subtree_end);
    }

    struct Step {
        const char* name;
        float width;
        std::uint64_t hash;
        int calls;
        float laid_out_width;
    };
    // Each step redraws and gives the builder count expected so far: a matching key, hash and
    // laid-out size reuses the entry, while a width change or a new hash rebuilds it, and the
    // entry stores the new width and hash.
    const Step steps[] = {
        {"same key, hash and size", 100, 7, 1, 100},
        {"one pixel wider", 101, 7, 2, 101},
        {"same again", 101, 7, 2, 101},
        {"new hash", 101, 8, 3, 101},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        f.draw(page(calls, s.width, s.hash));
        EXPECT_EQ(*calls, s.calls);
        const MemoEntry<Msg>* entry = f.registry.entries.find(1);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->laid_out_size.width, s.laid_out_width);
        EXPECT_EQ(entry->hash, s.hash);
        ASSERT_EQ(f.mounted.nodes.size(), ids.size());
        // Whether reused or rebuilt, node ids, subtree ends and every rect but the placeholder's,
        // whose width is what changes, stay as in the first frame.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(f.mounted.nodes[i].layout_node.raw(), ids[i]);
            EXPECT_EQ(f.mounted.nodes[i].subtree_end, ends[i]);
            if (i != 2) {
                EXPECT_EQ(f.rect(i), rects[i]);
            }
        }
    }
}

TEST(Memo, CopiesLandAfterThePlaceholderAndShiftSubtreeEnds) {
    // 0 [1 [2, 3 = placeholder 1, 4], 5, 6 = placeholder 2, 7 [8, 9]]
    const std::size_t ends[] = {10, 5, 3, 4, 5, 6, 7, 10, 9, 10};
    Mounted<Msg> m;
    ComputedLayout layout;
    for (std::size_t i = 0; i < 10; ++i) {
        MountedNode<Msg>& n = m.nodes.emplace_back();
        n.layout_node = layout::NodeId::from_raw(i + 1);
        n.subtree_end = ends[i];
        layout.rects.insert_or_assign(i + 1, Rect{100, 200, 60, 30});
    }
    m.nodes[3].memo_key = 1;
    m.nodes[6].memo_key = 2;
    auto calls = std::make_shared<int>(0);
    std::vector<MemoBuilder<Msg>> records;
    // Each placeholder serves only to add its builder record; the view itself is dropped.
    for (std::uint64_t key : {1, 2}) {
        V p = placeholder(key, 0, sized(60, 30), calls);
        take_memo_builders(p, records);
    }
    text::Typesetter ts;
    MemoRegistry<Msg> registry;
    splice_memos(m, layout, records, registry, ts);

    // Two four-node copies give 10 + 8 = 18 nodes. Each copy lands right after its placeholder,
    // and every enclosing subtree end grows by the nodes inserted inside it: the root from 10 to
    // 18, raw 2 from 5 to 9, raw 8 from 10 to 18.
    ASSERT_EQ(m.nodes.size(), 18u);
    // Original nodes by their old index, their new index and subtree end.
    struct Moved {
        std::size_t raw, index, end;
    };
    for (const Moved mv : {Moved{1, 0, 18}, Moved{2, 1, 9}, Moved{3, 2, 3}, Moved{4, 3, 8}, Moved{5, 8, 9},
                           Moved{6, 9, 10}, Moved{7, 10, 15}, Moved{8, 15, 18}, Moved{10, 17, 18}}) {
        SCOPED_TRACE(mv.raw);
        EXPECT_EQ(m.nodes[mv.index].layout_node.raw(), mv.raw);
        EXPECT_EQ(m.nodes[mv.index].subtree_end, mv.end);
    }
    // The copies: the built row (4 nodes) at 4 to 7 and at 11 to 14.
    const std::size_t row_ends[] = {8, 6, 7, 8};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(m.nodes[4 + k].layout_node.raw(), kTop - k);
        EXPECT_EQ(m.nodes[4 + k].subtree_end, row_ends[k]);
        EXPECT_EQ(m.nodes[11 + k].layout_node.raw(), kTop - 4 - k);
        EXPECT_EQ(m.nodes[11 + k].subtree_end, row_ends[k] + 7);
    }
    // Copied rects are offset by the placeholder's origin: the first square, at (5, 5) in the row,
    // lands at (105, 205).
    EXPECT_EQ(*layout.get(m.nodes[5].layout_node), (Rect{105, 205, 10, 10}));
    EXPECT_EQ(*calls, 2);
}

TEST(Memo, EntriesNotMetAreDropped) {
    auto calls = std::make_shared<int>(0);
    Frame f;
    auto two = [&](bool second_mounted, bool second_recorded) {
        std::vector<V> items;
        items.push_back(placeholder(1, 0, sized(60, 30), calls));
        V second = placeholder(2, 0, sized(60, 30), calls);
        if (second_mounted) {
            items.push_back(std::move(second));
        } else if (second_recorded) {
            // Inside the first placeholder's own children: recorded, never mounted.
            items[0].child_views.push_back(std::move(second));
        }
        return box(sized(400, 300), std::move(items));
    };
    // Frame 1 mounts both placeholders. Frame 2 nests the second inside the first, where it is
    // recorded but not mounted, and its entry stays. Frame 3 has no placeholder and skips
    // splicing, so nothing is pruned. Frame 4 drops the second entirely, and only then does its
    // entry go. Each builder runs once in all.
    f.draw(two(true, true));
    EXPECT_EQ(f.registry.entries.size(), 2u);
    f.draw(two(false, true));
    EXPECT_TRUE(f.registry.entries.contains(2)) << "a key met without a node keeps its entry";
    f.draw(box(sized(400, 300)));
    EXPECT_EQ(f.registry.entries.size(), 2u) << "a frame without placeholders does not splice";
    f.draw(two(false, false));
    EXPECT_TRUE(f.registry.entries.contains(1));
    EXPECT_FALSE(f.registry.entries.contains(2));
    EXPECT_EQ(*calls, 2);
}

V label_content() {
    return box(sized(10, 10)).text_aligned("dentro", 12, {0, 0, 0, 1}, text::TextAlignment::Start);
}

TEST(Memo, APlaceholderInsideAMemoSubtreeShowsItsContent) {
    auto inner_calls = std::make_shared<int>(0);
    auto outer_calls = std::make_shared<int>(0);
    // outer_content must be a plain function pointer, which only a lambda without captures
    // converts to, so the inner counter is reached through this static; it is reset at the end to
    // release the counter.
    static std::shared_ptr<int> inner;
    inner = inner_calls;
    V(*outer_content)
    () = [] {
        std::vector<V> kids;
        kids.push_back(placeholder(9, 0, sized(20, 20), inner, label_content));
        return box(sized(50, 50), std::move(kids));
    };
    Frame f;
    // The second frame reuses both entries: neither builder runs again, yet the inner
    // placeholder's content is still spliced in.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        std::vector<V> items;
        items.push_back(placeholder(1, 0, sized(60, 60), outer_calls, outer_content));
        f.draw(box(sized(400, 300), std::move(items)));
        // root, outer placeholder, built box, inner placeholder, its label.
        ASSERT_EQ(f.mounted.nodes.size(), 5u);
        // Once filled, the inner placeholder carries no memo key, and its label sits at (0, 0)
        // because each enclosing node is at the origin.
        EXPECT_FALSE(f.mounted.nodes[3].memo_key);
        ASSERT_TRUE(f.mounted.nodes[4].text);
        EXPECT_EQ(f.mounted.nodes[4].text->text, "dentro");
        EXPECT_EQ(f.rect(4), (Rect{0, 0, 10, 10}));
        EXPECT_EQ(*outer_calls, 1);
        EXPECT_EQ(*inner_calls, 1);
    }
    inner.reset();
}

}  // namespace
}  // namespace vossmer::compositor
