// Layout of a 2000-node tree shaped like a side panel: a header, a column of
// tree rows (indent, icon, label, badge) and a wrapping footer text.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "vossmer-layout/tree.hpp"

namespace vossmer::layout {
namespace {

// Holds the tree and every node whose size comes from text, with each one's natural width at the
// same index in label_widths.
struct Panel {
    LayoutTree tree{2048};
    NodeId root;
    std::vector<NodeId> labels;
    std::vector<float> label_widths;
};

Style sized(float w, float h) {
    Style s;
    s.size = {Dimension::length(w), Dimension::length(h)};
    return s;
}

void build(Panel& p) {
    // A 280 by 900 column that stacks the header, the scrolling list and the footer vertically.
    Style column = sized(280, 900);
    column.flex_direction = FlexDirection::column;
    std::vector<NodeId> sections;

    Style header;
    header.size.height = Dimension::length(32);
    header.align_items = AlignItems::center;
    header.gap.width = Dimension::length(6);
    // Edges are top, right, bottom, left, so this pads only the left and right sides, by 8 px
    // each.
    header.padding = {Dimension::length(0), Dimension::length(8), Dimension::length(0), Dimension::length(8)};
    Style title;
    title.flex_grow = 1;
    NodeId title_id = p.tree.new_leaf(title);
    p.labels.push_back(title_id);
    p.label_widths.push_back(90);
    sections.push_back(*p.tree.new_with_children(
        header, std::vector{p.tree.new_leaf(sized(16, 16)), title_id, p.tree.new_leaf(sized(16, 16))}));

    Style list;
    list.flex_direction = FlexDirection::column;
    list.flex_grow = 1;
    list.overflow.y = Overflow::scroll;  // it scrolls rather than grows the panel
    list.padding = {Dimension::length(4), Dimension::length(4), Dimension::length(4), Dimension::length(4)};
    list.gap.height = Dimension::length(1);
    std::vector<NodeId> rows;
    // 1 root + 1 header (+3) + 1 list + 1 footer (+1) = 8; each row is 6 nodes.
    const int row_count = (2000 - 8) / 6;
    // (2000 - 8) / 6 is 332 rows, giving 8 + 332 × 6 = 2000 nodes.
    for (int i = 0; i < row_count; ++i) {
        Style row;
        row.size.height = Dimension::length(24);
        // Without this, the 332 rows of 24 px would be squeezed to fit the list instead of
        // overflowing it.
        row.flex_shrink = 0;
        row.align_items = AlignItems::center;
        row.gap.width = Dimension::length(4);
        // The left padding cycles through 4, 16, 28 and 40 px as i % 4 goes from 0 to 3.
        row.padding.left = Dimension::length(static_cast<float>(4 + 12 * (i % 4)));
        Style label;
        label.flex_grow = 1;
        // A zero minimum width lets the growing label shrink below its measured text width.
        label.min_size.width = Dimension::length(0);
        NodeId l = p.tree.new_leaf(label);
        p.labels.push_back(l);
        // Natural widths run from 40 to 159 px; row 3, for example, gets 40 + 111 = 151.
        p.label_widths.push_back(static_cast<float>(40 + (i * 37) % 120));
        Style badge;
        badge.padding = {Dimension::length(1), Dimension::length(4), Dimension::length(1),
                         Dimension::length(4)};
        Style badge_text = sized(12, 12);
        rows.push_back(*p.tree.new_with_children(
            row, std::vector{p.tree.new_leaf(sized(12, 12)), l,
                             *p.tree.new_with_children(badge, std::vector{p.tree.new_leaf(badge_text)}),
                             p.tree.new_leaf(sized(16, 16))}));
    }
    sections.push_back(*p.tree.new_with_children(list, rows));

    Style footer;
    footer.padding = {Dimension::length(8), Dimension::length(8), Dimension::length(8), Dimension::length(8)};
    footer.flex_direction = FlexDirection::column;
    NodeId note = p.tree.new_leaf({});
    p.labels.push_back(note);
    // At 600 px the footer note is wider than the 280 px panel, so it must wrap.
    p.label_widths.push_back(600);
    sections.push_back(*p.tree.new_with_children(footer, std::vector{note}));

    p.root = *p.tree.new_with_children(column, sections);
}

constexpr Size<AvailableSpace> window{AvailableSpace::definite(1280), AvailableSpace::definite(900)};

// The label lookup of the measure function would dominate a real linear scan;
// keep it cheap with a slot-indexed table, as a runtime's measure map would.
struct Measurer {
    const Panel& panel;
    std::vector<float> by_slot;
    // Slots that hold no label stay at -1, and operator() returns a zero size for them.
    explicit Measurer(const Panel& p) : panel(p) {
        for (std::size_t i = 0; i < p.labels.size(); ++i) {
            uint32_t slot = p.labels[i].slot();
            if (by_slot.size() <= slot) by_slot.resize(slot + 1, -1);
            by_slot[slot] = p.label_widths[i];
        }
    }
    Size<float> operator()(const OptionalSize& known, const Size<AvailableSpace>& available,
                           NodeId id) const {
        if (id.slot() >= by_slot.size() || by_slot[id.slot()] < 0) return {};
        float natural = by_slot[id.slot()];
        // The wrap limit is the known width, else a definite available width, else 30 px for
        // min-content, else the natural width.
        float limit = known.width ? *known.width
                      : available.width.is_definite()
                          ? available.width.value
                          : (available.width.kind == AvailableSpace::Kind::min_content ? 30.0f : natural);
        limit = std::max(limit, 30.0f);
        // For example, the 600 px note with a known width of 264 gives ceil(600 / 264) = 3 lines,
        // so its height is 42; at min-content it would be 20 lines and 280 tall.
        float lines = natural <= limit ? 1.0f : std::ceil(natural / limit);
        return {known.width.value_or(std::min(natural, limit)), 14.0f * lines};
    }
};

void BM_Layout_Full(benchmark::State& state) {
    Panel p;
    build(p);
    Measurer m(p);
    state.counters["nodes"] = static_cast<double>(p.tree.node_count());
    // Collects every node breadth-first; indexing rather than iterators lets the loop append to
    // all while walking it.
    std::vector<NodeId> all{p.root};
    for (std::size_t i = 0; i < all.size(); ++i)
        for (NodeId c : p.tree.children(all[i]))
            all.push_back(c);
    auto runs = [&] {
        uint64_t n = 0;
        for (NodeId id : all)
            n += p.tree.computation_count(id);
        return n;
    };
    // The difference between the computation_count totals before and after the runs, divided by
    // the iterations, is the average reported as runs_per_pass.
    uint64_t before = runs();
    uint64_t iterations = 0;
    for (auto _ : state) {
        ++iterations;
        // Dirtying is kept out of the timed region so that only compute_layout is measured.
        state.PauseTiming();
        for (NodeId l : p.labels)
            p.tree.mark_dirty(l);
        // Three levels below the root these are the four children of each list row; the header and
        // footer children are leaves and yield nothing.
        for (NodeId child : p.tree.children(p.root))
            for (NodeId row : p.tree.children(child))
                for (NodeId leaf : p.tree.children(row))
                    p.tree.mark_dirty(leaf);
        state.ResumeTiming();
        p.tree.compute_layout(p.root, window, m);
        benchmark::DoNotOptimize(p.tree.layout(p.root));
    }
    state.counters["runs_per_pass"] = static_cast<double>(runs() - before) / static_cast<double>(iterations);
}
BENCHMARK(BM_Layout_Full)->Name("BM_Layout/full")->Unit(benchmark::kMicrosecond);

void BM_Layout_Incremental(benchmark::State& state) {
    Panel p;
    build(p);
    Measurer m(p);
    // One full layout runs first, so each timed iteration is a relayout after a single label
    // changes.
    p.tree.compute_layout(p.root, window, m);
    std::size_t i = 0;
    for (auto _ : state) {
        // One label's text changes.
        std::size_t which = 1 + (i++ * 97) % (p.labels.size() - 2);
        // i has already been incremented, so the first pass sets 40 + 13 = 53 px.
        m.by_slot[p.labels[which].slot()] = static_cast<float>(40 + (i * 13) % 150);
        p.tree.mark_dirty(p.labels[which]);
        p.tree.compute_layout(p.root, window, m);
        benchmark::DoNotOptimize(p.tree.layout(p.labels[which]));
    }
}
BENCHMARK(BM_Layout_Incremental)->Name("BM_Layout/incremental")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vossmer::layout
