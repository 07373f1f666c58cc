#include "florvane-app/scenario_file.hpp"

#include <florvane-core/worldgen.hpp>

// Placeholder until the scenario file lands: no user file, no built-in concepts.
namespace florvane {

std::optional<Escenario> load_user_escenario() {
    return std::nullopt;
}

Conceptos default_conceptos() {
    return {};
}

World seed_app_world(std::uint64_t seed) {
    Conceptos conceptos = load_user_escenario()
                              .transform([](Escenario e) { return std::move(e.conceptos); })
                              .value_or(default_conceptos());
    return worldgen::seed(seed, 240, 2500, std::move(conceptos));
}

}  // namespace florvane
