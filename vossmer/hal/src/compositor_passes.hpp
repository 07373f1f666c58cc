#pragma once
// Building blocks of the compositor passes: the bind-group layout they share
// in shape, their single-target pipelines, samplers, uniform buffers and the
// scratch texture.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "vossmer-gpu/gpu.hpp"
#include "vossmer-hal/compositor_common.hpp"

namespace vossmer::hal::detail {

// Binding 0 a filterable 2-D texture and binding 1 a filtering sampler for the
// fragment stage; binding 2 a uniform buffer for `uniform_stage`.
gpu::BindGroupLayout source_layout(const gpu::Device& device, const std::string& label,
                                   gpu::ShaderStages uniform_stage);

struct PassPipelineSpec {
    std::string shader_label;
    std::string layout_label;
    std::string pipeline_label;
    std::span<const std::uint32_t> vertex;
    std::span<const std::uint32_t> fragment;
    std::optional<gpu::BlendState> blend;  // absent: replace the target's pixels
};

// A pipeline without vertex buffers drawing a triangle list into one RGBA8
// target with one sample.
gpu::RenderPipeline pass_pipeline(const gpu::Device& device, const gpu::BindGroupLayout& layout,
                                  const PassPipelineSpec& spec);

// Clamp to edge everywhere, nearest mipmaps, LOD 0..32.
gpu::Sampler pass_sampler(const gpu::Device& device, const std::string& label, gpu::FilterMode filter);

// A uniform buffer holding `bytes`, written through the queue.
gpu::Buffer uniform_buffer(const gpu::Device& device, const gpu::Queue& queue, const std::string& label,
                           std::span<const std::uint8_t> bytes);

gpu::BindGroup source_group(const gpu::Device& device, const std::string& label,
                            const gpu::BindGroupLayout& layout, const gpu::TextureView& source,
                            const gpu::Sampler& sampler, const gpu::Buffer& uniforms);

// Makes sure `scratch` is a width × height RGBA8 texture (sampled and
// rendered into), replacing it when absent or of another size.
void ensure_scratch(const gpu::Device& device, std::optional<BlurScratch>& scratch, const std::string& label,
                    std::uint32_t width, std::uint32_t height);

// A render pass into `target` that keeps and stores its contents, scissored
// to `clip`, drawing one full-target triangle with `pipeline` and `group`.
void draw_fullscreen(gpu::CommandEncoder& encoder, const std::string& label, const gpu::TextureView& target,
                     const gpu::RenderPipeline& pipeline, const gpu::BindGroup& group, const PixelRect& clip);

template <class T>
std::span<const std::uint8_t> bytes_of(const T& value) {
    return {reinterpret_cast<const std::uint8_t*>(&value), sizeof(T)};
}

}  // namespace vossmer::hal::detail
