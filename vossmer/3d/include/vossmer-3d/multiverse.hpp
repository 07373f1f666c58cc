#pragma once
// Several voxel worlds side by side, one shown at a time. Each dimension keeps
// its own voxel renderer from its first display on, so switching back costs no
// rebuild; later changes to a grid reach the screen only when its owner syncs
// the renderer.

#include <vossmer-3d/camera.hpp>
#include <vossmer-3d/rgb.hpp>
#include <vossmer-3d/voxel_grid.hpp>
#include <vossmer-3d/voxel_renderer.hpp>
#include <vossmer-3d/voxel_scene.hpp>

#include <vossmer-gpu/gpu.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vossmer::v3d {

struct Dimension {
    std::string name{};
    VoxelGrid grid;
    std::vector<Entity> entities{};
    std::optional<VoxelRenderer> renderer{};  // made on first display
    // Copied into the renderer's look every frame.
    float fog_density = VoxelLook{}.fog_density;
    float god_rays = VoxelLook{}.god_rays;
    Rgb sky_zenith = VoxelLook{}.sky_zenith;
    Rgb sky_horizon = VoxelLook{}.sky_horizon;
    Vec3 sun_dir = VoxelLook{}.sun_dir;
    Rgb sky{};  // the dimension's own colour, reported by `skies`
    // The device that refused to make a renderer; it is not asked again.
    gpu::Device refused_device{};

    // Replaces the entities and hands the dimension back.
    Dimension with_entities(std::vector<Entity> boxes) && {
        entities = std::move(boxes);
        return std::move(*this);
    }
};

struct Multiverse {
    std::vector<Dimension> dimensions;
    std::size_t active = 0;
    gpu::TextureFormat format = gpu::TextureFormat::Rgba8Unorm;

    std::vector<std::string> names() const;
    std::vector<Rgb> skies() const;

    // Draws the active dimension in the voxel renderer's own pass, making its
    // renderer on the first frame (and again on another device), copying the
    // five look settings and the entities every frame. Nothing when `active`
    // is out of range.
    void render(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
                const Camera3d& camera);
};

}  // namespace vossmer::v3d
