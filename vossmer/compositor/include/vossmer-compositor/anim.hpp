#pragma once
// Enter, exit and size animations of keyed nodes, without help from the
// application beyond a declaration on the view. One `AnimRegistry` and one
// `SizeAnimRegistry` per window live across frames:
//
// - `AnimRegistry` animates a node's transform, opacity, corner radius and
//   background from what was on screen to its new values, fades a node in the
//   first time its key is met, keeps the last picture of nodes that may leave
//   and replays it as a fading, moving ghost once they are gone, and
//   cross-fades a node whose `replay_token` changes.
// - `SizeAnimRegistry` moves the fixed width and height of keyed views by
//   rewriting their layout style before mounting, so layout itself moves.
//
// A frame runs `reconcile_size_anim` on the view before mounting;
// `AnimRegistry::reconcile` and `prepare_underlays` after layout and the memo
// splice; `capture_live_exits` (capture_live_exits.hpp) after the tree is
// painted, then `replay_ghosts` over the frame. While any of the activity
// results is true the caller draws another frame.
//
// Nothing here reads a clock: every instant is passed in. Every map hashes
// with its own seed, and nothing drawn depends on their iteration order:
// ghosts are replayed in the order they were made (start instant, then key).
//
// A node whose spec has both `exit` and a `replay_token` is treated as an exit
// node: changes of its token are ignored (no restart, no cross-fade ghost).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <vossmer-layout/geometry.hpp>
#include <vossmer-layout/style.hpp>
#include <vossmer-motion/tween.hpp>
#include <vossmer-raster/geometry.hpp>
#include <vossmer-raster/paint.hpp>
#include <vossmer-raster/scene.hpp>
#include <vossmer-theme/easing.hpp>

#include "vossmer-compositor/anim_spec.hpp"
#include "vossmer-compositor/id_map.hpp"
#include "vossmer-compositor/node.hpp"
#include "vossmer-compositor/view.hpp"

namespace vossmer::compositor {

// A point in time of the frame; the caller takes one per frame.
using Instant = motion::Clock::time_point;

// Whether `duration` has passed since `start` at `now` (an instant before the
// start counts as no time passed; a zero duration is done at once).
bool elapsed_reached(Instant start, std::chrono::nanoseconds duration, Instant now);

// The animated values of a node: the node attributes of the same names.
// Equal only when every component is equal (NaN is never equal).
struct AnimProps {
    std::optional<raster::Affine> transform;
    std::optional<float> alpha;
    double radius = 0.0;
    std::optional<raster::Color> background;
    friend bool operator==(const AnimProps&, const AnimProps&) = default;

    // The values `node` shows now.
    static AnimProps of(const NodeBase& node);
    // Writes these values into `node`, replacing all four.
    void write_to(NodeBase& node) const;
};

// One keyed node's animation from `from` to `to`.
struct AnimEntry {
    AnimProps from;
    AnimProps to;
    Instant start{};
    std::chrono::nanoseconds duration{0};
    motion::Easing easing = motion::linear;

    // The values at `now`, each property on its own with the eased progress
    // e (1 for a zero duration): colours and radius run from `from` to `to`
    // (a background missing at either end gives `to`'s); an opacity missing
    // at one end counts as 1 there (absent when missing at both); a transform
    // missing at one end counts as the identity (absent when missing at both).
    AnimProps value(Instant now) const;
    bool done(Instant now) const { return elapsed_reached(start, duration, now); }
};

// A point of the window, in pixels.
struct Centre {
    float x = 0.0f;
    float y = 0.0f;
    friend constexpr bool operator==(const Centre&, const Centre&) = default;
};

// The last painted picture of a node that may leave or be replaced.
struct LiveExit {
    std::optional<raster::Affine> exit_to;
    // The node's subtree painted under the identity, in window pixels.
    raster::Scene picture;
    std::chrono::nanoseconds duration{0};
    motion::Easing easing = motion::ease_out_cubic;
    // The centre of the node's rect when it was captured.
    Centre centre;
    bool ghost_under = false;
    bool ghost_hold = false;
};

// A picture being replayed after its node left or changed content.
struct Ghost {
    std::optional<raster::Affine> exit_to;
    raster::Scene picture;
    std::chrono::nanoseconds duration{0};
    motion::Easing easing = motion::ease_out_cubic;
    Centre centre;
    bool ghost_under = false;
    bool ghost_hold = false;
    Instant start{};

    // A ghost of `exit` made at `start`.
    static Ghost from(LiveExit&& exit, Instant start);

    // The ghost's transform: none without `exit_to`; else the identity moved
    // towards `exit_to` by the eased progress, applied about `centre`.
    std::optional<raster::Affine> xf(Instant now) const;
    // With `ghost_hold`: 1 until done, then 0. Otherwise 1 - eased progress.
    float alpha(Instant now) const;
    bool done(Instant now) const { return elapsed_reached(start, duration, now); }
};

// A node whose picture is kept for a later ghost: its index, its subtree end
// and its key.
struct LiveExitNode {
    std::size_t index = 0;
    std::size_t end = 0;
    std::uint64_t key = 0;
    friend constexpr bool operator==(const LiveExitNode&, const LiveExitNode&) = default;
};

// The enter/exit animation state of one window. Default construction is the
// empty registry a window starts with.
class AnimRegistry {
  public:
    AnimRegistry() = default;

    // Animates the keyed nodes (those with an `AnimSpec`) of a laid-out tree
    // towards their attributes and writes the values of `now` into them:
    // entries are made for new keys (an enter animation with `enter`, else a
    // placeholder that is done at once), restarted when a node's
    // `replay_token` changes (its last picture becomes a ghost) and
    // retargeted from their current value when the node's values change.
    // Keys not met are forgotten; pictures of nodes that vanished become
    // ghosts; a node back with `exit` cancels its ghost; finished ghosts go.
    // True while an entry runs or a ghost remains.
    bool reconcile(MutableNodes nodes, Instant now);

    // Puts the picture of every live `ghost_under` ghost into its node's
    // `underlay`, so that it paints beneath the node, and notes those keys so
    // that `replay_ghosts` passes over them.
    void prepare_underlays(MutableNodes nodes, Instant now);

    // The nodes with an `AnimSpec` that has `exit` or a `replay_token`, in
    // pre-order.
    static std::vector<LiveExitNode> live_exit_nodes(BaseNodes nodes);

    // Replaces the key's last picture with `picture`, centred at (cx, cy),
    // with the node's AnimSpec exit transform, duration, easing and ghost flags.
    void store_live_exit(std::uint64_t key, raster::Scene&& picture, float cx, float cy,
                         const AnimSpec& spec);

    // Draws every ghost not painted under its node as a layer clipped to
    // (0, 0)-(width, height): a held ghost at opacity 1 until done, the others
    // at 1 - eased progress while that is above 0; in the order the ghosts
    // were made. True when the registry holds ghosts.
    bool replay_ghosts(raster::Scene& scene, Instant now, float width, float height) const;

    const AnimEntry* entry(std::uint64_t key) const { return entries_.find(key); }
    const LiveExit* live_exit(std::uint64_t key) const { return live_exits_.find(key); }
    const Ghost* ghost(std::uint64_t key) const { return ghosts_.find(key); }
    std::size_t entry_count() const { return entries_.size(); }
    std::size_t ghost_count() const { return ghosts_.size(); }
    // The keys whose ghost `prepare_underlays` put under the node this frame.
    const std::vector<std::uint64_t>& underlaid() const { return underlaid_; }

  private:
    // Steps 1.2 to 1.5 for one node; true while its entry runs.
    bool reconcile_node(NodeBase& node, const AnimSpec& spec, Instant now);
    void drop_unseen();
    void ghost_vanished(Instant now);
    void turn_into_ghost(std::uint64_t key, LiveExit&& exit, Instant now);

    std::vector<std::uint64_t> underlaid_;
    IdMap<AnimEntry> entries_;
    IdMap<LiveExit> live_exits_;
    IdMap<Ghost> ghosts_;
    IdMap<std::uint64_t> versions_;
    // Scratch of one `reconcile`, kept for its storage.
    IdMap<bool> seen_;
    IdMap<bool> present_;
    std::vector<std::uint64_t> returning_;
    std::vector<std::uint64_t> drop_;
};

// A width and height, in pixels.
using SizeWh = layout::Size<float>;

// One keyed view's size animation.
struct SizeAnimEntry {
    SizeWh from;
    SizeWh to;
    motion::Easing easing = motion::linear;
    Instant start{};
    std::chrono::nanoseconds duration{0};

    // from + (to - from) · eased progress, per component.
    SizeWh value(Instant now) const;
    bool done(Instant now) const { return elapsed_reached(start, duration, now); }
};

// The size animations of one window. Default construction is the empty
// registry a window starts with.
class SizeAnimRegistry {
  public:
    SizeAnimRegistry() = default;

    // Whether the key has an entry that is not done at `now`.
    bool is_animating(std::uint64_t key, Instant now) const;
    // Forgets every entry.
    void clear() { entries_.clear(); }

    const SizeAnimEntry* entry(std::uint64_t key) const { return entries_.find(key); }
    std::size_t size() const { return entries_.size(); }

    // One pass of `reconcile_size_anim`: `begin`, `apply` per view in
    // pre-order, `end`.
    void begin() { seen_.clear(); }
    // For a view with `spec`: when its style gives both width and height as
    // fixed lengths, records the key, makes or retargets its entry and
    // rewrites the style's size to the entry's value at `now`. True while the
    // entry runs.
    bool apply(const SizeAnimSpec& spec, layout::Style& style, Instant now);
    // Forgets the keys `apply` did not see.
    void end();

  private:
    IdMap<SizeAnimEntry> entries_;
    IdMap<bool> seen_;
    std::vector<std::uint64_t> drop_;
};

namespace detail {
template <typename Msg>
bool size_anim_walk(View<Msg>& view, SizeAnimRegistry& registry, Instant now) {
    bool running = false;
    if (view.rare && view.rare->size_anim)
        running = registry.apply(*view.rare->size_anim, view.attrs.style, now);
    for (View<Msg>& child : view.child_views)
        running = size_anim_walk(child, registry, now) || running;
    return running;
}
}  // namespace detail

// Rewrites the fixed width and height of every view with a `SizeAnimSpec`
// (walked in pre-order) to its animated value at `now`. A view whose style
// size is not a fixed length in both axes takes no part and makes no entry;
// a new key starts at rest; a changed target starts from the current value.
// Keys not met are forgotten. True while a size animation runs.
template <typename Msg>
bool reconcile_size_anim(View<Msg>& view, SizeAnimRegistry& registry, Instant now) {
    registry.begin();
    const bool running = detail::size_anim_walk(view, registry, now);
    registry.end();
    return running;
}

}  // namespace vossmer::compositor
