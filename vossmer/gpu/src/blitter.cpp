/*
 * Records a full-target copy of one texture view into another by drawing through a fixed render
 * pipeline. create builds everything reusable: a bind group layout with the texture at binding 0
 * and a filtering sampler at binding 1, one sampler that uses the chosen filter for both
 * magnification and minification, and a pipeline whose single color target has target_format. copy
 * then builds a new bind group on each call. It records a pass that clears the target to opaque
 * black and then draws over it.
 */
#include "vossmer-gpu/blitter.hpp"

#include "vossmer-gpu/shaders.hpp"

namespace vossmer::gpu {

TextureBlitter TextureBlitter::create(const Device& device, TextureFormat target_format, FilterMode filter) {
    TextureBlitter b;
    b.format_ = target_format;
    b.layout_ = device.create_bind_group_layout(
        {"vossmer-gpu-blit-bgl",
         {{0, ShaderStages::fragment,
           TextureBindingLayout{TextureSampleType::Float, TextureViewDimension::D2}},
          {1, ShaderStages::fragment, SamplerBindingLayout{SamplerBindingType::Filtering}}}});
    SamplerDescriptor sampler;
    sampler.label = "vossmer-gpu-blit-sampler";
    sampler.mag_filter = sampler.min_filter = filter;
    b.sampler_ = device.create_sampler(sampler);
    RenderPipelineDescriptor desc;
    desc.label = "vossmer-gpu-blit-pipe";
    desc.layout = device.create_pipeline_layout({"vossmer-gpu-blit-pl", {b.layout_}});
    desc.vertex = {
        device.create_shader_module({"vossmer-gpu-blit-vs", vossmer_gpu_shaders::blit_vert}), "main", {}};
    desc.fragment =
        FragmentState{device.create_shader_module({"vossmer-gpu-blit-fs", vossmer_gpu_shaders::blit_frag}),
                      "main",
                      {{target_format}}};
    b.pipeline_ = device.create_render_pipeline(desc);
    return b;
}

// target must have the format given to create, because the pipeline's only color target was built
// for that format.
void TextureBlitter::copy(const Device& device, CommandEncoder& encoder, const TextureView& source,
                          const TextureView& target) const {
    BindGroup group =
        device.create_bind_group({"vossmer-gpu-blit-bg", layout_, {{0, source}, {1, sampler_}}});
    RenderPassDescriptor pass_desc;
    pass_desc.label = "vossmer-gpu-blit-pass";
    pass_desc.color_attachments.push_back(RenderPassColorAttachment{
        target, std::nullopt, {LoadOp<Color>::clear({0, 0, 0, 1}), StoreOp::Store}});
    RenderPass pass = encoder.begin_render_pass(pass_desc);
    pass.set_pipeline(pipeline_);
    pass.set_bind_group(0, group);
    // Three vertices and no vertex buffer, so the vertex shader has to produce the covering
    // triangle on its own.
    pass.draw(3);
}

}  // namespace vossmer::gpu
