// The three canvas painters on a plan like the application's at start: a
// 240 × 240 world of 2500 agents and eight concepts with icons, cooked at the
// start zoom, painted into an 880 × 626 node (the map pane at start). The GPU
// ones run on the software adapter (lavapipe rasterises on the CPU).
#include <florvane-canvas/paint.hpp>

#include <florvane-core/worldgen.hpp>
#include <florvane-render-plan/build.hpp>
#include <vossmer-gpu/gpu.hpp>
#include <vossmer-raster/gpu_pipelines.hpp>
#include <vossmer-text/typesetter.hpp>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

namespace florvane {
namespace {

namespace compositor = vossmer::compositor;
namespace gpu = vossmer::gpu;
namespace raster = vossmer::raster;

constexpr std::uint32_t kWidth = 880;
constexpr std::uint32_t kHeight = 626;
constexpr compositor::Rect kNode{0, 0, float(kWidth), float(kHeight)};

// Eight concepts, one per icon: the values of the application's "default"
// scenario (florvane/app/scenarios/default.json), copied, as this library sits
// below the application.
Conceptos eight_concepts() {
    const struct {
        const char* id;
        float x, y, radius;
    } spots[] = {{"iglesia", 16, 16, 10}, {"banco-central", 64, 18, 9},
                 {"comuna", 18, 60, 12},  {"laboratorio-rebelde", 64, 62, 9},
                 {"imperio", 40, 8, 14},  {"casino", 10, 40, 8},
                 {"mercado", 40, 40, 11}, {"templo-andino", 70, 72, 10}};
    Conceptos conceptos;
    std::uint32_t sprite = 1;
    for (const auto& s : spots) {
        Concepto c;
        c.id = s.id;
        c.sprite_id = sprite++;
        c.pos_x = s.x;
        c.pos_y = s.y;
        c.radius = s.radius;
        conceptos.add(std::move(c));
    }
    return conceptos;
}

// What the application's cook makes at start, without trails or tribes.
const RenderPlan& start_plan() {
    static const RenderPlan plan = [] {
        const World world = worldgen::seed(0xd0313107, 240, 2500, eight_concepts());
        return build_plan(world, IsoProjector(3.0f, 0.55f), ZWeights{0.02f, -0.075f, 0.4f, 0.0f, 1.3f},
                          PlanConfig{});
    }();
    return plan;
}

void plan_counters(benchmark::State& state) {
    const RenderPlan& plan = start_plan();
    state.counters["quads"] = double(plan.quads.size());
    state.counters["polygons"] = double(plan.polygons.size());
    state.counters["sprites"] = double(plan.sprites.size());
    state.counters["glyphs"] = double(plan.glyphs.size());
}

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
    auto created = adapter->request_device({"florvane-canvas-bench", gpu::Limits{}});
    if (!created) return std::nullopt;
    c.device = created->first;
    c.queue = created->second;
    return c;
}

// The triangles of the plan into a batch, culled to the node (goal: at most 4 ms).
void BM_CanvasEmitTris(benchmark::State& state) {
    auto ctx = make_context();
    if (!ctx) {
        state.SkipWithError("no Vulkan adapter (VK_ICD_FILENAMES pointing at lavapipe?)");
        return;
    }
    const RenderPlan& plan = start_plan();
    const raster::GpuPipelines pipelines(ctx->device, gpu::TextureFormat::Rgba8Unorm);
    std::size_t floats = 0;
    for (auto _ : state) {
        raster::GpuBatch batch(pipelines);
        bench::emit_tris(plan, kNode, batch, 0, 0);
        floats = batch.tri_vertices().size();
        benchmark::DoNotOptimize(floats);
    }
    plan_counters(state);
    state.counters["triangles_kept"] = double(floats / 18);  // six floats a vertex
    state.counters["triangles_all"] = double(2 * (plan.quads.size() + plan.polygons.size()));
}
BENCHMARK(BM_CanvasEmitTris)->Unit(benchmark::kMillisecond);

// The over-layer: icons and letters recorded into a scene (goal: at most 0.5 ms).
void BM_CanvasOverLayer(benchmark::State& state) {
    const RenderPlan& plan = start_plan();
    vossmer::text::Typesetter typesetter;
    raster::Scene scene;
    for (auto _ : state) {
        scene.reset();
        bench::over_layer(plan, scene, typesetter, kNode, 0, 0);
        benchmark::DoNotOptimize(scene.encoding().draw_tags.data());
    }
    plan_counters(state);
}
BENCHMARK(BM_CanvasOverLayer)->Unit(benchmark::kMillisecond);

// The all-vector path, recording only (compare with BM_CanvasEmitTris).
void BM_CanvasVectorFull(benchmark::State& state) {
    const RenderPlan& plan = start_plan();
    vossmer::text::Typesetter typesetter;
    raster::Scene scene;
    for (auto _ : state) {
        scene.reset();
        bench::vector_full(plan, scene, typesetter, kNode, 0, 0);
        benchmark::DoNotOptimize(scene.encoding().draw_tags.data());
    }
    plan_counters(state);
}
BENCHMARK(BM_CanvasVectorFull)->Unit(benchmark::kMillisecond);

enum class Map { drawn, reused };

// The GPU painter as the runtime calls it, its work submitted and waited for,
// into an 880 × 626 target: /drawn with another plan object at every paint
// (the triangles drawn afresh), /reused with the same one (the kept map
// composited again).
void BM_CanvasGpuPaint(benchmark::State& state, Map map) {
    auto ctx = make_context();
    if (!ctx) {
        state.SkipWithError("no Vulkan adapter (VK_ICD_FILENAMES pointing at lavapipe?)");
        return;
    }
    const gpu::Texture target = ctx->device.create_texture({"florvane-canvas-bench-target",
                                                            {kWidth, kHeight, 1},
                                                            1,
                                                            1,
                                                            gpu::TextureDimension::D2,
                                                            gpu::TextureFormat::Rgba8Unorm,
                                                            gpu::TextureUsages::render_attachment});
    const gpu::TextureView view = target.create_view();
    const auto plan = std::make_shared<const RenderPlan>(start_plan());
    const compositor::GpuPainter painters[2] = {
        canvas_gpu_painter(plan, 0, 0), canvas_gpu_painter(std::make_shared<const RenderPlan>(*plan), 0, 0)};
    std::size_t turn = 0;
    const auto paint = [&] {
        const compositor::GpuPainter& painter = painters[map == Map::drawn ? turn++ % 2 : 0];
        gpu::CommandEncoder encoder = ctx->device.create_command_encoder();
        (*painter)(ctx->device, ctx->queue, encoder, view, kNode, kWidth, kHeight);
        ctx->queue.submit(encoder.finish());
        ctx->device.wait_idle();
    };
    for (int i = 0; i < 3; ++i)
        paint();  // the pipelines are made and the pool reaches its steady state
    for (auto _ : state)
        paint();
    plan_counters(state);
    raster::GpuBatch kept(pipelines_for(ctx->device));
    emit_geometry_tris(start_plan(), kNode, kept, 0, 0);
    state.counters["triangles_kept"] = double(kept.tri_vertices().size() / 18);
}
BENCHMARK_CAPTURE(BM_CanvasGpuPaint, drawn, Map::drawn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CanvasGpuPaint, reused, Map::reused)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace florvane
