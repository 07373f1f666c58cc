#pragma once
// The 25 parameters the side panel's sliders change through `BumpParam`: each
// slot's field of `SimParams`, its maximum (the minimum is 0 for all) and
// whether the field is a whole number.

#include <florvane-core/params.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace florvane {

enum class ParamSlot : std::uint8_t {
    ClimbCost = 0,
    DiffusionRate = 1,
    EntropyRate = 2,
    MoveCost = 3,
    SeasonPeriod = 4,
    SeasonAmplitude = 5,
    PsiEffectModulation = 6,
    SocialRadius = 7,
    ContagionRate = 8,
    HomophilyThreshold = 9,
    ExtractRate = 10,
    TradeAmount = 11,
    RegrowthRate = 12,
    CarryingCapacity = 13,
    MetabolicCost = 14,
    ReplicateThreshold = 15,
    AbundanceThreshold = 16,
    MoveSpeed = 17,
    SyncRate = 18,
    DegrPerExtract = 19,
    ChildEnergyFrac = 20,
    FightDamage = 21,
    AbsorbFrac = 22,
    DesperationThreshold = 23,
    MaxEdad = 24,
};

inline constexpr std::size_t kParamSlotCount = 25;

// One row of the slot table. Exactly one of `real` and `whole` is set: the
// field of a 32-bit float parameter, or of an unsigned 32-bit one.
struct ParamSlotInfo {
    ParamSlot slot;
    std::string_view field;  // the `SimParams` field's name (its JSON key)
    float max;
    float SimParams::*real = nullptr;
    std::uint32_t SimParams::*whole = nullptr;

    constexpr bool integer() const { return whole != nullptr; }
};

// In slot order: kParamSlots[i].slot is slot i.
inline constexpr std::array<ParamSlotInfo, kParamSlotCount> kParamSlots{{
    {ParamSlot::ClimbCost, "climb_cost", 0.5f, &SimParams::climb_cost},
    {ParamSlot::DiffusionRate, "diffusion_rate", 0.5f, &SimParams::diffusion_rate},
    {ParamSlot::EntropyRate, "entropy_rate", 0.05f, &SimParams::entropy_rate},
    {ParamSlot::MoveCost, "move_cost", 0.5f, &SimParams::move_cost},
    {ParamSlot::SeasonPeriod, "season_period", 500.0f, nullptr, &SimParams::season_period},
    {ParamSlot::SeasonAmplitude, "season_amplitude", 1.0f, &SimParams::season_amplitude},
    {ParamSlot::PsiEffectModulation, "psi_effect_modulation", 1.0f, &SimParams::psi_effect_modulation},
    {ParamSlot::SocialRadius, "social_radius", 30.0f, &SimParams::social_radius},
    {ParamSlot::ContagionRate, "contagion_rate", 0.5f, &SimParams::contagion_rate},
    {ParamSlot::HomophilyThreshold, "homophily_threshold", 2.0f, &SimParams::homophily_threshold},
    {ParamSlot::ExtractRate, "extract_rate", 6.0f, &SimParams::extract_rate},
    {ParamSlot::TradeAmount, "trade_amount", 5.0f, &SimParams::trade_amount},
    {ParamSlot::RegrowthRate, "regrowth_rate", 0.1f, &SimParams::regrowth_rate},
    {ParamSlot::CarryingCapacity, "carrying_capacity", 100.0f, &SimParams::carrying_capacity},
    {ParamSlot::MetabolicCost, "metabolic_cost", 0.5f, &SimParams::metabolic_cost},
    {ParamSlot::ReplicateThreshold, "replicate_threshold", 100.0f, &SimParams::replicate_threshold},
    {ParamSlot::AbundanceThreshold, "abundance_threshold", 150.0f, &SimParams::abundance_threshold},
    {ParamSlot::MoveSpeed, "move_speed", 4.0f, &SimParams::move_speed},
    {ParamSlot::SyncRate, "sync_rate", 1.0f, &SimParams::sync_rate},
    {ParamSlot::DegrPerExtract, "degr_per_extract", 0.2f, &SimParams::degr_per_extract},
    {ParamSlot::ChildEnergyFrac, "child_energy_frac", 1.0f, &SimParams::child_energy_frac},
    {ParamSlot::FightDamage, "fight_damage", 20.0f, &SimParams::fight_damage},
    {ParamSlot::AbsorbFrac, "absorb_frac", 1.0f, &SimParams::absorb_frac},
    {ParamSlot::DesperationThreshold, "desperation_threshold", 30.0f, &SimParams::desperation_threshold},
    {ParamSlot::MaxEdad, "max_edad", 20000.0f, nullptr, &SimParams::max_edad},
}};

constexpr const ParamSlotInfo& info(ParamSlot slot) {
    return kParamSlots[static_cast<std::size_t>(slot)];
}

// The slot's maximum; its minimum is 0.
constexpr float range(ParamSlot slot) {
    return info(slot).max;
}

// Whether a byte names a slot (0 to 24).
constexpr bool is_param_slot(std::uint8_t byte) {
    return byte < kParamSlotCount;
}

// The slot's field of `params` as a 32-bit float (a whole number converted).
constexpr float param_value(const SimParams& params, ParamSlot slot) {
    const ParamSlotInfo& row = info(slot);
    return row.integer() ? static_cast<float>(params.*row.whole) : params.*row.real;
}

static_assert([] {
    for (std::size_t i = 0; i < kParamSlotCount; ++i)
        if (static_cast<std::size_t>(kParamSlots[i].slot) != i) return false;
    return true;
}());

}  // namespace florvane
