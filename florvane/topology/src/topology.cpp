/*
 * Builds point clouds from agent traits, agent positions or explicit points, and measures their
 * shape under a distance threshold. Union-find counts the connected groups. For loops, the
 * Vietoris-Rips edges are gathered once and the triangle boundaries of each non-complete component
 * are reduced over GF(2). Merge scales come from Kruskal's algorithm over all pairs sorted by
 * squared distance, and the suggested cluster count cuts that merge sequence at its widest gap.
 * Every measure compares all n(n - 1)/2 pairs, so the cost grows quadratically with the point
 * count.
 */
#include "florvane-topology/topology.hpp"

#include <suite-base/check.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <tuple>

namespace florvane {

PointCloud PointCloud::from_world(const World& world, bool with_psi, std::uint64_t max_points) {
    const Lemmings& l = world.lemmings;
    const std::uint64_t total = l.size();
    // Ceiling division keeps the number of kept agents at most max_points. For example, 2,500
    // agents and a maximum of 120 give a stride of (2500 + 119) / 120 = 21.
    const std::uint64_t stride =
        max_points == 0 || max_points >= total ? 1 : (total + max_points - 1) / max_points;
    PointCloud cloud;
    // The fifth coordinate is used only when psi5 has an entry for every agent; otherwise every
    // row drops to the trait values, so all rows keep one length.
    const bool five = with_psi && total > 0 && l.psi5.size() == total;
    cloud.dim = with_psi ? (five ? 5 : 4) : 2;
    for (std::uint64_t i = 0; i < total; i += stride) {
        if (with_psi) {
            cloud.data.insert(cloud.data.end(), l.psi[i].begin(), l.psi[i].end());
            if (five) cloud.data.push_back(l.psi5[i]);
        } else {
            cloud.data.push_back(l.x[i]);
            cloud.data.push_back(l.y[i]);
        }
        ++cloud.n;
    }
    return cloud;
}

PointCloud PointCloud::from_points(std::uint64_t dim, std::span<const std::vector<float>> points) {
    PointCloud cloud;
    cloud.dim = dim;
    cloud.data.reserve(dim * points.size());
    for (const auto& p : points) {
        suite::check(p.size() == dim, "punto con dimensión incorrecta");
        cloud.data.insert(cloud.data.end(), p.begin(), p.end());
    }
    cloud.n = points.size();
    return cloud;
}

// Every element starts as its own root with rank 0, so components starts at n and drops by one
// with each successful unite.
UnionFind::UnionFind(std::uint64_t n) : parent(n), rank(n, 0), components(n) {
    for (std::uint64_t i = 0; i < n; ++i)
        parent[i] = static_cast<std::uint32_t>(i);
}

std::uint32_t UnionFind::find(std::uint32_t a) {
    while (parent[a] != a) {
        // Path halving: each visited node is pointed at its grandparent, which shortens later
        // searches without a second pass.
        parent[a] = parent[parent[a]];
        a = parent[a];
    }
    return a;
}

bool UnionFind::unite(std::uint32_t a, std::uint32_t b) {
    std::uint32_t ra = find(a);
    std::uint32_t rb = find(b);
    if (ra == rb) return false;
    // Union by rank: the shallower tree is hung under the deeper root, and a rank rises only on a
    // tie.
    if (rank[ra] < rank[rb]) std::swap(ra, rb);
    parent[rb] = ra;
    if (rank[ra] == rank[rb]) ++rank[ra];
    --components;
    return true;
}

namespace {

// Squared distance is compared against eps squared, which avoids a square root. With dim 0 it is
// always 0, so every pair is joined.
float distance2(const PointCloud& c, std::uint64_t i, std::uint64_t j) {
    float sum = 0.0f;
    const float* a = c.data.data() + i * c.dim;
    const float* b = c.data.data() + j * c.dim;
    for (std::uint64_t k = 0; k < c.dim; ++k) {
        const float d = a[k] - b[k];
        sum += d * d;
    }
    return sum;
}

// The edges at scale eps, in visiting order, as later-neighbour lists.
struct Edges {
    std::vector<std::vector<std::uint32_t>> later;  // later[i]: ascending j > i joined to i
    std::uint64_t count = 0;
};

// Tests all pairs i < j. Because j grows in the inner loop, each later list comes out ascending,
// which the binary search in boundary_rank relies on.
Edges edges_at(const PointCloud& c, float eps) {
    Edges e;
    e.later.resize(c.n);
    const float eps2 = eps * eps;
    for (std::uint64_t i = 0; i < c.n; ++i)
        for (std::uint64_t j = i + 1; j < c.n; ++j)
            if (distance2(c, i, j) <= eps2) {
                e.later[i].push_back(static_cast<std::uint32_t>(j));
                ++e.count;
            }
    return e;
}

// The rank over GF(2) of the boundary map from the triangles to the edges of one
// connected component, by sparse column reduction: each triangle's boundary is a
// sorted list of edge numbers reduced by the stored column of its highest edge.
// The rank can never exceed the dimension of the component's cycle space, so
// the reduction stops once it gets there: every later triangle is dependent.
std::uint64_t boundary_rank(const std::vector<std::uint32_t>& members, const Edges& e,
                            const std::vector<std::uint32_t>& local, std::uint64_t cycle_space) {
    // A component with no independent cycle has nothing to fill.
    if (cycle_space == 0) return 0;
    // Edge numbers within the component: for each member u, the offset of its
    // first later edge; an edge {u, v} is numbered offset[u] + position of v.
    std::vector<std::uint64_t> offset(members.size() + 1, 0);
    // Edge numbers are dense in 0 .. edges - 1 for this component only, with each member's block
    // found through local[u].
    for (std::size_t k = 0; k < members.size(); ++k)
        offset[k + 1] = offset[k] + e.later[members[k]].size();
    // Returns -1 when v is not a later neighbour of u, that is, when the two points are farther
    // than eps apart.
    const auto edge_number = [&](std::uint32_t u, std::uint32_t v) -> std::int64_t {
        const auto& list = e.later[u];
        const auto it = std::lower_bound(list.begin(), list.end(), v);
        if (it == list.end() || *it != v) return -1;
        return static_cast<std::int64_t>(offset[local[u]] + static_cast<std::uint64_t>(it - list.begin()));
    };
    std::vector<std::vector<std::uint32_t>> pivot_column(offset.back());
    std::vector<std::uint32_t> column, scratch;
    std::uint64_t rank = 0;
    // Each triangle u < v < w is met exactly once: v and w come from u's ascending later list, and
    // the triangle exists only when v and w are joined as well.
    for (const std::uint32_t u : members) {
        const auto& nu = e.later[u];
        for (std::size_t a = 0; a < nu.size(); ++a) {
            for (std::size_t b = a + 1; b < nu.size(); ++b) {
                const std::uint32_t v = nu[a], w = nu[b];
                const std::int64_t vw = edge_number(v, w);
                if (vw < 0) continue;
                column = {static_cast<std::uint32_t>(edge_number(u, v)),
                          static_cast<std::uint32_t>(edge_number(u, w)), static_cast<std::uint32_t>(vw)};
                // Sorting puts the highest edge number last; that number is the pivot looked up in
                // pivot_column.
                std::sort(column.begin(), column.end());
                // A column that empties is a sum of stored columns, so its triangle adds nothing
                // to the rank.
                while (!column.empty()) {
                    auto& stored = pivot_column[column.back()];
                    if (stored.empty()) {
                        stored = column;
                        if (++rank == cycle_space) return rank;
                        break;
                    }
                    scratch.clear();
                    // Adding columns over GF(2) is the symmetric difference of their sorted edge
                    // lists. The shared pivot cancels, so each turn moves to a lower pivot and the
                    // loop ends.
                    std::set_symmetric_difference(column.begin(), column.end(), stored.begin(), stored.end(),
                                                  std::back_inserter(scratch));
                    column.swap(scratch);
                }
            }
        }
    }
    return rank;
}

}  // namespace

std::pair<std::uint64_t, std::uint64_t> betti_at(const PointCloud& cloud, float eps) {
    if (cloud.n == 0) return {0, 0};
    // The test is written negated so that a NaN eps also takes this branch.
    if (!(eps > 0.0f)) return {cloud.n, 0};
    const Edges e = edges_at(cloud, eps);
    UnionFind uf(cloud.n);
    for (std::uint64_t i = 0; i < cloud.n; ++i)
        for (const std::uint32_t j : e.later[i])
            uf.unite(static_cast<std::uint32_t>(i), j);
    const std::uint64_t b0 = uf.components;
    if (e.count == 0) return {b0, 0};

    // b1 = E - n + b0 - rank, summed over the components: a complete component
    // (every pair an edge: the common case of converged traits) is filled by its
    // triangles and has no loop, so only the others are reduced.
    std::vector<std::vector<std::uint32_t>> members(cloud.n);
    // members is indexed by root, so most entries stay empty and are skipped by the size test
    // below.
    for (std::uint32_t i = 0; i < cloud.n; ++i)
        members[uf.find(i)].push_back(i);
    // local holds each point's index inside its own component; it is rewritten for each component,
    // and only the current component's entries are read.
    std::vector<std::uint32_t> local(cloud.n, 0);
    std::uint64_t b1 = 0;
    for (const auto& component : members) {
        const std::uint64_t k = component.size();
        // A single point or a single edge has a cycle space of edges - k + 1 = 0.
        if (k < 3) continue;
        std::uint64_t edges = 0;
        for (std::size_t idx = 0; idx < k; ++idx) {
            local[component[idx]] = static_cast<std::uint32_t>(idx);
            edges += e.later[component[idx]].size();
        }
        // The clique complex of a complete graph is a full simplex with no loop. For example, with
        // k = 4, six edges means every pair is joined.
        if (edges == k * (k - 1) / 2) continue;
        // A connected graph has E - k + 1 independent cycles, and independent triangle boundaries
        // fill them. For example, the unit square at eps 1.1 has 4 edges and no diagonals, giving
        // 4 - 4 + 1 = 1; with no triangles, b1 = 1.
        const std::uint64_t cycle_space = edges - k + 1;
        b1 += cycle_space - boundary_rank(component, e, local, cycle_space);
    }
    return {b0, b1};
}

// Gives the same b0 as betti_at without storing edges: each pair is united as soon as it is found.
std::uint64_t num_components_at(const PointCloud& cloud, float eps) {
    if (cloud.n == 0) return 0;
    if (!(eps > 0.0f)) return cloud.n;
    const float eps2 = eps * eps;
    UnionFind uf(cloud.n);
    for (std::uint64_t i = 0; i < cloud.n; ++i)
        for (std::uint64_t j = i + 1; j < cloud.n; ++j)
            if (distance2(cloud, i, j) <= eps2)
                uf.unite(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
    return uf.components;
}

float largest_component_fraction(const PointCloud& cloud, float eps) {
    if (cloud.n == 0) return 0.0f;
    UnionFind uf(cloud.n);
    // A non-positive or NaN eps joins nothing, so the result is 1 / n.
    if (eps > 0.0f) {
        const float eps2 = std::max(eps * eps, 0.0f);
        for (std::uint64_t i = 0; i < cloud.n; ++i)
            for (std::uint64_t j = i + 1; j < cloud.n; ++j)
                if (distance2(cloud, i, j) <= eps2)
                    uf.unite(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
    }
    // Counts the points under each root. For example, the points {0, 1, 2, 10} at eps 1 form
    // groups of 3 and 1, which gives 0.75.
    std::vector<std::uint64_t> size(cloud.n, 0);
    for (std::uint32_t i = 0; i < cloud.n; ++i)
        ++size[uf.find(i)];
    return static_cast<float>(*std::max_element(size.begin(), size.end())) / static_cast<float>(cloud.n);
}

std::vector<float> merge_scales(const PointCloud& cloud) {
    std::vector<float> scales;
    if (cloud.n < 2) return scales;
    struct Pair {
        float d2;
        std::uint32_t i, j;
    };
    std::vector<Pair> pairs;
    pairs.reserve(cloud.n * (cloud.n - 1) / 2);
    for (std::uint32_t i = 0; i < cloud.n; ++i)
        for (std::uint32_t j = i + 1; j < cloud.n; ++j)
            pairs.push_back({distance2(cloud, i, j), i, j});
    // Total order on the floats (NaN after +inf), then by i, then by j.
    const auto key = [](float f) {
        const std::int32_t bits = std::bit_cast<std::int32_t>(f);
        // Non-negative floats already order as their bit patterns; for negative ones the magnitude
        // bits are flipped, so a larger magnitude sorts lower.
        return bits < 0 ? bits ^ std::numeric_limits<std::int32_t>::max() : bits;
    };
    // Ties between equal distances fall to (i, j), so equal inputs always give the same forest.
    std::sort(pairs.begin(), pairs.end(), [&](const Pair& a, const Pair& b) {
        return std::tuple(key(a.d2), a.i, a.j) < std::tuple(key(b.d2), b.i, b.j);
    });
    UnionFind uf(cloud.n);
    for (const Pair& p : pairs) {
        // Kruskal's algorithm: a pair counts only when it joins two groups. For example, {0, 1, 2,
        // 10} yields 1 and 1, then skips (0, 2) and yields 8.
        if (uf.unite(p.i, p.j)) {
            scales.push_back(std::sqrt(p.d2));
            // A spanning tree of n points has n - 1 edges, so no later pair can join anything.
            if (scales.size() == cloud.n - 1) break;
        }
    }
    return scales;
}

std::uint64_t suggested_clusters(const PointCloud& cloud) {
    if (cloud.n < 2) return cloud.n;
    const std::vector<float> scales = merge_scales(cloud);
    const std::int64_t m = static_cast<std::int64_t>(scales.size());
    if (m == 0) return cloud.n;
    std::int64_t a = m - 1;
    if (m >= 2) {
        float best = -1.0f;
        for (std::int64_t k = 1; k < m; ++k) {
            const float gap = scales[k] - scales[k - 1];
            // The strict comparison keeps the first of several equally wide gaps.
            if (gap > best) {
                best = gap;
                a = k - 1;
            }
        }
    }
    // Keeping merges 0 .. a leaves n - a - 1 groups. For example, scales {1, 1, 8} have gaps 0 and
    // 7, so a = 1 and the result is 4 - 1 - 1 = 2. Two points give one scale, a = 0 and one
    // cluster.
    const std::int64_t result = static_cast<std::int64_t>(cloud.n) - a - 1;
    return static_cast<std::uint64_t>(std::max<std::int64_t>(result, 1));
}

}  // namespace florvane
