#include <florvane-app/sim.hpp>

#include <florvane-core/start_params.hpp>
#include <florvane-core/worldgen.hpp>

#include <benchmark/benchmark.h>

#include <memory>

namespace florvane {
namespace {

// The application's world and driver after 24 ticks, so the trail ring is full.
Sim& live_sim(std::uint64_t size, std::uint64_t agents) {
    static std::unique_ptr<Sim> sim;
    if (!sim || sim->world.grid.width != size) {
        const auto factory = [size, agents](std::uint64_t seed) {
            return worldgen::seed(seed, size, agents, {});
        };
        sim = std::make_unique<Sim>(factory(0xF10A), start_params(), 0xF10A, 200, 24, 30, true, factory);
        for (int i = 0; i < 24; ++i)
            sim->advance(Clustering::no);
    }
    return *sim;
}

PlanView trails_view(bool texture) {
    PlanView view;
    view.show_trails = true;
    view.plan_config.texture = texture;
    return view;
}

// Cooking a recipe of the application's map with 24 trail frames; the last
// argument turns textures on.
void BM_Cook(benchmark::State& state) {
    const Sim& sim =
        live_sim(static_cast<std::uint64_t>(state.range(0)), static_cast<std::uint64_t>(state.range(1)));
    const RecetaPlan recipe = RecetaPlan::de(sim, trails_view(state.range(2) != 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(recipe.cocinar());
}
BENCHMARK(BM_Cook)->Args({240, 2500, 0})->Args({240, 2500, 1})->Unit(benchmark::kMillisecond);

// Taking the recipe from the live driver, trails included, as the UI thread does.
void BM_RecipeTake(benchmark::State& state) {
    const Sim& sim = live_sim(240, 2500);
    const PlanView view = trails_view(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(RecetaPlan::de(sim, view));
}
BENCHMARK(BM_RecipeTake)->Unit(benchmark::kMicrosecond);

// The fingerprint the application takes after every update.
void BM_RenderFingerprint(benchmark::State& state) {
    const Sim& sim = live_sim(240, 2500);
    const PlanView view = trails_view(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(render_fingerprint(sim, view));
}
BENCHMARK(BM_RenderFingerprint)->Unit(benchmark::kNanosecond);

// The yardstick: a deep copy of the application's freshly generated world.
void BM_WorldClone(benchmark::State& state) {
    const World world = worldgen::seed(0xF10A, 240, 2500, {});
    for (auto _ : state) {
        World copy = world;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_WorldClone)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace florvane
