/*
 * Draws one indexed, vertex-coloured mesh with a model matrix, an ambient colour and point lights.
 * pack_uniforms lays these out in a Uniforms block held in a read-only storage buffer. with_mesh
 * checks the mesh and builds the pipeline, and set_geometry replaces the vertex and index buffers.
 * upload writes the block for a camera and aspect, and draw issues the indexed draw in a caller's
 * pass. render runs upload and draw in a pass of its own, using a depth buffer from ensure_depth.
 */
#include "vossmer-3d/mesh_renderer.hpp"

#include <suite-base/check.hpp>

#include <algorithm>

#include "vossmer-3d/shaders.hpp"

namespace vossmer::v3d {

namespace shaders = vossmer_3d_shaders;

namespace {

void put(Uniforms& block, std::size_t offset, Vec4 v) {
    block.words[offset / 4] = v.x;
    block.words[offset / 4 + 1] = v.y;
    block.words[offset / 4 + 2] = v.z;
    block.words[offset / 4 + 3] = v.w;
}

// Byte view of the block's float words in host order, for queue.write_buffer.
std::span<const std::uint8_t> bytes_of(const Uniforms& block) {
    return {reinterpret_cast<const std::uint8_t*>(block.words.data()), block.words.size() * 4};
}

[[nodiscard]] std::expected<void, Error3d> check_mesh(std::span<const Vertex3d> vertices,
                                                      std::span<const std::uint16_t> indices) {
    // Rejects more vertices than kMaxMeshVertices, then any index that isn't below the vertex
    // count; an empty index list passes.
    if (vertices.size() > kMaxMeshVertices) return std::unexpected(Error3d::TooManyVertices);
    for (std::uint16_t i : indices)
        if (i >= vertices.size()) return std::unexpected(Error3d::IndexOutOfRange);
    return {};
}

}  // namespace

// Byte layout: view_proj at 0, model at 64, eye with the light count in w at 128, ambient at 144.
// Each light's position and range go at 160 + 16 i, and its colour at 288 + 16 i.
Uniforms pack_uniforms(const Mat4& view_proj, const Mat4& model, Vec3 eye, Vec3 ambient,
                       std::span<const PointLight> lights) {
    Uniforms block;
    std::copy(view_proj.m.begin(), view_proj.m.end(), block.words.begin());
    std::copy(model.m.begin(), model.m.end(), block.words.begin() + 16);
    // Lights past kMaxMeshLights are dropped.
    const std::size_t count = std::min(lights.size(), kMaxMeshLights);
    put(block, 128, {eye.x, eye.y, eye.z, static_cast<float>(count)});
    put(block, 144, {ambient.x, ambient.y, ambient.z, 0.0f});
    for (std::size_t i = 0; i < kMaxMeshLights; ++i) {
        if (i < count) {
            const PointLight& l = lights[i];
            put(block, 160 + 16 * i, {l.pos.x, l.pos.y, l.pos.z, l.range});
            put(block, 288 + 16 * i, {l.color.x, l.color.y, l.color.z, 0.0f});
        } else {
            // Unused slots get a zero position and a range of 1; their colour slot isn't written
            // here.
            put(block, 160 + 16 * i, {0.0f, 0.0f, 0.0f, 1.0f});
        }
    }
    return block;
}

Renderer3d Renderer3d::create(const gpu::Device& device, gpu::TextureFormat format) {
    const Mesh unit = cube();
    auto made = with_mesh(device, format, unit.vertices, unit.indices);
    // The unit cube's eight vertices and its indices 0 to 7 are expected to pass check_mesh.
    suite::check(made.has_value(), "Renderer3d: the unit cube is a valid mesh");
    return std::move(*made);
}

std::expected<Renderer3d, Error3d> Renderer3d::with_mesh(const gpu::Device& device, gpu::TextureFormat format,
                                                         std::span<const Vertex3d> vertices,
                                                         std::span<const std::uint16_t> indices) {
    // The mesh is checked before any GPU object is made, so a bad mesh creates nothing on the
    // device.
    if (auto ok = check_mesh(vertices, indices); !ok) return std::unexpected(ok.error());
    Renderer3d r;
    const gpu::BindGroupLayout bgl = device.create_bind_group_layout(
        {"vossmer-3d-bgl",
         {{0, gpu::ShaderStages::vertex_fragment,
           gpu::BufferBindingLayout{gpu::BufferBindingType::ReadOnlyStorage}}}});
    const gpu::ShaderModule vs = device.create_shader_module({"vossmer-3d-shader", shaders::mesh_vert});
    const gpu::ShaderModule fs = device.create_shader_module({"vossmer-3d-shader", shaders::mesh_frag});
    const gpu::PipelineLayout layout = device.create_pipeline_layout({"vossmer-3d-pl", {bgl}});
    // 24-byte vertices with position at 0 and colour at 12, matching Vertex3d::write_to. The mesh
    // is drawn opaque, depth-tested with Less, and writes depth.
    r.pipeline = device.create_render_pipeline(
        {.label = "vossmer-3d-pipeline",
         .layout = layout,
         .vertex = {vs,
                    "main",
                    {{24,
                      gpu::VertexStepMode::Vertex,
                      {{gpu::VertexFormat::Float32x3, 0, 0}, {gpu::VertexFormat::Float32x3, 12, 1}}}}},
         .primitive = {},
         .depth_stencil = gpu::DepthStencilState{.format = gpu::TextureFormat::Depth32Float,
                                                 .depth_write_enabled = true,
                                                 .depth_compare = gpu::CompareFunction::Less},
         .multisample = {},
         .fragment = gpu::FragmentState{
             fs, "main", {gpu::ColorTargetState{format, std::nullopt, gpu::ColorWrites::all}}}});
    // Read-only storage rather than a uniform buffer, as the voxel renderer's
    // blocks: the light loop's bound would make a software driver recompile
    // the shader at every write of a uniform buffer.
    r.ubuf = device.create_buffer(
        {"vossmer-3d-ubuf", sizeof(Uniforms), gpu::BufferUsages::storage | gpu::BufferUsages::copy_dst});
    r.bind_group = device.create_bind_group({"vossmer-3d-bg", bgl, {{0, gpu::BufferBinding{r.ubuf}}}});
    (void)r.set_geometry(device, vertices, indices);
    return r;
}

std::expected<void, Error3d> Renderer3d::set_geometry(const gpu::Device& device,
                                                      std::span<const Vertex3d> vertices,
                                                      std::span<const std::uint16_t> indices) {
    if (auto ok = check_mesh(vertices, indices); !ok) return ok;
    // Counts are stored before the empty check; draw skips when either buffer is missing or
    // index_count is zero.
    vertex_count = static_cast<std::uint32_t>(vertices.size());
    index_count = static_cast<std::uint32_t>(indices.size());
    if (vertices.empty() || indices.empty()) {
        vbuf = {};
        ibuf = {};
        return {};
    }
    std::vector<std::uint8_t> vbytes;
    vbytes.reserve(24 * vertices.size());
    for (const Vertex3d& v : vertices)
        v.write_to(vbytes);
    std::vector<std::uint8_t> ibytes;
    ibytes.reserve(2 * indices.size());
    // Two bytes per index, low byte first.
    for (std::uint16_t i : indices) {
        ibytes.push_back(static_cast<std::uint8_t>(i));
        ibytes.push_back(static_cast<std::uint8_t>(i >> 8));
    }
    // Each call creates new buffers, which replace the previous ones in the members.
    vbuf = device.create_buffer_init("vossmer-3d-vbuf", gpu::BufferUsages::vertex, vbytes);
    ibuf = device.create_buffer_init("vossmer-3d-ibuf", gpu::BufferUsages::index, ibytes);
    return {};
}

// The aspect comes from the caller, so Scene3d can pass a viewport's aspect instead of the
// target's.
void Renderer3d::upload(const gpu::Queue& queue, float aspect, const Camera3d& camera) const {
    queue.write_buffer(ubuf, 0,
                       bytes_of(pack_uniforms(camera.view_proj(aspect), model, camera.eye, ambient, lights)));
}

void Renderer3d::draw(gpu::RenderPass& pass) const {
    if (!vbuf || !ibuf || index_count == 0) return;
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, bind_group);
    pass.set_vertex_buffer(0, vbuf);
    pass.set_index_buffer(ibuf, gpu::IndexFormat::Uint16);
    pass.draw_indexed(index_count);
}

void Renderer3d::render(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                        const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
                        const Camera3d& camera) {
    // A zero-sized target would give a zero or infinite aspect and an empty depth texture, so
    // nothing is done.
    if (width == 0 || height == 0) return;
    upload(queue, static_cast<float>(width) / static_cast<float>(height), camera);
    ensure_depth(depth, device, width, height);
    // Depth is cleared to 1.0 on each call, so the Less test starts fresh; the colour attachment's
    // operations are left at their defaults.
    gpu::RenderPass pass = encoder.begin_render_pass(
        {"vossmer-3d-pass",
         {gpu::RenderPassColorAttachment{target, std::nullopt, {}}},
         gpu::RenderPassDepthStencilAttachment{
             depth->view, gpu::Operations<float>{gpu::LoadOp<float>::clear(1.0f), gpu::StoreOp::Store}}});
    draw(pass);
    pass.end();
}

}  // namespace vossmer::v3d
