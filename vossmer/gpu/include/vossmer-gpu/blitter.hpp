#pragma once
// Copies one texture onto another of any colour format by drawing it (a
// full-screen triangle), converting formats on the way: what presenting an
// RGBA intermediate onto a BGRA or 10-bit swapchain image needs. Equal sizes
// copy pixel for pixel; different sizes scale with the chosen filter.

#include "vossmer-gpu/gpu.hpp"

namespace vossmer::gpu {

class TextureBlitter {
  public:
    TextureBlitter() = default;
    // A blitter drawing into targets of `target_format`.
    static TextureBlitter create(const Device& device, TextureFormat target_format,
                                 FilterMode filter = FilterMode::Nearest);
    // Records a render pass that overwrites `target` (a render attachment of
    // the blitter's format) with `source` (a filterable 2D texture binding).
    void copy(const Device& device, CommandEncoder& encoder, const TextureView& source,
              const TextureView& target) const;
    TextureFormat format() const { return format_; }
    explicit operator bool() const { return pipeline_.valid(); }

  private:
    TextureFormat format_ = TextureFormat::Rgba8Unorm;
    BindGroupLayout layout_{};
    Sampler sampler_{};
    RenderPipeline pipeline_{};
};

}  // namespace vossmer::gpu
