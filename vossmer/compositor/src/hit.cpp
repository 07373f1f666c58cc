#include "vossmer-compositor/hit.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>

#include <vossmer-raster/geometry.hpp>

#include "vossmer-compositor/render/geometria.hpp"
#include "vossmer-compositor/render/pintado.hpp"

namespace vossmer::compositor::hit {
namespace {

using raster::Affine;

// A frame entered at a sticky shift or a node transform, left at `end`: what
// the walk restores then.
struct SavedFrame {
    std::size_t end;
    Affine accumulated;
    raster::Point point;
};
struct ClipEntry {
    std::size_t end;
    Rect rect;
};

enum class OverLayers : bool { plain, preferred };

// Whether the node needs its rect whatever the query: clipping prunes, and
// sticky offsets and transforms move the frame of the subtree.
bool shapes_frame(const NodeBase& node) {
    if (node.clip) return true;
    if (!node.rare_box) return false;
    const RareAttrs& rare = *node.rare_box;
    return rare.sticky || rare.transform || rare.translate_fraction;
}

// The walk every point query shares. Calls `inside(k, in_over_layer)` for
// every node `wanted(node)` accepts whose (transformed) rect holds the point,
// in pre-order; with `OverLayers::plain` the second argument is always false.
// Nodes no query wants are looked up only when they shape the frame, and the
// point in the current frame is computed only where the frame changes.
template <typename Wanted, typename Inside>
void walk(BaseNodes nodes, const ComputedLayout& layout, float x, float y, OverLayers over, Wanted&& wanted,
          Inside&& inside) {
    constexpr std::size_t prefetch_distance = 8;
    std::vector<SavedFrame> frames;
    std::vector<ClipEntry> clips;
    Affine accumulated = Affine::identity();
    const raster::Point screen{x, y};
    raster::Point q = screen;
    std::size_t over_end = 0;
    const std::size_t n = nodes.size();
    for (std::size_t k = 0; k < n;) {
        const NodeBase& node = nodes[k];
        // The rect lookups hit a table far larger than the nodes near k: start
        // loading a later node's bucket now.
        if (k + prefetch_distance < n) layout.prefetch(nodes[k + prefetch_distance].layout_node);
        // 1. Leave finished clips and frames.
        while (!clips.empty() && clips.back().end <= k)
            clips.pop_back();
        while (!frames.empty() && frames.back().end <= k) {
            accumulated = frames.back().accumulated;
            q = frames.back().point;
            frames.pop_back();
        }
        // 2. Entering an over-layer subtree.
        if (over == OverLayers::preferred && node.over_layer && k >= over_end) over_end = node.subtree_end;
        // 3. A node nobody asks about that leaves the frame alone needs no rect.
        const bool asked = wanted(node);
        if (!asked && !shapes_frame(node)) {
            ++k;
            continue;
        }
        // Nodes without a rect are passed, their children still walked.
        const std::optional<Rect> rect = layout.get(node.layout_node);
        if (!rect) {
            ++k;
            continue;
        }
        bool moved = false;
        if (node.rare_box) {
            const RareAttrs& rare = *node.rare_box;
            // Sticky nodes are hit where they are drawn.
            if (rare.sticky) {
                const std::optional<Rect> container =
                    clips.empty() ? std::nullopt : std::optional<Rect>(clips.back().rect);
                const geometria::StickyShift d = geometria::sticky_shift(*rare.sticky, *rect, container);
                if (d.dx != 0.0 || d.dy != 0.0) {
                    frames.push_back({node.subtree_end, accumulated, q});
                    accumulated = accumulated * Affine::translate(d.dx, d.dy);
                    moved = true;
                }
            }
            // 4. The node's own transform.
            if (const std::optional<Affine> t = pintado::resolve_node_transform(
                    rare.transform, rare.translate_fraction, rare.transform_origin, *rect)) {
                frames.push_back({node.subtree_end, accumulated, q});
                accumulated = accumulated * *t;
                moved = true;
            }
        }
        // 5. The point in the node's frame; a singular frame hides the subtree.
        if (moved) {
            if (std::abs(accumulated.determinant()) < 1e-9) {
                k = std::max(k + 1, node.subtree_end);
                continue;
            }
            q = accumulated.inverse().apply(screen);
        }
        // 6. Half-open containment; only clipping nodes prune.
        const bool in = double{rect->x} <= q.x && q.x < double{rect->x} + double{rect->w} &&
                        double{rect->y} <= q.y && q.y < double{rect->y} + double{rect->h};
        if (node.clip) {
            if (!in) {
                k = std::max(k + 1, node.subtree_end);
                continue;
            }
            clips.push_back({node.subtree_end, *rect});
        }
        // 7. A candidate.
        if (in && asked) inside(k, k < over_end);
        ++k;
    }
}

// The last qualifying node in pre-order, one inside an over-layer first.
template <typename Pred>
std::optional<std::size_t> topmost(BaseNodes nodes, const ComputedLayout& layout, float x, float y,
                                   Pred&& pred) {
    std::optional<std::size_t> over_match;
    std::optional<std::size_t> plain_match;
    walk(nodes, layout, x, y, OverLayers::preferred, pred,
         [&](std::size_t k, bool in_over) { (in_over ? over_match : plain_match) = k; });
    return over_match ? over_match : plain_match;
}

bool has_any(SlotSet slots, std::initializer_list<Slot> any) {
    return std::ranges::any_of(any, [&](Slot s) { return slots.has(s); });
}

constexpr std::uint32_t bits_of(std::initializer_list<Slot> slots) {
    std::uint32_t bits = 0;
    for (const Slot s : slots)
        bits |= 1u << static_cast<unsigned>(s);
    return bits;
}

// What qualifies a node for a query, as data: any of the slot bits, or one of
// the attributes outside the slots.
struct Qualifier {
    std::uint32_t slots = 0;
    bool selectable = false;
    bool ripple = false;
    bool hover = false;

    static Qualifier of(HitQuery query) {
        switch (query) {
            case HitQuery::right_click:
                return {.slots = bits_of(
                            {Slot::on_right_click, Slot::on_right_click_at, Slot::on_right_click_screen})};
            case HitQuery::double_tap:
                return {.slots = bits_of({Slot::on_double_tap, Slot::on_double_tap_at})};
            case HitQuery::selectable_text:
                return {.selectable = true};
            case HitQuery::pointer_move:
                return {.slots = bits_of({Slot::on_pointer_move})};
            case HitQuery::drop_target:
                return {.slots = bits_of({Slot::on_drop})};
            case HitQuery::long_press:
                return {.slots = bits_of({Slot::on_long_press, Slot::on_long_press_at})};
            case HitQuery::middle_click:
                return {.slots = bits_of({Slot::on_middle_click})};
            case HitQuery::scale_gesture:
                return {.slots = bits_of({Slot::on_scale})};
            case HitQuery::ripple:
                return {.ripple = true};
            case HitQuery::rotate_gesture:
                return {.slots = bits_of({Slot::on_rotate})};
            case HitQuery::any_press:
                return {.slots = bits_of({Slot::on_click, Slot::on_click_at, Slot::on_click_rect,
                                          Slot::on_drag, Slot::on_drag_at, Slot::on_drag_fling})};
            case HitQuery::hover:
                return {.hover = true};
        }
        return {};
    }

    bool accepts(const NodeBase& node) const {
        if ((node.slots.bits & slots) != 0) return true;
        if (hover && node.hover_background) return true;
        if (!node.rare_box) return false;
        return (selectable && node.rare_box->selectable_id) || (ripple && node.rare_box->ripple);
    }
};

}  // namespace

bool qualifies(const NodeBase& node, HitQuery query) {
    return Qualifier::of(query).accepts(node);
}

std::optional<std::size_t> hit_test_pred(BaseNodes nodes, const ComputedLayout& layout, HitQuery query,
                                         float x, float y) {
    const Qualifier qualifier = Qualifier::of(query);
    return topmost(nodes, layout, x, y,
                   [&qualifier](const NodeBase& node) { return qualifier.accepts(node); });
}

void hit_test_preds(BaseNodes nodes, const ComputedLayout& layout, std::span<const HitQuery> queries, float x,
                    float y, std::span<std::optional<std::size_t>> found) {
    constexpr std::size_t most = 16;
    suite::check(queries.size() == found.size(), "one answer slot per hit query");
    suite::check(queries.size() <= most, "too many hit queries for one walk");
    std::array<std::optional<std::size_t>, most> over_match{};
    std::array<std::optional<std::size_t>, most> plain_match{};
    std::array<Qualifier, most> qualifiers{};
    for (std::size_t i = 0; i < queries.size(); ++i)
        qualifiers[i] = Qualifier::of(queries[i]);
    std::uint32_t asking = 0;  // the queries the current node qualifies for, one bit each
    walk(
        nodes, layout, x, y, OverLayers::preferred,
        [&](const NodeBase& node) {
            asking = 0;
            for (std::size_t i = 0; i < queries.size(); ++i)
                if (qualifiers[i].accepts(node)) asking |= 1u << i;
            return asking != 0;
        },
        [&](std::size_t k, bool in_over) {
            for (std::size_t i = 0; i < queries.size(); ++i)
                if (asking & (1u << i)) (in_over ? over_match : plain_match)[i] = k;
        });
    for (std::size_t i = 0; i < queries.size(); ++i)
        found[i] = over_match[i] ? over_match[i] : plain_match[i];
}

Cursor hit_test_cursor(BaseNodes nodes, const ComputedLayout& layout, float x, float y) {
    const std::optional<std::size_t> k = topmost(
        nodes, layout, x, y, [](const NodeBase& node) { return node.rare().cursor != Cursor::unset; });
    return k ? nodes[*k].rare().cursor : Cursor::unset;
}

std::optional<std::uint64_t> hit_test_focusable(BaseNodes nodes, const ComputedLayout& layout, float x,
                                                float y) {
    const std::optional<std::size_t> k =
        topmost(nodes, layout, x, y, [](const NodeBase& node) { return node.rare().focus_id.has_value(); });
    if (!k) return std::nullopt;
    return nodes[*k].rare().focus_id;
}

std::vector<std::size_t> hit_test_scroll_chain(BaseNodes nodes, const ComputedLayout& layout, float x,
                                               float y) {
    std::vector<std::size_t> chain;
    walk(
        nodes, layout, x, y, OverLayers::plain,
        [](const NodeBase& node) {
            return has_any(node.slots, {Slot::on_scroll, Slot::on_scroll_consume});
        },
        [&](std::size_t k, bool) { chain.push_back(k); });
    std::ranges::reverse(chain);
    return chain;
}

float clamp_rest(float rest, float delta) {
    if (std::isnan(rest) || std::isnan(delta)) return 0.0f;
    return delta >= 0.0f ? std::clamp(rest, 0.0f, delta) : std::clamp(rest, delta, 0.0f);
}

std::vector<std::uint64_t> focus_order(BaseNodes nodes, const ComputedLayout& layout) {
    std::vector<std::uint64_t> ids;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const NodeBase& node = nodes[k];
        const std::optional<std::uint64_t>& id = node.rare().focus_id;
        if (id && layout.get(node.layout_node)) ids.push_back(*id);
    }
    return ids;
}

std::optional<std::uint64_t> next_focus(std::span<const std::uint64_t> ids,
                                        std::optional<std::uint64_t> current, bool backwards) {
    if (ids.empty()) return std::nullopt;
    const auto it = current ? std::ranges::find(ids, *current) : ids.end();
    if (it == ids.end()) return backwards ? ids.back() : ids.front();
    const std::size_t n = ids.size();
    const std::size_t i = static_cast<std::size_t>(it - ids.begin());
    return ids[backwards ? (i + n - 1) % n : (i + 1) % n];
}

}  // namespace vossmer::compositor::hit
