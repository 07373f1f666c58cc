#pragma once
// A separable Gaussian blur of a rectangle of an RGBA8 texture, in place: a
// horizontal pass from the texture into a scratch texture, then a vertical
// pass back. Records into the caller's encoder; nothing is submitted here.

#include <cstdint>
#include <optional>

#include "vossmer-gpu/gpu.hpp"
#include "vossmer-hal/compositor_common.hpp"

namespace vossmer::hal {

class BlurCompositor {
  public:
    explicit BlurCompositor(const gpu::Device& device);

    // Blurs `rect` of the texture behind `view` (width × height, sampled and
    // rendered into) with standard deviation `sigma` pixels; the kernel reaches
    // at most 32 pixels each way. Does nothing for a zero size, a sigma that is
    // not above 0 or a rectangle outside the texture.
    void blur(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
              const gpu::TextureView& view, std::uint32_t width, std::uint32_t height, const Rect& rect,
              float sigma);

    // The scratch texture, absent until the first blur.
    const std::optional<BlurScratch>& scratch() const { return scratch_; }

    // Kernel half-width for a sigma: min(ceil(3 sigma), 32).
    static float radius_for(float sigma);

  private:
    gpu::RenderPipeline pipeline_;
    gpu::Sampler sampler_;
    gpu::BindGroupLayout layout_;
    std::optional<BlurScratch> scratch_;
};

}  // namespace vossmer::hal
