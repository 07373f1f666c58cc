#include <florvane-app/start.hpp>

#include <suite-testing/temp_env.hpp>
#include <vossmer-clipboard/clipboard.hpp>

#include <benchmark/benchmark.h>

#include <memory>

namespace florvane {
namespace {

// What `init` does besides starting threads: configuration, theme and locale,
// two reads of the (here absent) user scenario, world generation, the driver.
// It runs before the first frame; the runtime warns from 100 ms on.
void BM_FirstModel(benchmark::State& state) {
    const suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    for (auto _ : state) {
        Model model = first_model(std::make_unique<vossmer::clipboard::MemClipboard>());
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_FirstModel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace florvane
