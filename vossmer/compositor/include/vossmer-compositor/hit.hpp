#pragma once
// The questions input asks of a laid-out tree: which node under a point has a
// given kind of handler, which cursor applies, which focusable node was
// clicked, which scroll handlers lie under the pointer, and where Tab moves
// focus. All are read-only over the mounted nodes and the layout.
//
// One walk answers the point queries: the accumulated node transforms (a
// transform with |determinant| < 1e-9 hides its node and subtree), half-open
// rects (left and top edges inside, right and bottom outside), pruning only at
// clipping nodes, sticky nodes shifted as they are painted, and the last node
// in pre-order winning, a match inside an over-layer before any other.
//
// The animation registry's two passes over the same array (the live exit
// subtrees to snapshot, and the exit keys that vanished from the tree) live
// with the registry: `AnimRegistry::live_exit_nodes` and `reconcile`
// (anim.hpp).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <suite-base/check.hpp>

#include "vossmer-compositor/computed_layout.hpp"
#include "vossmer-compositor/messages.hpp"
#include "vossmer-compositor/node.hpp"
#include "vossmer-compositor/rare.hpp"

namespace vossmer::compositor::hit {

// What the caller looks for under the pointer; each names the slots that
// qualify a node.
enum class HitQuery : std::uint8_t {
    right_click,      // on_right_click, on_right_click_at, on_right_click_screen
    double_tap,       // on_double_tap, on_double_tap_at
    selectable_text,  // selectable_id
    pointer_move,     // on_pointer_move
    drop_target,      // on_drop
    long_press,       // on_long_press, on_long_press_at
    middle_click,     // on_middle_click
    scale_gesture,    // on_scale
    ripple,           // ripple
    rotate_gesture,   // on_rotate
    any_press,        // on_click, on_click_at, on_click_rect, on_drag, on_drag_at, on_drag_fling
    hover,            // hover_background
};

// Whether the node qualifies for the query.
bool qualifies(const NodeBase& node, HitQuery query);

// The topmost node at (x, y) that qualifies for the query.
std::optional<std::size_t> hit_test_pred(BaseNodes nodes, const ComputedLayout& layout, HitQuery query,
                                         float x, float y);

// Several point queries answered by one walk: `found[i]` becomes what
// `hit_test_pred` gives for `queries[i]`. The spans have the same length, at
// most 16; anything else stops the process.
void hit_test_preds(BaseNodes nodes, const ComputedLayout& layout, std::span<const HitQuery> queries, float x,
                    float y, std::span<std::optional<std::size_t>> found);

// The cursor of the topmost node at (x, y) that sets one; `Cursor::unset` when none does.
Cursor hit_test_cursor(BaseNodes nodes, const ComputedLayout& layout, float x, float y);

// The focus id of the topmost focusable node at (x, y).
std::optional<std::uint64_t> hit_test_focusable(BaseNodes nodes, const ComputedLayout& layout, float x,
                                                float y);

// Every node at (x, y) with a scroll handler, innermost first. Over-layers get
// no precedence here.
std::vector<std::size_t> hit_test_scroll_chain(BaseNodes nodes, const ComputedLayout& layout, float x,
                                               float y);

// The part of `rest` a handler may hand on: clamped to 0..delta (delta..0 for a
// negative delta), so it never grows nor turns round. 0 when either is NaN.
float clamp_rest(float rest, float delta);

// Tab order: the focus ids of the nodes that have one and a rect, in pre-order.
std::vector<std::uint64_t> focus_order(BaseNodes nodes, const ComputedLayout& layout);

// The id after `current` in `ids` (before it when `backwards`), wrapping round.
// Without a current id, or one not in the list, the first (last) id; none for an
// empty list.
std::optional<std::uint64_t> next_focus(std::span<const std::uint64_t> ids,
                                        std::optional<std::uint64_t> current, bool backwards);

// Offers the wheel movement (dx, dy) to the chain's nodes, innermost first, and
// returns the messages they produced in order. A consuming handler passes on
// its rest, clamped; a plain handler's message ends the pass, its silence
// passes the movement on unchanged; the pass stops when no movement is left
// (both components within 1e-4). A component that is not finite counts as 0,
// so no handler ever sees NaN. An index past the nodes stops the process.
template <typename Msg>
std::vector<Msg> consume_scroll_chain(const std::vector<MountedNode<Msg>>& nodes,
                                      std::span<const std::size_t> chain, float dx, float dy) {
    constexpr float still = 1e-4f;
    if (!std::isfinite(dx)) dx = 0.0f;
    if (!std::isfinite(dy)) dy = 0.0f;
    std::vector<Msg> out;
    for (const std::size_t index : chain) {
        if (std::abs(dx) <= still && std::abs(dy) <= still) break;
        suite::check(index < nodes.size(), "scroll chain index past the nodes");
        const MessageSlots<Msg>& input = nodes[index].input;
        if (input.on_scroll_consume) {
            ScrollUse<Msg> use = (*input.on_scroll_consume)(dx, dy);
            if (use.message) out.push_back(std::move(*use.message));
            dx = clamp_rest(use.rest_x, dx);
            dy = clamp_rest(use.rest_y, dy);
        } else if (input.on_scroll) {
            if (std::optional<Msg> message = (*input.on_scroll)(dx, dy)) {
                out.push_back(std::move(*message));
                break;
            }
        }
    }
    return out;
}

}  // namespace vossmer::compositor::hit
