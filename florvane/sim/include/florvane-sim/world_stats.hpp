#pragma once
// A one-pass summary of a world: what the status line, the world tab and the
// laboratory show. Never fails: an empty world gives zeros.

#include <florvane-core/world.hpp>

#include <array>
#include <cstdint>
#include <span>

namespace florvane {

struct WorldStats {
    std::array<float, 4> psi_var{};  // population variance of each trait
    std::uint64_t population = 0;
    std::array<std::uint32_t, 6> action_counts{};
    float gini_energia = 0;
    float total_materia = 0;
    float total_psique = 0;
    float total_poder = 0;
    float total_oro = 0;
    float total_degradacion = 0;
    float edad_media = 0;
    float energia_total = 0;

    static WorldStats from_world(const World& world);

    bool operator==(const WorldStats&) const = default;
};

// The Gini coefficient of the values in [0, 1], negatives and NaN taken as 0;
// 0 for fewer than two values or a total that is not positive.
float gini(std::span<const float> values);

// The era of a world from its statistics: the first rule that holds.
Epoch classify_epoch(const WorldStats& stats);

}  // namespace florvane
