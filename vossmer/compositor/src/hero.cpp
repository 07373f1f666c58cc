/*
 * Animates hero nodes, matched by `HeroSpec::key`, from their rect in the previous `reconcile`
 * call to the new one. `reconcile` keeps each key's last rect between calls and starts a flight
 * when that rect changes. It then sets the node's transform to `back_transform` eased toward
 * identity, and forgets keys that no node showed in this call.
 */
#include "vossmer-compositor/hero.hpp"

#include <algorithm>

#include <vossmer-motion/tween.hpp>

namespace vossmer::compositor {

namespace {

using raster::Affine;

// Floor on the new size, so a zero width divides by 1e-6.
constexpr double shortest_side = 1e-6;
// The progress of a flight counts its duration as at least this long.
constexpr std::chrono::nanoseconds shortest_flight{1000};

struct Centre64 {
    double x, y;
};
Centre64 centre(const Rect& r) {
    return {double(r.x + r.w * 0.5f), double(r.y + r.h * 0.5f)};
}

}  // namespace

// Old 100x50 centred at (50, 25) and new 50x50 centred at (125, 25) give sx=2, sy=1 and a shift of
// (-75, 0).
Affine back_transform(const Rect& new_rect, const Rect& old_rect) {
    const double sx = double(old_rect.w) / std::max(double(new_rect.w), shortest_side);
    const double sy = double(old_rect.h) / std::max(double(new_rect.h), shortest_side);
    const Centre64 from = centre(old_rect);
    const Centre64 to = centre(new_rect);
    return {sx, 0.0, 0.0, sy, from.x - to.x, from.y - to.y};
}

bool HeroRegistry::reconcile(MutableNodes nodes, const ComputedLayout& layout, Instant now) {
    seen_.clear();
    bool flying = false;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        NodeBase& node = nodes[i];
        if (!node.rare_box || !node.rare_box->hero) continue;
        const std::optional<Rect> laid = layout.get(node.layout_node);
        if (!laid) continue;
        const HeroSpec& spec = *node.rare_box->hero;
        seen_.insert_or_assign(spec.key, true);
        HeroFlight* flight = flights_.find(spec.key);
        if (const Rect* last = rects_.find(spec.key);
            last != nullptr && !(*last == *laid) && flight == nullptr)
            flight = &flights_.insert_or_assign(spec.key, HeroFlight{*last, spec.easing, now, spec.duration});
        if (flight != nullptr) {
            // Linear progress against the duration, at least a microsecond.
            const float p = motion::progress_at(flight->start, std::max(flight->duration, shortest_flight),
                                                motion::linear, now);
            if (p >= 1.0f) {
                flights_.erase(spec.key);
                node.rare_box->transform.reset();
            } else {
                const double e = flight->easing(p);
                const Affine b = back_transform(*laid, flight->from);
                // Blends each coefficient of b toward identity: with b.a=2 and e=0.5, a is 1.5.
                node.rare_box->transform = Affine{b.a + (1.0 - b.a) * e, b.b - b.b * e, b.c - b.c * e,
                                                  b.d + (1.0 - b.d) * e, b.e - b.e * e, b.f - b.f * e};
                flying = true;
            }
        }
        rects_.insert_or_assign(spec.key, *laid);
    }
    // Every seen key was written to `rects_`, so equal sizes mean there is no stale key to drop.
    if (rects_.size() != seen_.size()) {
        drop_.clear();
        rects_.for_each([&](std::uint64_t key, const Rect&) {
            if (!seen_.contains(key)) drop_.push_back(key);
        });
        for (const std::uint64_t key : drop_) {
            rects_.erase(key);
            flights_.erase(key);
        }
    }
    return flying;
}

}  // namespace vossmer::compositor
