#pragma once
// The hit cache as the input code sees it: the trees of the last frame (or of
// a rebuild without drawing) and the lookups that answer, for a point, which
// node carries a kind of handler and with what it is to be called.
//
// Every pointer lookup searches the top tree only: the overlay tree while the
// cache holds one (an open overlay hides the main tree from the pointer), else
// the main tree. Drop targets, Tab order and selections are looked up by the
// callers on the main tree. A lookup whose node lacks what it needs answers
// nothing: it never goes on to a node further down.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/diagnostics/vigia.hpp>
#include <vossmer-ui/input/pointer_state.hpp>
#include <vossmer-ui/redraw/frame.hpp>
#include <vossmer-ui/redraw/layout_builders.hpp>
#include <vossmer-ui/redraw/render_cache.hpp>
#include <vossmer-ui/windows/runtime_state.hpp>

#include <vossmer-compositor/computed_layout.hpp>
#include <vossmer-compositor/hit.hpp>
#include <vossmer-compositor/montaje.hpp>
#include <vossmer-compositor/node.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vossmer::ui {

// A node found at a point: its index, the point relative to its laid-out
// rectangle and the rectangle's size (the point itself and a zero size when
// the node has no rectangle).
struct NodePoint {
    std::size_t index = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const NodePoint&) const = default;
};

// Where (x, y) falls in node `index` of a laid-out tree.
NodePoint node_point(compositor::BaseNodes nodes, const compositor::ComputedLayout& layout, std::size_t index,
                     float x, float y);

// The topmost node at (x, y) of the tree answering `query`, located.
std::optional<NodePoint> hit_point(compositor::BaseNodes nodes, const compositor::ComputedLayout& layout,
                                   compositor::hit::HitQuery query, float x, float y);

// One laid-out tree of a cache.
template <typename Msg>
struct TreeRef {
    const compositor::Mounted<Msg>& mounted;
    const compositor::ComputedLayout& layout;
};

// The tree pointer lookups search: the overlay's while there is one.
template <typename Msg>
TreeRef<Msg> top_tree(const RenderCache<Msg>& cache) {
    if (cache.overlay) return {cache.overlay->mounted, cache.overlay->layout};
    return {cache.mounted, cache.layout};
}

// What a press on a node can deliver: the node's drag payload, click message,
// drag handlers, positional click handlers and laid-out rectangle.
template <typename Msg>
struct ClickHit {
    std::size_t index = 0;
    std::optional<std::uint64_t> payload;
    std::optional<Msg> on_click;
    decltype(compositor::MessageSlots<Msg>::on_drag) on_drag;
    decltype(compositor::MessageSlots<Msg>::on_drag_at) on_drag_at;
    decltype(compositor::MessageSlots<Msg>::on_drag_fling) on_drag_fling;
    typename compositor::MessageSlots<Msg>::Positional on_click_at;
    typename compositor::MessageSlots<Msg>::Positional on_click_rect;
    std::optional<compositor::Rect> rect;
};

// The topmost node at (x, y) of the tree with any press handler (a click
// message, `on_click_at`, `on_click_rect` or a drag handler); the message is
// copied and the handlers shared.
template <typename Msg>
std::optional<ClickHit<Msg>> lookup_click_hit(const compositor::Mounted<Msg>& mounted,
                                              const compositor::ComputedLayout& layout, float x, float y) {
    const auto index =
        compositor::hit::hit_test_pred(mounted.nodes, layout, compositor::hit::HitQuery::any_press, x, y);
    if (!index) return std::nullopt;
    const compositor::MountedNode<Msg>& node = mounted.nodes[*index];
    return ClickHit<Msg>{
        .index = *index,
        .payload = node.rare().drag_payload,
        .on_click = node.on_click,
        .on_drag = node.input.on_drag,
        .on_drag_at = node.input.on_drag_at,
        .on_drag_fling = node.input.on_drag_fling,
        .on_click_at = node.input.on_click_at,
        .on_click_rect = node.input.on_click_rect,
        .rect = layout.get(node.layout_node),
    };
}

// A gesture handler found at a point, with the point relative to its node.
template <typename Handler>
struct GestureHit {
    Handler handler;
    NodePoint at;
};

template <typename Msg>
using ScaleHit = GestureHit<decltype(compositor::MessageSlots<Msg>::on_scale)>;
template <typename Msg>
using RotateHit = GestureHit<decltype(compositor::MessageSlots<Msg>::on_rotate)>;

// The topmost pinch handler at (x, y) of the top tree.
template <typename Msg>
std::optional<ScaleHit<Msg>> scale_hit_from_cache(const RenderCache<Msg>& cache, float x, float y) {
    const TreeRef<Msg> top = top_tree(cache);
    const auto at = hit_point(top.mounted.nodes, top.layout, compositor::hit::HitQuery::scale_gesture, x, y);
    if (!at) return std::nullopt;
    return ScaleHit<Msg>{top.mounted.nodes[at->index].input.on_scale, *at};
}

// The topmost rotation handler at (x, y) of the top tree.
template <typename Msg>
std::optional<RotateHit<Msg>> rotate_hit_from_cache(const RenderCache<Msg>& cache, float x, float y) {
    const TreeRef<Msg> top = top_tree(cache);
    const auto at = hit_point(top.mounted.nodes, top.layout, compositor::hit::HitQuery::rotate_gesture, x, y);
    if (!at) return std::nullopt;
    return RotateHit<Msg>{top.mounted.nodes[at->index].input.on_rotate, *at};
}

// A node's ripple settings and the press point relative to it.
struct RippleHit {
    compositor::RippleSpec spec;
    NodePoint at;
};

// The topmost ripple node at (x, y) of the top tree.
template <typename Msg>
std::optional<RippleHit> ripple_hit_from_cache(const RenderCache<Msg>& cache, float x, float y) {
    const TreeRef<Msg> top = top_tree(cache);
    const auto at = hit_point(top.mounted.nodes, top.layout, compositor::hit::HitQuery::ripple, x, y);
    if (!at) return std::nullopt;
    const auto& spec = top.mounted.nodes[at->index].rare().ripple;
    if (!spec) return std::nullopt;
    return RippleHit{*spec, *at};
}

// What a press on a double-tap node runs, and whether the node holds single
// taps back for the double-tap window.
template <typename Msg>
struct DoubleTapHit {
    bool defers_click = false;
    GestureResolved<Msg> resolved;
};

namespace detail {
// The node's positional closure with the point, else a copy of its message,
// else nothing.
template <typename Msg>
std::optional<GestureResolved<Msg>> resolve_gesture(const typename GestureResolved<Msg>::Positional& closure,
                                                    const std::optional<Msg>& message, const NodePoint& at) {
    if (closure)
        return GestureResolved<Msg>{
            typename GestureResolved<Msg>::Closure{closure, at.x, at.y, at.width, at.height}};
    if (message) return GestureResolved<Msg>{*message};
    return std::nullopt;
}
}  // namespace detail

// The topmost double-tap node at (x, y) of the top tree: its
// `on_double_tap_at` with the point, else its `on_double_tap` message.
template <typename Msg>
std::optional<DoubleTapHit<Msg>> double_tap_hit_from_cache(const RenderCache<Msg>& cache, float x, float y) {
    const TreeRef<Msg> top = top_tree(cache);
    const auto at = hit_point(top.mounted.nodes, top.layout, compositor::hit::HitQuery::double_tap, x, y);
    if (!at) return std::nullopt;
    const compositor::MountedNode<Msg>& node = top.mounted.nodes[at->index];
    auto resolved = detail::resolve_gesture<Msg>(node.input.on_double_tap_at, node.input.on_double_tap, *at);
    if (!resolved) return std::nullopt;
    return DoubleTapHit<Msg>{node.rare().double_tap_defers_click, std::move(*resolved)};
}

// The topmost long-press node at (x, y) of the top tree: its
// `on_long_press_at` with the point, else its `on_long_press` message.
template <typename Msg>
std::optional<GestureResolved<Msg>> long_press_hit_from_cache(const RenderCache<Msg>& cache, float x,
                                                              float y) {
    const TreeRef<Msg> top = top_tree(cache);
    const auto at = hit_point(top.mounted.nodes, top.layout, compositor::hit::HitQuery::long_press, x, y);
    if (!at) return std::nullopt;
    const compositor::MountedNode<Msg>& node = top.mounted.nodes[at->index];
    return detail::resolve_gesture<Msg>(node.input.on_long_press_at, node.input.on_long_press, *at);
}

// A selectable text under the pointer: its id, a copy of its text and its
// laid-out rectangle.
struct SelectableHit {
    std::uint64_t id = 0;
    compositor::TextSpec text;
    compositor::Rect rect;
};

// The topmost selectable node at (x, y) of the top tree, when it has a plain
// text and a rectangle.
template <typename Msg>
std::optional<SelectableHit> selectable_hit_from_cache(const RenderCache<Msg>& cache, float x, float y) {
    const TreeRef<Msg> top = top_tree(cache);
    const auto index = compositor::hit::hit_test_pred(top.mounted.nodes, top.layout,
                                                      compositor::hit::HitQuery::selectable_text, x, y);
    if (!index) return std::nullopt;
    const compositor::MountedNode<Msg>& node = top.mounted.nodes[*index];
    const auto id = node.rare().selectable_id;
    const auto rect = top.layout.get(node.layout_node);
    if (!id || !node.text || !is_plain_text(*node.text) || !rect) return std::nullopt;
    return SelectableHit{*id, *node.text, *rect};
}

// The selectable text with id `id`: the overlay's node when the cache has an
// overlay and that node qualifies, else the main tree's first node with the
// id when it qualifies (a plain text and a rectangle).
template <typename Msg>
std::optional<SelectableNode> selectable_by_key(const RenderCache<Msg>& cache, std::uint64_t id) {
    if (cache.overlay)
        if (auto found = selectable_node_in(cache.overlay->mounted.nodes, cache.overlay->layout, id))
            return found;
    return selectable_node_in(cache.mounted.nodes, cache.layout, id);
}

// Builds the render cache without drawing: the main view (with its layout
// builders) and the overlay view are built, mounted and laid out at the
// surface's size, the memoised subtrees spliced in, and the overlay's hover
// found at the pointer. The main tree recycles the last dropped cache's nodes,
// layout storage and the retained layout nodes, as the redraw does. The next
// redraw takes the full path.
template <App A>
void build_hit_cache(RuntimeState<A>& state) {
    const PhysicalSize size = state.surface->configured_size();
    BuiltFrame<typename A::Msg> built =
        build_main_frame(state, static_cast<float>(size.width), static_cast<float>(size.height));
    state.render_cache.emplace(RenderCache<typename A::Msg>{
        std::nullopt, std::move(built.overlay), std::move(built.main.mounted), std::move(built.layout)});
    state.last_frame.gpu_passes = GpuPasses::not_drawn;
}

// The hit cache, built when it is absent.
template <App A>
RenderCache<typename A::Msg>& ensure_hit_cache(RuntimeState<A>& state) {
    if (!state.render_cache) build_hit_cache(state);
    return *state.render_cache;
}

}  // namespace vossmer::ui
