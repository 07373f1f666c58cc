#pragma once
// The user scenario file ("pack.json" in the per-user configuration folder), the
// four built-in concept sets and the application's world factory.

#include <cstdint>
#include <optional>

#include <florvane-core/world.hpp>
#include <florvane-scenario/escenario.hpp>

namespace florvane {

// The user scenario, or none when there is no readable, well-formed file.
[[nodiscard]] std::optional<Escenario> load_user_escenario();

// The "default" built-in scenario's concepts; an empty list when its text does
// not parse.
[[nodiscard]] Conceptos default_conceptos();

// The application's world factory (a `WorldFactory`): the user scenario's
// concepts when there is one, else `default_conceptos`, on a 240 × 240 grid
// with 2500 agents. Parameters and weights of the file are not applied here.
[[nodiscard]] World seed_app_world(std::uint64_t seed);

}  // namespace florvane
