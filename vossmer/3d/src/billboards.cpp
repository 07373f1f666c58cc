/*
 * Builds camera-facing sprite drawers. `make` creates the layouts, pipeline, uniform buffer and
 * sampler for either cutout billboards or additive glows, which differ only in fragment shader,
 * blending and depth writes. Each frame, `upload` packs the view-projection and the camera's right
 * and up vectors into the uniform buffer. `set_atlas` binds an RGBA texture as group 1, and
 * `set_instances` rebuilds the buffer of 52-byte instance records. `draw` records nothing until
 * both an atlas and instances exist.
 */
#include "vossmer-3d/billboards.hpp"

#include <vossmer-3d/mesh.hpp>
#include <vossmer-3d/scene3d_image.hpp>

#include <algorithm>
#include <cmath>

#include "vossmer-3d/shaders.hpp"

namespace vossmer::v3d {

namespace shaders = vossmer_3d_shaders;

namespace {

// v divided by its length, or zero when 1 / length is not a positive finite number.
Vec3 normalized_or_zero(Vec3 v) {
    const float inv = 1.0f / length(v);
    // A zero vector makes inv infinite and a NaN component makes it NaN; both fail this test, so
    // degenerate input yields (0, 0, 0) instead of spreading NaN.
    if (!(std::isfinite(inv) && inv > 0.0f)) return {};
    return inv * v;
}

}  // namespace

void Billboard::write_to(std::vector<std::uint8_t>& out) const {
    // 13 floats make 52 bytes, matching the pipeline's stride and offsets: centre at 0, size at
    // 12, uv_min at 20, uv_max at 28, tint at 36.
    for (float f : {center.x, center.y, center.z, size[0], size[1], uv_min[0], uv_min[1], uv_max[0],
                    uv_max[1], tint.x, tint.y, tint.z, tint.w})
        append_f32(out, f);
}

CameraBasis camera_basis(const Camera3d& camera) {
    const Vec3 forward = normalized_or_zero(camera.target - camera.eye);
    // When up is parallel to forward, the cross product is zero, so right and the derived up both
    // come out zero.
    const Vec3 right = normalized_or_zero(cross(forward, camera.up));
    // Up is recomputed from right and forward so that it is perpendicular to both, whatever
    // camera.up leans towards.
    return {right, cross(right, forward)};
}

SpriteUniform pack_sprite_uniform(float aspect, const Camera3d& camera) {
    SpriteUniform block;
    const Mat4 vp = camera.view_proj(aspect);
    // The 16 matrix floats fill words 0–15 (bytes 0–63).
    std::copy(vp.m.begin(), vp.m.end(), block.words.begin());
    const CameraBasis basis = camera_basis(camera);
    // Right takes bytes 64–75 and up bytes 80–91; words 19 and 23 are skipped so that each vector
    // starts on a 16-byte boundary.
    block.words[16] = basis.right.x;
    block.words[17] = basis.right.y;
    block.words[18] = basis.right.z;
    block.words[20] = basis.up.x;
    block.words[21] = basis.up.y;
    block.words[22] = basis.up.z;
    return block;
}

SpriteDrawer SpriteDrawer::make(const gpu::Device& device, gpu::TextureFormat format, Kind kind) {
    SpriteDrawer d;
    const bool glow = kind == Kind::Glow;
    d.prefix = glow ? "vossmer-3d-glow" : "vossmer-3d-bb";
    const std::string& p = d.prefix;
    const gpu::BindGroupLayout uniform_layout = device.create_bind_group_layout(
        {p + "-uniform-layout", {{0, gpu::ShaderStages::vertex, gpu::BufferBindingLayout{}}}});
    d.texture_layout =
        device.create_bind_group_layout({p + "-tex-layout",
                                         {{0, gpu::ShaderStages::fragment, gpu::TextureBindingLayout{}},
                                          {1, gpu::ShaderStages::fragment, gpu::SamplerBindingLayout{}}}});
    const gpu::ShaderModule vs = device.create_shader_module({p + "-shader", shaders::sprite_vert});
    const gpu::ShaderModule fs =
        device.create_shader_module({p + "-shader", glow ? shaders::glow_frag : shaders::billboard_frag});
    const gpu::PipelineLayout layout =
        device.create_pipeline_layout({p + "-pl", {uniform_layout, d.texture_layout}});
    // Glows add source to destination for both colour and alpha; cutouts get no blend state and
    // overwrite the target.
    const gpu::BlendComponent add{gpu::BlendFactor::One, gpu::BlendFactor::One, gpu::BlendOperation::Add};
    std::optional<gpu::BlendState> blend;
    if (glow) blend = gpu::BlendState{add, add};
    // Cutouts write depth and test Less. Glows test LessEqual without writing, so solid geometry
    // in front hides them, but they never hide each other or anything drawn later.
    d.pipeline = device.create_render_pipeline(
        {.label = p + "-pipeline",
         .layout = layout,
         .vertex = {vs,
                    "main",
                    {{52,
                      gpu::VertexStepMode::Instance,
                      {{gpu::VertexFormat::Float32x3, 0, 0},
                       {gpu::VertexFormat::Float32x2, 12, 1},
                       {gpu::VertexFormat::Float32x2, 20, 2},
                       {gpu::VertexFormat::Float32x2, 28, 3},
                       {gpu::VertexFormat::Float32x4, 36, 4}}}}},
         .primitive = {},
         .depth_stencil = gpu::DepthStencilState{.format = gpu::TextureFormat::Depth32Float,
                                                 .depth_write_enabled = !glow,
                                                 .depth_compare = glow ? gpu::CompareFunction::LessEqual
                                                                       : gpu::CompareFunction::Less},
         .multisample = {},
         .fragment =
             gpu::FragmentState{fs, "main", {gpu::ColorTargetState{format, blend, gpu::ColorWrites::all}}}});
    d.ubuf = device.create_buffer(
        {p + "-uniform", sizeof(SpriteUniform), gpu::BufferUsages::uniform | gpu::BufferUsages::copy_dst});
    d.uniform_bind_group =
        device.create_bind_group({p + "-uniform-bg", uniform_layout, {{0, gpu::BufferBinding{d.ubuf}}}});
    // Clamp-to-edge stops linear filtering at a sprite's border from sampling the opposite edge of
    // the atlas.
    d.sampler = device.create_sampler({.label = p + "-sampler",
                                       .address_mode_u = gpu::AddressMode::ClampToEdge,
                                       .address_mode_v = gpu::AddressMode::ClampToEdge,
                                       .address_mode_w = gpu::AddressMode::ClampToEdge,
                                       .mag_filter = gpu::FilterMode::Linear,
                                       .min_filter = gpu::FilterMode::Linear,
                                       .mipmap_filter = gpu::FilterMode::Nearest});
    return d;
}

void SpriteDrawer::upload(const gpu::Queue& queue, float aspect, const Camera3d& camera) const {
    const SpriteUniform block = pack_sprite_uniform(aspect, camera);
    queue.write_buffer(ubuf, 0, {reinterpret_cast<const std::uint8_t*>(block.words.data()), sizeof(block)});
}

std::expected<void, Error3d> SpriteDrawer::set_atlas(const gpu::Device& device, const gpu::Queue& queue,
                                                     std::uint32_t width, std::uint32_t height,
                                                     std::span<const std::uint8_t> rgba) {
    auto texture = make_rgba8_texture(device, queue, prefix + "-atlas", width, height, rgba);
    // On failure the previous atlas bind group is kept, so sprites go on drawing with the old
    // atlas.
    if (!texture) return std::unexpected(texture.error());
    atlas_bind_group = device.create_bind_group(
        {prefix + "-atlas-bg", texture_layout, {{0, texture->create_view()}, {1, sampler}}});
    return {};
}

void SpriteDrawer::set_instances(const gpu::Device& device, std::span<const Billboard> sprites) {
    // The count is set before the empty check, so an empty list leaves it at 0 and `draw` skips.
    instance_count = static_cast<std::uint32_t>(sprites.size());
    if (sprites.empty()) {
        instances = {};
        return;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(52 * sprites.size());
    for (const Billboard& b : sprites)
        b.write_to(bytes);
    // Each call allocates a new vertex buffer sized to exactly these sprites.
    instances = device.create_buffer_init(prefix + "-instances", gpu::BufferUsages::vertex, bytes);
}

void SpriteDrawer::draw(gpu::RenderPass& pass) const {
    if (!atlas_bind_group || !instances || instance_count == 0) return;
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, uniform_bind_group);
    pass.set_bind_group(1, *atlas_bind_group);
    pass.set_vertex_buffer(0, instances);
    // Six vertices per instance; the only vertex buffer steps per instance, so each record
    // supplies the attributes for all six.
    pass.draw(6, instance_count);
}

Glows Glows::create(const gpu::Device& device, gpu::TextureFormat format) {
    Glows g;
    // Only the SpriteDrawer part of g is assigned from `make`.
    static_cast<SpriteDrawer&>(g) = make(device, format, Kind::Glow);
    return g;
}

Billboards Billboards::create(const gpu::Device& device, gpu::TextureFormat format) {
    Billboards b;
    static_cast<SpriteDrawer&>(b) = make(device, format, Kind::Cutout);
    return b;
}

}  // namespace vossmer::v3d
