#include "florvane-voxel/view3d.hpp"

#include <algorithm>
#include <cstdio>

namespace florvane {

namespace v3d = vossmer::v3d;

v3d::VoxelLook view3d_look() {
    v3d::VoxelLook look;
    look.fog_density = 0.004f;
    look.god_rays = 0.0f;
    look.sky_zenith = {44, 62, 104};
    look.sky_horizon = {150, 168, 196};
    look.sun_dir = {0.45058614f, 0.82106811f, 0.35045588f};
    return look;
}

View3d View3d::create(std::uint32_t width, std::uint32_t depth, std::uint32_t height) {
    return View3d{v3d::VoxelGrid({width, std::max<std::uint32_t>(height, 2), depth}),
                  ColumnCache(width, depth),
                  {},
                  std::nullopt,
                  false,
                  {}};
}

void View3d::revoxelize(const World& world, const ZWeights& weights, const VoxelParams& params) {
    const std::uint64_t changed = cache.apply(grid, world, weights, params);
    entities = lemming_entities(world, weights, params).entities;
    if (changed > 0) dirty = true;
}

void View3d::render(const vossmer::gpu::Device& device, const vossmer::gpu::Queue& queue,
                    vossmer::gpu::CommandEncoder& encoder, const vossmer::gpu::TextureView& target,
                    std::uint32_t target_width, std::uint32_t target_height, v3d::Viewport pane,
                    const v3d::Camera3d& camera) {
    if (!renderer || !(renderer->device == device)) {
        renderer.reset();
        if (refused_device && refused_device == device) return;
        auto made = v3d::VoxelRenderer::create(device, queue, vossmer::gpu::TextureFormat::Rgba8Unorm, grid);
        if (!made) {
            const std::string_view why = v3d::describe(made.error());
            std::fprintf(stderr, "florvane-voxel: vista 3D: %.*s\n", static_cast<int>(why.size()),
                         why.data());
            refused_device = device;
            return;
        }
        renderer.emplace(std::move(*made));
        renderer->look = view3d_look();
        grid.dirty.reset();
        dirty = false;
    } else if (dirty) {
        (void)renderer->sync(device, queue, grid);
        dirty = false;
    }
    renderer->entities = entities;
    renderer->render_in(device, queue, encoder, target, target_width, target_height, pane, camera);
}

void revoxelize_world(View3dMutex& view, const World& live, const Palette& palette) {
    const VoxelParams params{palette, 48, 2, 0.35f};
    const ZWeights weights{1, 0, 0, 0, 0};
    const View3dMutex::Lock lock = view.lock();
    if (view.is_broken()) return;
    lock->revoxelize(live, weights, params);
}

void paint_view3d(View3dMutex& view, const vossmer::gpu::Device& device, const vossmer::gpu::Queue& queue,
                  vossmer::gpu::CommandEncoder& encoder, const vossmer::gpu::TextureView& target,
                  std::uint32_t target_width, std::uint32_t target_height, v3d::Viewport pane,
                  const v3d::Camera3d& camera) {
    const View3dMutex::Lock lock = view.lock();
    if (view.is_broken()) return;
    lock->render(device, queue, encoder, target, target_width, target_height, pane, camera);
}

}  // namespace florvane
