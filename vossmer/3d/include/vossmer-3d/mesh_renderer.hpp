#pragma once
// Draws one indexed triangle mesh of Vertex3d with flat, per-facet lighting
// from an ambient colour and up to 8 point lights, in a pass of its own
// (`render`) or in one someone else opened (`draw`). Both faces of every
// triangle are drawn and lit on the side facing the eye.

#include <vossmer-3d/camera.hpp>
#include <vossmer-3d/depth.hpp>
#include <vossmer-3d/error.hpp>
#include <vossmer-3d/mesh.hpp>
#include <vossmer-3d/uniforms.hpp>
#include <vossmer-3d/voxel_scene.hpp>

#include <vossmer-gpu/gpu.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

namespace vossmer::v3d {

inline constexpr std::size_t kMaxMeshLights = 8;

// The mesh shader's block (read-only storage, std140): view-projection, model,
// the eye with the light count in w, the ambient colour (w 0), then per light
// slot the position with the range in w and the colour with w 0; an empty slot
// holds (0, 0, 0, 1) and (0, 0, 0, 0). Only the first 8 lights are packed.
using Uniforms = UniformBlock<416>;
Uniforms pack_uniforms(const Mat4& view_proj, const Mat4& model, Vec3 eye, Vec3 ambient,
                       std::span<const PointLight> lights);

class Renderer3d {
  public:
    // The unit cube.
    static Renderer3d create(const gpu::Device& device, gpu::TextureFormat format);
    // Refuses more than 65,536 vertices and an index not below the vertex
    // count (the GPU layer does not bound vertex fetches).
    [[nodiscard]] static std::expected<Renderer3d, Error3d> with_mesh(const gpu::Device& device,
                                                                      gpu::TextureFormat format,
                                                                      std::span<const Vertex3d> vertices,
                                                                      std::span<const std::uint16_t> indices);

    // New immutable buffers for new geometry; a refused mesh (as in
    // `with_mesh`) keeps the old one. Empty geometry keeps no buffers and draws
    // nothing.
    [[nodiscard]] std::expected<void, Error3d> set_geometry(const gpu::Device& device,
                                                            std::span<const Vertex3d> vertices,
                                                            std::span<const std::uint16_t> indices);

    // Writes the whole block for this aspect ratio and camera.
    void upload(const gpu::Queue& queue, float aspect, const Camera3d& camera) const;
    // Records the mesh into an open pass with a Depth32Float attachment; the
    // caller uploads. An index count that is not a multiple of 3 draws its
    // complete triangles.
    void draw(gpu::RenderPass& pass) const;
    // The mesh alone over the target's contents, with the renderer's own depth
    // buffer cleared; nothing for a zero-sized target.
    void render(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
                const Camera3d& camera);

    // Set by the owner between frames.
    Mat4 model = Mat4::identity();
    std::vector<PointLight> lights;  // position, colour and range of the first 8
    Vec3 ambient{1.0f, 1.0f, 1.0f};

    // GPU objects.
    gpu::Buffer vbuf;  // "vossmer-3d-vbuf"; none for empty geometry
    gpu::Buffer ibuf;  // "vossmer-3d-ibuf"
    std::uint32_t index_count = 0;
    std::uint32_t vertex_count = 0;
    gpu::Buffer ubuf;  // "vossmer-3d-ubuf", 416 bytes
    gpu::BindGroup bind_group;
    gpu::RenderPipeline pipeline;
    std::optional<DepthBuffer> depth;

  private:
    Renderer3d() = default;
};

}  // namespace vossmer::v3d
