#pragma once
// How the agents' traits are spread over the population and over the map:
// polarisation, spatial autocorrelation and action correlations per trait, and
// the three tribes of k-means. Pure functions; degenerate input gives zeros.

#include <florvane-core/world.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace florvane {

struct PsiMetrics {
    std::array<std::array<float, 6>, 4> corr{};  // [trait][action], point-biserial
    std::array<float, 4> polar{};                // Esteban-Ray polarisation
    std::array<float, 4> moran{};                // Moran's I over positions
    float polar_psi5 = 0;
    float moran_psi5 = 0;

    static PsiMetrics from_lemmings(const Lemmings& lemmings, float radius);
    static PsiMetrics from_world(const World& world) { return from_lemmings(world.lemmings, 6.0f); }
    static PsiMetrics from_world_with_moran_radius(const World& world, float radius) {
        return from_lemmings(world.lemmings, radius);
    }

    bool operator==(const PsiMetrics&) const = default;
};

// Polarisation over eight equal bins (alpha 1), in the units of the values.
float polarization_esteban_ray(std::span<const float> values);

// Moran's I with binary neighbours within `radius` (every ordered pair).
float morans_i_for(std::span<const float> values, std::span<const float> xs, std::span<const float> ys,
                   float radius);

struct KMeansPsi {
    std::vector<std::uint8_t> labels;
    std::array<std::array<float, 4>, 3> centroids{};
    std::array<std::uint32_t, 3> sizes{};
    float inertia = 0;
    std::uint32_t iterations = 0;

    bool operator==(const KMeansPsi&) const = default;
};

// Three tribes by k-means on the four traits, from the partition i mod 3; none
// for fewer than three agents.
std::optional<KMeansPsi> kmeans_psi(const World& world);

}  // namespace florvane
