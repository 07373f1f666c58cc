#pragma once
// Coloured 3D line segments (consecutive vertex pairs) alpha-blended over the
// target, fading to 55 % of their alpha towards the far plane. Records into a
// pass someone else opened with a Depth32Float attachment.

#include <vossmer-3d/math.hpp>

#include <vossmer-gpu/gpu.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace vossmer::v3d {

struct LineVertex {
    Vec3 pos;
    Vec4 color;  // straight alpha

    // Appends 28 bytes: pos then color, little-endian floats.
    void write_to(std::vector<std::uint8_t>& out) const;
    bool operator==(const LineVertex&) const = default;
};

class Lines3d {
  public:
    static Lines3d create(const gpu::Device& device, gpu::TextureFormat format);
    // A new vertex buffer; an empty list releases it.
    void set_lines(const gpu::Device& device, std::span<const LineVertex> vertices);
    // The caller's view-projection, column-major, written unchanged.
    void upload(const gpu::Queue& queue, const Mat4& view_proj) const;
    // Nothing below 2 vertices; an odd last vertex draws nothing.
    void draw(gpu::RenderPass& pass) const;

    gpu::RenderPipeline pipeline;
    gpu::Buffer ubuf;  // "vossmer-3d-lines-uniform", 64 bytes
    gpu::BindGroup bind_group;
    gpu::Buffer vbuf;  // "vossmer-3d-lines-vbuf"; none when empty
    std::uint32_t vertex_count = 0;

  private:
    Lines3d() = default;
};

}  // namespace vossmer::v3d
