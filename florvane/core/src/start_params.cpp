/*
 * Builds the starting SimParams by writing one fixed value into each parameter in turn and
 * returning the struct. It reads no input and keeps no state, so every call returns the same
 * values.
 */
#include "florvane-core/start_params.hpp"

namespace florvane {

SimParams start_params() {
    SimParams p;
    p.move_speed = 1.0f;
    p.move_cost = 0.06f;
    p.extract_rate = 2.5f;
    p.degr_per_extract = 0.02f;
    p.sync_rate = 0.1f;
    p.trade_amount = 1.5f;
    p.replicate_threshold = 28.0f;
    p.child_energy_frac = 0.45f;
    p.fight_damage = 4.0f;
    p.absorb_frac = 0.55f;
    p.desperation_threshold = 4.0f;
    p.abundance_threshold = 50.0f;
    p.trade_target = TradeTarget::Poorest;
    p.max_edad = 6000;
    p.metabolic_cost = 0.05f;
    p.diffusion_rate = 0.02f;
    p.entropy_rate = 0.004f;
    p.relieve = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    p.climb_cost = 0.05f;
    p.season_period = 0;
    p.season_amplitude = 0.0f;
    p.regrowth_rate = 0.004f;
    p.carrying_capacity = 40.0f;
    p.psi_effect_modulation = 0.0f;
    p.action_policy = ActionPolicy::Fixed;
    // One row per action in the labelled order, four weights each. The scenario JSON test expects
    // these same six rows, and the action_weights_ext values below, as the reader's values when
    // those keys are absent.
    p.action_weights = {{
        {0.0f, -0.5f, 1.0f, 0.0f},  // Mover
        {0.6f, 0.0f, 0.0f, 0.8f},   // Extraer
        {0.0f, 0.0f, 1.0f, 0.0f},   // Sincronizar
        {1.0f, -0.4f, 0.0f, 0.0f},  // Intercambiar
        {1.0f, 0.0f, 0.0f, 0.0f},   // Replicar
        {0.0f, -0.8f, 0.0f, 1.0f},  // Degradar
    }};
    p.policy_reeval_period = 0;
    p.social_radius = 0.0f;
    p.contagion_rate = 0.0f;
    p.homophily_threshold = 0.0f;
    p.big_five = false;
    p.action_weights_ext = {0.4f, 0.0f, 0.6f, 0.8f, 0.0f, -0.2f};
    p.max_population = 6000;
    p.density_block = 0;
    p.density_cap = 0;
    p.field_saturation = 150.0f;
    p.max_energy = 150.0f;
    return p;
}

}  // namespace florvane
