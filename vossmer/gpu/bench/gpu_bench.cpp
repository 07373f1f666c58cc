// BM_GpuFrame: one frame of the kind the UI draws: upload a window-sized RGBA
// image, draw it into a target (a textured full-screen triangle) and read the
// target back. BM_WarmFrame: the frame a batch rasteriser records at every
// flush (see warm_frame.hpp), with the heap allocations it makes on the
// calling thread (the global allocation functions are replaced here to count
// them).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "../tests/warm_frame.hpp"
#include "vossmer-gpu-bench/shaders.hpp"
#include "vossmer-gpu/blitter.hpp"
#include "vossmer-gpu/gpu.hpp"
#include "vossmer-gpu/readback.hpp"

namespace {

thread_local bool counting = false;
std::uint64_t counted = 0;  // by the benchmark's thread only

void* allocate(std::size_t n, std::size_t alignment = 0) {
    if (counting) ++counted;
    if (n == 0) n = 1;
    void* p = nullptr;
    if (alignment > alignof(std::max_align_t)) {
        if (posix_memalign(&p, alignment, n) != 0) p = nullptr;
    } else {
        p = std::malloc(n);
    }
    return p;
}

void* allocate_or_throw(std::size_t n, std::size_t alignment = 0) {
    if (void* p = allocate(n, alignment)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) {
    return allocate_or_throw(n);
}
void* operator new[](std::size_t n) {
    return allocate_or_throw(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return allocate_or_throw(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return allocate_or_throw(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}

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

void BM_WarmFrame(benchmark::State& state) {
    Instance instance = Instance::create({Backends::vulkan, false});
    auto adapter = instance.request_adapter({PowerPreference::HighPerformance});
    if (!adapter) return state.SkipWithError("no Vulkan adapter");
    auto created = adapter->request_device({"bench", Limits{}, MemoryHints::Performance});
    if (!created) return state.SkipWithError(created.error().c_str());
    auto [device, queue] = *created;
    namespace sh = vossmer_gpu_bench_shaders;
    vossmer::gpu::testing::WarmFrame frame(device, queue, sh::quads_vert, sh::tinted_frag);
    if (!frame.valid()) return state.SkipWithError("the frame's pipelines could not be made");
    std::uint32_t k = 0;
    for (; k < 4; ++k)
        frame.run(k);
    counted = 0;
    for (auto _ : state) {
        counting = true;
        frame.run(k++);
        counting = false;
    }
    state.counters["heap_allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(counted), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(vossmer::gpu::testing::WarmFrame::instance_bytes));
}
BENCHMARK(BM_WarmFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
