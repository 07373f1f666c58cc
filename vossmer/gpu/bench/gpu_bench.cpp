// BM_GpuFrame: one frame of the kind the UI draws: upload a window-sized RGBA
// image, draw it into a target (a textured full-screen triangle) and read the
// target back. BM_WarmFrame: the frame a batch rasteriser records at every
// flush (see warm_frame.hpp), with the heap allocations it makes on the
// calling thread.
#include <benchmark/benchmark.h>

#include <optional>

#include "../tests/warm_frame.hpp"
#include "suite-base/alloc_counter.hpp"
#include "vossmer-gpu-bench/shaders.hpp"
#include "vossmer-gpu/blitter.hpp"
#include "vossmer-gpu/gpu.hpp"
#include "vossmer-gpu/readback.hpp"

namespace {

using namespace vossmer::gpu;

// Holds the instance alongside the device and queue made from it, for one benchmark run.
struct Context {
    Instance instance;
    Device device;
    Queue queue;
};

// The adapter's device, or nothing with the benchmark marked skipped.
std::optional<Context> open_device(benchmark::State& state) {
    // Asks for a Vulkan-only instance without validation and a high-performance adapter. Any
    // failure marks the benchmark skipped and returns nothing, and the caller then returns.
    Context c;
    c.instance = Instance::create({Backends::vulkan, false});
    auto adapter = c.instance.request_adapter({PowerPreference::HighPerformance});
    if (!adapter) {
        state.SkipWithError("no Vulkan adapter");
        return std::nullopt;
    }
    // request_device yields the device and queue as a pair, or an error text that becomes the skip
    // reason.
    auto created = adapter->request_device({"bench", Limits{}, MemoryHints::Performance});
    if (!created) {
        state.SkipWithError(created.error().c_str());
        return std::nullopt;
    }
    c.device = created->first;
    c.queue = created->second;
    return c;
}

void BM_GpuFrame(benchmark::State& state) {
    // A 1120×720 frame; at 4 bytes per RGBA8 pixel, one image is 3,225,600 bytes.
    constexpr std::uint32_t W = 1120, H = 720;
    auto ctx = open_device(state);
    if (!ctx) return;
    const Device& device = ctx->device;
    const Queue& queue = ctx->queue;
    // The image is written by the queue and sampled by the blitter. The target is drawn into and
    // then copied out by the read-back.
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
    // Source and target share size and format, so the blit copies pixel for pixel with the default
    // nearest filter.
    TextureBlitter blitter = TextureBlitter::create(device, TextureFormat::Rgba8Unorm);
    TextureView image_view = image.create_view();
    TextureView target_view = target.create_view();
    std::vector<std::uint8_t> pixels(std::size_t{W} * H * 4);
    // A fixed byte pattern, i * 7 wrapping modulo 256.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7);
    std::uint8_t frame = 0;
    for (auto _ : state) {
        // A first byte that changes every iteration, wrapping after 256, lets the read-back check
        // prove that this iteration's upload reached the target.
        pixels[0] = frame++;
        // Rows are tightly packed at W * 4 bytes. The write takes effect at the next submit, ahead
        // of the blit recorded below.
        queue.write_texture({image}, pixels, {0, W * 4, H}, {W, H, 1});
        CommandEncoder enc = device.create_command_encoder({"bench-frame"});
        blitter.copy(device, enc, image_view, target_view);
        queue.submit(enc.finish());
        auto back = read_texture(device, queue, target);
        // A failed read-back, or a first byte that does not match, ends the run as skipped.
        if (!back || back->rgba8(0, 0)[0] != pixels[0]) return state.SkipWithError("wrong read-back");
        benchmark::DoNotOptimize(back->bytes.data());
    }
    // Each frame moves the image twice, up to the GPU and back: 2 × 3,225,600 = 6,451,200 bytes
    // per iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * W * H * 4 * 2);
}
BENCHMARK(BM_GpuFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WarmFrame(benchmark::State& state) {
    auto ctx = open_device(state);
    if (!ctx) return;
    const Device& device = ctx->device;
    const Queue& queue = ctx->queue;
    namespace sh = vossmer_gpu_bench_shaders;
    vossmer::gpu::testing::WarmFrame frame(device, queue, sh::quads_vert, sh::tinted_frag);
    if (!frame.valid()) return state.SkipWithError("the frame's pipelines could not be made");
    std::uint32_t k = 0;
    // Four untimed runs warm what the layer reuses. k keeps counting, so each timed run gets a new
    // argument.
    for (; k < 4; ++k)
        frame.run(k);
    std::uint64_t counted = 0;
    for (auto _ : state) {
        // Counts only the heap allocations made on this thread during one frame.
        const std::uint64_t before = suite::testing::thread_allocations();
        frame.run(k++);
        counted += suite::testing::thread_allocations() - before;
    }
    // kAvgIterations divides the total by the iteration count, giving allocations per frame.
    state.counters["heap_allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(counted), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(vossmer::gpu::testing::WarmFrame::instance_bytes));
}
BENCHMARK(BM_WarmFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
