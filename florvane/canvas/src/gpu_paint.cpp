#include "gpu_paint.hpp"

#include <florvane-canvas/paint.hpp>

#include <vossmer-raster/gpu_batch.hpp>
#include <vossmer-raster/gpu_pipelines.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <mutex>
#include <optional>
#include <utility>

namespace florvane {

namespace compositor = vossmer::compositor;
namespace gpu = vossmer::gpu;
namespace raster = vossmer::raster;

namespace {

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
// area, as the batch's own scratch holds it before compositing, and what
// composites it over a target.
struct MapTexture {
    explicit MapTexture(MapKey k) : key(std::move(k)) {}
    MapKey key;
    raster::ScratchArea area;
    std::array<float, 8> composite{};
    gpu::Texture texture;
    gpu::TextureView view;
    gpu::Buffer uniforms;
    gpu::BindGroup group;
    gpu::RenderPassDescriptor pass;
    bool empty = false;  // every primitive was culled: the texture holds nothing of this map
};

// The canvas's GPU objects for one device.
struct CanvasGpu {
    raster::GpuPipelines pipelines;
    std::optional<MapTexture> map;
};

std::mutex gpu_mutex;
std::optional<CanvasGpu> gpu_state;

// The state for `device`, made anew for another one (a device rebuilt after a
// loss never equals the one the kept pipelines hold); the caller holds the lock.
CanvasGpu& state_for(const gpu::Device& device) {
    if (!gpu_state || !(gpu_state->pipelines.device() == device))
        gpu_state.emplace(CanvasGpu{raster::GpuPipelines(device, gpu::TextureFormat::Rgba8Unorm), {}});
    return *gpu_state;
}

// A texture for `area`, the kept one when its size fits, and the composite's
// bindings. Changed uniforms go into a new buffer rather than over the kept
// one, which commands recorded earlier in the frame may still read.
void prepare_texture(MapTexture& map, const CanvasGpu& state, const gpu::Device& device,
                     const raster::ScratchArea& area, std::uint32_t target_width,
                     std::uint32_t target_height) {
    // The batch's own composite: the area's rectangle in a target of this size.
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
             state.pipelines.target_format(),
             gpu::TextureUsages::render_attachment | gpu::TextureUsages::texture_binding});
        map.view = map.texture.create_view();
    }
    if (resized || composite != map.composite) {
        map.uniforms = device.create_buffer_init(
            "florvane-canvas-map-u", gpu::BufferUsages::uniform,
            {reinterpret_cast<const std::uint8_t*>(composite.data()), sizeof(composite)});
        map.group = device.create_bind_group(
            {"florvane-canvas-map-bg",
             state.pipelines.composite_layout,
             {{0, map.view}, {1, state.pipelines.composite_sampler}, {2, gpu::BufferBinding{map.uniforms}}}});
        map.composite = composite;
    }
    map.area = area;
}

// Draws the map into the kept texture (or notes that nothing is drawn): the batch without a scissor over a
// target of the area's size, the points moved by the area's origin, so that
// its scratch holds what it would hold drawn on the node's target; its
// composite over the cleared texture leaves that picture unchanged.
void draw_map(MapTexture& map, const CanvasGpu& state, const RenderPlan& plan, float pan_x, float pan_y,
              const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
              const compositor::Rect& rect) {
    raster::GpuBatch batch(state.pipelines);
    emit_geometry_tris(plan, rect, batch, pan_x, pan_y,
                       {static_cast<float>(map.area.origin_x), static_cast<float>(map.area.origin_y)});
    // An empty batch records nothing, not even the clear.
    map.empty = batch.counts().tri_vertices == 0;
    if (map.empty) return;
    std::move(batch).flush(device, queue, encoder, map.view, static_cast<float>(map.area.width),
                           static_cast<float>(map.area.height), gpu::LoadOp<gpu::Color>::clear({0, 0, 0, 0}));
}

// Composites the kept texture over `target` as the batch composites its
// scratch: the same pipeline, rectangle and scissor.
void composite_map(MapTexture& map, const CanvasGpu& state, gpu::CommandEncoder& encoder,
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
        pass.set_pipeline(state.pipelines.composite);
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
    return state_for(device).pipelines;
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
        prepare_texture(map, state, device, *area, target_width, target_height);
        draw_map(map, state, *plan, pan_x, pan_y, device, queue, encoder, rect);
    }
    composite_map(*state.map, state, encoder, target);
}

}  // namespace detail

}  // namespace florvane
