// The voxel renderer on the application's world, on whatever adapter Vulkan
// offers (lavapipe in CI, where the ray marcher runs on the CPU): making the
// renderer on the first 3D frame, drawing frames, and the sync after a
// re-voxelisation three ticks later.
#include <florvane-voxel/view3d.hpp>

#include <florvane-core/start_params.hpp>
#include <florvane-core/worldgen.hpp>
#include <florvane-physics/tick.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace florvane {
namespace {

namespace gpu = vossmer::gpu;
namespace v3d = vossmer::v3d;

const ZWeights kWeights{1, 0, 0, 0, 0};
const VoxelParams kParams{Palette{}, 48, 2, 0.35f};
const v3d::Camera3d kCamera = v3d::Camera3d::orbit({0, 0, 0}, 0.6981317f, 0.5585054f, 336.0f);

struct Gpu {
    gpu::Instance instance;
    gpu::Device device;
    gpu::Queue queue;
};

const Gpu& the_gpu() {
    static const Gpu made = [] {
        Gpu g;
        g.instance = gpu::Instance::create({gpu::Backends::vulkan, false});
        auto adapter = g.instance.request_adapter({gpu::PowerPreference::HighPerformance});
        if (!adapter) {
            std::fprintf(stderr, "no Vulkan adapter\n");
            std::exit(1);
        }
        auto device =
            adapter->request_device({"florvane-voxel-bench", gpu::Limits{}, gpu::MemoryHints::Performance});
        if (!device) {
            std::fprintf(stderr, "%s\n", device.error().c_str());
            std::exit(1);
        }
        g.device = device->first;
        g.queue = device->second;
        return g;
    }();
    return made;
}

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The application's world voxelised into its 240 × 48 × 240 grid.
View3d app_view(const World& world) {
    View3d view = View3d::create(240, 240, 48);
    view.revoxelize(world, kWeights, kParams);
    return view;
}

v3d::VoxelRenderer make_renderer(const Gpu& g, const v3d::VoxelGrid& grid) {
    auto made = v3d::VoxelRenderer::create(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, grid);
    if (!made) std::exit(1);
    made->look = view3d_look();
    return std::move(*made);
}

// Creation and the whole first upload, until the GPU has taken it.
void BM_VoxelRendererNew(benchmark::State& state) {
    const Gpu& g = the_gpu();
    const View3d view = app_view(worldgen::seed(0xF10A, 240, 2500, {}));
    std::uint32_t resident = 0;
    for (auto _ : state) {
        v3d::VoxelRenderer r = make_renderer(g, view.grid);
        g.queue.submit(g.device.create_command_encoder().finish());
        g.device.wait_idle();
        resident = r.brick_usage().resident;
    }
    state.counters["bricks"] = resident;
}
BENCHMARK(BM_VoxelRendererNew)->Unit(benchmark::kMillisecond);

// One frame (uniforms, pass, ray marching) until the GPU finishes it, after a
// first frame that builds the pipeline's code. The counter is the time per
// megapixel of target.
void BM_VoxelFrame(benchmark::State& state, std::uint32_t w, std::uint32_t h) {
    const Gpu& g = the_gpu();
    View3d view = app_view(worldgen::seed(0xF10A, 240, 2500, {}));
    v3d::VoxelRenderer r = make_renderer(g, view.grid);
    r.entities = view.entities;
    const gpu::Texture target = g.device.create_texture({"bench-target",
                                                         {w, h, 1},
                                                         1,
                                                         1,
                                                         gpu::TextureDimension::D2,
                                                         gpu::TextureFormat::Rgba8Unorm,
                                                         gpu::TextureUsages::render_attachment});
    const gpu::TextureView target_view = target.create_view();
    const auto one_frame = [&] {
        gpu::CommandEncoder enc = g.device.create_command_encoder();
        r.render(g.device, g.queue, enc, target_view, w, h, kCamera);
        g.queue.submit(enc.finish());
        g.device.wait_idle();
    };
    one_frame();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        one_frame();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        total += s;
    }
    const double megapixels = static_cast<double>(w) * h / 1e6;
    state.counters["ms_per_megapixel"] = total * 1e3 / megapixels / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_VoxelFrame, 320x200, 320u, 200u)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VoxelFrame, 640x400, 640u, 400u)->UseManualTime()->Unit(benchmark::kMillisecond);

// The sync after a re-voxelisation three ticks later, on the calling thread:
// the views alternate between the two worlds, so every sync re-sends what
// changed between them.
void BM_VoxelSync(benchmark::State& state) {
    const Gpu& g = the_gpu();
    const World first = worldgen::seed(0xF10A, 240, 2500, {});
    World later = first;
    tick::run(later, start_params(), 3);
    View3d view = app_view(first);
    v3d::VoxelRenderer r = make_renderer(g, view.grid);
    view.grid.dirty.reset();
    std::size_t bytes = 0;
    std::uint64_t columns = 0;
    double cpu = 0;
    bool to_later = true;
    for (auto _ : state) {
        columns += view.cache.apply(view.grid, to_later ? later : first, kWeights, kParams);
        to_later = !to_later;
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = thread_cpu_seconds();
        bytes += r.sync(g.device, g.queue, view.grid);
        cpu += thread_cpu_seconds() - cpu_start;
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        g.queue.submit(g.device.create_command_encoder().finish());
        g.device.wait_idle();
    }
    state.counters["bytes"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    state.counters["columns"] =
        benchmark::Counter(static_cast<double>(columns), benchmark::Counter::kAvgIterations);
    // The calling thread's own CPU time, less disturbed by other load than the
    // wall time.
    state.counters["thread_cpu_ms"] = cpu * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_VoxelSync)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace florvane
