/*
 * Composes one frame of the 3D layers into a single render pass with a shared depth buffer.
 * render_in uploads every present layer for the viewport's aspect and clears depth. It then draws
 * sky, voxels, meshes, billboards, glows and lines in that order. render does the same over the
 * whole target.
 */
#include "vossmer-3d/scene3d.hpp"

#include <cmath>

namespace vossmer::v3d {

void Scene3d::render(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                     const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
                     const Camera3d& camera, VoxelRenderer* voxels, std::span<Renderer3d* const> meshes,
                     SceneLayers layers) {
    render_in(device, queue, encoder, target, width, height,
              {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)}, camera, voxels, meshes,
              layers);
}

void Scene3d::render_in(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                        const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
                        Viewport viewport, const Camera3d& camera, VoxelRenderer* voxels,
                        std::span<Renderer3d* const> meshes, SceneLayers layers) {
    if (width == 0 || height == 0) return;
    const bool finite = std::isfinite(viewport.x) && std::isfinite(viewport.y) &&
                        std::isfinite(viewport.width) && std::isfinite(viewport.height);
    // Non-finite or sub-pixel viewports draw nothing, which keeps the aspect finite and non-zero.
    if (!finite || viewport.width < 1.0f || viewport.height < 1.0f) return;

    // The aspect follows the viewport, not the target: a 400 × 300 viewport in a 1920 × 1080
    // target gives 1.333.
    const float aspect = viewport.width / viewport.height;
    if (voxels) voxels->upload(queue, aspect, camera);
    for (const Renderer3d* mesh : meshes)
        mesh->upload(queue, aspect, camera);
    if (layers.billboards) layers.billboards->upload(queue, aspect, camera);
    if (layers.glows) layers.glows->upload(queue, aspect, camera);
    // The sky is drawn below but not uploaded here; its uniform keeps whatever SkyBackdrop::upload
    // last wrote.
    if (layers.lines) layers.lines->upload(queue, camera.view_proj(aspect));

    ensure_depth(depth, device, width, height);
    gpu::RenderPass pass = encoder.begin_render_pass(
        {"vossmer-3d-scene-pass",
         {gpu::RenderPassColorAttachment{target, std::nullopt, {}}},
         gpu::RenderPassDepthStencilAttachment{
             depth->view, gpu::Operations<float>{gpu::LoadOp<float>::clear(1.0f), gpu::StoreOp::Store}}});
    pass.set_viewport(viewport.x, viewport.y, viewport.width, viewport.height, 0.0f, 1.0f);
    // Without a scissor rectangle nothing is drawn, but the pass still clears the depth buffer.
    if (const std::optional<ScissorRect> scissor = scissor_for(viewport, width, height)) {
        pass.set_scissor_rect(scissor->x, scissor->y, scissor->width, scissor->height);
        // The sky goes first because it ignores depth and writes none, so every later layer draws
        // over it.
        if (layers.sky) layers.sky->draw(pass);
        if (voxels) voxels->draw(pass);
        for (const Renderer3d* mesh : meshes)
            mesh->draw(pass);
        if (layers.billboards) layers.billboards->draw(pass);
        if (layers.glows) layers.glows->draw(pass);
        if (layers.lines) layers.lines->draw(pass);
    }
    pass.end();
}

}  // namespace vossmer::v3d
