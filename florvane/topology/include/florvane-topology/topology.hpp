#pragma once
// The shape of the agent cloud at a distance scale: connected groups (b0) and
// independent loops (b1) of the Vietoris-Rips complex, group counts and sizes,
// the scales at which groups merge, and a suggested number of clusters.

#include <florvane-core/world.hpp>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace florvane {

// Points of `dim` coordinates each, row-major in `data`.
struct PointCloud {
    std::vector<float> data;
    std::uint64_t dim = 0;
    std::uint64_t n = 0;

    // Every stride-th agent (at most `max_points`; 0 means all): its traits (and
    // psi5 when every agent has one) with `with_psi`, else its position.
    static PointCloud from_world(const World& world, bool with_psi, std::uint64_t max_points);
    // Stops the process with "punto con dimensión incorrecta" on a point of
    // another length.
    static PointCloud from_points(std::uint64_t dim, std::span<const std::vector<float>> points);

    bool operator==(const PointCloud&) const = default;
};

// Disjoint sets over 0 .. n - 1 with path halving and union by rank.
struct UnionFind {
    std::vector<std::uint32_t> parent;
    std::vector<std::uint8_t> rank;
    std::uint64_t components = 0;

    explicit UnionFind(std::uint64_t n);
    std::uint32_t find(std::uint32_t a);
    // True when a and b were in different sets and have been joined.
    bool unite(std::uint32_t a, std::uint32_t b);
};

// (b0, b1) at scale eps: (0, 0) for no points, (n, 0) for eps ≤ 0.
std::pair<std::uint64_t, std::uint64_t> betti_at(const PointCloud& cloud, float eps);
std::uint64_t num_components_at(const PointCloud& cloud, float eps);
float largest_component_fraction(const PointCloud& cloud, float eps);
// The edge lengths of a minimum spanning forest, ascending.
std::vector<float> merge_scales(const PointCloud& cloud);
std::uint64_t suggested_clusters(const PointCloud& cloud);

}  // namespace florvane
