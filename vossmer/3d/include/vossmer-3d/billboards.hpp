#pragma once
// Camera-facing textured quads, drawn instanced from one RGBA atlas into a pass
// someone else opened with a Depth32Float attachment: `Glows` add their light
// to what is behind them and never hide anything; `Billboards` are hard-edged
// cut-outs that write depth like solid geometry.

#include <vossmer-3d/camera.hpp>
#include <vossmer-3d/error.hpp>
#include <vossmer-3d/uniforms.hpp>

#include <vossmer-gpu/gpu.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vossmer::v3d {

// One sprite: its quad's centre and size in world units, the atlas rectangle
// (top-left, bottom-right) and an RGBA factor on the sampled colour.
struct Billboard {
    Vec3 center;
    std::array<float, 2> size{};
    std::array<float, 2> uv_min{};
    std::array<float, 2> uv_max{};
    Vec4 tint;

    // Appends 52 bytes: center, size, uv_min, uv_max, tint, little-endian floats.
    void write_to(std::vector<std::uint8_t>& out) const;
    bool operator==(const Billboard&) const = default;
};

// The camera's right and up vectors the quads are spanned by: right =
// normalised cross(forward, camera up), up = cross(right, forward); a
// degenerate direction (eye on the target, up along the view) gives zeros.
struct CameraBasis {
    Vec3 right;
    Vec3 up;
    bool operator==(const CameraBasis&) const = default;
};
CameraBasis camera_basis(const Camera3d& camera);

// View-projection, right (w 0), up (w 0).
using SpriteUniform = UniformBlock<96>;
SpriteUniform pack_sprite_uniform(float aspect, const Camera3d& camera);

// What both drawers are made of; `prefix` names their GPU objects.
class SpriteDrawer {
  public:
    void upload(const gpu::Queue& queue, float aspect, const Camera3d& camera) const;
    // Replaces the atlas (RGBA8, rows top to bottom); a refused image keeps the
    // previous one.
    [[nodiscard]] std::expected<void, Error3d> set_atlas(const gpu::Device& device, const gpu::Queue& queue,
                                                         std::uint32_t width, std::uint32_t height,
                                                         std::span<const std::uint8_t> rgba);
    // Six vertices per instance; nothing without an atlas or instances.
    void draw(gpu::RenderPass& pass) const;

    std::string prefix;  // "vossmer-3d-glow" or "vossmer-3d-bb"
    gpu::RenderPipeline pipeline;
    gpu::Buffer ubuf;  // 96 bytes
    gpu::BindGroup uniform_bind_group;
    gpu::BindGroupLayout texture_layout;
    gpu::Sampler sampler;
    std::optional<gpu::BindGroup> atlas_bind_group;
    gpu::Buffer instances;  // none when empty
    std::uint32_t instance_count = 0;

  protected:
    SpriteDrawer() = default;
    enum class Kind : std::uint8_t { Glow, Cutout };
    static SpriteDrawer make(const gpu::Device& device, gpu::TextureFormat format, Kind kind);
    void set_instances(const gpu::Device& device, std::span<const Billboard> sprites);
};

// Additive (premultiplied output), LessEqual, no depth writes.
class Glows : public SpriteDrawer {
  public:
    static Glows create(const gpu::Device& device, gpu::TextureFormat format);
    void set_glows(const gpu::Device& device, std::span<const Billboard> glows) {
        set_instances(device, glows);
    }
};

// Opaque where the tinted texel's alpha is at least 0.5, discarded below; Less
// with depth writes.
class Billboards : public SpriteDrawer {
  public:
    static Billboards create(const gpu::Device& device, gpu::TextureFormat format);
    void set_billboards(const gpu::Device& device, std::span<const Billboard> billboards) {
        set_instances(device, billboards);
    }

  private:
    Billboards() = default;
};

}  // namespace vossmer::v3d
