#pragma once
// The model parameters the tick reads: a plain value of fixed size, copied freely.
// It has no built-in default: the application supplies the start values.

#include <array>
#include <cstdint>

namespace florvane {

// Who receives the energy of Intercambiar.
enum class TradeTarget : std::uint8_t { Nearest = 0, Poorest = 1 };

// Whether actions are re-chosen from the traits.
enum class ActionPolicy : std::uint8_t { Fixed = 0, PsiArgmax = 1 };

struct SimParams {
    float move_speed = 0;
    float move_cost = 0;
    float extract_rate = 0;
    float degr_per_extract = 0;
    float sync_rate = 0;
    float trade_amount = 0;
    float replicate_threshold = 0;
    float child_energy_frac = 0;
    float fight_damage = 0;
    float absorb_frac = 0;
    float desperation_threshold = 0;
    float abundance_threshold = 0;
    TradeTarget trade_target = TradeTarget::Nearest;
    std::uint32_t max_edad = 0;
    float metabolic_cost = 0;
    float diffusion_rate = 0;
    float entropy_rate = 0;
    // Weights of the five layers (materia, psique, poder, oro, degradacion) in the
    // physical relief.
    std::array<float, 5> relieve{};
    float climb_cost = 0;
    std::uint32_t season_period = 0;
    float season_amplitude = 0;
    float regrowth_rate = 0;
    float carrying_capacity = 0;
    float psi_effect_modulation = 0;
    ActionPolicy action_policy = ActionPolicy::Fixed;
    // Row a (Action id order) holds the weights of the four traits in action a's score.
    std::array<std::array<float, 4>, 6> action_weights{};
    std::uint32_t policy_reeval_period = 0;
    float social_radius = 0;
    float contagion_rate = 0;
    float homophily_threshold = 0;
    bool big_five = false;
    std::array<float, 6> action_weights_ext{};
    std::uint32_t max_population = 0;
    std::uint32_t density_block = 0;
    std::uint32_t density_cap = 0;
    float field_saturation = 0;
    float max_energy = 0;

    // The multiplier of diffusion and entropy at `tick`: 1 without seasons, else
    // 1 + amplitude × sin(phase) clamped to [0, 2].
    float season_factor(std::uint64_t tick) const;

    bool operator==(const SimParams&) const = default;
};

}  // namespace florvane
