/*
 * Animates mounted nodes from frame to frame, each keyed by its AnimSpec key.
 * AnimRegistry::reconcile walks the nodes once per frame and keeps one AnimEntry per key that
 * blends transform, alpha, radius and background from where the node was shown toward its current
 * props, then writes the shown value back into the node. Pictures recorded through live_exit_nodes
 * and store_live_exit become Ghosts when their node disappears or replays; prepare_underlays puts
 * ghosts under their node and fills underlaid_, which replay_ghosts then reads to paint the rest
 * over the scene. SizeAnimRegistry does the same for fixed layout sizes: apply per node, then end.
 */
#include "vossmer-compositor/anim.hpp"

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>

namespace vossmer::compositor {

namespace {

using raster::Affine;

Affine lerp(const Affine& from, const Affine& to, double e) {
    return {from.a + (to.a - from.a) * e, from.b + (to.b - from.b) * e, from.c + (to.c - from.c) * e,
            from.d + (to.d - from.d) * e, from.e + (to.e - from.e) * e, from.f + (to.f - from.f) * e};
}

raster::Color lerp(const raster::Color& from, const raster::Color& to, float e) {
    return {from.r + (to.r - from.r) * e, from.g + (to.g - from.g) * e, from.b + (to.b - from.b) * e,
            from.a + (to.a - from.a) * e};
}

// Erases from `map` every key `keep` does not hold.
template <typename V>
void drop_missing(IdMap<V>& map, const IdMap<bool>& keep, std::vector<std::uint64_t>& scratch) {
    // An empty map has nothing to erase, so the scan over it is skipped.
    if (map.empty()) return;
    scratch.clear();
    // Keys are gathered into the shared scratch vector and erased only after the walk, not while
    // the map is being visited.
    map.for_each([&](std::uint64_t key, const V&) {
        if (!keep.contains(key)) scratch.push_back(key);
    });
    for (const std::uint64_t key : scratch)
        map.erase(key);
}

// Where a node enters or restarts from: the AnimSpec's transform when it has one.
AnimProps start_props(const AnimSpec& spec, const AnimProps& now_shown, std::optional<float> alpha) {
    // Radius and background start at the shown value, so an enter or restart animates only
    // transform and the given alpha; without enter_from the transform starts where it already is.
    return {spec.enter_from ? spec.enter_from : now_shown.transform, alpha, now_shown.radius,
            now_shown.background};
}

}  // namespace

bool elapsed_reached(Instant start, std::chrono::nanoseconds duration, Instant now) {
    // A clock reading before start counts as zero elapsed, so a zero duration is reached at once.
    const auto elapsed = std::max(std::chrono::nanoseconds::zero(),
                                  std::chrono::duration_cast<std::chrono::nanoseconds>(now - start));
    return elapsed >= duration;
}

AnimProps AnimProps::of(const NodeBase& node) {
    return {node.rare().transform, node.alpha, node.radius, node.background};
}

void AnimProps::write_to(NodeBase& node) const {
    // A node without a rare record gets none allocated just to store an absent transform.
    if (transform || node.rare_box) node.rare_mut().transform = transform;
    node.alpha = alpha;
    node.radius = radius;
    node.background = background;
}

AnimProps AnimEntry::value(Instant now) const {
    const float e = motion::progress_at(start, duration, easing, now);
    AnimProps out;
    // Background blends only when both ends have one; otherwise it jumps to the target.
    if (from.background && to.background)
        out.background = lerp(*from.background, *to.background, e);
    else
        out.background = to.background;
    // An absent alpha counts as opaque: fading from 0 to an absent target at e = 0.5 gives 0 + (1
    // - 0) * 0.5 = 0.5.
    if (from.alpha)
        out.alpha = *from.alpha + (to.alpha.value_or(1.0f) - *from.alpha) * e;
    else if (to.alpha)
        out.alpha = 1.0f + (*to.alpha - 1.0f) * e;
    if (from.transform || to.transform)
        out.transform = lerp(from.transform.value_or(Affine::identity()),
                             to.transform.value_or(Affine::identity()), double(e));
    out.radius = from.radius + (to.radius - from.radius) * double(e);
    return out;
}

Ghost Ghost::from(LiveExit&& exit, Instant start) {
    return {exit.exit_to, std::move(exit.picture), exit.duration,   exit.easing,
            exit.centre,  exit.ghost_under,        exit.ghost_hold, start};
}

std::optional<Affine> Ghost::xf(Instant now) const {
    if (!exit_to) return std::nullopt;
    const double e = motion::progress_at(start, duration, easing, now);
    // Blends from the identity toward exit_to, then conjugates with translations so the change
    // happens about the centre. With exit_to a scale of 0.5 and centre (100, 50), at e = 1 the
    // point (100, 50) stays put.
    const Affine moved = lerp(Affine::identity(), *exit_to, e);
    return Affine::translate(centre.x, centre.y) * moved *
           Affine::translate(-double(centre.x), -double(centre.y));
}

float Ghost::alpha(Instant now) const {
    // A held ghost stays fully opaque until its duration ends, then vanishes; otherwise it fades
    // from 1 to 0.
    if (ghost_hold) return done(now) ? 0.0f : 1.0f;
    return 1.0f - motion::progress_at(start, duration, easing, now);
}

bool AnimRegistry::reconcile(MutableNodes nodes, Instant now) {
    seen_.clear();
    present_.clear();
    returning_.clear();
    bool running = false;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        NodeBase& node = nodes[i];
        if (!node.rare_box || !node.rare_box->anim) continue;
        running = reconcile_node(node, *node.rare_box->anim, now) || running;
    }
    // The dropping relies on seen_, present_ and returning_ having been filled by the loop above.
    drop_unseen();
    ghost_vanished(now);
    // A key whose node shows an exit spec again this frame cancels any ghost it left.
    for (const std::uint64_t key : returning_)
        ghosts_.erase(key);
    drop_.clear();
    ghosts_.for_each([&](std::uint64_t key, const Ghost& ghost) {
        if (ghost.done(now)) drop_.push_back(key);
    });
    for (const std::uint64_t key : drop_)
        ghosts_.erase(key);
    // True while a ghost remains or any node's entry is still moving, so the caller keeps drawing
    // frames.
    return !ghosts_.empty() || running;
}

bool AnimRegistry::reconcile_node(NodeBase& node, const AnimSpec& spec, Instant now) {
    const std::uint64_t key = spec.key;
    seen_.insert_or_assign(key, true);
    bool restart = false;
    if (spec.exit) {
        present_.insert_or_assign(key, true);
        returning_.push_back(key);
    } else if (spec.replay_token) {
        present_.insert_or_assign(key, true);
        const std::uint64_t* old = versions_.find(key);
        // A restart needs a previous version; the first token seen for a key only records it.
        restart = old != nullptr && *old != *spec.replay_token;
        versions_.insert_or_assign(key, *spec.replay_token);
        // On a restart, the picture recorded last frame becomes a ghost, with exit settings taken
        // from this frame's spec.
        if (restart)
            if (LiveExit* last = live_exits_.find(key)) {
                Ghost ghost = Ghost::from(std::move(*last), now);
                live_exits_.erase(key);
                ghost.exit_to = spec.exit_to;
                ghost.ghost_under = spec.ghost_under;
                ghost.ghost_hold = spec.ghost_hold;
                ghosts_.insert_or_assign(key, std::move(ghost));
            }
    }

    const AnimProps shown = AnimProps::of(node);
    AnimEntry* entry = entries_.find(key);
    if (entry == nullptr) {
        // A key first seen without enter starts with from equal to to and a zero duration, so it
        // shows its current props at once.
        AnimEntry fresh{shown, shown, now, std::chrono::nanoseconds::zero(), motion::linear};
        if (spec.enter) {
            fresh.from = start_props(spec, shown, 0.0f);
            fresh.duration = spec.duration;
            fresh.easing = spec.easing;
        }
        entry = &entries_.insert_or_assign(key, std::move(fresh));
    }
    // A restart starts over from start_props, beginning at alpha 0 when the spec fades.
    if (restart) {
        *entry = {start_props(spec, shown, spec.fade ? std::optional<float>(0.0f) : shown.alpha), shown, now,
                  spec.duration, spec.easing};
    } else if (!(entry->to == shown)) {
        *entry = {entry->value(now), shown, now, spec.duration, spec.easing};
    }
    const bool done = entry->done(now);
    (done ? entry->to : entry->value(now)).write_to(node);
    return !done;
}

void AnimRegistry::drop_unseen() {
    // Every key seen has an entry, so equal counts mean nothing to drop. The
    // versions are not kept for every key seen, so they are always checked:
    // a stale token would restart a node that comes back.
    if (entries_.size() != seen_.size()) drop_missing(entries_, seen_, drop_);
    drop_missing(versions_, seen_, drop_);
}

void AnimRegistry::ghost_vanished(Instant now) {
    drop_.clear();
    live_exits_.for_each([&](std::uint64_t key, const LiveExit&) {
        if (!present_.contains(key)) drop_.push_back(key);
    });
    for (const std::uint64_t key : drop_) {
        // A live exit whose key no node marked present this frame becomes a ghost that starts now.
        turn_into_ghost(key, std::move(*live_exits_.find(key)), now);
        live_exits_.erase(key);
    }
}

void AnimRegistry::turn_into_ghost(std::uint64_t key, LiveExit&& exit, Instant now) {
    ghosts_.insert_or_assign(key, Ghost::from(std::move(exit), now));
}

void AnimRegistry::prepare_underlays(MutableNodes nodes, Instant now) {
    underlaid_.clear();
    if (ghosts_.empty()) return;
    // No clipping: the layer only carries the ghost's opacity.
    constexpr double far = 1e6;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        NodeBase& node = nodes[i];
        // Only nodes with a replay token get an underlay; other ghosts are painted by
        // replay_ghosts.
        if (!node.rare_box || !node.rare_box->anim || !node.rare_box->anim->replay_token) continue;
        const std::uint64_t key = node.rare_box->anim->key;
        const Ghost* ghost = ghosts_.find(key);
        if (ghost == nullptr || !ghost->ghost_under) continue;
        const float alpha = ghost->alpha(now);
        if (!(alpha > 0.0f)) continue;
        auto scene = std::make_shared<raster::Scene>();
        // A layer about ±1e6 wide only applies the ghost's opacity; it clips nothing of any
        // realistic size.
        scene->push_layer({}, std::min(alpha, 1.0f), Affine::identity(), raster::Rect{-far, -far, far, far});
        scene->append(ghost->picture, ghost->xf(now));
        scene->pop_layer();
        node.underlay = std::move(scene);
        // replay_ghosts skips the keys listed here, so an underlaid ghost is not also painted on
        // top.
        underlaid_.push_back(key);
    }
}

std::vector<LiveExitNode> AnimRegistry::live_exit_nodes(BaseNodes nodes) {
    std::vector<LiveExitNode> out;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const NodeBase& node = nodes[i];
        if (!node.rare_box || !node.rare_box->anim) continue;
        const AnimSpec& spec = *node.rare_box->anim;
        // Records each node's subtree range and key, so the caller can capture its picture for
        // store_live_exit.
        if (spec.exit || spec.replay_token) out.push_back({i, node.subtree_end, spec.key});
    }
    return out;
}

void AnimRegistry::store_live_exit(std::uint64_t key, raster::Scene&& picture, float cx, float cy,
                                   const AnimSpec& spec) {
    live_exits_.insert_or_assign(key, LiveExit{spec.exit_to,
                                               std::move(picture),
                                               spec.duration,
                                               spec.easing,
                                               {cx, cy},
                                               spec.ghost_under,
                                               spec.ghost_hold});
}

bool AnimRegistry::replay_ghosts(raster::Scene& scene, Instant now, float width, float height) const {
    if (ghosts_.empty()) return false;
    struct Made {
        Instant start;
        std::uint64_t key;
        const Ghost* ghost;
    };
    std::vector<Made> order;
    order.reserve(ghosts_.size());
    ghosts_.for_each([&](std::uint64_t key, const Ghost& ghost) {
        if (std::find(underlaid_.begin(), underlaid_.end(), key) == underlaid_.end())
            order.push_back({ghost.start, key, &ghost});
    });
    // Ghosts paint oldest first, with ties broken by key, so the overlap order does not depend on
    // the map's visiting order.
    std::sort(order.begin(), order.end(), [](const Made& l, const Made& r) {
        return std::tie(l.start, l.key) < std::tie(r.start, r.key);
    });
    const raster::Rect viewport{0.0, 0.0, width, height};
    for (const Made& made : order) {
        const Ghost& ghost = *made.ghost;
        float alpha = 1.0f;
        if (ghost.ghost_hold) {
            if (ghost.done(now)) continue;
        } else {
            alpha = ghost.alpha(now);
            if (!(alpha > 0.0f)) continue;
        }
        scene.push_layer({}, std::clamp(alpha, 0.0f, 1.0f), Affine::identity(), viewport);
        scene.append(ghost.picture, ghost.xf(now));
        scene.pop_layer();
    }
    // True whenever ghosts exist, even if every one of them was skipped this frame.
    return true;
}

SizeWh SizeAnimEntry::value(Instant now) const {
    const float e = motion::progress_at(start, duration, easing, now);
    return {from.width + (to.width - from.width) * e, from.height + (to.height - from.height) * e};
}

bool SizeAnimRegistry::is_animating(std::uint64_t key, Instant now) const {
    const SizeAnimEntry* entry = entries_.find(key);
    return entry != nullptr && !entry->done(now);
}

bool SizeAnimRegistry::apply(const SizeAnimSpec& spec, layout::Style& style, Instant now) {
    using Kind = layout::Dimension::Kind;
    // Only sizes that are fixed lengths on both axes animate; any other size returns early, so its
    // key is not marked seen this frame.
    if (style.size.width.kind != Kind::length || style.size.height.kind != Kind::length) return false;
    const SizeWh target{style.size.width.value, style.size.height.value};
    seen_.insert_or_assign(spec.key, true);
    SizeAnimEntry* entry = entries_.find(spec.key);
    if (entry == nullptr) {
        // The first sighting shows the target at once, with a zero duration.
        entry = &entries_.insert_or_assign(
            spec.key, SizeAnimEntry{target, target, spec.easing, now, std::chrono::nanoseconds::zero()});
    } else if (!(entry->to.width == target.width && entry->to.height == target.height)) {
        *entry = {entry->value(now), target, spec.easing, now, spec.duration};
    }
    const bool done = entry->done(now);
    const SizeWh shown = done ? entry->to : entry->value(now);
    // The style's size is replaced by the shown value, so layout sees the animated size.
    style.size = {layout::Dimension::length(shown.width), layout::Dimension::length(shown.height)};
    return !done;
}

// Called after every apply of the frame; keys not applied this frame lose their entries.
void SizeAnimRegistry::end() {
    // Every key seen has an entry, so equal counts mean nothing to drop.
    if (entries_.size() != seen_.size()) drop_missing(entries_, seen_, drop_);
}

}  // namespace vossmer::compositor
