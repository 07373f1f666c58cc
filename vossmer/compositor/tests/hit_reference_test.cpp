// The point queries against a plain reference walk over random trees: every
// node looked up, the inverse transform applied at every node inside a
// transform. The walk in hit.cpp skips work the reference does, so any
// difference here is a shortcut that changed an answer.
#include "vossmer-compositor/hit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <vossmer-raster/geometry.hpp>

#include "node_fixture.hpp"
#include "vossmer-compositor/render/pintado.hpp"

namespace vossmer::compositor::hit {
namespace {

using raster::Affine;
using testing::Msg;
using testing::NodeFixture;

// Per axis, the shift that keeps a sticky rect inside its container. The near offset (left or top)
// pushes the rect forward until its start is at least that far past the container start. Only when
// that gives no shift does the far offset pull the rect back, so its end stays that far before the
// container end. Example: a header laid out at y = -50 with top = 0, in a container at y = 0, gets
// d = max(0 + 0 - (-50), 0) = 50 and is drawn at y = 0.
std::pair<float, float> reference_sticky_shift(const StickyOffsets& s, const Rect& r, const Rect& container) {
    const auto axis = [](std::optional<float> near, std::optional<float> far, float pos, float size, float c0,
                         float c_size) {
        float d = 0.0f;
        if (near) d = std::max(c0 + *near - pos, 0.0f);
        // A far shift comes out negative: a rect ending at 110, with a container end of 100 and
        // far = 5, gives (100 - 5) - 110 = -15.
        if (d == 0.0f && far && pos + size > (c0 + c_size) - *far) d = (c0 + c_size - *far) - (pos + size);
        return d;
    };
    return {axis(s.left, s.right, r.x, r.w, container.x, container.w),
            axis(s.top, s.bottom, r.y, r.h, container.y, container.h)};
}

// Every node whose rect holds the point, in pre-order, with whether it lies in
// an over-layer.
std::vector<std::pair<std::size_t, bool>> reference_walk(BaseNodes nodes, const ComputedLayout& layout,
                                                         float x, float y) {
    // Container size used when no clip encloses the node. Against it the far test does not pass
    // for any finite rect, so only top and left offsets shift.
    constexpr float unbounded = std::numeric_limits<float>::max();
    // The matrix to restore once the walk reaches end, which is the subtree end of the node that
    // changed it.
    struct Saved {
        std::size_t end;
        Affine saved;
    };
    // The rect of an enclosing clip node, live until end. The innermost one is the container for
    // sticky descendants.
    struct Clip {
        std::size_t end;
        Rect rect;
    };
    std::vector<Saved> transforms;
    std::vector<Clip> clips;
    std::vector<std::pair<std::size_t, bool>> found;
    Affine accumulated = Affine::identity();
    std::size_t over_end = 0;
    // k advances by hand so that a whole subtree can be skipped in one step.
    for (std::size_t k = 0; k < nodes.size();) {
        const NodeBase& node = nodes[k];
        // Subtrees that ended at or before k are unwound first. Their clips no longer apply, and
        // popping a transform restores the matrix from before it. This also unwinds transforms
        // pushed by a node whose subtree was just skipped.
        while (!clips.empty() && clips.back().end <= k)
            clips.pop_back();
        while (!transforms.empty() && transforms.back().end <= k) {
            accumulated = transforms.back().saved;
            transforms.pop_back();
        }
        // The first over-layer node reached opens a region up to its subtree end, and an
        // over-layer nested inside does not change it. This runs before the rect check, so an
        // over-layer node without a rect still marks its descendants.
        if (node.over_layer && k >= over_end) over_end = node.subtree_end;
        const std::optional<Rect> rect = layout.get(node.layout_node);
        // A node without a rect is passed over alone; its children are still visited.
        if (!rect) {
            ++k;
            continue;
        }
        const RareAttrs& rare = node.rare();
        if (rare.sticky) {
            // The sticky container is the innermost clip rect in layout coordinates, not mapped
            // through any transform.
            const Rect container = clips.empty() ? Rect{0.0f, 0.0f, unbounded, unbounded} : clips.back().rect;
            const auto [dx, dy] = reference_sticky_shift(*rare.sticky, *rect, container);
            // A zero shift pushes nothing, so the restore stack only grows at nodes that change
            // the matrix.
            if (dx != 0.0f || dy != 0.0f) {
                transforms.push_back({node.subtree_end, accumulated});
                accumulated = accumulated * Affine::translate(dx, dy);
            }
        }
        // The node's own transform composes after its sticky shift and after every ancestor's
        // matrix.
        if (const std::optional<Affine> t = pintado::resolve_node_transform(
                rare.transform, rare.translate_fraction, rare.transform_origin, *rect)) {
            transforms.push_back({node.subtree_end, accumulated});
            accumulated = accumulated * *t;
        }
        raster::Point q{x, y};
        // With no transform open, the point is already in layout coordinates. Otherwise it is
        // carried back through the inverse of the accumulated matrix.
        if (!transforms.empty()) {
            // A matrix that is near singular, as with scale(1, 0), drops the node and its whole
            // subtree. The max keeps k moving even when subtree_end is not past k.
            if (std::abs(accumulated.determinant()) < 1e-9) {
                k = std::max(k + 1, node.subtree_end);
                continue;
            }
            q = accumulated.inverse().apply(q);
        }
        // Half-open test done in double: a rect {0, 0, 100, 20} holds x = 0 but not x = 100.
        const bool in = double{rect->x} <= q.x && q.x < double{rect->x} + double{rect->w} &&
                        double{rect->y} <= q.y && q.y < double{rect->y} + double{rect->h};
        // A clip node that misses the point prunes its subtree. One that holds it becomes the
        // container for sticky nodes below it.
        if (node.clip) {
            if (!in) {
                k = std::max(k + 1, node.subtree_end);
                continue;
            }
            clips.push_back({node.subtree_end, *rect});
        }
        // Hits stay in pre-order, and reference_topmost relies on later entries winning.
        if (in) found.emplace_back(k, k < over_end);
        ++k;
    }
    return found;
}

// Finds the topmost node that passes pred: the last passing hit in pre-order, except that any
// passing hit inside an over-layer beats every plain one. Example: the hits (1, plain), (2, over),
// (3, plain), all passing, give 2.
template <typename Pred>
std::optional<std::size_t> reference_topmost(const std::vector<std::pair<std::size_t, bool>>& hits,
                                             BaseNodes nodes, Pred pred) {
    std::optional<std::size_t> over;
    std::optional<std::size_t> plain;
    for (const auto& [k, in_over] : hits)
        if (pred(nodes[k])) (in_over ? over : plain) = k;
    return over ? over : plain;
}

// A random tree of `count` nodes over a 200 x 200 area: rects (some missing),
// clips, over-layers, sticky offsets, transforms (some singular) and the
// attributes the queries look for.
NodeFixture random_tree(std::mt19937& rng, std::size_t count) {
    NodeFixture f;
    // These ranges let rects start off the area, spill past it, or have zero width or height.
    std::uniform_real_distribution<float> pos(-20.0f, 180.0f);
    std::uniform_real_distribution<float> size(0.0f, 120.0f);
    std::uniform_int_distribution<int> pct(0, 99);
    // Subtree sizes: each node takes a random share of what its parent has left.
    std::vector<std::size_t> ends;  // the open subtrees' ends
    // ends holds the end of every subtree still open at k. The innermost one caps how many
    // descendants k may take.
    for (std::size_t k = 0; k < count; ++k) {
        while (!ends.empty() && ends.back() <= k)
            ends.pop_back();
        const std::size_t limit = ends.empty() ? count : ends.back();
        // room is the number of nodes left in the enclosing subtree after k. With room 0 the node
        // is a leaf.
        const std::size_t room = limit - k - 1;
        // 40% of nodes may take all the room and the rest at most a quarter of it, which keeps
        // most subtrees small.
        const std::size_t descendants =
            room == 0 ? 0
                      : std::uniform_int_distribution<std::size_t>(0, pct(rng) < 40 ? room : room / 4)(rng);
        std::optional<Rect> rect;
        // About 8% of nodes get no rect.
        if (pct(rng) >= 8) rect = Rect{pos(rng), pos(rng), size(rng), size(rng)};
        MountedNode<Msg>& node = f.add(rect, descendants);
        ends.push_back(k + 1 + descendants);
        node.clip = pct(rng) < 15;
        node.over_layer = pct(rng) < 5;
        if (pct(rng) < 30) node.hover_background = raster::Color{0.1f, 0.2f, 0.3f, 1.0f};
        if (pct(rng) < 30) node.slots.set(Slot::on_click);
        if (pct(rng) < 10) node.slots.set(Slot::on_drag_at);
        if (pct(rng) < 15) node.slots.set(Slot::on_pointer_move);
        if (pct(rng) < 10) node.slots.set(pct(rng) < 50 ? Slot::on_scroll : Slot::on_scroll_consume);
        // 1 + pct % 4, so only cursor values 1 to 4 occur.
        if (pct(rng) < 10) node.rare_mut().cursor = static_cast<Cursor>(1 + pct(rng) % 4);
        // Ids equal the node index, so each one is unique in the tree.
        if (pct(rng) < 10) node.rare_mut().focus_id = k;
        if (pct(rng) < 8) node.rare_mut().selectable_id = k;
        if (pct(rng) < 8) node.rare_mut().ripple.emplace();
        // Any slot at all, so every query finds nodes.
        if (pct(rng) < 40)
            node.slots.set(static_cast<Slot>(pct(rng) % (1 + static_cast<int>(Slot::on_long_press_at))));
        // emplace resets the offsets, so a node drawn for both lines keeps only bottom = 5.
        if (pct(rng) < 8) node.rare_mut().sticky.emplace().top = 0.0f;
        if (pct(rng) < 4) node.rare_mut().sticky.emplace().bottom = 5.0f;
        // shape picks one of: a rotation in steps of pi/50 (5%), a stretch (4%), the singular
        // scale(1, 0) (2%), a fractional translate (3%), or nothing.
        const int shape = pct(rng);
        if (shape < 5)
            node.rare_mut().transform = Affine::rotate(std::numbers::pi * pct(rng) / 50.0);
        else if (shape < 9)
            node.rare_mut().transform = Affine::scale(0.5 + pct(rng) / 50.0, 1.5);
        else if (shape < 11)
            node.rare_mut().transform = Affine::scale(1.0, 0.0);
        else if (shape < 14)
            node.rare_mut().translate_fraction = TranslateFraction{0.25, -0.5};
    }
    return f;
}

TEST(HitReference, RandomTreesGiveTheReferenceAnswers) {
    constexpr std::array all = {HitQuery::right_click,    HitQuery::double_tap,    HitQuery::selectable_text,
                                HitQuery::pointer_move,   HitQuery::drop_target,   HitQuery::long_press,
                                HitQuery::middle_click,   HitQuery::scale_gesture, HitQuery::ripple,
                                HitQuery::rotate_gesture, HitQuery::any_press,     HitQuery::hover};
    // pair holds entries 11 and 3 of all, in that order, and exercises a batch shorter than the
    // full list.
    constexpr std::array pair = {HitQuery::hover, HitQuery::pointer_move};
    // A fixed seed lets a failure replay with the traced tree and point.
    std::mt19937 rng(20261214);
    // Points reach 30 past each side of the 200 x 200 area, so misses are covered too.
    std::uniform_real_distribution<float> point(-30.0f, 230.0f);
    // Counts the checks that found a node: 200 trees × 40 points × 12 queries is 96000 checks. The
    // floor of 4000 keeps the trees dense enough that agreeing on "nothing" cannot carry the test.
    std::size_t matched = 0;
    for (int tree = 0; tree < 200; ++tree) {
        // Tree sizes cycle from 1 to 60 nodes.
        const NodeFixture f = random_tree(rng, 1 + static_cast<std::size_t>(tree % 60));
        const BaseNodes nodes(f.nodes);
        for (int p = 0; p < 40; ++p) {
            const float x = point(rng);
            const float y = point(rng);
            SCOPED_TRACE("tree " + std::to_string(tree) + " at (" + std::to_string(x) + ", " +
                         std::to_string(y) + ")");
            // One reference walk serves every query at this point.
            const auto hits = reference_walk(nodes, f.layout, x, y);
            for (const HitQuery query : all) {
                const auto want = reference_topmost(
                    hits, nodes, [query](const NodeBase& n) { return qualifies(n, query); });
                ASSERT_EQ(hit_test_pred(nodes, f.layout, query, x, y), want) << static_cast<int>(query);
                matched += want.has_value();
            }
            std::array<std::optional<std::size_t>, all.size()> many;
            // The batched call must give, slot for slot, what each single query gives.
            hit_test_preds(nodes, f.layout, all, x, y, many);
            std::array<std::optional<std::size_t>, pair.size()> two;
            hit_test_preds(nodes, f.layout, pair, x, y, two);
            for (std::size_t i = 0; i < all.size(); ++i)
                ASSERT_EQ(many[i], hit_test_pred(nodes, f.layout, all[i], x, y)) << i;
            ASSERT_EQ(two[0], many[11]);
            ASSERT_EQ(two[1], many[3]);

            // The cursor comes from the topmost hit that sets one, and is unset when none does.
            const auto cursor_node = reference_topmost(
                hits, nodes, [](const NodeBase& n) { return n.rare().cursor != Cursor::unset; });
            ASSERT_EQ(hit_test_cursor(nodes, f.layout, x, y),
                      cursor_node ? nodes[*cursor_node].rare().cursor : Cursor::unset);
            const auto focus_node = reference_topmost(
                hits, nodes, [](const NodeBase& n) { return n.rare().focus_id.has_value(); });
            ASSERT_EQ(hit_test_focusable(nodes, f.layout, x, y),
                      focus_node ? nodes[*focus_node].rare().focus_id : std::nullopt);
            // Every scroll handler under the point, innermost first: inserting at the front
            // reverses pre-order. Over-layer membership plays no part in this ordering.
            std::vector<std::size_t> chain;
            for (const auto& [k, in_over] : hits)
                if (nodes[k].slots.has(Slot::on_scroll) || nodes[k].slots.has(Slot::on_scroll_consume))
                    chain.insert(chain.begin(), k);
            ASSERT_EQ(hit_test_scroll_chain(nodes, f.layout, x, y), chain);
        }
    }
    // The trees are dense enough that most queries find something somewhere.
    EXPECT_GT(matched, 4000u);
}

}  // namespace
}  // namespace vossmer::compositor::hit
