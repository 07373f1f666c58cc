#include <florvane-core/worldgen.hpp>
#include <florvane-topology/topology.hpp>

#include <benchmark/benchmark.h>

namespace {

// 120 points all within epsilon of each other: traits that have converged.
void BM_Betti_clique120(benchmark::State& state) {
    std::vector<std::vector<float>> points;
    for (int i = 0; i < 120; ++i)
        points.push_back({0.5f + 0.001f * float(i % 7), 0.5f, 0.5f + 0.001f * float(i % 5), 0.5f});
    const florvane::PointCloud cloud = florvane::PointCloud::from_points(4, points);
    for (auto _ : state)
        benchmark::DoNotOptimize(florvane::betti_at(cloud, 0.35f));
}
BENCHMARK(BM_Betti_clique120)->Name("BM_Betti/clique120")->Unit(benchmark::kMicrosecond);

// 120 agents of a fresh world: traits spread uniformly in the unit cube.
void BM_Betti_spread120(benchmark::State& state) {
    const florvane::World world = florvane::worldgen::seed(0xF10A, 240, 2500, {});
    const florvane::PointCloud cloud = florvane::PointCloud::from_world(world, true, 120);
    for (auto _ : state)
        benchmark::DoNotOptimize(florvane::betti_at(cloud, 0.35f));
}
BENCHMARK(BM_Betti_spread120)->Name("BM_Betti/spread120")->Unit(benchmark::kMicrosecond);

}  // namespace
