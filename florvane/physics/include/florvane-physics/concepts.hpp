#pragma once
// The three effects of concepts on the world each tick: layer modifiers around
// them, persuasion of the agents' traits, and behaviour hacks that force actions.

#include <florvane-core/world.hpp>

namespace florvane {

// Adds each concept's LayerMods to the cells within its radius, falling off
// linearly to 0 at the rim; concepts in list order.
void apply_conceptos(World& world);

// Pulls the traits of agents within a concept's radius toward its target profile.
void apply_persuasion(World& world);

// Counts hack timers down, then forces the first matching concept's action on
// every free agent within its reach.
void apply_hacks(World& world);

}  // namespace florvane
