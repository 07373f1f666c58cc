#pragma once
// The laboratory's runs on small worlds: the phase-diagram sweep and the
// ensemble of replicas both run on 40 × 40 worlds, a sixth of the live one.

#include <florvane-core/world.hpp>

namespace florvane {

// The concepts moved onto a world a sixth of the live one's size: position and
// radius of each times 1/6, everything else copied, order kept.
Conceptos scaled_conceptos(const Conceptos& conceptos);

}  // namespace florvane
