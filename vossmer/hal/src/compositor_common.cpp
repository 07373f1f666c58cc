/*
 * Turns float rectangles into clipped pixel rectangles and widens them by a margin. Also builds
 * the GPU pieces the compositor passes share: a three-binding layout, single-target pipelines,
 * samplers, uniform buffers written through the queue, a scratch texture held by the compositor,
 * and a scissored full-target draw. Compositors create the layout, pipeline and sampler once in
 * their constructors. For each operation they call the uniform, bind-group, scratch and draw
 * helpers, which record passes into the caller's encoder.
 */
#include "vossmer-hal/compositor_common.hpp"

#include <algorithm>

#include "compositor_passes.hpp"
#include "suite-base/saturate.hpp"

namespace vossmer::hal {

// Negative near edges clamp to 0. Example: x = -5, y = 10, width 20, height 1000 on a 100 × 50
// target gives right = min(15, 100) = 15 and bottom = min(1010, 50) = 50, so the result is
// (0,10)–(15,50).
std::optional<PixelRect> pixel_rect(const Rect& rect, std::uint32_t width, std::uint32_t height) {
    // The far edges are clipped as floats first, so that a huge or NaN
    // rectangle never reaches a bare integer conversion.
    const float right = std::min(rect.x + rect.width, static_cast<float>(width));
    const float bottom = std::min(rect.y + rect.height, static_cast<float>(height));
    PixelRect out{
        suite::saturate_cast<std::uint32_t>(std::max(rect.x, 0.0f)),
        suite::saturate_cast<std::uint32_t>(std::max(rect.y, 0.0f)),
        suite::saturate_cast<std::uint32_t>(std::max(right, 0.0f)),
        suite::saturate_cast<std::uint32_t>(std::max(bottom, 0.0f)),
    };
    // An empty rectangle, or one wholly right of or below the target, yields nullopt. Example: x =
    // 200 on a width of 100 gives x0 = 200 and x1 = 100.
    if (out.x1 <= out.x0 || out.y1 <= out.y0) return std::nullopt;
    return out;
}

// Grows every edge by `margin` but stays inside 0..width and 0..height. Example: x0 = 5, x1 = 95,
// margin 8 and width 100 give x0 = 0 and x1 = 100.
PixelRect widen(const PixelRect& inner, std::uint32_t margin, std::uint32_t width, std::uint32_t height) {
    auto grow_up = [&](std::uint32_t v, std::uint32_t limit) {
        // Compares the remaining room with the margin instead of adding first, so `v + margin` can
        // never wrap past the 32-bit range.
        return limit - v < margin ? limit : v + margin;
    };
    return {
        inner.x0 > margin ? inner.x0 - margin : 0,
        inner.y0 > margin ? inner.y0 - margin : 0,
        grow_up(std::min(inner.x1, width), width),
        grow_up(std::min(inner.y1, height), height),
    };
}

}  // namespace vossmer::hal

namespace vossmer::hal::detail {

gpu::BindGroupLayout source_layout(const gpu::Device& device, const std::string& label,
                                   gpu::ShaderStages uniform_stage) {
    // The texture and sampler are fragment-only. Only the uniform's stage varies: the overlay
    // positions vertices from it, while blur and colour filter read it in the fragment stage.
    return device.create_bind_group_layout({
        label,
        {
            {0, gpu::ShaderStages::fragment,
             gpu::TextureBindingLayout{gpu::TextureSampleType::Float, gpu::TextureViewDimension::D2, false}},
            {1, gpu::ShaderStages::fragment, gpu::SamplerBindingLayout{gpu::SamplerBindingType::Filtering}},
            {2, uniform_stage, gpu::BufferBindingLayout{gpu::BufferBindingType::Uniform, false, 0}},
        },
    });
}

gpu::RenderPipeline pass_pipeline(const gpu::Device& device, const gpu::BindGroupLayout& layout,
                                  const PassPipelineSpec& spec) {
    // Both stages get a module each from their own SPIR-V words, under the same label.
    gpu::ShaderModule vs = device.create_shader_module({spec.shader_label, spec.vertex});
    gpu::ShaderModule fs = device.create_shader_module({spec.shader_label, spec.fragment});
    gpu::PipelineLayout pipeline_layout = device.create_pipeline_layout({spec.layout_label, {layout}});

    gpu::RenderPipelineDescriptor desc;
    desc.label = spec.pipeline_label;
    desc.layout = pipeline_layout;
    // No vertex buffers are declared, so a draw supplies only vertex and instance counts.
    desc.vertex = {vs, "main", {}};
    // Culling is off, so the winding of whatever the vertex shader emits does not matter.
    desc.primitive = {gpu::PrimitiveTopology::TriangleList, std::nullopt, gpu::FrontFace::Ccw,
                      gpu::CullMode::None, gpu::PolygonMode::Fill};
    // One sample with every mask bit set and no alpha-to-coverage, matching the single-sampled
    // RGBA8 targets.
    desc.multisample = {1, ~0ull, false};
    desc.fragment =
        gpu::FragmentState{fs, "main", {{gpu::TextureFormat::Rgba8Unorm, spec.blend, gpu::ColorWrites::all}}};
    return device.create_render_pipeline(desc);
}

gpu::Sampler pass_sampler(const gpu::Device& device, const std::string& label, gpu::FilterMode filter) {
    gpu::SamplerDescriptor desc;
    desc.label = label;
    desc.mag_filter = filter;
    desc.min_filter = filter;
    desc.mipmap_filter = gpu::FilterMode::Nearest;
    return device.create_sampler(desc);
}

// The buffer is exactly as large as `bytes`. The write is queued on `queue`, so it lands before
// any command buffer submitted afterwards that reads the buffer.
gpu::Buffer uniform_buffer(const gpu::Device& device, const gpu::Queue& queue, const std::string& label,
                           std::span<const std::uint8_t> bytes) {
    gpu::Buffer buffer =
        device.create_buffer({label, bytes.size(), gpu::BufferUsages::uniform | gpu::BufferUsages::copy_dst});
    queue.write_buffer(buffer, 0, bytes);
    return buffer;
}

gpu::BindGroup source_group(const gpu::Device& device, const std::string& label,
                            const gpu::BindGroupLayout& layout, const gpu::TextureView& source,
                            const gpu::Sampler& sampler, const gpu::Buffer& uniforms) {
    return device.create_bind_group({
        label,
        layout,
        {{0, source}, {1, sampler}, {2, gpu::BufferBinding{uniforms, 0, std::nullopt}}},
    });
}

void ensure_scratch(const gpu::Device& device, std::optional<BlurScratch>& scratch, const std::string& label,
                    std::uint32_t width, std::uint32_t height) {
    // Reuses the existing scratch when the size matches; any size change drops the old texture and
    // view together.
    if (scratch && scratch->width == width && scratch->height == height) return;
    gpu::Texture texture = device.create_texture({
        label,
        {width, height, 1},
        1,
        1,
        gpu::TextureDimension::D2,
        gpu::TextureFormat::Rgba8Unorm,
        gpu::TextureUsages::texture_binding | gpu::TextureUsages::render_attachment,
    });
    gpu::TextureView view = texture.create_view();
    scratch = BlurScratch{std::move(texture), std::move(view), width, height};
}

void draw_fullscreen(gpu::CommandEncoder& encoder, const std::string& label, const gpu::TextureView& target,
                     const gpu::RenderPipeline& pipeline, const gpu::BindGroup& group,
                     const PixelRect& clip) {
    gpu::RenderPassDescriptor desc;
    desc.label = label;
    desc.color_attachments.push_back(gpu::RenderPassColorAttachment{
        target, std::nullopt, {gpu::LoadOp<gpu::Color>::load(), gpu::StoreOp::Store}});
    gpu::RenderPass pass = encoder.begin_render_pass(desc);
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, group);
    pass.set_scissor_rect(clip.x0, clip.y0, clip.width(), clip.height());
    // Three vertices, one instance, no vertex buffers.
    pass.draw(3, 1);
    pass.end();
}

}  // namespace vossmer::hal::detail
