#pragma once
// One frame of a 3D view in one render pass over a shared depth buffer, so
// voxels, meshes and sprites hide one another correctly: an optional sky
// backdrop, the voxel renderer, the mesh renderers in list order, then the
// optional cut-out billboards, glows and lines, all inside a viewport of the
// target. Every drawer belongs to the device it was made on: after a device
// loss its owner makes it again on the new device (the depth buffers follow by
// themselves).

#include <vossmer-3d/billboards.hpp>
#include <vossmer-3d/camera.hpp>
#include <vossmer-3d/depth.hpp>
#include <vossmer-3d/lines3d.hpp>
#include <vossmer-3d/mesh_renderer.hpp>
#include <vossmer-3d/sky.hpp>
#include <vossmer-3d/viewport.hpp>
#include <vossmer-3d/voxel_renderer.hpp>

#include <vossmer-gpu/gpu.hpp>

#include <cstdint>
#include <optional>
#include <span>

namespace vossmer::v3d {

// Drawers that share the scene's pass besides the voxels and meshes. The scene
// uploads the billboards, glows and lines for its aspect and camera; the sky's
// parameters are the caller's to upload.
struct SceneLayers {
    const SkyBackdrop* sky = nullptr;
    const Billboards* billboards = nullptr;
    const Glows* glows = nullptr;
    const Lines3d* lines = nullptr;
};

class Scene3d {
  public:
    // `render_in` over the whole target.
    void render(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
                const Camera3d& camera, VoxelRenderer* voxels, std::span<Renderer3d* const> meshes,
                SceneLayers layers = {});

    // Skips a zero-sized target and a viewport below one pixel on a side or
    // with a component that is not finite. Otherwise uploads (voxels, meshes
    // in order, then the layers) with the viewport's aspect, clears the depth
    // buffer (full target size) and draws inside the viewport, clipped to the
    // target; an empty clip still clears depth.
    void render_in(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                   const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
                   Viewport viewport, const Camera3d& camera, VoxelRenderer* voxels,
                   std::span<Renderer3d* const> meshes, SceneLayers layers = {});

    std::optional<DepthBuffer> depth;
};

}  // namespace vossmer::v3d
