#include "florvane-voxel/view3d.hpp"

#include <suite-base/saturate.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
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

// A texture of the target's size the renderer can draw into and a frame can
// copy from.
KeptPicture kept_picture(const vossmer::gpu::Device& device, std::uint32_t width, std::uint32_t height) {
    vossmer::gpu::Texture texture = device.create_texture(
        {"florvane-view3d-picture",
         {width, height, 1},
         1,
         1,
         vossmer::gpu::TextureDimension::D2,
         vossmer::gpu::TextureFormat::Rgba8Unorm,
         vossmer::gpu::TextureUsages::render_attachment | vossmer::gpu::TextureUsages::copy_src});
    vossmer::gpu::TextureView view = texture.create_view();
    return {std::move(texture), std::move(view), {}, {}, 0, {}, {}, {}};
}

bool whole_pixels(float v) {
    return std::isfinite(v) && std::floor(v) == v;
}

// The target pixels a pass into `pane` writes, when they are known without
// drawing; none otherwise, and none when it writes none. Only those pixels may
// be copied from the kept picture: anywhere else the picture holds its own
// (zero, or an earlier frame's) where the pass would leave the target's.
//
// The pass's scissor (`v3d::scissor_for`) is not that set. Left of or above
// the target it keeps the pane's size from the target's edge and so reaches
// past the pane's far side; on fractional coordinates its truncated corner
// takes pixels whose centres lie outside the pane. A pane on whole pixels
// covers exactly the pixels inside it, since no pixel centre lies on its edges;
// on fractional coordinates an edge can pass through centres, and whether
// those are drawn is the rasteriser's rule, which may even depend on the
// target's size (lavapipe draws a 48 × 40 pane at (0.5, 0.5) whole into a
// larger target, but leaves its top row and right column out of a 48 × 40
// one). With the sky off (fog 0) a missed ray is discarded and leaves the
// target's pixel as it was, which no picture can know. Those frames go
// straight into the target; the application's pane lies on whole pixels with
// the sky on, and keeps the picture's benefit.
std::optional<v3d::ScissorRect> written_box(v3d::Viewport pane, std::uint32_t target_width,
                                            std::uint32_t target_height, const v3d::VoxelLook& look) {
    if (!(look.fog_density > 0.0f)) return std::nullopt;
    if (!whole_pixels(pane.x) || !whole_pixels(pane.y) || !whole_pixels(pane.width) ||
        !whole_pixels(pane.height))
        return std::nullopt;
    const auto span = [](double start, double length, std::uint32_t limit) {
        const double lo = std::max(start, 0.0);
        const double hi = std::min(start + length, static_cast<double>(limit));
        return std::pair{suite::saturate_cast<std::uint32_t>(lo),
                         suite::saturate_cast<std::uint32_t>(std::max(hi - lo, 0.0))};
    };
    const auto [x, width] = span(pane.x, pane.width, target_width);
    const auto [y, height] = span(pane.y, pane.height, target_height);
    if (width == 0 || height == 0) return std::nullopt;
    return v3d::ScissorRect{x, y, width, height};
}

bool shows(const KeptPicture& picture, v3d::Viewport pane, const v3d::Camera3d& camera, std::uint64_t content,
           const v3d::VoxelRenderer& renderer) {
    return picture.pane == pane && picture.camera == camera && picture.content == content &&
           picture.look == renderer.look && picture.lights == renderer.lights &&
           picture.sers == renderer.sers;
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
                          contains(whole.usage(), vossmer::gpu::TextureUsages::copy_dst) &&
                          whole.width() == target_width && whole.height() == target_height;
    const std::optional<v3d::ScissorRect> box =
        copyable ? written_box(pane, target_width, target_height, renderer->look) : std::nullopt;
    if (!box) {
        picture.reset();
        renderer->render_in(device, queue, encoder, target, target_width, target_height, pane, camera);
        return;
    }
    if (!picture || picture->texture.width() != target_width || picture->texture.height() != target_height)
        picture = kept_picture(device, target_width, target_height);
    if (!shows(*picture, pane, camera, content, *renderer)) {
        renderer->render_in(device, queue, encoder, picture->view, target_width, target_height, pane, camera);
        picture->pane = pane;
        picture->camera = camera;
        picture->content = content;
        picture->look = renderer->look;
        picture->lights = renderer->lights;
        picture->sers = renderer->sers;
    }
    encoder.copy_texture_to_texture({picture->texture, 0, {box->x, box->y, 0}},
                                    {whole, 0, {box->x, box->y, 0}}, {box->width, box->height, 1});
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
