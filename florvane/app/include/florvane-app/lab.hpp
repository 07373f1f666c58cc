#pragma once
// The laboratory's recent history of the main world, one sample every third
// applied tick, and of the ensemble's spread: two rings of 200 that drop their
// oldest entry when full. The laboratory tab reads them back as series, oldest
// first. Neither is saved.

#include <florvane-app/ensemble_sample.hpp>
#include <florvane-core/world.hpp>
#include <florvane-sim/psi_metrics.hpp>
#include <florvane-sim/ring.hpp>
#include <florvane-sim/world_stats.hpp>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace florvane {

inline constexpr std::uint64_t kLabCapacity = 200;
// Trait cloud of a sample: at most this many agents, at this Vietoris-Rips scale.
inline constexpr std::uint64_t kLabCloudPoints = 120;
inline constexpr float kLabBettiScale = 0.35f;

// One laboratory sample of the main world. Groups of four are indexed by trait:
// orden, miedo, curiosidad, corruptibilidad.
struct LabSample {
    std::array<float, 4> polar{};           // Esteban-Ray polarisation
    std::array<float, 4> moran{};           // Moran's I
    std::uint32_t population = 0;           // agents, saturated
    std::array<std::uint32_t, 3> tribes{};  // k-means cluster sizes; 0, 0, 0 without a clustering
    std::uint32_t betti0 = 0;               // components of the trait cloud
    std::uint32_t betti1 = 0;               // loops of the trait cloud

    bool operator==(const LabSample&) const = default;
};

// The elements of a ring, oldest first, each through `pick` as a float.
template <class T, class Pick>
std::vector<float> ring_series(const Ring<T>& ring, Pick&& pick) {
    std::vector<float> values;
    values.reserve(ring.size());
    const auto [older, newer] = ring.halves();
    for (const T& item : older)
        values.push_back(static_cast<float>(pick(item)));
    for (const T& item : newer)
        values.push_back(static_cast<float>(pick(item)));
    return values;
}

class LabHistory {
  public:
    LabHistory() : ring_(kLabCapacity) {}

    std::uint64_t size() const { return ring_.size(); }
    bool empty() const { return ring_.empty(); }
    // Sample i counted from the oldest.
    const LabSample& operator[](std::uint64_t i) const { return ring_[i]; }

    // Removes every sample; the storage stays for later samples.
    void clear() { ring_.clear(); }

    // Appends a sample of `world` (tribes and Betti numbers computed here), the
    // polarisation and Moran's I of `metrics` and the population of `stats`,
    // dropping the oldest sample when 200 are held.
    void sample(const World& world, const PsiMetrics& metrics, const WorldStats& stats);
    // Appends a sample as given, dropping the oldest when 200 are held.
    void push(const LabSample& sample) { ring_.push_back(sample); }

    // One value per sample, oldest first: `column` picks it from a sample.
    template <class Column>
    std::vector<float> series(Column&& column) const {
        return ring_series(ring_, column);
    }

    bool operator==(const LabHistory& other) const;

  private:
    Ring<LabSample> ring_;
};

class LabBand {
  public:
    LabBand() : ring_(kLabCapacity) {}

    std::uint64_t size() const { return ring_.size(); }
    bool empty() const { return ring_.empty(); }
    const EnsembleSample& operator[](std::uint64_t i) const { return ring_[i]; }

    // Empties the band in place (the storage stays).
    void clear() { ring_.clear(); }
    // Appends a sample, dropping the oldest when 200 are held.
    void push(const EnsembleSample& sample) { ring_.push_back(sample); }

    // The means and the spreads, oldest first, of equal length.
    template <class Mean, class Spread>
    std::pair<std::vector<float>, std::vector<float>> series_meansd(Mean&& mean, Spread&& spread) const {
        return {ring_series(ring_, mean), ring_series(ring_, spread)};
    }

    bool operator==(const LabBand& other) const;

  private:
    Ring<EnsembleSample> ring_;
};

}  // namespace florvane
