/*
 * Records one lab sample per call into a ring. Each sample holds the tribe sizes from k-means on
 * psi when that yields a result, the Betti numbers of a world point cloud at a fixed scale, the
 * polar and Moran metrics, and the population. Histories and bands compare equal when their rings
 * match element by element.
 */
#include "florvane-app/lab.hpp"

#include <florvane-topology/topology.hpp>

#include <algorithm>
#include <limits>
#include <optional>

namespace florvane {
namespace {

std::uint32_t narrow_count(std::uint64_t count) {
    // Counts saturate instead of wrapping: 2^32 + 5 becomes 4294967295.
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

template <class T>
bool same_elements(const Ring<T>& a, const Ring<T>& b) {
    if (a.size() != b.size()) return false;
    for (std::uint64_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

}  // namespace

void LabHistory::sample(const World& world, const PsiMetrics& metrics, const WorldStats& stats) {
    LabSample s;
    if (const std::optional<KMeansPsi> tribes = kmeans_psi(world)) s.tribes = tribes->sizes;
    const PointCloud cloud = PointCloud::from_world(world, true, kLabCloudPoints);
    const auto [b0, b1] = betti_at(cloud, kLabBettiScale);
    s.betti0 = narrow_count(b0);
    s.betti1 = narrow_count(b1);
    s.polar = metrics.polar;
    s.moran = metrics.moran;
    s.population = narrow_count(stats.population);
    ring_.push_back(s);
}

bool LabHistory::operator==(const LabHistory& other) const {
    return same_elements(ring_, other.ring_);
}

bool LabBand::operator==(const LabBand& other) const {
    return same_elements(ring_, other.ring_);
}

}  // namespace florvane
