#include "vossmer-3d/depth.hpp"

namespace vossmer::v3d {

// Keeps one Depth32Float render-attachment buffer per slot and rebuilds it only when the size or
// device differs from the stored one, so repeated calls cost nothing while nothing changes. Both
// shown callers return on a zero width or height before calling it.
void ensure_depth(std::optional<DepthBuffer>& slot, const gpu::Device& device, std::uint32_t width,
                  std::uint32_t height) {
    if (slot && slot->width == width && slot->height == height && slot->device == device) return;
    gpu::Texture texture = device.create_texture({.label = "vossmer-3d-depth",
                                                  .size = {width, height, 1},
                                                  .mip_level_count = 1,
                                                  .sample_count = 1,
                                                  .dimension = gpu::TextureDimension::D2,
                                                  .format = gpu::TextureFormat::Depth32Float,
                                                  .usage = gpu::TextureUsages::render_attachment});
    gpu::TextureView view = texture.create_view();
    slot = DepthBuffer{std::move(texture), std::move(view), width, height, device};
}

}  // namespace vossmer::v3d
