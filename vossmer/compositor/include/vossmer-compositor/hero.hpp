#pragma once
// Hero transitions: a keyed node glides from where it was drawn in the last
// frame to where layout puts it now, growing or shrinking from its old size.
// The registry remembers every hero node's rect from frame to frame; when a
// rect changes it runs a flight, a node transform that first maps the new
// rect onto the old one and relaxes to the identity over its HeroSpec's duration.
// One registry per window; nothing here reads a clock.

#include <chrono>
#include <cstdint>
#include <vector>

#include <vossmer-raster/geometry.hpp>
#include <vossmer-theme/easing.hpp>

#include "vossmer-compositor/anim.hpp"
#include "vossmer-compositor/computed_layout.hpp"
#include "vossmer-compositor/id_map.hpp"
#include "vossmer-compositor/node.hpp"
#include "vossmer-compositor/rect.hpp"

namespace vossmer::compositor {

// One running flight: the rect the node left, and when and how it moves.
struct HeroFlight {
    Rect from;
    motion::Easing easing = motion::ease_out_cubic;
    Instant start{};
    std::chrono::nanoseconds duration{0};
};

// The transform that, applied about the centre of `new_rect` (where painting
// applies a node's transform by default), maps it onto `old_rect`: a scale of
// old / new size per axis (a new side under 1e-6 counts as 1e-6) and the
// translation between the centres.
raster::Affine back_transform(const Rect& new_rect, const Rect& old_rect);

// The hero flights of one window. Default construction is the empty registry
// a window starts with.
class HeroRegistry {
  public:
    HeroRegistry() = default;

    // For every laid-out node with a `HeroSpec`: a key seen for the first time
    // only records its rect; a rect that changed starts a flight from the
    // recorded rect unless one runs (a running flight keeps its start rect and
    // heads for the latest one). A running flight replaces the node's
    // transform with its own, relaxed by the eased progress (elapsed over the
    // duration, at least 1e-6 s); the frame it ends the node has no transform.
    // Keys not met are forgotten. True while a flight runs.
    bool reconcile(MutableNodes nodes, const ComputedLayout& layout, Instant now);

    const HeroFlight* flight(std::uint64_t key) const { return flights_.find(key); }
    const Rect* rect(std::uint64_t key) const { return rects_.find(key); }

  private:
    IdMap<Rect> rects_;
    IdMap<HeroFlight> flights_;
    // Scratch of one `reconcile`, kept for its storage.
    IdMap<bool> seen_;
    std::vector<std::uint64_t> drop_;
};

}  // namespace vossmer::compositor
