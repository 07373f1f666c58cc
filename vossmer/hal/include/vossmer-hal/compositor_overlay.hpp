#pragma once
// Draws one texture into a rectangle of another with alpha blending: the
// over-layer scratch texture into its place and the overlay layer over the
// frame. Records into the caller's encoder; nothing is submitted here.

#include <array>
#include <cstdint>

#include "vossmer-gpu/gpu.hpp"
#include "vossmer-hal/compositor_common.hpp"

namespace vossmer::hal {

// How the source's colours are stored: premultiplied by alpha (the default)
// or straight.
enum class OverlayBlend : std::uint8_t { Premultiplied, Straight };

// VOSSMER_OVERLAY_BLEND: straight only when the value, trimmed of white space,
// is "straight" in any ASCII case; premultiplied otherwise, silently.
OverlayBlend overlay_blend_from_env();

// The blend state of the single colour target for a source of that kind.
gpu::BlendState overlay_blend_state(OverlayBlend blend);

// A destination rectangle in normalised device coordinates: (x0, y0) the
// top-left corner, (x1, y1) the bottom-right one.
using NdcRect = std::array<float, 4>;

// `rect` in pixels of a width × height target (0 counts as 1) in normalised
// device coordinates.
NdcRect ndc_of(const Rect& rect, std::uint32_t width, std::uint32_t height);

class OverlayCompositor {
  public:
    // Reads VOSSMER_OVERLAY_BLEND once, here.
    explicit OverlayCompositor(const gpu::Device& device);
    OverlayCompositor(const gpu::Device& device, OverlayBlend blend);

    // Draws the whole `source` into `dst` of `target`, keeping what the target
    // held. Every call writes its own uniform buffer, so several composites
    // recorded before one submission each land in their own rectangle.
    void composite_ndc(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                       const gpu::TextureView& target, const gpu::TextureView& source, const NdcRect& dst);
    void composite_rect(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                        const gpu::TextureView& target, const gpu::TextureView& source, const Rect& rect,
                        std::uint32_t width, std::uint32_t height);
    // Over the whole target.
    void composite(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                   const gpu::TextureView& target, const gpu::TextureView& source);

    OverlayBlend blend() const { return blend_; }

  private:
    gpu::RenderPipeline pipeline_;
    gpu::Sampler sampler_;
    gpu::BindGroupLayout layout_;
    OverlayBlend blend_;
};

}  // namespace vossmer::hal
