/*
 * Times the plan builders and the depth sorts on one generated world, made once through a
 * function-local static and shared by every benchmark. All of them use the same relief weights and
 * projector arguments, so their timings describe one map.
 */
#include <florvane-render-plan/build.hpp>
#include <florvane-render-plan/depth_sort.hpp>

#include <florvane-core/worldgen.hpp>

#include <benchmark/benchmark.h>

namespace florvane {
namespace {

const ZWeights kRelief{0.02f, -0.075f, 0.4f, 0.0f, 1.3f};

const World& map_world() {
    static const World world = worldgen::seed(0xF10A, 240, 2500, {});
    return world;
}

// The whole application map; argument 1 turns textures on.
void BM_BuildPlan(benchmark::State& state) {
    PlanConfig config;
    config.texture = state.range(0) != 0;
    const IsoProjector proj(3.0f, 0.55f);
    for (auto _ : state)
        benchmark::DoNotOptimize(build_plan(map_world(), proj, kRelief, config));
}
BENCHMARK(BM_BuildPlan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A window of 1120 × 720 plan units around the map's centre at zoom 3.
void BM_BuildPlanCulled(benchmark::State& state) {
    const IsoProjector proj(3.0f, 0.55f);
    // Screen x follows x − y, so point (120, 120) projects to x 0, and its ground-level y centres
    // the window vertically.
    const float cy = proj.project(120, 120, 0).y;
    const Viewport window{-560, cy - 360, 560, cy + 360};
    for (auto _ : state)
        benchmark::DoNotOptimize(build_plan_culled(map_world(), proj, kRelief, PlanConfig{}, window));
}
BENCHMARK(BM_BuildPlanCulled)->Unit(benchmark::kMillisecond);

// The polygons of the whole map, back in emission order before every sort.
void BM_DepthSort(benchmark::State& state) {
    RenderPlan plan = build_plan(map_world(), IsoProjector(3.0f, 0.55f), kRelief, PlanConfig{});
    std::vector<Polygon> emitted = plan.polygons;
    // The built plan is already depth-sorted; reordering it by the first corner's x + y gives the
    // sorts real work.
    std::sort(emitted.begin(), emitted.end(), [](const Polygon& a, const Polygon& b) {
        return a.points[0].x + a.points[0].y < b.points[0].x + b.points[0].y;  // any other order
    });
    const bool bucket = state.range(0) != 0;
    for (auto _ : state) {
        // A fresh copy each iteration, so every sort starts from the same order; the copy is timed
        // too.
        std::vector<Polygon> items = emitted;
        if (bucket)
            depth_sort(items);
        else
            stable_depth_sort(items);
        benchmark::DoNotOptimize(items);
    }
    // Reports a rate per polygon.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(emitted.size()));
}
BENCHMARK(BM_DepthSort)->ArgName("bucket")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace florvane
