// Random trees with a fixed seed: every pass terminates with finite boxes, and
// a relayout after changing one node's style equals a layout from scratch (the
// caches never serve a stale result).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "vossmer-layout/tree.hpp"

namespace vossmer::layout {
namespace {

// Deterministic generator, so one seed reproduces a whole tree and its later edits; each draw
// advances a single 64-bit state.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint32_t next() {
        // A linear congruential step whose modulus 2^64 comes from unsigned wraparound; the shift
        // keeps bits 33 to 63, the better-mixed high bits, as a 31-bit result.
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state_ >> 33);
    }
    // Returns a value in [0, n); n must be positive, since n of zero would be a division by zero.
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
    template <typename T, std::size_t N>
    const T& pick(const T (&values)[N]) {
        // N is deduced from the array type, so every entry of a fixed table can be drawn; for
        // example, eight track sizes give indices 0 to 7.
        return values[below(static_cast<int>(N))];
    }

  private:
    uint64_t state_;
};

Dimension random_dimension(Random& r, bool allow_auto) {
    // Zero, fractional, percentage, negative and auto values, so that each kind reaches the
    // engine; one draw in eight yields auto.
    static const Dimension values[] = {
        Dimension::length(0),     Dimension::length(10), Dimension::length(37.5f), Dimension::length(120),
        Dimension::percent(0.3f), Dimension::percent(1), Dimension::length(-5),    Dimension::automatic()};
    Dimension d = r.pick(values);
    // Callers pass false for padding and gap, which then get a 3-pixel length in place of auto.
    if (d.is_auto() && !allow_auto) d = Dimension::length(3);
    return d;
}

TrackSize random_track(Random& r) {
    static const TrackSize values[] = {
        TrackSize::length(40),
        TrackSize::percent(0.25f),
        TrackSize::fr(1),
        TrackSize::fr(0.5f),
        TrackSize::automatic(),
        TrackSize::min_content(),
        TrackSize::max_content(),
        TrackSize::minmax({TrackBound::Kind::length, 20}, {TrackBound::Kind::fr, 2})};
    return r.pick(values);
}

// Each field below draws from r in a fixed order, so the style depends only on the generator
// state; reordering or adding draws changes every tree built for a given seed.
Style random_style(Random& r, bool root) {
    Style s;
    // Flex is listed twice, so it comes up with a chance of 2 in 5.
    static const Display displays[] = {Display::flex, Display::flex, Display::grid, Display::block,
                                       Display::none};
    s.display = root ? Display::flex : r.pick(displays);
    // The root is never absolute; any other node gets absolute with a chance of 1 in 6, along with
    // four random insets that may be auto.
    if (!root && r.below(6) == 0) {
        s.position = Position::absolute;
        s.inset = {random_dimension(r, true), random_dimension(r, true), random_dimension(r, true),
                   random_dimension(r, true)};
    }
    if (r.below(5) == 0) s.box_sizing = BoxSizing::content_box;
    // The x axis is hidden, and the y axis is scroll or visible.
    if (r.below(5) == 0) s.overflow = {Overflow::hidden, r.below(2) ? Overflow::scroll : Overflow::visible};
    if (r.below(2)) s.size.width = random_dimension(r, true);
    if (r.below(2)) s.size.height = random_dimension(r, true);
    if (r.below(4) == 0) s.min_size.width = random_dimension(r, true);
    if (r.below(4) == 0) s.max_size.height = random_dimension(r, true);
    if (r.below(6) == 0) s.aspect_ratio = r.below(2) ? 1.5f : 0.25f;
    if (r.below(3) == 0)
        s.margin = {random_dimension(r, true), random_dimension(r, true), Dimension::length(2),
                    random_dimension(r, true)};
    if (r.below(3) == 0)
        s.padding = {random_dimension(r, false), Dimension::length(4), Dimension::length(1),
                     random_dimension(r, false)};
    if (r.below(4) == 0)
        s.border = {Dimension::length(1), Dimension::length(2), Dimension::length(1), Dimension::length(2)};
    static const AlignItems aligns[] = {AlignItems::start,    AlignItems::end,    AlignItems::flex_start,
                                        AlignItems::flex_end, AlignItems::center, AlignItems::baseline,
                                        AlignItems::stretch};
    static const AlignContent contents[] = {AlignContent::start,         AlignContent::flex_end,
                                            AlignContent::center,        AlignContent::stretch,
                                            AlignContent::space_between, AlignContent::space_around,
                                            AlignContent::space_evenly};
    if (r.below(2)) s.align_items = r.pick(aligns);
    if (r.below(3) == 0) s.align_self = r.pick(aligns);
    if (r.below(3) == 0) s.justify_items = r.pick(aligns);
    if (r.below(2)) s.justify_content = r.pick(contents);
    if (r.below(2)) s.align_content = r.pick(contents);
    if (r.below(3) == 0) s.gap = {random_dimension(r, false), random_dimension(r, false)};
    static const FlexDirection directions[] = {FlexDirection::row, FlexDirection::column,
                                               FlexDirection::row_reverse, FlexDirection::column_reverse};
    static const FlexWrap wraps[] = {FlexWrap::no_wrap, FlexWrap::wrap, FlexWrap::wrap_reverse};
    s.flex_direction = r.pick(directions);
    s.flex_wrap = r.pick(wraps);
    if (r.below(3) == 0) s.flex_basis = random_dimension(r, true);
    // Grow and shrink are each 0, 1 or 2, so items that neither grow nor shrink are common.
    s.flex_grow = static_cast<float>(r.below(3));
    s.flex_shrink = static_cast<float>(r.below(3));
    // From 0 to 3 explicit columns and 0 to 2 rows; an empty list leaves that axis entirely
    // implicit.
    for (int i = r.below(4); i > 0; --i)
        s.grid_template_columns.push_back(random_track(r));
    for (int i = r.below(3); i > 0; --i)
        s.grid_template_rows.push_back(random_track(r));
    if (r.below(2)) s.grid_auto_rows = {random_track(r)};
    static const GridAutoFlow flows[] = {GridAutoFlow::row, GridAutoFlow::column, GridAutoFlow::row_dense,
                                         GridAutoFlow::column_dense};
    s.grid_auto_flow = r.pick(flows);
    // Each placement is a line from -4 to 4 (zero and negative lines included) with a chance of 1
    // in 4, a span of 1 to 3 with a chance of 1 in 4, and otherwise auto, since cases 2 and 3 fall
    // to the default.
    auto placement = [&]() {
        switch (r.below(4)) {
            case 0:
                return GridPlacement::line(static_cast<int16_t>(r.below(9) - 4));
            case 1:
                return GridPlacement::span(static_cast<int16_t>(1 + r.below(3)));
            default:
                return GridPlacement::automatic();
        }
    };
    s.grid_row = {placement(), placement()};
    s.grid_column = {placement(), placement()};
    return s;
}

// nodes[0] is the root, and the same index names the corresponding node in any two trees built
// from one seed.
struct Built {
    NodeId root;
    std::vector<NodeId> nodes;  // pre-order
};

// Builds the same tree for the same seed.
Built build(LayoutTree& tree, uint64_t seed) {
    Random r(seed);
    Built b;
    // The recursive lambda receives itself as self. A node is pushed before its children, which
    // makes nodes pre-order. Each child's whole subtree is built, with its draws, before the next
    // sibling is built.
    auto make = [&](auto& self, int depth) -> NodeId {
        NodeId id = tree.new_leaf(random_style(r, depth == 0));
        b.nodes.push_back(id);
        // At depth 5 the node becomes a leaf without a draw, so a tree has at most six levels;
        // shallower nodes get 0 to 5 children.
        int children = depth >= 5 ? 0 : r.below(6);
        for (int i = 0; i < children; ++i) {
            NodeId child = self(self, depth + 1);
            EXPECT_TRUE(tree.add_child(id, child));
        }
        return id;
    };
    b.root = make(make, 0);
    return b;
}

// Leaves with odd slots measure like a few words of text.
Size<float> measure(const OptionalSize& known, const Size<AvailableSpace>& available, NodeId id) {
    // Even slots measure as an empty Size{}, like leaves with no content.
    if (id.slot() % 2 == 0) return {};
    // Natural width is 24 to 120 in steps of 24; slot 3 gives 24 × 4 = 96.
    float natural = 24.0f * static_cast<float>(1 + id.slot() % 5);
    // The line width comes from the first of these that applies: the known width, the definite
    // available width, 24 (one word) for min-content, or the natural width for max-content.
    float limit = known.width ? *known.width
                  : available.width.is_definite()
                      ? available.width.value
                      : (available.width.kind == AvailableSpace::Kind::min_content ? 24.0f : natural);
    // A line always fits at least one 24-pixel word, so the limit is never zero or negative.
    limit = std::max(limit, 24.0f);
    // For slot 3 with a limit of 50, ceil(96 / 50) = 2 lines, giving 50 × 24; at min-content the
    // limit is 24, giving 4 lines and 24 × 48.
    float lines = natural <= limit ? 1.0f : std::ceil(natural / limit);
    // A known width is returned unchanged; otherwise the width is the natural width capped at the
    // line width.
    return {known.width.value_or(std::min(natural, limit)), 12.0f * lines};
}

// Both axes are definite, so every root gets a fixed 500 × 400 space.
constexpr Size<AvailableSpace> window{AvailableSpace::definite(500), AvailableSpace::definite(400)};

TEST(RandomTrees, FiniteBoxesAndRelayoutsEqualFreshLayouts) {
    for (uint64_t seed = 1; seed <= 400; ++seed) {
        // The seed appears in any failure message below.
        SCOPED_TRACE(seed);
        LayoutTree tree;
        Built b = build(tree, seed);
        tree.compute_layout(b.root, window, measure);
        // The first pass must leave every node, hidden or not, with a finite position and size.
        for (NodeId n : b.nodes) {
            const Layout& l = tree.unrounded_layout(n);
            ASSERT_TRUE(std::isfinite(l.location.x) && std::isfinite(l.location.y) &&
                        std::isfinite(l.size.width) && std::isfinite(l.size.height));
        }

        // Change one node's style at a time, lay out again after each change,
        // and compare with a new tree built with the same changes.
        Random r(seed * 7919);
        // The history of (node index, style) edits in the order they were applied, replayed later
        // on a fresh tree.
        std::vector<std::pair<std::size_t, Style>> changes;
        for (int step = 0; step < 3; ++step) {
            SCOPED_TRACE(step);
            // Any node can be picked, including the root at index 0.
            std::size_t changed = static_cast<std::size_t>(r.below(static_cast<int>(b.nodes.size())));
            // This draw happens at every step, even when a branch below overrides it, so the draws
            // that follow do not depend on which branch runs.
            Style replacement = random_style(r, changed == 0);
            // At step 1 the history holds step 0's entry, so the node edited at step 0 gets
            // display none on top of its current style.
            if (step == 1 && !changes.empty()) {
                // Hide a node, then show it again.
                changed = changes.back().first;
                // The tree's current style for this node is the replacement applied at step 0.
                replacement = tree.style(b.nodes[changed]);
                replacement.display = Display::none;
            } else if (step == 2 && !changes.empty()) {
                changed = changes.back().first;
                // Step 1 edited the same node, so back() still names the step-0 node; restoring
                // step 0's style shows that node again.
                replacement = changes.front().second;
            }
            changes.emplace_back(changed, replacement);
            // Editing one node and then laying out again is what exercises the caches.
            tree.set_style(b.nodes[changed], replacement);
            tree.compute_layout(b.root, window, measure);

            // The fresh tree comes from the same seed with every edit replayed in order, so a
            // later entry for the same index overwrites an earlier one.
            LayoutTree fresh;
            Built f = build(fresh, seed);
            for (const auto& [index, style] : changes)
                fresh.set_style(f.nodes[index], style);
            fresh.compute_layout(f.root, window, measure);
            for (std::size_t i = 0; i < b.nodes.size(); ++i) {
                SCOPED_TRACE(i);
                // Exact equality is required for both the unrounded and the rounded boxes of every
                // node.
                ASSERT_EQ(tree.unrounded_layout(b.nodes[i]), fresh.unrounded_layout(f.nodes[i]));
                ASSERT_EQ(tree.layout(b.nodes[i]), fresh.layout(f.nodes[i]));
            }
        }
    }
}

}  // namespace
}  // namespace vossmer::layout
