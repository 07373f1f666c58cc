#include "florvane-voxel/view3d.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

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
                  {},
                  0,
                  std::nullopt};
}

void View3d::revoxelize(const World& world, const ZWeights& weights, const VoxelParams& params) {
    const std::uint64_t changed = cache.apply(grid, world, weights, params);
    std::vector<v3d::Entity> boxes = lemming_entities(world, weights, params).entities;
    if (changed > 0 || boxes != entities) ++content;
    entities = std::move(boxes);
    if (changed > 0) dirty = true;
}

namespace {

// A texture of the box's size the renderer can draw into and a frame can copy
// from.
KeptPicture kept_picture(const vossmer::gpu::Device& device, vossmer::gpu::ScissorRect box) {
    vossmer::gpu::Texture texture = device.create_texture(
        {"florvane-view3d-picture",
         {box.width, box.height, 1},
         1,
         1,
         vossmer::gpu::TextureDimension::D2,
         vossmer::gpu::TextureFormat::Rgba8Unorm,
         vossmer::gpu::TextureUsages::render_attachment | vossmer::gpu::TextureUsages::copy_src});
    vossmer::gpu::TextureView view = texture.create_view();
    return {std::move(texture), std::move(view), box, {}, {}, 0};
}

bool finite_pane(v3d::Viewport pane) {
    return std::isfinite(pane.x) && std::isfinite(pane.y) && std::isfinite(pane.width) &&
           std::isfinite(pane.height) && pane.width >= 1.0f && pane.height >= 1.0f;
}

}  // namespace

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
        picture.reset();
    } else if (dirty) {
        (void)renderer->sync(device, queue, grid);
        dirty = false;
    }
    renderer->entities = entities;

    const vossmer::gpu::Texture whole = target.texture();
    const bool copyable = whole && whole.format() == vossmer::gpu::TextureFormat::Rgba8Unorm &&
                          contains(whole.usage(), vossmer::gpu::TextureUsages::copy_dst);
    const std::optional<v3d::ScissorRect> box =
        finite_pane(pane) ? v3d::scissor_for(pane, target_width, target_height) : std::nullopt;
    if (!copyable || !box) {
        picture.reset();
        renderer->render_in(device, queue, encoder, target, target_width, target_height, pane, camera);
        return;
    }
    if (!picture || !(picture->box == *box)) picture = kept_picture(device, *box);
    if (!(picture->pane == pane) || !(picture->camera == camera) || picture->content != content) {
        // The pane at the same place over the picture's pixels as over the
        // target's, so that both are drawn alike.
        const v3d::Viewport shifted{pane.x - static_cast<float>(box->x), pane.y - static_cast<float>(box->y),
                                    pane.width, pane.height};
        renderer->render_in(device, queue, encoder, picture->view, box->width, box->height, shifted, camera);
        picture->pane = pane;
        picture->camera = camera;
        picture->content = content;
    }
    encoder.copy_texture_to_texture({picture->texture}, {whole, 0, {box->x, box->y, 0}},
                                    {box->width, box->height, 1});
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
