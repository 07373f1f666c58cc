#pragma once
// The main window's accessibility tree: the last drawn frame's mounted main
// tree described to the accessibility bridge, one bridge node per mounted
// node under a root that stands for the window, and the requests that come
// back from its clients. Ids are positions: the root is 1 and mounted node i
// is 1000 + i, so a node's id changes when nodes before it come or go.
// Secondary windows have no tree.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/apply.hpp>
#include <vossmer-ui/eventloop/user_event.hpp>
#include <vossmer-ui/handle.hpp>
#include <vossmer-ui/windows/runtime_state.hpp>

#include <vossmer-access/adapter.hpp>
#include <vossmer-access/node.hpp>
#include <vossmer-compositor/computed_layout.hpp>
#include <vossmer-compositor/node.hpp>
#include <vossmer-compositor/semantics.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

namespace vossmer::ui {
namespace a11y {

inline constexpr access::NodeId root_id = 1;
// The id of mounted node 0; ids 2 to 999 are never used.
inline constexpr access::NodeId first_node_id = 1000;

// Copies the label, description and value texts, the toggled state
// (`checked`, else `pressed`), the expanded state and the disabled, read-only
// and required flags of `spec` into `node`. The role is not touched.
void apply_semantics(access::Node& node, const compositor::SemanticsSpec& spec);

// The node whose click handlers serve a click on node `index`: the node itself
// when it has a click message or `on_click_at`; otherwise, for a node with a
// semantic role, the one node of its subtree that has no role of its own and
// has either. None for an index out of range, a node without a role, or a
// subtree with no such node or with several.
std::optional<std::size_t> click_target(compositor::BaseNodes nodes, std::size_t index);

// The whole tree of a laid-out main tree: the root, then node 1000 + i for
// each mounted node i, the focus on the first node whose focus id is `focus`
// (the root when none is).
access::TreeUpdate build_tree(compositor::BaseNodes nodes, const compositor::ComputedLayout& layout,
                              std::optional<std::uint64_t> focus);

}  // namespace a11y

// Hands the tree of the render cache to the bridge's clients. Nothing without
// a render cache; without a client it costs one check and builds nothing.
template <typename Msg>
void push_a11y_tree(WindowState<Msg>& state) {
    if (!state.render_cache) return;
    const RenderCache<Msg>& cache = *state.render_cache;
    std::optional<access::QueuedUpdate> update = state.adapter.update_if_active(
        [&] { return a11y::build_tree(cache.mounted.nodes, cache.layout, state.focus); });
    // Delivered once the adapter is no longer in use.
    if (update) std::move(*update).deliver();
}

namespace detail {

// The message of an accessibility click on node `index` of the cache: its
// click target's `on_click_at` at the node's centre (nothing when the target
// has no rectangle), else a copy of the target's click message.
template <typename Msg>
std::optional<Msg> a11y_click_message(const RenderCache<Msg>& cache, std::size_t index) {
    const std::optional<std::size_t> target = a11y::click_target(cache.mounted.nodes, index);
    if (!target) return std::nullopt;
    const compositor::MountedNode<Msg>& node = cache.mounted.nodes[*target];
    if (node.input.on_click_at) {
        const std::optional<compositor::Rect> rect = cache.layout.get(node.layout_node);
        if (!rect) return std::nullopt;
        return (*node.input.on_click_at)(rect->w / 2.0f, rect->h / 2.0f, rect->w, rect->h);
    }
    return node.on_click;
}

}  // namespace detail

// A request of the main window's accessibility clients. The initial tree is
// pushed, or drawn first when there is no render cache. A click applies its
// target's message at once; a focus moves the keyboard focus to the node's
// focus id (clearing it for a node without one) and redraws. Actions on an
// id below 1000 or past the last node, actions without a render cache, other
// actions and the deactivation are ignored.
template <App A>
void handle_a11y_event(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                       const AccessibilityRequest& request) {
    using R = AccessibilityRequest;
    if (std::holds_alternative<R::InitialTreeRequested>(request.request)) {
        if (state.render_cache)
            push_a11y_tree(state);
        else
            state.window.request_redraw();
        return;
    }
    const auto* action = std::get_if<R::ActionRequested>(&request.request);
    if (!action || action->target < a11y::first_node_id || !state.render_cache) return;
    const std::uint64_t index = action->target - a11y::first_node_id;
    if (index >= state.render_cache->mounted.nodes.size()) return;
    const auto i = static_cast<std::size_t>(index);
    switch (action->action) {
        case access::Action::Click:
            apply_handler_message(state, handle, detail::a11y_click_message(*state.render_cache, i));
            return;
        case access::Action::Focus:
            state.focus = state.render_cache->mounted.nodes[i].rare().focus_id;
            state.invalidar_render();
            state.window.request_redraw();
            return;
        case access::Action::Blur:
        case access::Action::Collapse:
        case access::Action::Expand:
        case access::Action::ScrollIntoView:
        case access::Action::SetValue:
        case access::Action::Other:
            return;
    }
}

}  // namespace vossmer::ui
