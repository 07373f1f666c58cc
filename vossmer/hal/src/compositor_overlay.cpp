/*
 * Draws one texture over a rectangle of another with alpha blending. Source alpha is taken as
 * premultiplied or straight, chosen from the environment. Pixel rectangles are turned into
 * normalized device coordinates, which reach the vertex stage through a uniform buffer. Each
 * composite call makes its own buffer and bind group and records one render pass that loads the
 * target and draws into it.
 */
#include "vossmer-hal/compositor_overlay.hpp"

#include <algorithm>
#include <cstdlib>

#include "compositor_passes.hpp"
#include "vossmer-hal/env.hpp"
#include "vossmer-hal/shaders.hpp"

namespace vossmer::hal {

// Only the word "straight" selects straight alpha, in any ASCII case and with surrounding white
// space trimmed, so " Straight\n" qualifies. Anything else gives premultiplied: unset, invalid
// UTF-8, "straightx" (9 bytes) or "stra1ght".
OverlayBlend overlay_blend_from_env() {
    const char* raw = std::getenv("VOSSMER_OVERLAY_BLEND");
    if (!raw) return OverlayBlend::Premultiplied;
    const auto value = recortar(raw);
    if (!value || value->size() != 8) return OverlayBlend::Premultiplied;
    constexpr std::string_view straight = "straight";
    for (std::size_t i = 0; i < straight.size(); ++i) {
        char c = (*value)[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != straight[i]) return OverlayBlend::Premultiplied;
    }
    return OverlayBlend::Straight;
}

// Colour is src·factor + dst·(1 − srcAlpha). Straight alpha multiplies the source colour by its
// alpha here; premultiplied uses it as it comes. The alpha channel blends the same way in both
// modes.
gpu::BlendState overlay_blend_state(OverlayBlend blend) {
    const gpu::BlendFactor src =
        blend == OverlayBlend::Straight ? gpu::BlendFactor::SrcAlpha : gpu::BlendFactor::One;
    return {{src, gpu::BlendFactor::OneMinusSrcAlpha, gpu::BlendOperation::Add},
            {gpu::BlendFactor::One, gpu::BlendFactor::OneMinusSrcAlpha, gpu::BlendOperation::Add}};
}

// Maps pixel x from 0..w to −1..1 and flips y so that the top row is +1. Example: w = 200, x = 50,
// width 100 gives left −0.5 and right 0.5. A zero dimension is treated as 1, so there is no
// division by zero.
NdcRect ndc_of(const Rect& rect, std::uint32_t width, std::uint32_t height) {
    const float w = static_cast<float>(std::max<std::uint32_t>(width, 1));
    const float h = static_cast<float>(std::max<std::uint32_t>(height, 1));
    // The result is ordered left, top, right, bottom; composite's full-target rectangle uses the
    // same order.
    return {2.0f * rect.x / w - 1.0f, 1.0f - 2.0f * rect.y / h, 2.0f * (rect.x + rect.width) / w - 1.0f,
            1.0f - 2.0f * (rect.y + rect.height) / h};
}

OverlayCompositor::OverlayCompositor(const gpu::Device& device)
    : OverlayCompositor(device, overlay_blend_from_env()) {}

OverlayCompositor::OverlayCompositor(const gpu::Device& device, OverlayBlend blend)
    : layout_(detail::source_layout(device, "vossmer-overlay-bgl", gpu::ShaderStages::vertex)),
      blend_(blend) {
    pipeline_ = detail::pass_pipeline(
        device, layout_,
        {"vossmer-overlay-composite", "vossmer-overlay-pl", "vossmer-overlay-pipe",
         vossmer_hal_shaders::overlay_vert, vossmer_hal_shaders::overlay_frag, overlay_blend_state(blend)});
    sampler_ = detail::pass_sampler(device, "vossmer-overlay-sampler", gpu::FilterMode::Nearest);
}

void OverlayCompositor::composite_ndc(const gpu::Device& device, const gpu::Queue& queue,
                                      gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                                      const gpu::TextureView& source, const NdcRect& dst) {
    gpu::Buffer uniforms =
        detail::uniform_buffer(device, queue, "vossmer-overlay-uniforms", detail::bytes_of(dst));
    gpu::BindGroup group =
        detail::source_group(device, "vossmer-overlay-bg", layout_, source, sampler_, uniforms);

    gpu::RenderPassDescriptor desc;
    desc.label = "vossmer-overlay-composite-pass";
    desc.color_attachments.push_back(gpu::RenderPassColorAttachment{
        target, std::nullopt, {gpu::LoadOp<gpu::Color>::load(), gpu::StoreOp::Store}});
    // No scissor is set; what the draw covers is decided by the rectangle in the uniform alone.
    gpu::RenderPass pass = encoder.begin_render_pass(desc);
    pass.set_pipeline(pipeline_);
    pass.set_bind_group(0, group);
    pass.draw(6, 1);
    pass.end();
}

void OverlayCompositor::composite_rect(const gpu::Device& device, const gpu::Queue& queue,
                                       gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                                       const gpu::TextureView& source, const Rect& rect, std::uint32_t width,
                                       std::uint32_t height) {
    composite_ndc(device, queue, encoder, target, source, ndc_of(rect, width, height));
}

void OverlayCompositor::composite(const gpu::Device& device, const gpu::Queue& queue,
                                  gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                                  const gpu::TextureView& source) {
    // Covers the whole target: left −1, top 1, right 1, bottom −1.
    composite_ndc(device, queue, encoder, target, source, {-1.0f, 1.0f, 1.0f, -1.0f});
}

}  // namespace vossmer::hal
