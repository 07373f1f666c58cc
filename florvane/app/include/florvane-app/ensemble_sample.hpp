#pragma once
// What the ensemble of replica worlds reports every third step: the spread of
// the four traits' polarisation and Moran's I over the living replicas.

#include <array>
#include <cstdint>

namespace florvane {

// Each group of four is indexed by trait: orden, miedo, curiosidad,
// corruptibilidad.
struct EnsembleSample {
    std::array<float, 4> polar_mean{};
    std::array<float, 4> polar_sd{};
    std::array<float, 4> moran_mean{};
    std::array<float, 4> moran_sd{};
    std::uint32_t alive = 0;  // replicas with at least one agent

    bool operator==(const EnsembleSample&) const = default;
};

}  // namespace florvane
