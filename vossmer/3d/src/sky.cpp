/*
 * Draws an RGBA8 panorama as a backdrop across the viewport. create builds a pipeline with a
 * uniform in group 0 and a texture and sampler in group 1. set_texture must succeed once before
 * draw does anything. upload packs SkyParams into the twelve-float SkyU uniform.
 */
#include "vossmer-3d/sky.hpp"

#include <vossmer-3d/scene3d_image.hpp>

#include "vossmer-3d/shaders.hpp"

namespace vossmer::v3d {

namespace shaders = vossmer_3d_shaders;

// spherical is stored as 1.0 or 0.0, and the last three words are left at zero.
SkyU pack_sky_uniform(const SkyParams& p) {
    SkyU block;
    block.words = {p.yaw,         p.pitch,    p.fov_x,
                   p.aspect,      p.wraps,    p.v_scale,
                   p.pitch_scale, p.v_offset, p.spherical ? 1.0f : 0.0f,
                   0.0f,          0.0f,       0.0f};
    return block;
}

SkyBackdrop SkyBackdrop::create(const gpu::Device& device, gpu::TextureFormat format) {
    SkyBackdrop s;
    const gpu::BindGroupLayout uniform_layout = device.create_bind_group_layout(
        {"vossmer-3d-sky-uniform-layout", {{0, gpu::ShaderStages::fragment, gpu::BufferBindingLayout{}}}});
    s.texture_layout =
        device.create_bind_group_layout({"vossmer-3d-sky-tex-layout",
                                         {{0, gpu::ShaderStages::fragment, gpu::TextureBindingLayout{}},
                                          {1, gpu::ShaderStages::fragment, gpu::SamplerBindingLayout{}}}});
    const gpu::ShaderModule vs = device.create_shader_module({"vossmer-3d-sky-shader", shaders::sky_vert});
    const gpu::ShaderModule fs = device.create_shader_module({"vossmer-3d-sky-shader", shaders::sky_frag});
    const gpu::PipelineLayout layout =
        device.create_pipeline_layout({"vossmer-3d-sky-pl", {uniform_layout, s.texture_layout}});
    // There are no vertex buffers, so the three vertices that draw issues get their positions from
    // the vertex shader alone. Depth compare Always with no depth write lets the sky fill the
    // viewport without blocking later layers.
    s.pipeline = device.create_render_pipeline(
        {.label = "vossmer-3d-sky-pipeline",
         .layout = layout,
         .vertex = {vs, "main", {}},
         .primitive = {},
         .depth_stencil = gpu::DepthStencilState{.format = gpu::TextureFormat::Depth32Float,
                                                 .depth_write_enabled = false,
                                                 .depth_compare = gpu::CompareFunction::Always},
         .multisample = {},
         .fragment = gpu::FragmentState{
             fs, "main", {gpu::ColorTargetState{format, std::nullopt, gpu::ColorWrites::all}}}});
    s.ubuf = device.create_buffer(
        {"vossmer-3d-sky-uniform", sizeof(SkyU), gpu::BufferUsages::uniform | gpu::BufferUsages::copy_dst});
    s.uniform_bind_group = device.create_bind_group(
        {"vossmer-3d-sky-uniform-bg", uniform_layout, {{0, gpu::BufferBinding{s.ubuf}}}});
    // U repeats so the panorama wraps around horizontally, and V clamps so the top and bottom rows
    // don't bleed into each other. The texture has one mip level, so the mipmap filter has nothing
    // to choose between.
    s.sampler = device.create_sampler({.label = "vossmer-3d-sky-sampler",
                                       .address_mode_u = gpu::AddressMode::Repeat,
                                       .address_mode_v = gpu::AddressMode::ClampToEdge,
                                       .address_mode_w = gpu::AddressMode::ClampToEdge,
                                       .mag_filter = gpu::FilterMode::Linear,
                                       .min_filter = gpu::FilterMode::Linear,
                                       .mipmap_filter = gpu::FilterMode::Linear});
    return s;
}

std::expected<void, Error3d> SkyBackdrop::set_texture(const gpu::Device& device, const gpu::Queue& queue,
                                                      std::uint32_t width, std::uint32_t height,
                                                      std::span<const std::uint8_t> rgba) {
    // On failure the previous texture bind group stays, so the old sky keeps drawing.
    auto texture = make_rgba8_texture(device, queue, "vossmer-3d-sky-tex", width, height, rgba);
    if (!texture) return std::unexpected(texture.error());
    texture_bind_group = device.create_bind_group(
        {"vossmer-3d-sky-tex-bg", texture_layout, {{0, texture->create_view()}, {1, sampler}}});
    return {};
}

void SkyBackdrop::upload(const gpu::Queue& queue, const SkyParams& params) const {
    const SkyU block = pack_sky_uniform(params);
    // Writes the block's raw floats in host order.
    queue.write_buffer(ubuf, 0, {reinterpret_cast<const std::uint8_t*>(block.words.data()), sizeof(block)});
}

void SkyBackdrop::draw(gpu::RenderPass& pass) const {
    // Nothing is drawn until a texture has been set.
    if (!texture_bind_group) return;
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, uniform_bind_group);
    pass.set_bind_group(1, *texture_bind_group);
    pass.draw(3, 1);
}

}  // namespace vossmer::v3d
