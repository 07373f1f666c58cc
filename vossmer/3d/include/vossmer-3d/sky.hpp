#pragma once
// A sky image behind everything, turning with the camera: wrapped on a
// cylinder (columns follow the yaw, rows the screen shifted by the pitch) or an
// equirectangular panorama on a sphere, faded to black and transparent at the
// poles. It tests depth with Always and writes none, so it belongs first in a
// pass.

#include <vossmer-3d/error.hpp>
#include <vossmer-3d/uniforms.hpp>

#include <vossmer-gpu/gpu.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>

namespace vossmer::v3d {

struct SkyParams {
    float yaw = 0;    // heading, radians
    float pitch = 0;  // elevation, radians
    float fov_x = 0;  // horizontal field of view, radians
    float aspect = 1;
    float wraps = 1;        // cylinder: image repeats per full turn
    float v_scale = 1;      // cylinder: image height per screen height
    float pitch_scale = 0;  // cylinder: image shift per radian of pitch
    float v_offset = 0;     // cylinder: constant shift
    bool spherical = false;
    bool operator==(const SkyParams&) const = default;
};

// The eight parameters in order, then mode (1 spherical, 0 cylinder) and three
// zeros.
using SkyU = UniformBlock<48>;
SkyU pack_sky_uniform(const SkyParams& params);

class SkyBackdrop {
  public:
    static SkyBackdrop create(const gpu::Device& device, gpu::TextureFormat format);
    // Replaces the image (RGBA8, rows top to bottom); a refused image keeps the
    // previous one.
    [[nodiscard]] std::expected<void, Error3d> set_texture(const gpu::Device& device, const gpu::Queue& queue,
                                                           std::uint32_t width, std::uint32_t height,
                                                           std::span<const std::uint8_t> rgba);
    void upload(const gpu::Queue& queue, const SkyParams& params) const;
    // One full-screen triangle; nothing without an image.
    void draw(gpu::RenderPass& pass) const;

    gpu::RenderPipeline pipeline;
    gpu::Buffer ubuf;  // "vossmer-3d-sky-uniform", 48 bytes
    gpu::BindGroup uniform_bind_group;
    gpu::BindGroupLayout texture_layout;
    gpu::Sampler sampler;  // repeats on u
    std::optional<gpu::BindGroup> texture_bind_group;

  private:
    SkyBackdrop() = default;
};

}  // namespace vossmer::v3d
