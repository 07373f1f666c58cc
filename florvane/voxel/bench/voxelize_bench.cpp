#include <florvane-voxel/voxelize.hpp>

#include <florvane-core/start_params.hpp>
#include <florvane-core/worldgen.hpp>
#include <florvane-physics/tick.hpp>

#include <benchmark/benchmark.h>

#include <chrono>

namespace florvane {
namespace {

// The application's 3D view: grid 48 high, only materia raises the terrain.
constexpr std::uint32_t kGridHeight = 48;
const ZWeights kWeights{1, 0, 0, 0, 0};

// Re-voxelisations per fresh world in the ticking case: the window the
// application sees first, kept fixed so that runs stay comparable.
constexpr int kAppliesPerWorld = 10;

template <typename F>
double seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One `ColumnCache::apply` on the application's world (size × size, 2,500
// agents). Second argument 0: the first apply, into an empty cache and grid.
// Otherwise: an apply after every that many ticks under the start parameters,
// as the 3D view does every third tick; the world restarts every
// kAppliesPerWorld applies. The counter `columns` is the mean rewritten.
void BM_ColumnCacheApply(benchmark::State& state) {
    const auto size = static_cast<std::uint64_t>(state.range(0));
    const int ticks = static_cast<int>(state.range(1));
    const SimParams sim = start_params();
    const VoxelParams params;
    const World fresh = worldgen::seed(0xF10A, size, 2500, {});
    const vossmer::v3d::UVec3 dims{static_cast<std::uint32_t>(size), kGridHeight,
                                   static_cast<std::uint32_t>(size)};

    World world = fresh;
    vossmer::v3d::VoxelGrid grid(dims);
    ColumnCache cache(size, size);
    int applied = 0;
    std::uint64_t rewritten = 0;
    for (auto _ : state) {
        if (ticks == 0) {
            grid = vossmer::v3d::VoxelGrid(dims);
            cache = ColumnCache(size, size);
        } else {
            if (applied % kAppliesPerWorld == 0) {
                world = fresh;
                grid = vossmer::v3d::VoxelGrid(dims);
                cache = ColumnCache(size, size);
                cache.apply(grid, world, kWeights, params);
            }
            tick::run(world, sim, static_cast<std::uint64_t>(ticks));
        }
        std::uint64_t n = 0;
        state.SetIterationTime(seconds([&] { n = cache.apply(grid, world, kWeights, params); }));
        rewritten += n;
        ++applied;
        benchmark::DoNotOptimize(grid.rgba.data());
    }
    state.counters["columns"] =
        benchmark::Counter(static_cast<double>(rewritten), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ColumnCacheApply)
    ->Args({240, 0})
    ->Args({240, 3})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace florvane
