/*
 * Tests the incremental remount, which keeps layout-tree node ids from one frame to the next. A
 * test Window runs each frame as mount_incremental_reciclando followed by
 * compute_with_measure_reciclando. It hands the retained ids, the mounted nodes and the layout
 * back in by move so their storage is recycled. When the view's shape matches the retained child
 * counts, the ids are kept and only nodes whose measure signature changed, along with their
 * ancestors, are dirtied; a different shape rebuilds the tree from scratch. Separate tests check
 * the signature rules, the shrinking of oversized node storage and allocation-free steady frames.
 */
#include "vossmer-compositor/retenido.hpp"

#include <gtest/gtest.h>

#include <suite-base/alloc_counter.hpp>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <vossmer-text/typesetter.hpp>

#include "test_msg.hpp"
#include "vossmer-compositor/computed_layout.hpp"
#include "vossmer-compositor/medicion.hpp"

namespace vossmer::compositor {
namespace {

using testing::Msg;
using V = View<Msg>;
using layout::Dimension;

constexpr raster::Color kInk{0.1f, 0.1f, 0.1f, 1.0f};

V label(std::string text) {
    return V().text_aligned(std::move(text), 13, kInk, text::TextAlignment::Start);
}

V icon(float side) {
    V v;
    v.rare_attrs_mut().intrinsic_size = NaturalSize{side, side};
    return v;
}

V row(std::vector<V> children) {
    V v;
    v.attrs.style.gap.width = Dimension::length(4);
    return std::move(v).children(std::move(children));
}

// What a frame's view may change against the base view.
struct Variant {
    std::string b_text = "dos";
    raster::Color b_color = kInk;
    bool b_underline = false;
    bool b_strikethrough = false;
    float icon_side = 16;
    bool c_spans = false;
    // Shape changes.
    bool third_in_second_row = false;
    bool no_icon = false;
    bool icon_in_second_row = false;
};

// root(0) [ row(1) [ A(2) "uno", icon(3) ], row(4) [ B(5), C(6) ] ]
V panel(const Variant& v) {
    std::vector<V> first;
    first.push_back(label("uno"));
    // The icon is left out of the first row when it is dropped or moved to the second row, which
    // changes that row's child count.
    if (!v.no_icon && !v.icon_in_second_row) first.push_back(icon(v.icon_side));
    V b = label(v.b_text);
    b.attrs.text->color = v.b_color;
    b.attrs.text->underline = v.b_underline;
    b.attrs.text->strikethrough = v.b_strikethrough;
    V c = label("tres");
    if (v.c_spans) c.attrs.text->spans.emplace();
    std::vector<V> second;
    second.push_back(std::move(b));
    second.push_back(std::move(c));
    if (v.third_in_second_row) second.push_back(label("cuatro"));
    if (v.icon_in_second_row) second.push_back(icon(v.icon_side));
    std::vector<V> rows;
    rows.push_back(row(std::move(first)));
    rows.push_back(row(std::move(second)));
    V root;
    root.attrs.style.flex_direction = layout::FlexDirection::column;
    return std::move(root).children(std::move(rows));
}

// A window's frames: retained mount, then a layout pass that leaves every node clean.
struct Window {
    layout::LayoutTree tree;
    text::Typesetter ts;
    std::optional<RetainedLayout> retained;
    std::optional<Mounted<Msg>> mounted;
    std::optional<ComputedLayout> layout;
    bool reused = false;
    std::set<std::size_t> dirty;

    // Dirty nodes are read between mount and layout because the layout pass clears them. Retained,
    // mounted and layout must all be moved back in so the next frame can recycle them.
    void frame(V view) {
        RetainedMount<Msg> r =
            mount_incremental_reciclando(tree, std::move(view), std::move(retained), std::move(mounted));
        reused = r.reused;
        retained = std::move(r.retained);
        mounted = std::move(r.mounted);
        dirty.clear();
        for (std::size_t i = 0; i < mounted->nodes.size(); ++i)
            if (tree.dirty(mounted->nodes[i].layout_node)) dirty.insert(i);
        const LeafMeasure measure(ts, *mounted);
        layout = compute_with_measure_reciclando(tree, mounted->root, 400, 300, measure, std::move(layout));
    }
};

TEST(RetainedRemount, TheFirstFrameMountsEveryNodeAfresh) {
    Window w;
    w.frame(panel({}));
    EXPECT_FALSE(w.reused);
    ASSERT_EQ(w.mounted->nodes.size(), 7u);
    // The mount records ids and child counts in pre-order, which matches the order of the nodes
    // vector.
    ASSERT_EQ(w.retained->layout_ids.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(w.retained->layout_ids[i], w.mounted->nodes[i].layout_node);
    // The pre-order child counts are: root 2, first row 2 (A and the icon), the two leaves, second
    // row 2, then B and C.
    EXPECT_EQ(w.retained->child_counts, (std::vector<std::size_t>{2, 2, 0, 0, 2, 0, 0}));
    EXPECT_EQ(w.retained->root, w.mounted->root);
    EXPECT_EQ(w.tree.node_count(), 7u);
}

TEST(RetainedRemount, AnUnchangedShapeMarksOnlyWhatMustBeMeasuredAgain) {
    struct Case {
        const char* name;
        Variant base;
        Variant next;
        std::set<std::size_t> dirty;
    };
    // Each expected dirty set lists the changed node and its ancestors. B is node 5 under row 4
    // and root 0, and the icon is node 3 under row 1. Colour and text decorations leave
    // measurement unchanged. A text with spans has no signature, so C is dirtied even when nothing
    // changed.
    const Case cases[] = {
        {"same view", {}, {}, {}},
        {"one label's text", {}, {.b_text = "otro"}, {5, 4, 0}},
        {"colour", {}, {.b_color = {1, 0, 0, 1}}, {}},
        {"underline", {}, {.b_underline = true}, {}},
        {"strikethrough", {}, {.b_strikethrough = true}, {}},
        {"an icon's natural size", {}, {.icon_side = 20}, {3, 1, 0}},
        {"a text with spans", {.c_spans = true}, {.c_spans = true}, {6, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        w.frame(panel(c.base));
        // The ids are copied now because the second frame moves the retained state away.
        const std::vector<layout::NodeId> ids = w.retained->layout_ids;
        w.frame(panel(c.next));
        EXPECT_TRUE(w.reused);
        EXPECT_EQ(w.dirty, c.dirty);
        EXPECT_EQ(w.retained->layout_ids, ids);
        EXPECT_EQ(w.tree.node_count(), 7u);
        for (std::size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(w.mounted->nodes[i].layout_node, ids[i]);
    }
    // The icon's new size reached the layout.
    Window w;
    w.frame(panel({}));
    w.frame(panel({.icon_side = 20}));
    // A width of 20 shows that the dirtied icon was measured again with its new natural size.
    EXPECT_EQ(w.layout->get(w.mounted->nodes[3].layout_node)->w, 20);
}

TEST(RetainedRemount, AChangedShapeClearsAndRebuilds) {
    // A third label, a missing icon or a moved icon each changes some node's child count.
    const Variant cases[] = {{.third_in_second_row = true}, {.no_icon = true}, {.icon_in_second_row = true}};
    for (const Variant& next : cases) {
        Window w;
        w.frame(panel({}));
        w.frame(panel(next));
        EXPECT_FALSE(w.reused);
        // Equal counts, with every retained id still present in the tree, show that the first
        // frame's nodes were removed rather than left beside the new ones.
        EXPECT_EQ(w.tree.node_count(), w.mounted->nodes.size());
        ASSERT_EQ(w.retained->layout_ids.size(), w.mounted->nodes.size());
        EXPECT_EQ(w.retained->measure_sigs.size(), w.mounted->nodes.size());
        // Every node was created by this mount.
        for (std::size_t i = 0; i < w.mounted->nodes.size(); ++i) {
            EXPECT_TRUE(w.tree.contains(w.retained->layout_ids[i]));
            EXPECT_EQ(w.retained->layout_ids[i], w.mounted->nodes[i].layout_node);
        }
    }
}

TEST(RetainedRemount, MeasureSignatures) {
    MountedNode<Msg> none;
    // A node without text gets signature 0. Text with runs also gets 0, with or without spans,
    // while text with spans but no runs gets no signature at all.
    EXPECT_EQ(measure_sig_of(none), MeasureSig(0));

    MountedNode<Msg> runs;
    runs.text = text_aligned_spec("a", 13, kInk, text::TextAlignment::Start);
    runs.text->runs.emplace();
    EXPECT_EQ(measure_sig_of(runs), MeasureSig(0));
    runs.text->spans.emplace();
    EXPECT_EQ(measure_sig_of(runs), MeasureSig(0));

    MountedNode<Msg> spans;
    spans.text = text_aligned_spec("a", 13, kInk, text::TextAlignment::Start);
    spans.text->spans.emplace();
    EXPECT_EQ(measure_sig_of(spans), std::nullopt);

    MountedNode<Msg> plain;
    plain.text = text_aligned_spec("a", 13, kInk, text::TextAlignment::Start);
    const MeasureSig base = measure_sig_of(plain);
    ASSERT_TRUE(base);
    // A plain text's signature is nonzero, so it cannot be mistaken for a node without text.
    EXPECT_NE(*base, 0u);
    struct Edit {
        const char* name;
        void (*apply)(TextSpec&);
        bool changes;
    };
    // Only fields that change the measured size alter the signature; colour and underline affect
    // painting alone.
    const Edit edits[] = {
        {"colour",
         [](TextSpec& t) {
             t.color = {1, 0, 0, 1};
         },
         false},
        {"underline", [](TextSpec& t) { t.underline = true; }, false},
        {"text", [](TextSpec& t) { t.text = "b"; }, true},
        {"size", [](TextSpec& t) { t.size = 14; }, true},
        {"max lines", [](TextSpec& t) { t.max_lines = 0; }, true},
        {"family", [](TextSpec& t) { t.family = ""; }, true},
        {"nowrap", [](TextSpec& t) { t.nowrap = true; }, true},
        {"features then variations", [](TextSpec& t) { t.features = "x"; }, true},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        MountedNode<Msg> n;
        n.text = plain.text;
        e.apply(*n.text);
        EXPECT_EQ(measure_sig_of(n) != base, e.changes);
    }
    // Text moved between features and variations is a change.
    MountedNode<Msg> f, v;
    f.text = v.text = plain.text;
    f.text->features = "x";
    v.text->variations = "x";
    // The two fields are kept apart in the signature, so the same string under features or under
    // variations gives different values.
    EXPECT_NE(measure_sig_of(f), measure_sig_of(v));
}

TEST(RetainedRemount, AnOversizedNodeVectorShrinks) {
    struct Case {
        std::size_t capacity;
        std::size_t expected;
    };
    // Mounting 100 nodes (the root plus 99 leaves) into storage reserved for 1000 shrinks it to
    // 200. Storage reserved for 400 is kept as it is.
    for (const Case c : {Case{1000, 200}, Case{400, 400}}) {
        SCOPED_TRACE(c.capacity);
        Mounted<Msg> previous;
        previous.nodes.reserve(c.capacity);
        std::vector<V> leaves(99);
        layout::LayoutTree tree;
        RetainedMount<Msg> r = mount_incremental_reciclando(tree, V().children(std::move(leaves)),
                                                            std::nullopt, std::move(previous));
        EXPECT_EQ(r.mounted.nodes.size(), 100u);
        EXPECT_EQ(r.mounted.nodes.capacity(), c.expected);
    }
}

TEST(RetainedRemount, AnUnchangedFrameAllocatesNothing) {
    Window w;
    std::vector<V> views;
    // All views are built before counting, so their own allocations fall outside the measured
    // span.
    for (int i = 0; i < 6; ++i)
        views.push_back(panel({}));
    // Three frames are mounted first so the recycled storage is in place before the counted frames
    // begin.
    for (int i = 0; i < 3; ++i)
        w.frame(std::move(views[i]));
    for (int i = 3; i < 6; ++i) {
        SCOPED_TRACE(i);
        V view = std::move(views[i]);
        // The counter is per thread, and the measured span covers both the remount and the layout
        // pass.
        const std::uint64_t before = suite::testing::thread_allocations();
        RetainedMount<Msg> r = mount_incremental_reciclando(w.tree, std::move(view), std::move(w.retained),
                                                            std::move(w.mounted));
        w.retained = std::move(r.retained);
        w.mounted = std::move(r.mounted);
        const LeafMeasure measure(w.ts, *w.mounted);
        w.layout =
            compute_with_measure_reciclando(w.tree, w.mounted->root, 400, 300, measure, std::move(w.layout));
        EXPECT_EQ(suite::testing::thread_allocations() - before, 0u);
        EXPECT_TRUE(r.reused);
    }
}

}  // namespace
}  // namespace vossmer::compositor
