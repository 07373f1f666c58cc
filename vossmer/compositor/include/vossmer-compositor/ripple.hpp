#pragma once
// Press ripples: a disc of the node's ripple colour that grows from the press
// point until it covers the node, fading as it grows, clipped to the node's
// rounded box. The input handler triggers a splash on the topmost node with a
// `RippleSpec`; every frame paints the live splashes over the tree. One
// registry per window; nothing here reads a clock.

#include <chrono>
#include <cstdint>
#include <vector>

#include <vossmer-raster/paint.hpp>
#include <vossmer-raster/scene.hpp>
#include <vossmer-theme/easing.hpp>

#include "vossmer-compositor/anim.hpp"
#include "vossmer-compositor/computed_layout.hpp"
#include "vossmer-compositor/node.hpp"

namespace vossmer::compositor {

// One ripple, tied to its node by the ripple key.
struct Splash {
    Instant start{};
    std::chrono::nanoseconds duration{0};
    motion::Easing easing = motion::ease_out_cubic;
    std::uint64_t key = 0;
    raster::Color colour;
    // The press point relative to the node's origin.
    Centre centre;

    // Linear progress: 1 for a zero duration, else elapsed over the duration,
    // at most 1.
    float raw(Instant now) const;
    bool done(Instant now) const { return elapsed_reached(start, duration, now); }
};

// The splashes of one window, in the order they were triggered. Default
// construction is the empty registry a window starts with.
class RippleRegistry {
  public:
    RippleRegistry() = default;

    // Starts a splash at `now` for the node with ripple key `key`, pressed at
    // (x, y) relative to the node's origin.
    void trigger(std::uint64_t key, float x, float y, raster::Color colour, std::chrono::nanoseconds duration,
                 Instant now);

    // Drops the finished splashes, then draws each other one in trigger order
    // over the first node whose `RippleSpec` has its key: a disc from the
    // press point whose radius eases to the farthest corner of the node while
    // its opacity falls linearly from the colour's, clipped to the node's
    // rounded box. A splash whose node is absent, not laid out or empty draws
    // nothing and stays. False (nothing drawn) when no splash remains.
    bool paint(raster::Scene& scene, BaseNodes nodes, const ComputedLayout& layout, Instant now);

    const std::vector<Splash>& splashes() const { return splashes_; }

  private:
    std::vector<Splash> splashes_;
};

}  // namespace vossmer::compositor
