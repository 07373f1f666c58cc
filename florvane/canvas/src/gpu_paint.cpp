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
#include <type_traits>
#include <utility>
#include <vector>

namespace florvane {

namespace compositor = vossmer::compositor;
namespace gpu = vossmer::gpu;
namespace raster = vossmer::raster;
namespace sh = florvane_canvas_shaders;

namespace {

// The map's vertex stages read the plan's own lists as arrays of floats, six
// vertices a primitive: these are the layouts they expect.
static_assert(std::is_trivially_copyable_v<Quad> && sizeof(Quad) == 36 && offsetof(Quad, rgba) == 0 &&
              offsetof(Quad, x) == 16);
static_assert(std::is_trivially_copyable_v<Polygon> && sizeof(Polygon) == 52 &&
              offsetof(Polygon, points) == 0 && offsetof(Polygon, rgba) == 32);

// The map's pipelines for one device: quads and polygons drawn 4×
// multisampled as the batch rasteriser draws its triangles (with blending, or
// without it when every primitive is opaque), and the composite of the kept
// texture over a target.
struct MapPipelines {
    explicit MapPipelines(const gpu::Device& d);

    gpu::Device device;
    gpu::BindGroupLayout uniform_layout;    // "florvane-canvas-map-bgl"
    gpu::BindGroupLayout composite_layout;  // "florvane-canvas-composite-bgl"
    gpu::Sampler sampler;
    gpu::RenderPipeline quads, quads_opaque, polygons, polygons_opaque, composite;
};

MapPipelines::MapPipelines(const gpu::Device& d) : device(d) {
    constexpr const char* shader_label = "florvane-canvas-shader";
    uniform_layout = device.create_bind_group_layout(
        {"florvane-canvas-map-bgl",
         {{0, gpu::ShaderStages::vertex, gpu::BufferBindingLayout{}},
          {1, gpu::ShaderStages::vertex,
           gpu::BufferBindingLayout{gpu::BufferBindingType::ReadOnlyStorage}}}});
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

    const gpu::PipelineLayout map_layout =
        device.create_pipeline_layout({"florvane-canvas-map-pl", {uniform_layout}});
    const gpu::ShaderModule fragment = device.create_shader_module({shader_label, sh::map_frag});
    auto primitive = [&](const char* label, std::span<const std::uint32_t> vertex,
                         std::optional<gpu::BlendState> blend) {
        gpu::RenderPipelineDescriptor desc;
        desc.label = label;
        desc.layout = map_layout;
        desc.vertex = {device.create_shader_module({shader_label, vertex}), "main", {}};
        desc.multisample = {4, ~0ull, false};
        desc.fragment = gpu::FragmentState{fragment, "main", {{gpu::TextureFormat::Rgba8Unorm, blend}}};
        return device.create_render_pipeline(desc);
    };
    quads = primitive("florvane-canvas-quads", sh::map_quads_vert, gpu::BlendState::alpha_blending());
    quads_opaque = primitive("florvane-canvas-quads-opaque", sh::map_quads_vert, std::nullopt);
    polygons =
        primitive("florvane-canvas-polygons", sh::map_polygons_vert, gpu::BlendState::alpha_blending());
    polygons_opaque = primitive("florvane-canvas-polygons-opaque", sh::map_polygons_vert, std::nullopt);

    gpu::RenderPipelineDescriptor desc;
    desc.label = "florvane-canvas-composite";
    desc.layout = device.create_pipeline_layout({"florvane-canvas-composite-pl", {composite_layout}});
    desc.vertex = {device.create_shader_module({shader_label, sh::map_composite_vert}), "main", {}};
    desc.fragment = gpu::FragmentState{
        device.create_shader_module({shader_label, sh::map_composite_frag}),
        "main",
        {{gpu::TextureFormat::Rgba8Unorm, gpu::BlendState::premultiplied_alpha_blending()}}};
    composite = device.create_render_pipeline(desc);
}

// One stretch of the depth merge: consecutive quads or consecutive polygons.
struct Run {
    bool polygons = false;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// A plan's lists on the GPU, uploaded once for every map drawn from it.
struct PlanBuffers {
    std::weak_ptr<const RenderPlan> plan;
    gpu::Buffer quads;
    gpu::Buffer polygons;
    std::vector<Run> runs;
    bool translucent = false;  // some primitive's colour has an alpha other than 1

    bool holds(const std::shared_ptr<const RenderPlan>& p) const {
        return !plan.owner_before(p) && !p.owner_before(plan) && !plan.expired();
    }
};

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
    std::optional<PlanBuffers> buffers;
    std::optional<MapTexture> map;
};

std::mutex gpu_mutex;
std::optional<CanvasGpu> gpu_state;
std::atomic<std::uint64_t> drawn_maps{0};

// The state for `device`, made anew for another one (a device rebuilt after a
// loss never equals the one the kept pipelines hold); the caller holds the lock.
CanvasGpu& state_for(const gpu::Device& device) {
    if (!gpu_state || !(gpu_state->map_pipelines.device == device))
        gpu_state.emplace(CanvasGpu{MapPipelines(device), std::nullopt, std::nullopt, std::nullopt});
    return *gpu_state;
}

// A storage buffer holding `bytes`, written straight into its memory when the
// CPU sees it; none for no bytes.
gpu::Buffer upload(const gpu::Device& device, const gpu::Queue& queue, const char* label,
                   std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {};
    gpu::Buffer buffer =
        device.create_buffer({label, bytes.size(), gpu::BufferUsages::storage | gpu::BufferUsages::copy_dst});
    const std::span<std::uint8_t> mapping = buffer.host_mapping();
    if (mapping.size() >= bytes.size())
        std::memcpy(mapping.data(), bytes.data(), bytes.size());
    else
        queue.write_buffer(buffer, 0, bytes);
    return buffer;
}

template <class T>
std::span<const std::uint8_t> bytes_of(const std::vector<T>& values) {
    return {reinterpret_cast<const std::uint8_t*>(values.data()), values.size() * sizeof(T)};
}

// The plan's lists uploaded as they are, the runs of the depth merge, and
// whether the batch rasteriser would blend them.
PlanBuffers upload_plan(const std::shared_ptr<const RenderPlan>& plan, const gpu::Device& device,
                        const gpu::Queue& queue) {
    PlanBuffers out;
    out.plan = plan;
    out.quads = upload(device, queue, "florvane-canvas-quads-buf", bytes_of(plan->quads));
    out.polygons = upload(device, queue, "florvane-canvas-polygons-buf", bytes_of(plan->polygons));
    const Quad* const first_quad = plan->quads.data();
    const Polygon* const first_polygon = plan->polygons.data();
    const auto add = [&](bool polygons, std::size_t index, const Rgba& rgba) {
        out.translucent |= !(plan_color(rgba).a == 1.0f);
        if (!out.runs.empty() && out.runs.back().polygons == polygons) {
            ++out.runs.back().count;
            return;
        }
        out.runs.push_back({polygons, static_cast<std::uint32_t>(index), 1});
    };
    merge_by_depth(
        *plan, [&](const Quad& q) { add(false, static_cast<std::size_t>(&q - first_quad), q.rgba); },
        [&](const Polygon& p) { add(true, static_cast<std::size_t>(&p - first_polygon), p.rgba); });
    return out;
}

// Whether some primitive of the plan reaches the node at the offset (the
// triangle list's culling).
bool any_primitive_reaches(const RenderPlan& plan, const CanvasOffset& o, const NodeEdges& node) {
    return std::ranges::any_of(plan.quads, [&](const Quad& q) { return quad_reaches(q, o, node); }) ||
           std::ranges::any_of(plan.polygons, [&](const Polygon& p) { return polygon_reaches(p, o, node); });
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

// Draws the map into the kept texture (or notes that nothing is drawn): the
// plan's primitives in runs of the depth merge, multisampled over the area,
// resolved into the texture cleared to transparent. The vertex stages move and
// cull every primitive as the triangle list does, so the texture holds what a
// batch of those triangles leaves in its resolved scratch.
void draw_map(MapTexture& map, const MapPipelines& pipelines, const PlanBuffers& buffers,
              const RenderPlan& plan, float pan_x, float pan_y, const gpu::Device& device,
              gpu::CommandEncoder& encoder, const compositor::Rect& rect) {
    const CanvasOffset o = canvas_offset(plan.bounds, rect, pan_x, pan_y);
    const NodeEdges node = node_edges(rect);
    map.empty = !any_primitive_reaches(plan, o, node);
    if (map.empty) return;
    drawn_maps.fetch_add(1, std::memory_order_relaxed);
    const std::array<float, 12> uniforms{static_cast<float>(map.area.width),
                                         static_cast<float>(map.area.height),
                                         static_cast<float>(map.area.origin_x),
                                         static_cast<float>(map.area.origin_y),
                                         o.x,
                                         o.y,
                                         0,
                                         0,
                                         node.left,
                                         node.top,
                                         node.right,
                                         node.bottom};
    const gpu::Buffer uniform_buffer =
        device.create_buffer_init("florvane-canvas-map-draw-u", gpu::BufferUsages::uniform,
                                  {reinterpret_cast<const std::uint8_t*>(uniforms.data()), sizeof(uniforms)});
    // One bind group for each list the plan has: the uniforms and the list.
    const auto group_for = [&](const gpu::Buffer& list) {
        if (!list) return gpu::BindGroup{};
        return device.create_bind_group(
            {"florvane-canvas-map-draw-bg",
             pipelines.uniform_layout,
             {{0, gpu::BufferBinding{uniform_buffer}}, {1, gpu::BufferBinding{list}}}});
    };
    const gpu::BindGroup quads_group = group_for(buffers.quads);
    const gpu::BindGroup polygons_group = group_for(buffers.polygons);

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
        std::optional<bool> bound;  // whether the polygons' pipeline and list are bound
        for (const Run& run : buffers.runs) {
            if (bound != run.polygons) {
                if (run.polygons) {
                    pass.set_pipeline(buffers.translucent ? pipelines.polygons : pipelines.polygons_opaque);
                    pass.set_bind_group(0, polygons_group);
                } else {
                    pass.set_pipeline(buffers.translucent ? pipelines.quads : pipelines.quads_opaque);
                    pass.set_bind_group(0, quads_group);
                }
                bound = run.polygons;
            }
            pass.draw(6 * run.count, 1, 6 * run.first);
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
        if (!state.buffers || !state.buffers->holds(plan)) state.buffers = upload_plan(plan, device, queue);
        if (!state.map) state.map.emplace(key);
        MapTexture& map = *state.map;
        map.key = key;
        prepare_texture(map, state.map_pipelines, device, *area, target_width, target_height);
        draw_map(map, state.map_pipelines, *state.buffers, *plan, pan_x, pan_y, device, encoder, rect);
    }
    composite_map(*state.map, state.map_pipelines, encoder, target);
}

}  // namespace detail

}  // namespace florvane
