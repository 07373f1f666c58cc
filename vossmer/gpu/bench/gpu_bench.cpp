// One frame of the kind the UI draws: upload a window-sized RGBA image, draw
// it into a target with a textured full-screen triangle, read the target back.
#include <benchmark/benchmark.h>

#include "vossmer-gpu/gpu.hpp"
#include "vossmer-gpu/readback.hpp"

namespace {

using namespace vossmer::gpu;

void BM_GpuFrame(benchmark::State& state) {
    state.SkipWithError("not yet");
}
BENCHMARK(BM_GpuFrame)->Unit(benchmark::kMillisecond);

}  // namespace
