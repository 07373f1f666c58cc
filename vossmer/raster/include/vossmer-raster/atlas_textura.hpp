#pragma once
// A square single-channel coverage texture (0 transparent, 1 opaque) from
// which glyph quads take their alpha. Placing glyphs in it is the caller's
// business; its pixels change only through `subir`.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "vossmer-gpu/gpu.hpp"

namespace vossmer::raster {

class GpuPipelines;

enum class AtlasError : std::uint8_t {
    ImagenCorta,  // the CPU image holds fewer than side × side bytes
};
std::string to_string(AtlasError e);

class AtlasTextura {
  public:
    // A side × side texture ("vossmer-raster-gpu-atlas"; side 0 makes 1 × 1)
    // and its bind group with the pipelines' atlas sampler.
    AtlasTextura(const gpu::Device& device, const GpuPipelines& pipelines, std::uint32_t side);

    // Uploads the rectangle (x, y, width, height) of `image` (side × side
    // bytes, rows of `side`) into the same place of the texture; the part
    // outside the atlas is left out, and an empty rectangle or one starting
    // outside does nothing. An image shorter than side × side is refused:
    // logged, nothing uploaded, ImagenCorta.
    [[nodiscard]] std::expected<void, AtlasError> subir(const gpu::Queue& queue,
                                                        std::span<const std::uint8_t> image, std::uint32_t x,
                                                        std::uint32_t y, std::uint32_t width,
                                                        std::uint32_t height);

    std::uint32_t side() const { return side_; }
    const gpu::Texture& texture() const { return texture_; }
    const gpu::TextureView& view() const { return view_; }
    const gpu::BindGroup& bind_group() const { return bind_group_; }

  private:
    gpu::BindGroup bind_group_;
    gpu::Texture texture_;
    gpu::TextureView view_;
    std::uint32_t side_ = 1;
};

}  // namespace vossmer::raster
