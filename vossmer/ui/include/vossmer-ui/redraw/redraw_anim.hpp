#pragma once
// The animation steps of a full frame, as the redraw road calls them, over
// the window's registries: size animations on the view before mounting,
// enter/exit and hero reconciliation on the laid-out tree, exit snapshots and
// ghosts after the tree is painted, and the press ripples. Each "running"
// answer keeps frames coming until the animations settle.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/input/pointer_state.hpp>

#include <vossmer-compositor/anim.hpp>
#include <vossmer-compositor/capture_live_exits.hpp>
#include <vossmer-compositor/computed_layout.hpp>
#include <vossmer-compositor/hero.hpp>
#include <vossmer-compositor/montaje.hpp>
#include <vossmer-compositor/ripple.hpp>
#include <vossmer-compositor/view.hpp>
#include <vossmer-raster/scene.hpp>

namespace vossmer::ui::road_anim {

// Running size animations applied to the view; whether one still runs.
template <class State, class Msg>
bool reconcile_size(compositor::View<Msg>& view, State& state, Instant now) {
    return compositor::reconcile_size_anim(view, state.size_anims, now);
}

// Enter/exit and hero animations reconciled with the laid-out tree (ghosts
// meant to paint under their node placed there); whether one still runs.
template <class State, class Msg>
bool reconcile_tree(compositor::Mounted<Msg>& tree, const compositor::ComputedLayout& layout, State& state,
                    Instant now) {
    bool running = state.anims.reconcile(tree.nodes, now);
    state.anims.prepare_underlays(tree.nodes, now);
    running = state.heroes.reconcile(tree.nodes, layout, now) || running;
    return running;
}

// The pictures of the nodes that may leave, kept for their ghosts, then the
// ghosts of the nodes that left, over the frame.
template <class State, class Msg>
void paint_exits(raster::Scene& scene, compositor::Mounted<Msg>& tree,
                 const compositor::ComputedLayout& layout, State& state, float width, float height,
                 Instant now) {
    compositor::capture_live_exits(state.anims, tree.nodes, layout, state.typesetter);
    state.anims.replay_ghosts(scene, now, width, height);
}

// The press ripples; whether one still runs.
template <class State, class Msg>
bool paint_ripples(raster::Scene& scene, const compositor::Mounted<Msg>& tree,
                   const compositor::ComputedLayout& layout, State& state, Instant now) {
    return state.ripples.paint(scene, tree.nodes, layout, now);
}

}  // namespace vossmer::ui::road_anim
