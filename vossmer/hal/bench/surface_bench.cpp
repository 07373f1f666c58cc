// Acquire and present (the intermediate blitted onto the swapchain image) of a
// 1120 × 720 window; needs an X display (Xvfb in `./dev bench`).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "vossmer-hal/surface.hpp"

namespace {

using namespace vossmer::hal;

void BM_AcquirePresent(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) return state.SkipWithError("no X display");
    std::string error;
    Ventana window = crear_ventana("vossmer-bench", 1120, 720, &error);
    if (!window) return state.SkipWithError(error.c_str());
    auto hal = Hal::new_inner();
    if (!hal) return state.SkipWithError(to_string(hal.error()).c_str());
    auto surface = WindowSurface::create(*hal, window);
    if (!surface) return state.SkipWithError(to_string(surface.error()).c_str());
    for (auto _ : state) {
        auto frame = surface->acquire();
        if (!frame) return state.SkipWithError(to_string(frame.error()).c_str());
        surface->present(std::move(*frame), *hal);
    }
    hal->device.wait_idle();
    state.counters["present_mode"] = static_cast<double>(surface->configuration().present_mode);
}
BENCHMARK(BM_AcquirePresent)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
