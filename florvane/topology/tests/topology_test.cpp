/*
 * Checks the Betti numbers on small hand-built clouds with known answers, then on a ring and its
 * cone. It also compares betti_at against a dense bit-row reduction on generated worlds. Further
 * cases cover the component, fraction, merge-scale and cluster helpers, the union-find, the death
 * on a point of the wrong length, and how from_world strides and picks dimensions. The dense
 * reference has no component split, no complete-component skip and no early stop, so agreement
 * also exercises those paths.
 */
#include <florvane-core/worldgen.hpp>
#include <florvane-topology/topology.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>

namespace florvane {
namespace {

PointCloud cloud(std::uint64_t dim, std::vector<std::vector<float>> points) {
    return PointCloud::from_points(dim, points);
}

const std::vector<std::vector<float>> kUnitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

TEST(Betti, SmallCloudsTable) {
    struct Case {
        const char* name;
        PointCloud points;
        float eps;
        std::uint64_t b0, b1;
    };
    // At eps 1.1 the unit square keeps its sides but not its diagonals (about 1.414), which leaves
    // one loop. At 1.5 it takes the diagonals and the loop fills. The two squares are 4 apart, so
    // they stay separate.
    const Case cases[] = {
        {"no points", cloud(2, {}), 1, 0, 0},
        {"eps 0", cloud(2, kUnitSquare), 0, 4, 0},
        {"negative eps", cloud(2, kUnitSquare), -1, 4, 0},
        {"triangle fills its loop", cloud(2, {{0, 0}, {1, 0}, {0.5f, 0.8f}}), 1.1f, 1, 0},
        {"unit square: sides only, one loop", cloud(2, kUnitSquare), 1.1f, 1, 1},
        {"unit square with diagonals: filled", cloud(2, kUnitSquare), 1.5f, 1, 0},
        {"distance exactly eps joins", cloud(1, {{0}, {2}}), 2, 1, 0},
        {"two squares apart: two loops",
         cloud(2, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {5, 0}, {6, 0}, {6, 1}, {5, 1}}), 1.1f, 2, 2},
        {"dimension 0: everything joined", cloud(0, {{}, {}, {}, {}}), 0.5f, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(betti_at(c.points, c.eps), std::make_pair(c.b0, c.b1));
    }
}

// A ring of points is one loop; adding its centre joined to all of them fills it.
TEST(Betti, RingAndCone) {
    std::vector<std::vector<float>> ring;
    // Twelve points on a circle of radius 10: neighbours are about 5.18 apart and second
    // neighbours 10 apart, so at eps 6 only the ring edges exist.
    for (int k = 0; k < 12; ++k) {
        const float a = float(k) * 6.2831853f / 12.0f;
        ring.push_back({10 * std::cos(a), 10 * std::sin(a)});
    }
    EXPECT_EQ(betti_at(cloud(2, ring), 6.0f), (std::pair<std::uint64_t, std::uint64_t>{1, 1}));
    ring.push_back({0, 0});
    // The centre is 10 from every ring point, within 10.5, so each ring edge bounds a triangle
    // with it.
    EXPECT_EQ(betti_at(cloud(2, ring), 10.5f).second, 0u);
}

// The boundary rank the slow way: every triangle's boundary as a dense bit row,
// reduced by the stored row of its highest bit. The fast path must agree.
std::pair<std::uint64_t, std::uint64_t> dense_betti(const PointCloud& c, float eps) {
    if (c.n == 0) return {0, 0};
    if (!(eps > 0.0f)) return {c.n, 0};
    const auto d2 = [&](std::uint64_t i, std::uint64_t j) {
        float s = 0;
        for (std::uint64_t k = 0; k < c.dim; ++k) {
            const float d = c.data[i * c.dim + k] - c.data[j * c.dim + k];
            s += d * d;
        }
        return s;
    };
    // Edges are numbered globally in order of discovery. Since C++17 the right side of the
    // assignment is evaluated before the key is inserted, so numbering starts at 0.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t> number;
    std::vector<std::vector<std::uint64_t>> later(c.n);
    UnionFind uf(c.n);
    for (std::uint64_t i = 0; i < c.n; ++i)
        for (std::uint64_t j = i + 1; j < c.n; ++j)
            if (d2(i, j) <= eps * eps) {
                number[{i, j}] = number.size();
                later[i].push_back(j);
                uf.unite(std::uint32_t(i), std::uint32_t(j));
            }
    const std::uint64_t e = number.size();
    if (e == 0) return {uf.components, 0};
    // Each triangle boundary is a row of e bits packed into 64-bit words.
    const std::uint64_t words = (e + 63) / 64;
    std::map<std::uint64_t, std::vector<std::uint64_t>> stored;
    std::uint64_t rank = 0;
    for (std::uint64_t u = 0; u < c.n; ++u)
        for (std::size_t a = 0; a < later[u].size(); ++a)
            for (std::size_t b = a + 1; b < later[u].size(); ++b) {
                const auto vw = number.find({later[u][a], later[u][b]});
                if (vw == number.end()) continue;
                std::vector<std::uint64_t> row(words, 0);
                for (std::uint64_t k : {number[{u, later[u][a]}], number[{u, later[u][b]}], vw->second})
                    row[k / 64] ^= 1ull << (k % 64);
                while (true) {
                    std::int64_t pivot = -1;
                    for (std::int64_t w = std::int64_t(words) - 1; w >= 0 && pivot < 0; --w)
                        if (row[w]) pivot = w * 64 + 63 - std::countl_zero(row[w]);
                    if (pivot < 0) break;
                    auto it = stored.find(std::uint64_t(pivot));
                    if (it == stored.end()) {
                        stored[std::uint64_t(pivot)] = row;
                        ++rank;
                        break;
                    }
                    // XOR with the stored row of the same pivot clears that bit, so the next pass
                    // finds a lower pivot.
                    for (std::uint64_t w = 0; w < words; ++w)
                        row[w] ^= it->second[w];
                }
            }
    // The count runs over the whole cloud: E - n + b0 is the total cycle space of all components.
    const std::int64_t b1 =
        std::int64_t(e) - std::int64_t(c.n) + std::int64_t(uf.components) - std::int64_t(rank);
    return {uf.components, std::uint64_t(std::max<std::int64_t>(b1, 0))};
}

TEST(Betti, AgreesWithTheDenseReduction) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        // Uses 60 agents with max_points 60, so the stride is 1. Each world is read as traits and
        // as positions, at five scales.
        const World w = worldgen::seed(seed, 40, 60, {});
        for (const bool with_psi : {true, false})
            for (const float eps : {0.2f, 0.35f, 0.5f, 2.0f, 4.0f}) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " psi " << with_psi << " eps " << eps);
                const PointCloud c = PointCloud::from_world(w, with_psi, 60);
                EXPECT_EQ(betti_at(c, eps), dense_betti(c, eps));
            }
    }
}

TEST(Topology, ComponentsFractionsAndMergeScales) {
    const PointCloud line = cloud(1, {{0}, {1}, {2}, {10}});
    // The merges are 0-1 and 1-2 at 1, then 2-10 at 8. The widest gap (7) leaves 2 clusters; two
    // points give one scale and therefore one cluster.
    EXPECT_EQ(merge_scales(line), (std::vector<float>{1, 1, 8}));
    EXPECT_EQ(suggested_clusters(line), 2u);
    EXPECT_EQ(suggested_clusters(cloud(1, {{0}, {3}})), 1u);
    // At eps 1 the first three points chain together and 10 stays alone.
    EXPECT_EQ(num_components_at(line, 1), 2u);
    EXPECT_EQ(num_components_at(line, 0), 4u);
    EXPECT_FLOAT_EQ(largest_component_fraction(line, 1), 0.75f);
    // A negative eps joins nothing, so the largest group is one point out of four.
    EXPECT_FLOAT_EQ(largest_component_fraction(line, -1), 0.25f);

    const PointCloud empty = cloud(2, {});
    EXPECT_EQ(num_components_at(empty, 1), 0u);
    EXPECT_EQ(largest_component_fraction(empty, 1), 0.0f);
    EXPECT_TRUE(merge_scales(empty).empty());
    EXPECT_EQ(suggested_clusters(empty), 0u);
}

TEST(Topology, UnionFindAndBadPoints) {
    UnionFind uf(3);
    EXPECT_TRUE(uf.unite(0, 1));
    // The reverse pair is already joined, so unite returns false and the count stays at 2.
    EXPECT_FALSE(uf.unite(1, 0));
    EXPECT_EQ(uf.components, 2u);
    const std::vector<std::vector<float>> bad = {{1, 2}, {3}};
    // The second row has one value where dim is 2.
    EXPECT_DEATH(PointCloud::from_points(2, bad), "punto con dimensión incorrecta");
}

TEST(PointCloud, FromWorldStrideAndDimensions) {
    World w = worldgen::seed(2, 60, 2500, {});
    PointCloud c = PointCloud::from_world(w, true, 120);
    // A ceiling stride of 21 gives indices 0, 21, …, 2499, exactly 120 points. dim is 5 because
    // psi5 has one entry per agent.
    EXPECT_EQ(c.n, 120u);
    EXPECT_EQ(c.dim, 5u);
    EXPECT_EQ(c.data[119 * 5], w.lemmings.psi[2499][0]);  // stride 21: the last point is agent 2499
    EXPECT_EQ(PointCloud::from_world(w, false, 0).n, 2500u);
    // One missing psi5 entry makes psi5 shorter than the agent count, so the fifth coordinate is
    // dropped.
    w.lemmings.psi5.pop_back();
    EXPECT_EQ(PointCloud::from_world(w, true, 0).dim, 4u);
    const World small = worldgen::seed(2, 60, 100, {});
    // A max_points above the agent count gives a stride of 1.
    const PointCloud positions = PointCloud::from_world(small, false, 120);
    EXPECT_EQ(positions.n, 100u);
    EXPECT_EQ(positions.dim, 2u);
    // Position rows have two values, so index 2 is agent 1's x.
    EXPECT_EQ(positions.data[2], small.lemmings.x[1]);
}

}  // namespace
}  // namespace florvane
