/*
 * Checks the hit queries on small hand-built trees, where each f.add call appends a node with a
 * rect and the number of following nodes that form its subtree. The cases cover which node
 * any_press picks at a point, which slots and attributes each query reacts to, and cursor and
 * focus lookup. They also cover how the scroll chain and consume_scroll_chain pass leftover scroll
 * outward, and how focus order wraps. Answers are node indices in pre-order, except for cursor and
 * focus, which return the attribute value.
 */
#include "vossmer-compositor/hit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "node_fixture.hpp"

namespace vossmer::compositor::hit {
namespace {

using testing::Clicked;
using testing::Msg;
using testing::NodeFixture;

// on_click is one of the slots any_press matches.
void click(MountedNode<Msg>& node) {
    node.slots.set(Slot::on_click);
}

// build fills a fresh fixture, and expected is the node index any_press should return at (x, y).
struct PointCase {
    std::string name;
    std::function<void(NodeFixture&)> build;
    float x, y;
    std::optional<std::size_t> expected;
};

TEST(HitTest, TheWalkFindsTheTopmostPressableNode) {
    // A single clickable node 100 wide and 20 tall, used for the edge cases.
    const auto single = [](NodeFixture& f) { click(f.add(Rect{0, 0, 100, 20})); };
    // A slotless parent over two overlapping clickable children. At (30, 30) both children hold
    // the point and the later one wins.
    const auto siblings = [](NodeFixture& f) {
        f.add(Rect{0, 0, 200, 200}, 2);
        click(f.add(Rect{0, 0, 50, 50}));
        click(f.add(Rect{25, 25, 50, 50}));
    };
    // Node 1 is an over-layer holding clickable node 2, and node 3 follows with the same rect. At
    // (10, 10) node 2 wins even though it comes earlier, because over-layer hits beat plain ones.
    const auto over_first = [](NodeFixture& f) {
        f.add(Rect{0, 0, 200, 200}, 3);
        f.add(Rect{0, 0, 50, 50}, 1).over_layer = true;
        click(f.add(Rect{0, 0, 50, 50}));
        click(f.add(Rect{0, 0, 50, 50}));
    };
    // A 50 x 50 parent whose clickable child reaches 30 past the parent's corner. (70, 70) lies
    // only in the overflow, so with clip set the parent misses and its subtree is never searched.
    // (45, 45) lies in both rects.
    const auto overflow = [](bool clip) {
        return [clip](NodeFixture& f) {
            f.add(Rect{0, 0, 50, 50}, 1).clip = clip;
            click(f.add(Rect{40, 40, 40, 40}));
        };
    };
    // A clickable root over a node squashed to zero height by scale(1, 0), plus that node's child.
    // The squashed matrix cannot be inverted, so both drop out and the root answers, even at (15,
    // 15) inside the child's layout rect.
    const auto flattened = [](NodeFixture& f) {
        click(f.add(Rect{0, 0, 200, 200}, 2));
        MountedNode<Msg>& squashed = f.add(Rect{0, 0, 100, 100}, 1);
        squashed.rare_mut().transform = raster::Affine::scale(1.0, 0.0);
        click(squashed);
        click(f.add(Rect{10, 10, 10, 10}));
    };
    // A 100 x 20 bar given a quarter turn. The expected answers fit a turn about the rect's centre
    // (50, 10). (50, -30) is 40 above the centre and maps back onto the bar's long axis. (90, 10),
    // though inside the laid-out rect, maps to 40 above or below the centre and misses.
    const auto rotated = [](NodeFixture& f) {
        MountedNode<Msg>& n = f.add(Rect{0, 0, 100, 20});
        n.rare_mut().transform = raster::Affine::rotate(std::numbers::pi / 2);
        click(n);
    };
    // A scroller showing its content 50 px up; the header sticks to its top.
    const auto sticky = [](NodeFixture& f) {
        // Against the clip at y = 0, the header's top = 0 shifts it by max(0 - (-50), 0) = 50. It
        // is drawn over y 0 to 20, and its child moves with it to y 0 to 10. The laid-out spot at
        // y -40 matches nothing.
        f.add(Rect{0, 0, 100, 100}, 2).clip = true;
        MountedNode<Msg>& header = f.add(Rect{0, -50, 100, 20}, 1);
        header.rare_mut().sticky.emplace().top = 0.0f;
        click(header);
        click(f.add(Rect{0, -50, 10, 10}));
    };
    const std::vector<PointCase> cases = {
        {"left edge", single, 0, 10, 0},
        {"top edge", single, 50, 0, 0},
        {"right edge", single, 100, 10, std::nullopt},
        {"bottom edge", single, 50, 20, std::nullopt},
        {"later sibling", siblings, 30, 30, 2},
        {"earlier sibling alone", siblings, 10, 10, 1},
        {"over-layer before a later node", over_first, 10, 10, 2},
        {"overflow, no clip", overflow(false), 70, 70, 1},
        {"overflow, clip", overflow(true), 70, 70, std::nullopt},
        {"inside a clip", overflow(true), 45, 45, 1},
        {"scaled by 0", flattened, 15, 50, 0},
        {"child of scaled by 0", flattened, 15, 15, 0},
        {"rotated, in its frame", rotated, 50, -30, 0},
        {"rotated, in its layout rect", rotated, 90, 10, std::nullopt},
        {"sticky where drawn", sticky, 50, 15, 1},
        {"sticky child where drawn", sticky, 5, 5, 2},
        {"sticky not where laid out", sticky, 50, -40, std::nullopt},
    };
    // Each case builds its own fixture, so no state carries between cases.
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        NodeFixture f;
        c.build(f);
        EXPECT_EQ(hit_test_pred(f.nodes, f.layout, HitQuery::any_press, c.x, c.y), c.expected);
    }
}

TEST(HitTest, EachQueryAsksForItsOwnSlots) {
    struct Case {
        HitQuery query;
        std::function<void(MountedNode<Msg>&)> give;
    };
    const auto slot = [](Slot s) { return [s](MountedNode<Msg>& n) { n.slots.set(s); }; };
    // Some queries have several rows: any one of the listed slots is enough for a match.
    const std::vector<Case> cases = {
        {HitQuery::right_click, slot(Slot::on_right_click)},
        {HitQuery::right_click, slot(Slot::on_right_click_at)},
        {HitQuery::right_click, slot(Slot::on_right_click_screen)},
        {HitQuery::double_tap, slot(Slot::on_double_tap)},
        {HitQuery::double_tap, slot(Slot::on_double_tap_at)},
        {HitQuery::selectable_text, [](MountedNode<Msg>& n) { n.rare_mut().selectable_id = 4; }},
        {HitQuery::pointer_move, slot(Slot::on_pointer_move)},
        {HitQuery::drop_target, slot(Slot::on_drop)},
        {HitQuery::long_press, slot(Slot::on_long_press)},
        {HitQuery::long_press, slot(Slot::on_long_press_at)},
        {HitQuery::middle_click, slot(Slot::on_middle_click)},
        {HitQuery::scale_gesture, slot(Slot::on_scale)},
        {HitQuery::ripple, [](MountedNode<Msg>& n) { n.rare_mut().ripple = RippleSpec{}; }},
        {HitQuery::rotate_gesture, slot(Slot::on_rotate)},
        {HitQuery::any_press, slot(Slot::on_click)},
        {HitQuery::any_press, slot(Slot::on_click_at)},
        {HitQuery::any_press, slot(Slot::on_click_rect)},
        {HitQuery::any_press, slot(Slot::on_drag)},
        {HitQuery::any_press, slot(Slot::on_drag_at)},
        {HitQuery::any_press, slot(Slot::on_drag_fling)},
        {HitQuery::hover,
         [](MountedNode<Msg>& n) {
             n.hover_background = raster::Color{1, 0, 0, 1};
         }},
    };
    // Queries are reached by casting 0 to 11, which covers the twelve HitQuery values the random
    // test lists.
    constexpr std::size_t queries = 12;
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE(row);
        NodeFixture f;
        f.add(Rect{0, 0, 100, 100}, 1);
        cases[row].give(f.add(Rect{10, 10, 20, 20}));
        for (std::size_t q = 0; q < queries; ++q) {
            const auto query = static_cast<HitQuery>(q);
            SCOPED_TRACE(q);
            // Only the row's own query may find node 1; the other eleven must return nothing.
            const std::optional<std::size_t> want =
                query == cases[row].query ? std::optional<std::size_t>(1) : std::nullopt;
            EXPECT_EQ(hit_test_pred(f.nodes, f.layout, query, 15, 15), want);
        }
        // (50, 50) lies only in the slotless parent, so even the row's query finds nothing.
        EXPECT_EQ(hit_test_pred(f.nodes, f.layout, cases[row].query, 50, 50), std::nullopt);
    }
}

TEST(HitTest, CursorAndFocusComeFromTheTopmostNodeThatSetsThem) {
    NodeFixture f;
    // The outer node sets a cursor and focus 7, and the field inside it sets its own cursor and
    // focus 9.
    MountedNode<Msg>& outer = f.add(Rect{0, 0, 100, 100}, 2);
    outer.rare_mut().cursor = Cursor::pointing_hand;
    outer.rare_mut().focus_id = 7;
    MountedNode<Msg>& field = f.add(Rect{0, 0, 50, 50});
    field.rare_mut().cursor = Cursor::text;
    field.rare_mut().focus_id = 9;
    f.add(Rect{50, 50, 50, 50});  // sets neither
    // Both the outer node and the field hold (10, 10); the field comes later and wins.
    EXPECT_EQ(hit_test_cursor(f.nodes, f.layout, 10, 10), Cursor::text);
    // (70, 70) lies in the third node, which sets nothing, so the answer falls back to the outer
    // node around it.
    EXPECT_EQ(hit_test_cursor(f.nodes, f.layout, 70, 70), Cursor::pointing_hand);
    EXPECT_EQ(static_cast<int>(hit_test_cursor(f.nodes, f.layout, 170, 70)), 19);
    // Focus returns the focus_id value, not the node index.
    EXPECT_EQ(hit_test_focusable(f.nodes, f.layout, 10, 10), 9u);
    EXPECT_EQ(hit_test_focusable(f.nodes, f.layout, 70, 70), 7u);
    // Outside every rect there is no focusable node.
    EXPECT_EQ(hit_test_focusable(f.nodes, f.layout, 170, 70), std::nullopt);

    NodeFixture bare;
    bare.add(Rect{0, 0, 100, 100});
    // A hit node that sets no cursor gives unset.
    EXPECT_EQ(hit_test_cursor(bare.nodes, bare.layout, 10, 10), Cursor::unset);
}

// An outer scroller over the whole area holding an inner one over its top half;
// each consuming handler records what it was offered.
struct Scrollers {
    NodeFixture f;
    std::vector<std::pair<float, float>> inner_got, outer_got;
    // The rest the inner handler hands back. Tests set it after construction, since the handler
    // reads it by reference at call time.
    float rest_x = 0, rest_y = 0;
    // The outer handler always reports zero rest.
    const float none = 0;

    // Node 0 is a slotless root, node 1 the outer scroller and node 2 the inner one. The handlers
    // hold references into this object, so it is used where it was built.
    Scrollers() {
        f.add(Rect{0, 0, 100, 100}, 2);
        f.add(Rect{0, 0, 100, 100}, 1).input.on_scroll_consume = consumer(outer_got, none, none);
        f.add(Rect{0, 0, 100, 50}).input.on_scroll_consume = consumer(inner_got, rest_x, rest_y);
        // Slots are recomputed from the handlers installed above, which were set after each node
        // was added.
        for (std::size_t k = 0; k < f.nodes.size(); ++k)
            f.nodes[k].slots = f.nodes[k].input.set_slots(false);
    }
    Handler<ScrollUse<Msg>(float, float)> consumer(std::vector<std::pair<float, float>>& log, const float& rx,
                                                   const float& ry) {
        // Each call logs the delta it was offered and returns a message numbered by call count,
        // together with the rest.
        return make_handler<ScrollUse<Msg>(float, float)>([&log, &rx, &ry](float dx, float dy) {
            log.emplace_back(dx, dy);
            return ScrollUse<Msg>{Msg(Clicked{static_cast<int>(log.size())}), rx, ry};
        });
    }
};

TEST(ScrollChain, InnermostScrollerFirstAndOnlyThoseUnderThePoint) {
    Scrollers s;
    // Both scrollers hold (10, 10), and inner node 2 comes first. The root has no scroll slot and
    // never appears.
    EXPECT_EQ(hit_test_scroll_chain(s.f.nodes, s.f.layout, 10, 10), (std::vector<std::size_t>{2, 1}));
    // (10, 70) lies below the inner scroller's top half.
    EXPECT_EQ(hit_test_scroll_chain(s.f.nodes, s.f.layout, 10, 70), (std::vector<std::size_t>{1}));
    EXPECT_EQ(hit_test_scroll_chain(s.f.nodes, s.f.layout, 10, 170), (std::vector<std::size_t>{}));
}

TEST(ScrollChain, TheRestGoesOutwardClampedAndNeverAsNaN) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::string name;
        float dx, dy, rest_x, rest_y;
        std::pair<float, float> inner;
        std::optional<std::pair<float, float>> outer;
    };
    // inner is what the inner handler receives. outer is what reaches the outer handler, or
    // nullopt when it is not called. The inner handler sees the delta with NaN and infinite parts
    // turned to 0. The outer one sees clamp_rest of each rest part against that delta, and is
    // skipped when both parts come out 0, as with a rest of -5 against 40.
    const std::vector<Case> cases = {
        {"rest passed on", 0, 40, 0, 15, {0, 40}, std::pair{0.0f, 15.0f}},
        {"rest above the delta", 0, 40, 0, 50, {0, 40}, std::pair{0.0f, 40.0f}},
        {"rest turned round", 0, 40, 0, -5, {0, 40}, std::nullopt},
        {"negative delta", -30, 0, -40, 0, {-30, 0}, std::pair{-30.0f, 0.0f}},
        {"NaN delta", nan, 40, 0, 40, {0, 40}, std::pair{0.0f, 40.0f}},
        {"infinite delta", -inf, 40, 0, 40, {0, 40}, std::pair{0.0f, 40.0f}},
        {"NaN rest", 20, 40, nan, 10, {20, 40}, std::pair{0.0f, 10.0f}},
        {"infinite rest", 20, 40, inf, 0, {20, 40}, std::pair{20.0f, 0.0f}},
        {"no movement", 0.00005f, 0, 0, 0, {nan, nan}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scrollers s;
        s.rest_x = c.rest_x;
        s.rest_y = c.rest_y;
        const std::vector<std::size_t> chain = hit_test_scroll_chain(s.f.nodes, s.f.layout, 10, 10);
        const std::vector<Msg> messages = consume_scroll_chain(s.f.nodes, chain, c.dx, c.dy);
        // A NaN in inner marks a delta too small to count as movement, for which no handler is
        // called at all.
        if (std::isnan(c.inner.first)) {
            EXPECT_TRUE(s.inner_got.empty());
            continue;
        }
        ASSERT_EQ(s.inner_got.size(), 1u);
        EXPECT_EQ(s.inner_got[0], c.inner);
        EXPECT_EQ(s.outer_got.size(), c.outer ? 1u : 0u);
        // The guard keeps a count mismatch, already reported, from reading past the log.
        if (c.outer && !s.outer_got.empty()) {
            EXPECT_EQ(s.outer_got[0], *c.outer);
        }
        // One message comes from the inner handler, plus one per outer call.
        EXPECT_EQ(messages.size(), 1u + s.outer_got.size());
    }
}

// The inner scroller gets a plain on_scroll handler instead. A message from it ends the pass.
// Returning nothing offers the outer scroller the whole delta (0, 40), not a rest.
TEST(ScrollChain, APlainHandlersMessageEndsThePass) {
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers);
        Scrollers s;
        s.rest_y = 40;
        s.f.nodes[2].input.on_scroll_consume = nullptr;
        s.f.nodes[2].input.on_scroll = make_handler<std::optional<Msg>(float, float)>(
            [answers](float, float) { return answers ? std::optional<Msg>(Clicked{99}) : std::nullopt; });
        // Slots are derived again after swapping the handler, so the node keeps its place in the
        // chain through on_scroll.
        s.f.nodes[2].slots = s.f.nodes[2].input.set_slots(false);
        const std::vector<std::size_t> chain = hit_test_scroll_chain(s.f.nodes, s.f.layout, 10, 10);
        ASSERT_EQ(chain, (std::vector<std::size_t>{2, 1}));
        const std::vector<Msg> messages = consume_scroll_chain(s.f.nodes, chain, 0, 40);
        if (answers) {
            EXPECT_EQ(messages, std::vector<Msg>{Clicked{99}});
            EXPECT_TRUE(s.outer_got.empty());
        } else {
            EXPECT_EQ(s.outer_got, (std::vector<std::pair<float, float>>{{0.0f, 40.0f}}));
        }
    }
}

TEST(ScrollChain, ClampRestKeepsTheRestWithinTheDelta) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float rest, delta, expected;
    };
    // A rest survives only with the delta's sign and no larger than the delta: 50 of 40 gives 40,
    // and -5 of 40 gives 0. A zero delta, or a NaN on either side, gives 0.
    for (const Case& c : std::vector<Case>{{15, 40, 15},
                                           {50, 40, 40},
                                           {-5, 40, 0},
                                           {-15, -40, -15},
                                           {-50, -40, -40},
                                           {5, -40, 0},
                                           {3, 0, 0},
                                           {nan, 40, 0},
                                           {10, nan, 0}}) {
        SCOPED_TRACE(std::to_string(c.rest) + " of " + std::to_string(c.delta));
        EXPECT_EQ(clamp_rest(c.rest, c.delta), c.expected);
    }
}

TEST(Focus, OrderSkipsNodesWithoutRectAndNextWrapsRound) {
    NodeFixture f;
    f.add(Rect{0, 0, 100, 100}, 3).rare_mut().focus_id = 3;
    f.add(std::nullopt).rare_mut().focus_id = 5;
    f.add(Rect{0, 0, 10, 10}).rare_mut().focus_id = 7;
    f.add(Rect{0, 0, 10, 10}).rare_mut().focus_id = 9;
    // Node 1 has no rect, so its focus id 5 is left out; the others come in pre-order.
    const std::vector<std::uint64_t> ids = focus_order(f.nodes, f.layout);
    ASSERT_EQ(ids, (std::vector<std::uint64_t>{3, 7, 9}));

    struct Case {
        std::optional<std::uint64_t> current;
        bool backwards;
        std::optional<std::uint64_t> expected;
    };
    // next_focus wraps at both ends. An id not in the list, such as 5, or no id at all, starts
    // from the first going forward and from the last going back.
    for (const Case& c : std::vector<Case>{{9, false, 3},
                                           {3, true, 9},
                                           {3, false, 7},
                                           {7, true, 3},
                                           {5, false, 3},
                                           {5, true, 9},
                                           {std::nullopt, false, 3},
                                           {std::nullopt, true, 9}}) {
        SCOPED_TRACE(std::to_string(c.current.value_or(0)) + (c.backwards ? " back" : " forward"));
        EXPECT_EQ(next_focus(ids, c.current, c.backwards), c.expected);
    }
    // An empty order has nothing to move to.
    EXPECT_EQ(next_focus({}, 3, false), std::nullopt);
    EXPECT_EQ(next_focus({}, std::nullopt, true), std::nullopt);
}

}  // namespace
}  // namespace vossmer::compositor::hit
