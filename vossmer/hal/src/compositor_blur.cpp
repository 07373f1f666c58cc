/*
 * Blurs a rectangle of an RGBA8 texture in place with two passes of one shader. The horizontal
 * pass reads the texture and writes a scratch texture of the same size. The vertical pass reads
 * the scratch and writes back into the texture. The constructor builds the layout, the pipeline
 * and a linear sampler once; the pipeline has no blend, so it replaces pixels. Each blur call
 * makes its own uniform buffers and bind groups and records both passes, in order, into the
 * caller's encoder.
 */
#include "vossmer-hal/compositor_blur.hpp"

#include <algorithm>
#include <cmath>

#include "compositor_passes.hpp"
#include "suite-base/saturate.hpp"
#include "vossmer-hal/shaders.hpp"

namespace vossmer::hal {

namespace {

// The shader's uniform block: 32 bytes.
struct BlurParams {
    // Unit step along which the pass samples: (1, 0) for the horizontal pass, (0, 1) for the
    // vertical one.
    float direction[2];
    // One texel in texture coordinates, 1/width by 1/height, so the shader can step whole pixels.
    float pixel_size[2];
    float sigma;
    float radius;
    // Pads the block out to the 32 bytes the assertion below checks.
    float pad[2];
};
static_assert(sizeof(BlurParams) == 32);

}  // namespace

BlurCompositor::BlurCompositor(const gpu::Device& device)
    : layout_(detail::source_layout(device, "vossmer-blur-bgl", gpu::ShaderStages::fragment)) {
    pipeline_ =
        detail::pass_pipeline(device, layout_,
                              {"vossmer-blur-shader", "vossmer-blur-pl", "vossmer-blur-pipe",
                               vossmer_hal_shaders::blur_vert, vossmer_hal_shaders::blur_frag, std::nullopt});
    sampler_ = detail::pass_sampler(device, "vossmer-blur-sampler", gpu::FilterMode::Linear);
}

// The kernel reaches three sigmas, rounded up and capped at 32 texels; sigma 2.5 gives ceil(7.5) =
// 8, and sigma 20 gives 60, which is capped to 32.
float BlurCompositor::radius_for(float sigma) {
    return std::min(std::ceil(3.0f * sigma), 32.0f);
}

void BlurCompositor::blur(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                          const gpu::TextureView& view, std::uint32_t width, std::uint32_t height,
                          const Rect& rect, float sigma) {
    // `!(sigma > 0)` also rejects NaN, not only zero and negative values.
    if (width == 0 || height == 0 || !(sigma > 0.0f)) return;
    const auto clip = pixel_rect(rect, width, height);
    if (!clip) return;
    // Reallocated only when the target size changes; otherwise the scratch from an earlier call is
    // reused as it is.
    detail::ensure_scratch(device, scratch_, "vossmer-blur-scratch", width, height);

    const float radius = radius_for(sigma);
    const float pixel[2] = {1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height)};
    const BlurParams h{{1, 0}, {pixel[0], pixel[1]}, sigma, radius, {0, 0}};
    const BlurParams v{{0, 1}, {pixel[0], pixel[1]}, sigma, radius, {0, 0}};
    gpu::Buffer ubo_h = detail::uniform_buffer(device, queue, "vossmer-blur-ubo-h", detail::bytes_of(h));
    gpu::Buffer ubo_v = detail::uniform_buffer(device, queue, "vossmer-blur-ubo-v", detail::bytes_of(v));
    // The horizontal pass samples the caller's texture; the vertical pass samples the scratch that
    // the horizontal pass wrote.
    gpu::BindGroup bg_h = detail::source_group(device, "vossmer-blur-bg-h", layout_, view, sampler_, ubo_h);
    gpu::BindGroup bg_v =
        detail::source_group(device, "vossmer-blur-bg-v", layout_, scratch_->view, sampler_, ubo_v);

    // The vertical pass reads up to `radius` rows above and below the
    // rectangle from the scratch: the horizontal pass fills those too, or the
    // edges would mix in whatever the scratch held before.
    const PixelRect source_rows = widen(*clip, suite::saturate_cast<std::uint32_t>(radius), width, height);
    detail::draw_fullscreen(encoder, "vossmer-blur-pass-h", scratch_->view, pipeline_, bg_h, source_rows);
    // Only the clipped rectangle is written back, and the render pass loads the target, so pixels
    // outside it keep their values. Example: clip (10,10)–(20,20) with radius 8 on a 100 × 100
    // texture widens the first pass to (2,2)–(28,28).
    detail::draw_fullscreen(encoder, "vossmer-blur-pass-v", view, pipeline_, bg_v, *clip);
}

}  // namespace vossmer::hal
