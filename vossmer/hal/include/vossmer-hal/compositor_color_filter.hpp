#pragma once
// A 4 × 5 colour matrix applied to a rectangle of an RGBA8 texture, in place:
// an apply pass into a scratch texture and a copy pass back. Records into the
// caller's encoder; nothing is submitted here.

#include <array>
#include <cstdint>
#include <optional>

#include "vossmer-gpu/gpu.hpp"
#include "vossmer-hal/compositor_common.hpp"

namespace vossmer::hal {

// Four rows of five, row-major: the rows produce red, green, blue and alpha;
// in each row the first four entries weigh the input's red, green, blue and
// alpha and the fifth is added.
using ColorMatrix = std::array<float, 20>;

inline constexpr ColorMatrix identity_color_matrix{1, 0, 0, 0, 0,  //
                                                   0, 1, 0, 0, 0,  //
                                                   0, 0, 1, 0, 0,  //
                                                   0, 0, 0, 1, 0};

class ColorFilterCompositor {
  public:
    explicit ColorFilterCompositor(const gpu::Device& device);

    // Passes `rect` of the texture behind `view` (width × height, sampled and
    // rendered into) through `matrix`, working on the stored values as they
    // are and clamping the result to 0..1. Does nothing for a zero size or a
    // rectangle outside the texture.
    void apply(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
               const gpu::TextureView& view, std::uint32_t width, std::uint32_t height, const Rect& rect,
               const ColorMatrix& matrix);

    const std::optional<BlurScratch>& scratch() const { return scratch_; }

  private:
    gpu::RenderPipeline pipeline_;
    gpu::Sampler sampler_;
    gpu::BindGroupLayout layout_;
    std::optional<BlurScratch> scratch_;
};

}  // namespace vossmer::hal
