// The batch rasteriser on the software adapter: a full map's worth of
// triangles uploaded, drawn multisampled and composited, submitted and waited
// for, with the objects created and the heap allocations made per flush.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <random>

#include "suite-base/alloc_counter.hpp"
#include "vossmer-gpu/gpu.hpp"
#include "vossmer-raster/gpu_batch.hpp"
#include "vossmer-raster/gpu_pipelines.hpp"

namespace {

using namespace vossmer;

struct Context {
    gpu::Instance instance;
    gpu::Device device;
    gpu::Queue queue;
};

std::optional<Context> make_context() {
    Context c;
    c.instance = gpu::Instance::create({gpu::Backends::vulkan, false});
    auto adapter = c.instance.request_adapter({gpu::PowerPreference::HighPerformance});
    if (!adapter) return std::nullopt;
    auto created = adapter->request_device({"vossmer-batch-bench", gpu::Limits{}});
    if (!created) return std::nullopt;
    c.device = created->first;
    c.queue = created->second;
    return c;
}

// 200,000 triangles on a 1120 × 720 target: a 240 × 240 map of isometric
// cells, two triangles each, painted again from its first row until the count
// is reached. Each iteration fills the batch, flushes, submits and waits; the
// time measured runs from the flush (upload included) until the GPU is done,
// and filling the batch, which is the caller's painting, is the counter
// fill_ms. The cells are opaque; with the argument 1 every alpha is 0.9, which
// takes the blending pipeline.
void BM_BatchFlush(benchmark::State& state) {
    auto ctx = make_context();
    if (!ctx) {
        state.SkipWithError("no Vulkan adapter (VK_ICD_FILENAMES pointing at lavapipe?)");
        return;
    }
    constexpr std::size_t triangles = 200'000;
    const bool translucent = state.range(0) != 0;
    constexpr std::uint32_t W = 1120, H = 720;
    gpu::Texture target = ctx->device.create_texture({"vossmer-bench-target",
                                                      {W, H, 1},
                                                      1,
                                                      1,
                                                      gpu::TextureDimension::D2,
                                                      gpu::TextureFormat::Rgba8Unorm,
                                                      gpu::TextureUsages::render_attachment});
    gpu::TextureView view = target.create_view();
    raster::GpuPipelines pipelines(ctx->device, gpu::TextureFormat::Rgba8Unorm);

    struct Tri {
        raster::PixelPoint a, b, c;
        raster::Color color;
    };
    std::vector<Tri> tris;
    tris.reserve(triangles);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> shade(0.2f, 1.0f);
    const int side = 240;
    const float cw = 4.5f, ch = 2.25f;  // cell size on screen
    for (std::size_t i = 0; tris.size() < triangles; ++i) {
        const int gx = static_cast<int>(i % side), gy = static_cast<int>(i / side % side);
        const float x = 560.0f + (gx - gy) * cw * 0.5f, y = 90.0f + (gx + gy) * ch * 0.5f;
        const raster::Color c{shade(rng), shade(rng), shade(rng), translucent ? 0.9f : 1.0f};
        const raster::PixelPoint top{x, y}, right{x + cw * 0.5f, y + ch * 0.5f}, bottom{x, y + ch},
            left{x - cw * 0.5f, y + ch * 0.5f};
        tris.push_back({top, right, bottom, c});
        if (tris.size() < triangles) tris.push_back({top, bottom, left, c});
    }

    using Clock = std::chrono::steady_clock;
    // Kept from frame to frame, as a painter keeps its descriptors.
    const gpu::CommandEncoderDescriptor encoder_desc{"vossmer-bench-encoder"};
    std::uint64_t flush_allocations = 0, frame_allocations = 0;
    double fill_seconds = 0;
    // Returns the seconds from the flush until the GPU is done.
    auto paint = [&] {
        const Clock::time_point start = Clock::now();
        const std::uint64_t before_frame = suite::testing::thread_allocations();
        gpu::CommandEncoder encoder = ctx->device.create_command_encoder(encoder_desc);
        raster::GpuBatch batch(pipelines);
        for (const Tri& t : tris)
            batch.add_tri(t.a, t.b, t.c, t.color, t.color, t.color);
        const Clock::time_point filled = Clock::now();
        fill_seconds += std::chrono::duration<double>(filled - start).count();
        const std::uint64_t before_flush = suite::testing::thread_allocations();
        std::move(batch).flush(ctx->device, ctx->queue, encoder, view, W, H,
                               gpu::LoadOp<gpu::Color>::clear({0.1, 0.1, 0.1, 1}));
        flush_allocations += suite::testing::thread_allocations() - before_flush;
        ctx->queue.submit(encoder.finish());
        ctx->device.wait_idle();
        frame_allocations += suite::testing::thread_allocations() - before_frame;
        return std::chrono::duration<double>(Clock::now() - filled).count();
    };
    // Warm up: the pool reaches its steady state.
    for (int i = 0; i < 3; ++i)
        paint();
    const auto before = pipelines.pool_stats();
    flush_allocations = frame_allocations = 0;
    fill_seconds = 0;
    for (auto _ : state)
        state.SetIterationTime(paint());
    const auto after = pipelines.pool_stats();
    const double n = static_cast<double>(state.iterations());
    state.counters["gpu_objects_per_flush"] =
        static_cast<double>((after.textures_created - before.textures_created) +
                            (after.buffers_created - before.buffers_created)) /
        n;
    // Inside the flush, and for the whole frame (encoder, batch, flush, submit
    // and wait).
    state.counters["heap_allocs_per_flush"] = static_cast<double>(flush_allocations) / n;
    state.counters["heap_allocs_per_frame"] = static_cast<double>(frame_allocations) / n;
    state.counters["fill_ms"] = fill_seconds * 1e3 / n;
    state.counters["device_memory_blocks"] = static_cast<double>(ctx->device.memory_allocations());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * triangles));
}
BENCHMARK(BM_BatchFlush)->Name("BM_BatchFlush/200k")->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BatchFlush)
    ->Name("BM_BatchFlush/200k_translucent")
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
