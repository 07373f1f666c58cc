/*
 * Draws coloured 3D line segments. create builds the pipeline and a 64-byte uniform that holds one
 * view-projection matrix. set_lines packs vertices into a fresh vertex buffer, upload writes the
 * matrix, and draw issues the line list. draw runs inside a pass that already has a Depth32Float
 * attachment, as Scene3d::render_in provides.
 */
#include "vossmer-3d/lines3d.hpp"

#include <vossmer-3d/mesh.hpp>

#include "vossmer-3d/shaders.hpp"

namespace vossmer::v3d {

namespace shaders = vossmer_3d_shaders;

// 28 bytes per vertex, position then RGBA, little-endian, matching the pipeline's stride and its
// attribute offsets 0 and 12.
void LineVertex::write_to(std::vector<std::uint8_t>& out) const {
    for (float f : {pos.x, pos.y, pos.z, color.x, color.y, color.z, color.w})
        append_f32(out, f);
}

Lines3d Lines3d::create(const gpu::Device& device, gpu::TextureFormat format) {
    Lines3d l;
    const gpu::BindGroupLayout bgl = device.create_bind_group_layout(
        {"vossmer-3d-lines-uniform-layout",
         {{0, gpu::ShaderStages::vertex_fragment, gpu::BufferBindingLayout{}}}});
    const gpu::ShaderModule vs =
        device.create_shader_module({"vossmer-3d-lines-shader", shaders::lines_vert});
    const gpu::ShaderModule fs =
        device.create_shader_module({"vossmer-3d-lines-shader", shaders::lines_frag});
    const gpu::PipelineLayout layout = device.create_pipeline_layout({"vossmer-3d-lines-pl", {bgl}});
    // Consecutive vertex pairs form segments. Lines are depth-tested with LessEqual but write no
    // depth, and they are alpha-blended, so lines never hide one another through the depth buffer.
    l.pipeline = device.create_render_pipeline(
        {.label = "vossmer-3d-lines-pipeline",
         .layout = layout,
         .vertex = {vs,
                    "main",
                    {{28,
                      gpu::VertexStepMode::Vertex,
                      {{gpu::VertexFormat::Float32x3, 0, 0}, {gpu::VertexFormat::Float32x4, 12, 1}}}}},
         .primitive = {.topology = gpu::PrimitiveTopology::LineList},
         .depth_stencil = gpu::DepthStencilState{.format = gpu::TextureFormat::Depth32Float,
                                                 .depth_write_enabled = false,
                                                 .depth_compare = gpu::CompareFunction::LessEqual},
         .multisample = {},
         .fragment = gpu::FragmentState{
             fs,
             "main",
             {gpu::ColorTargetState{format, gpu::BlendState::alpha_blending(), gpu::ColorWrites::all}}}});
    // Sized for one 4 × 4 float matrix.
    l.ubuf = device.create_buffer(
        {"vossmer-3d-lines-uniform", 64, gpu::BufferUsages::uniform | gpu::BufferUsages::copy_dst});
    l.bind_group =
        device.create_bind_group({"vossmer-3d-lines-uniform-bg", bgl, {{0, gpu::BufferBinding{l.ubuf}}}});
    return l;
}

void Lines3d::set_lines(const gpu::Device& device, std::span<const LineVertex> vertices) {
    // The count is stored even when empty; draw checks the buffer as well.
    vertex_count = static_cast<std::uint32_t>(vertices.size());
    if (vertices.empty()) {
        vbuf = {};
        return;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(28 * vertices.size());
    for (const LineVertex& v : vertices)
        v.write_to(bytes);
    vbuf = device.create_buffer_init("vossmer-3d-lines-vbuf",
                                     gpu::BufferUsages::vertex | gpu::BufferUsages::copy_dst, bytes);
}

void Lines3d::upload(const gpu::Queue& queue, const Mat4& view_proj) const {
    // Copies the matrix's 16 floats as raw bytes in host order.
    queue.write_buffer(ubuf, 0, {reinterpret_cast<const std::uint8_t*>(view_proj.m.data()), 64});
}

void Lines3d::draw(gpu::RenderPass& pass) const {
    // Fewer than two vertices make no segment.
    if (!vbuf || vertex_count < 2) return;
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, bind_group);
    pass.set_vertex_buffer(0, vbuf);
    pass.draw(vertex_count, 1);
}

}  // namespace vossmer::v3d
