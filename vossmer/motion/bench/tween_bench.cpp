#include <vossmer-motion/tween.hpp>

#include <benchmark/benchmark.h>

namespace {

using namespace vossmer::motion;

// Reading a fade's value is done for every frame it is painted in.
void BM_TweenValueAt(benchmark::State& state) {
    const Clock::time_point start{};
    const Tween<float> tween{start, std::chrono::milliseconds(80), ease_out_cubic, 0.0f, 1.0f};
    auto at = start;
    for (auto _ : state) {
        at += std::chrono::microseconds(7);
        benchmark::DoNotOptimize(tween.value_at(at));
    }
}
BENCHMARK(BM_TweenValueAt);

}  // namespace
