#pragma once
// The animation steps of a full frame, as the redraw road calls them: size
// animations on the view, enter/exit and hero reconciliation on the mounted
// tree, exit snapshots and ghosts, and press ripples. This runtime keeps no
// animation registries yet: nothing is ever running, so every step reports
// that no animation or ripple is live and paints nothing.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/pointer_state.hpp>

#include <vossmer-compositor/computed_layout.hpp>
#include <vossmer-compositor/montaje.hpp>
#include <vossmer-compositor/view.hpp>
#include <vossmer-raster/scene.hpp>

namespace vossmer::ui::road_anim {

// Running size animations applied to the view; whether one still runs.
template <class State, class Msg>
bool reconcile_size(compositor::View<Msg>&, State&, Instant) {
    return false;
}

// Enter/exit and hero animations reconciled with the mounted tree; whether
// one still runs.
template <class State, class Msg>
bool reconcile_tree(compositor::Mounted<Msg>&, const compositor::ComputedLayout&, State&, Instant) {
    return false;
}

// Exit snapshots of the live nodes and the ghosts of the vanished ones.
template <class State, class Msg>
void paint_exits(raster::Scene&, compositor::Mounted<Msg>&, const compositor::ComputedLayout&, State&, float,
                 float, Instant) {}

// The press ripples; whether one still runs.
template <class State, class Msg>
bool paint_ripples(raster::Scene&, const compositor::Mounted<Msg>&, const compositor::ComputedLayout&, State&,
                   Instant) {
    return false;
}

}  // namespace vossmer::ui::road_anim
