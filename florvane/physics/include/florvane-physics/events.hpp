#pragma once
// One-off interventions in a world between two ticks: a shock to a layer, a nudge
// of traits, a group of new agents, or the killing of the agents around a point.

#include <florvane-core/world.hpp>

#include <cstdint>
#include <variant>

namespace florvane {

enum class LayerId : std::uint8_t { Materia = 0, Psique = 1, Poder = 2, Oro = 3, Degradacion = 4 };

namespace event {
struct Shock {
    LayerId layer = LayerId::Materia;
    float pos_x = 0, pos_y = 0, radius = 0, amount = 0;
    bool operator==(const Shock&) const = default;
};
struct PsiNudge {
    float pos_x = 0, pos_y = 0, radius = 0;
    Psi dpsi{};
    bool operator==(const PsiNudge&) const = default;
};
struct Spawn {
    std::uint8_t action = 0;
    float pos_x = 0, pos_y = 0;
    std::uint32_t count = 0;
    float spread = 0, energia = 0;
    Psi psi{};
    bool operator==(const Spawn&) const = default;
};
struct Kill {
    float pos_x = 0, pos_y = 0, radius = 0;
    bool operator==(const Kill&) const = default;
};
}  // namespace event

using EventKind = std::variant<event::Shock, event::PsiNudge, event::Spawn, event::Kill>;

// An event due at a tick of the world it is meant for.
struct Event {
    std::uint64_t at_tick = 0;
    EventKind kind;
    bool operator==(const Event&) const = default;
};

// Applies the event at once. Radii, spreads and counts that are not positive do
// nothing; the dead of a Kill return nothing to the land, and the tick context
// is rebuilt over the survivors.
void apply_event(World& world, const EventKind& event);

}  // namespace florvane
