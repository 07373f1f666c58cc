#pragma once
// The depth texture a 3D pass draws into, kept by its owner and made again only
// when the target size or the device changes.

#include <vossmer-gpu/gpu.hpp>

#include <cstdint>
#include <optional>

namespace vossmer::v3d {

struct DepthBuffer {
    gpu::Texture texture;  // "vossmer-3d-depth", Depth32Float, render attachment only
    gpu::TextureView view;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    gpu::Device device;  // the device the texture belongs to
};

// Makes sure `slot` holds a depth buffer of exactly width × height on `device`:
// an empty slot, another size or another device (one rebuilt after a loss) gets
// a new texture, the old one released; otherwise nothing happens. The caller
// passes a non-zero size.
void ensure_depth(std::optional<DepthBuffer>& slot, const gpu::Device& device, std::uint32_t width,
                  std::uint32_t height);

}  // namespace vossmer::v3d
