#include "gpu_paint.hpp"

#include <florvane-canvas/paint.hpp>
#include "florvane-canvas/shaders.hpp"

#include <vossmer-raster/gpu_batch.hpp>
#include <vossmer-raster/gpu_pipelines.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace florvane {

namespace compositor = vossmer::compositor;
namespace gpu = vossmer::gpu;
namespace raster = vossmer::raster;
namespace sh = florvane_canvas_shaders;

namespace {

// One corner of a primitive of the map: a point in the kept texture's pixels
// and the plan colour's bytes (`to_rgba8`), half the batch's vertex. Four
// make a primitive, its two triangles taken from the shared index pattern.
struct MapVertex {
    float x = 0;
    float y = 0;
    std::array<std::uint8_t, 4> rgba{};
};
static_assert(sizeof(MapVertex) == 12 && std::is_trivially_copyable_v<MapVertex>);

// The primitives one indexed draw covers: their corners are numbered from the
// draw's base vertex within 16 bits.
constexpr std::uint32_t kQuadsPerDraw = 16384;
static_assert(kQuadsPerDraw * 4 - 1 == 0xFFFF);

// The index pattern of `kQuadsPerDraw` primitives: 0, 1, 2, 0, 2, 3, then
// the same four corners further for each next one.
std::vector<std::uint16_t> quad_index_pattern() {
    std::vector<std::uint16_t> indices;
    indices.reserve(std::size_t{kQuadsPerDraw} * 6);
    for (std::uint32_t q = 0; q < kQuadsPerDraw; ++q)
        for (const std::uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(static_cast<std::uint16_t>(q * 4 + corner));
    return indices;
}

// The map's pipelines for one device: its triangles drawn 4× multisampled as
// the batch rasteriser draws its own (with blending, or without it when every
// primitive is opaque; each made on its first use, as a plan needs one), and
// the composite of the kept texture over a target.
struct MapPipelines {
    explicit MapPipelines(const gpu::Device& d);
    const gpu::RenderPipeline& triangles(bool translucent);

    gpu::Device device;
    gpu::BindGroupLayout uniform_layout;    // "florvane-canvas-map-bgl"
    gpu::BindGroupLayout composite_layout;  // "florvane-canvas-composite-bgl"
    gpu::Sampler sampler;
    gpu::PipelineLayout map_layout;
    gpu::ShaderModule tris_vertex, tris_fragment;
    gpu::RenderPipeline tris, tris_opaque, composite;
    gpu::Buffer quad_indices;  // `quad_index_pattern`
};

MapPipelines::MapPipelines(const gpu::Device& d) : device(d) {
    constexpr const char* shader_label = "florvane-canvas-shader";
    uniform_layout = device.create_bind_group_layout(
        {"florvane-canvas-map-bgl", {{0, gpu::ShaderStages::vertex, gpu::BufferBindingLayout{}}}});
    composite_layout = device.create_bind_group_layout(
        {"florvane-canvas-composite-bgl",
         {{0, gpu::ShaderStages::fragment,
           gpu::TextureBindingLayout{gpu::TextureSampleType::Float, gpu::TextureViewDimension::D2, false}},
          {1, gpu::ShaderStages::fragment, gpu::SamplerBindingLayout{gpu::SamplerBindingType::Filtering}},
          {2, gpu::ShaderStages::vertex, gpu::BufferBindingLayout{}}}});
    gpu::SamplerDescriptor nearest;
    nearest.label = "florvane-canvas-sampler";
    nearest.mag_filter = gpu::FilterMode::Nearest;
    nearest.min_filter = gpu::FilterMode::Nearest;
    nearest.mipmap_filter = gpu::FilterMode::Nearest;
    sampler = device.create_sampler(nearest);

    map_layout = device.create_pipeline_layout({"florvane-canvas-map-pl", {uniform_layout}});
    tris_fragment = device.create_shader_module({shader_label, sh::map_frag});
    tris_vertex = device.create_shader_module({shader_label, sh::map_tris_vert});

    gpu::RenderPipelineDescriptor desc;
    desc.label = "florvane-canvas-composite";
    desc.layout = device.create_pipeline_layout({"florvane-canvas-composite-pl", {composite_layout}});
    desc.vertex = {device.create_shader_module({shader_label, sh::map_composite_vert}), "main", {}};
    desc.fragment = gpu::FragmentState{
        device.create_shader_module({shader_label, sh::map_composite_frag}),
        "main",
        {{gpu::TextureFormat::Rgba8Unorm, gpu::BlendState::premultiplied_alpha_blending()}}};
    composite = device.create_render_pipeline(desc);
    const std::vector<std::uint16_t> indices = quad_index_pattern();
    quad_indices = device.create_buffer_init(
        "florvane-canvas-quad-indices", gpu::BufferUsages::index,
        {reinterpret_cast<const std::uint8_t*>(indices.data()), indices.size() * sizeof(std::uint16_t)});
}

const gpu::RenderPipeline& MapPipelines::triangles(bool translucent) {
    gpu::RenderPipeline& pipeline = translucent ? tris : tris_opaque;
    if (pipeline) return pipeline;
    gpu::RenderPipelineDescriptor desc;
    desc.label = translucent ? "florvane-canvas-tris" : "florvane-canvas-tris-opaque";
    desc.layout = map_layout;
    desc.vertex = {tris_vertex,
                   "main",
                   {{sizeof(MapVertex),
                     gpu::VertexStepMode::Vertex,
                     {{gpu::VertexFormat::Float32x2, offsetof(MapVertex, x), 0},
                      {gpu::VertexFormat::Unorm8x4, offsetof(MapVertex, rgba), 1}}}}};
    desc.multisample = {4, ~0ull, false};
    std::optional<gpu::BlendState> blend;
    if (translucent) blend = gpu::BlendState::alpha_blending();
    desc.fragment = gpu::FragmentState{tris_fragment, "main", {{gpu::TextureFormat::Rgba8Unorm, blend}}};
    pipeline = device.create_render_pipeline(desc);
    return pipeline;
}

// What a kept map was drawn for. Pans and rectangles compare by their bits,
// so that a NaN reuses the picture it drew, as the same inputs draw the same.
struct MapKey {
    std::weak_ptr<const RenderPlan> plan;
    std::uint32_t pan_x = 0, pan_y = 0;
    std::uint32_t x = 0, y = 0, w = 0, h = 0;
    std::uint32_t target_width = 0, target_height = 0;

    MapKey(const std::shared_ptr<const RenderPlan>& p, float px, float py, const compositor::Rect& r,
           std::uint32_t tw, std::uint32_t th)
        : plan(p),
          pan_x(std::bit_cast<std::uint32_t>(px)),
          pan_y(std::bit_cast<std::uint32_t>(py)),
          x(std::bit_cast<std::uint32_t>(r.x)),
          y(std::bit_cast<std::uint32_t>(r.y)),
          w(std::bit_cast<std::uint32_t>(r.w)),
          h(std::bit_cast<std::uint32_t>(r.h)),
          target_width(tw),
          target_height(th) {}

    // The same plan object: its owner, so that a later plan at a freed
    // plan's address never passes for it.
    bool same_as(const MapKey& o) const {
        return !plan.owner_before(o.plan) && !o.plan.owner_before(plan) && !plan.expired() &&
               pan_x == o.pan_x && pan_y == o.pan_y && x == o.x && y == o.y && w == o.w && h == o.h &&
               target_width == o.target_width && target_height == o.target_height;
    }
};

// The last map drawn: its premultiplied picture in a texture of the scissored
// area, as the batch rasteriser's resolved scratch holds it before
// compositing, the multisampled texture it is drawn in, and what composites it
// over a target.
struct MapTexture {
    explicit MapTexture(MapKey k) : key(std::move(k)) {}
    MapKey key;
    raster::ScratchArea area;
    std::array<float, 8> composite{};
    gpu::Texture texture;
    gpu::TextureView view;
    gpu::TextureView msaa_view;
    gpu::Buffer uniforms;
    gpu::BindGroup group;
    gpu::RenderPassDescriptor draw_pass;
    gpu::RenderPassDescriptor pass;
    bool empty = false;  // every primitive was culled: the texture holds nothing of this map
};

// The canvas's GPU objects for one device.
struct CanvasGpu {
    MapPipelines map_pipelines;
    std::optional<raster::GpuPipelines> batch_pipelines;  // made on the first `pipelines_for`
    gpu::Buffer vertices;  // the last map's corners, reused once the GPU is done with them
    std::optional<MapTexture> map;
};

std::mutex gpu_mutex;
// Never destroyed: at the process's exit the driver's layers may already be
// gone, and releasing GPU objects into them crashed the exit.
std::optional<CanvasGpu>& gpu_state = *new std::optional<CanvasGpu>;
std::atomic<std::uint64_t> drawn_maps{0};

// The state for `device`, made anew for another one (a device rebuilt after a
// loss never equals the one the kept pipelines hold); the caller holds the lock.
CanvasGpu& state_for(const gpu::Device& device) {
    if (!gpu_state || !(gpu_state->map_pipelines.device == device))
        gpu_state.emplace(CanvasGpu{MapPipelines(device), std::nullopt, {}, std::nullopt});
    return *gpu_state;
}

// A vertex buffer for `bytes` the CPU writes straight into: the kept one when
// it is large enough and no command holds it any more, else a new one (none
// when the adapter's buffers are not mapped).
gpu::Buffer vertex_buffer(gpu::Buffer& kept, const gpu::Device& device, std::uint64_t bytes) {
    if (kept && kept.impl_.use_count() == 1 && kept.size() >= bytes) return kept;
    kept = device.create_buffer(
        {"florvane-canvas-tris-buf", bytes, gpu::BufferUsages::vertex | gpu::BufferUsages::copy_dst});
    return kept;
}

// A stretch of the depth merge whose primitives one thread writes: each
// primitive of the merge has a slot of four vertices at its position in the
// merge; the stretch's reaching primitives fill the first slots of its own
// ones, in order, and the rest stay unused.
struct MapRun {
    MergeCursor at;         // where the stretch starts in the merge
    std::size_t first = 0;  // its position in the merge
    std::size_t steps = 0;  // its primitives
    std::size_t written = 0;
    bool translucent = false;  // some colour written has an alpha other than 1 as the batch sees it
};

// Up to this many threads write a map's vertices, one for every
// `kPrimitivesPerRun` primitives at least; a smaller map is written by the
// painting thread alone.
constexpr std::size_t kMostRuns = 4;
constexpr std::size_t kPrimitivesPerRun = 32768;

// The plan's depth merge cut into stretches of about equal length.
std::vector<MapRun> split_merge(const RenderPlan& plan) {
    const std::size_t total = plan.quads.size() + plan.polygons.size();
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t parts =
        std::clamp<std::size_t>(total / kPrimitivesPerRun, 1, std::min(kMostRuns, threads));
    const std::size_t each = (total + parts - 1) / parts;
    std::vector<MapRun> runs;
    MergeCursor at;
    for (std::size_t first = 0; first < total; first += each) {
        MapRun& run = runs.emplace_back();
        run.at = at;
        run.first = first;
        run.steps = std::min(each, total - first);
        merge_steps(
            plan, at, run.steps, [](const Quad&) {}, [](const Polygon&) {});
    }
    return runs;
}

// The run's reaching primitives written into their slots of `out` as their
// corners.
void write_run(const RenderPlan& plan, const compositor::Rect& rect, float pan_x, float pan_y,
               raster::PixelPoint origin, MapRun& run, MapVertex* out) {
    MapVertex* const first = out + run.first * 4;
    MapVertex* next = first;
    bool translucent = false;
    // Whether an alpha byte is drawn translucent, for the last one seen: many
    // primitives in a row share it.
    int alpha_seen = -1;
    bool alpha_translucent = false;
    for_each_primitive_corners_from(plan, rect, pan_x, pan_y, origin, run.at, run.steps,
                                    [&](const std::array<raster::PixelPoint, 4>& corners, const Rgba& rgba) {
                                        const std::array<std::uint8_t, 4> bytes = to_rgba8(rgba);
                                        if (bytes[3] != alpha_seen) {
                                            alpha_seen = bytes[3];
                                            alpha_translucent = !(plan_color(rgba).a == 1.0f);
                                        }
                                        translucent |= alpha_translucent;
                                        for (const raster::PixelPoint& p : corners)
                                            *next++ = {p.x, p.y, bytes};
                                    });
    run.written = static_cast<std::size_t>(next - first) / 4;
    run.translucent = translucent;
}

// The map's primitives written into `out` (a slot of four vertices for each
// quad and polygon), the stretches after the first on threads of their own;
// those no thread could be started for are written here too.
std::vector<MapRun> write_vertices(const RenderPlan& plan, const compositor::Rect& rect, float pan_x,
                                   float pan_y, raster::PixelPoint origin, MapVertex* out) {
    std::vector<MapRun> runs = split_merge(plan);
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(runs.size());
        std::size_t started = std::min<std::size_t>(1, runs.size());
        try {
            for (; started < runs.size(); ++started)
                helpers.emplace_back(
                    [&, i = started] { write_run(plan, rect, pan_x, pan_y, origin, runs[i], out); });
        } catch (const std::system_error&) {
        }
        for (std::size_t i = 0; i < runs.size(); ++i)
            if (i == 0 || i >= started) write_run(plan, rect, pan_x, pan_y, origin, runs[i], out);
    }
    return runs;
}

// A texture for `area`, the kept one when its size fits, and the composite's
// bindings. Changed uniforms go into a new buffer rather than over the kept
// one, which commands recorded earlier in the frame may still read.
void prepare_texture(MapTexture& map, const MapPipelines& pipelines, const gpu::Device& device,
                     const raster::ScratchArea& area, std::uint32_t target_width,
                     std::uint32_t target_height) {
    // The area's rectangle in a target of this size.
    const std::array<float, 8> composite{static_cast<float>(area.origin_x),
                                         static_cast<float>(area.origin_y),
                                         static_cast<float>(area.width),
                                         static_cast<float>(area.height),
                                         static_cast<float>(target_width),
                                         static_cast<float>(target_height),
                                         0,
                                         0};
    const bool resized = !map.texture || map.area.width != area.width || map.area.height != area.height;
    if (resized) {
        map.texture = device.create_texture(
            {"florvane-canvas-map",
             {area.width, area.height, 1},
             1,
             1,
             gpu::TextureDimension::D2,
             gpu::TextureFormat::Rgba8Unorm,
             gpu::TextureUsages::render_attachment | gpu::TextureUsages::texture_binding});
        map.view = map.texture.create_view();
        map.msaa_view = device
                            .create_texture({"florvane-canvas-map-msaa",
                                             {area.width, area.height, 1},
                                             1,
                                             4,
                                             gpu::TextureDimension::D2,
                                             gpu::TextureFormat::Rgba8Unorm,
                                             gpu::TextureUsages::render_attachment})
                            .create_view();
    }
    if (resized || composite != map.composite) {
        map.uniforms = device.create_buffer_init(
            "florvane-canvas-map-u", gpu::BufferUsages::uniform,
            {reinterpret_cast<const std::uint8_t*>(composite.data()), sizeof(composite)});
        map.group = device.create_bind_group(
            {"florvane-canvas-map-bg",
             pipelines.composite_layout,
             {{0, map.view}, {1, pipelines.sampler}, {2, gpu::BufferBinding{map.uniforms}}}});
        map.composite = composite;
    }
    map.area = area;
}

// Draws the map into the kept texture (or notes that nothing is drawn): its
// primitives' corners, moved by the area's origin, written straight into a
// vertex buffer (by up to `kMostRuns` threads), drawn as indexed triangles in
// draws of at most `kQuadsPerDraw` primitives,
// multisampled over the area and resolved into the texture
// cleared to transparent, which then holds what a batch of the same triangles
// leaves in its resolved scratch.
void draw_map(MapTexture& map, CanvasGpu& state, const RenderPlan& plan, float pan_x, float pan_y,
              const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
              const compositor::Rect& rect) {
    MapPipelines& pipelines = state.map_pipelines;
    const std::size_t most = (plan.quads.size() + plan.polygons.size()) * 4;
    const raster::PixelPoint origin{static_cast<float>(map.area.origin_x),
                                    static_cast<float>(map.area.origin_y)};
    const gpu::Buffer buffer = vertex_buffer(state.vertices, device, most * sizeof(MapVertex));
    const std::span<std::uint8_t> mapping = buffer.host_mapping();
    std::vector<MapRun> runs;
    if (mapping.size() >= most * sizeof(MapVertex)) {
        runs = write_vertices(plan, rect, pan_x, pan_y, origin, reinterpret_cast<MapVertex*>(mapping.data()));
    } else {
        std::vector<MapVertex> staged(most);
        runs = write_vertices(plan, rect, pan_x, pan_y, origin, staged.data());
        queue.write_buffer(buffer, 0,
                           {reinterpret_cast<const std::uint8_t*>(staged.data()), most * sizeof(MapVertex)});
    }
    bool translucent = false;
    std::size_t primitives = 0;
    for (const MapRun& run : runs) {
        translucent |= run.translucent;
        primitives += run.written;
    }
    map.empty = primitives == 0;
    if (map.empty) return;
    drawn_maps.fetch_add(1, std::memory_order_relaxed);
    // The points are already moved into the texture: its origin is 0.
    const std::array<float, 8> uniforms{
        static_cast<float>(map.area.width), static_cast<float>(map.area.height), 0, 0, 0, 0, 0, 0};
    const gpu::Buffer uniform_buffer =
        device.create_buffer_init("florvane-canvas-map-draw-u", gpu::BufferUsages::uniform,
                                  {reinterpret_cast<const std::uint8_t*>(uniforms.data()), sizeof(uniforms)});
    const gpu::BindGroup group = device.create_bind_group(
        {"florvane-canvas-map-draw-bg", pipelines.uniform_layout, {{0, gpu::BufferBinding{uniform_buffer}}}});

    if (map.draw_pass.color_attachments.empty()) {
        map.draw_pass.label = "florvane-canvas-map-draw-pass";
        map.draw_pass.color_attachments.emplace_back(gpu::RenderPassColorAttachment{});
    }
    gpu::RenderPassColorAttachment& slot = *map.draw_pass.color_attachments.front();
    slot.view = map.msaa_view;
    slot.resolve_target = map.view;
    slot.ops = {gpu::LoadOp<gpu::Color>::clear({0, 0, 0, 0}), gpu::StoreOp::Store};
    {
        gpu::RenderPass pass = encoder.begin_render_pass(map.draw_pass);
        pass.set_pipeline(pipelines.triangles(translucent));
        pass.set_bind_group(0, group);
        pass.set_vertex_buffer(0, buffer, 0, most * sizeof(MapVertex));
        pass.set_index_buffer(pipelines.quad_indices, gpu::IndexFormat::Uint16);
        for (const MapRun& run : runs)
            for (std::size_t done = 0; done < run.written; done += kQuadsPerDraw) {
                const auto count =
                    static_cast<std::uint32_t>(std::min<std::size_t>(kQuadsPerDraw, run.written - done));
                pass.draw_indexed(count * 6, 1, 0, static_cast<std::int32_t>((run.first + done) * 4));
            }
        pass.end();
    }
    slot.view = {};  // the descriptor keeps no frame's textures alive
    slot.resolve_target.reset();
}

// Composites the kept texture over `target` as the batch rasteriser
// composites its scratch: the same rectangle, blending and scissor.
void composite_map(MapTexture& map, const MapPipelines& pipelines, gpu::CommandEncoder& encoder,
                   const gpu::TextureView& target) {
    if (map.empty) return;
    const gpu::Extent3d view = target.size();
    const std::uint32_t x = std::min(map.area.origin_x, view.width);
    const std::uint32_t y = std::min(map.area.origin_y, view.height);
    const std::uint32_t w = std::min(map.area.width, view.width - x);
    const std::uint32_t h = std::min(map.area.height, view.height - y);
    if (w == 0 || h == 0) return;
    if (map.pass.color_attachments.empty()) {
        map.pass.label = "florvane-canvas-map-pass";
        map.pass.color_attachments.emplace_back(gpu::RenderPassColorAttachment{});
    }
    gpu::RenderPassColorAttachment& slot = *map.pass.color_attachments.front();
    slot.view = target;
    slot.ops = {gpu::LoadOp<gpu::Color>::load(), gpu::StoreOp::Store};
    {
        gpu::RenderPass pass = encoder.begin_render_pass(map.pass);
        pass.set_pipeline(pipelines.composite);
        pass.set_bind_group(0, map.group);
        pass.set_scissor_rect(x, y, w, h);
        pass.draw(6, 1);
        pass.end();
    }
    slot.view = {};  // the descriptor keeps no frame's target alive
}

}  // namespace

const raster::GpuPipelines& pipelines_for(const gpu::Device& device) {
    const std::lock_guard lock(gpu_mutex);
    CanvasGpu& state = state_for(device);
    if (!state.batch_pipelines) state.batch_pipelines.emplace(device, gpu::TextureFormat::Rgba8Unorm);
    return *state.batch_pipelines;
}

std::uint64_t maps_drawn() {
    return drawn_maps.load(std::memory_order_relaxed);
}

namespace detail {

void paint_map_gpu(const std::shared_ptr<const RenderPlan>& plan, float pan_x, float pan_y,
                   const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                   const gpu::TextureView& target, const compositor::Rect& rect, std::uint32_t target_width,
                   std::uint32_t target_height) {
    if (plan->quads.empty() && plan->polygons.empty()) return;
    // The compositor's clipping does not reach GPU painters: the scissor keeps
    // the triangles of a large pan or zoom off the panels around the map.
    const std::optional<raster::ScissorRect> scissor = node_scissor(rect, target_width, target_height);
    if (!scissor) return;
    const std::optional<raster::ScratchArea> area =
        raster::scratch_area(target_width, target_height, scissor);
    if (!area) return;

    const std::lock_guard lock(gpu_mutex);
    CanvasGpu& state = state_for(device);
    const MapKey key(plan, pan_x, pan_y, rect, target_width, target_height);
    if (!state.map || !state.map->key.same_as(key)) {
        if (!state.map) state.map.emplace(key);
        MapTexture& map = *state.map;
        map.key = key;
        prepare_texture(map, state.map_pipelines, device, *area, target_width, target_height);
        draw_map(map, state, *plan, pan_x, pan_y, device, queue, encoder, rect);
    }
    composite_map(*state.map, state.map_pipelines, encoder, target);
}

}  // namespace detail

}  // namespace florvane
