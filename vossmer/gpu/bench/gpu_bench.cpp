// One frame of the kind the UI draws: upload a window-sized RGBA image, draw
// it into a target (a textured full-screen triangle) and read the target back.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "vossmer-gpu/blitter.hpp"
#include "vossmer-gpu/gpu.hpp"
#include "vossmer-gpu/readback.hpp"

namespace {

using namespace vossmer::gpu;

void BM_GpuFrame(benchmark::State& state) {
    constexpr std::uint32_t W = 1120, H = 720;
    Instance instance = Instance::create({Backends::vulkan, false});
    auto adapter = instance.request_adapter({PowerPreference::HighPerformance});
    if (!adapter) return state.SkipWithError("no Vulkan adapter");
    auto created = adapter->request_device({"bench", Limits{}, MemoryHints::Performance});
    if (!created) return state.SkipWithError(created.error().c_str());
    auto [device, queue] = *created;
    Texture image = device.create_texture({"bench-image",
                                           {W, H, 1},
                                           1,
                                           1,
                                           TextureDimension::D2,
                                           TextureFormat::Rgba8Unorm,
                                           TextureUsages::copy_dst | TextureUsages::texture_binding});
    Texture target = device.create_texture({"bench-target",
                                            {W, H, 1},
                                            1,
                                            1,
                                            TextureDimension::D2,
                                            TextureFormat::Rgba8Unorm,
                                            TextureUsages::render_attachment | TextureUsages::copy_src});
    TextureBlitter blitter = TextureBlitter::create(device, TextureFormat::Rgba8Unorm);
    TextureView image_view = image.create_view();
    TextureView target_view = target.create_view();
    std::vector<std::uint8_t> pixels(std::size_t{W} * H * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7);
    std::uint8_t frame = 0;
    for (auto _ : state) {
        pixels[0] = frame++;
        queue.write_texture({image}, pixels, {0, W * 4, H}, {W, H, 1});
        CommandEncoder enc = device.create_command_encoder({"bench-frame"});
        blitter.copy(device, enc, image_view, target_view);
        queue.submit(enc.finish());
        auto back = read_texture(device, queue, target);
        if (!back || back->rgba8(0, 0)[0] != pixels[0]) return state.SkipWithError("wrong read-back");
        benchmark::DoNotOptimize(back->bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * W * H * 4 * 2);
}
BENCHMARK(BM_GpuFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
