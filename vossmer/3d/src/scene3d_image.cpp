/*
 * Checks RGBA8 pixel data against the device's 2D texture limit and uploads it as a single-mip
 * Rgba8Unorm texture that shaders can sample.
 */
#include "vossmer-3d/scene3d_image.hpp"

namespace vossmer::v3d {

std::expected<void, Error3d> check_rgba8_image(const gpu::Limits& limits, std::uint32_t width,
                                               std::uint32_t height, std::size_t bytes) {
    // Computed in 64 bits so width × height × 4 can't wrap: 70000 × 70000 × 4 is about 1.96e10,
    // past 32 bits. The byte count is checked first, so zero sides with zero bytes report
    // ImageSize.
    if (std::uint64_t{width} * height * 4 != bytes) return std::unexpected(Error3d::ImageBytes);
    const std::uint32_t max = limits.max_texture_dimension_2d;
    if (width == 0 || height == 0 || width > max || height > max) return std::unexpected(Error3d::ImageSize);
    return {};
}

std::expected<gpu::Texture, Error3d> make_rgba8_texture(const gpu::Device& device, const gpu::Queue& queue,
                                                        const std::string& label, std::uint32_t width,
                                                        std::uint32_t height,
                                                        std::span<const std::uint8_t> rgba) {
    if (auto ok = check_rgba8_image(device.limits(), width, height, rgba.size()); !ok)
        return std::unexpected(ok.error());
    gpu::Texture texture =
        device.create_texture({.label = label,
                               .size = {width, height, 1},
                               .mip_level_count = 1,
                               .sample_count = 1,
                               .dimension = gpu::TextureDimension::D2,
                               .format = gpu::TextureFormat::Rgba8Unorm,
                               .usage = gpu::TextureUsages::copy_dst | gpu::TextureUsages::texture_binding});
    // Rows are tightly packed at width × 4 bytes each, over height rows.
    queue.write_texture({texture, 0, {}}, rgba, {0, width * 4, height}, {width, height, 1});
    return texture;
}

}  // namespace vossmer::v3d
