#pragma once
// The RGBA8 images the sprite and sky drawers sample: the check they pass
// before a texture is made, and the texture made from them.

#include <vossmer-3d/error.hpp>

#include <vossmer-gpu/gpu.hpp>

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace vossmer::v3d {

// Refuses a byte count other than width × height × 4 (counted in 64 bits) and
// a zero side or one beyond the device's 2D texture size, which the GPU layer
// would reject.
[[nodiscard]] std::expected<void, Error3d> check_rgba8_image(const gpu::Limits& limits, std::uint32_t width,
                                                             std::uint32_t height, std::size_t bytes);

// A checked image as a Rgba8Unorm texture (copy destination and texture
// binding, one mip level), rows top to bottom.
[[nodiscard]] std::expected<gpu::Texture, Error3d> make_rgba8_texture(
    const gpu::Device& device, const gpu::Queue& queue, const std::string& label, std::uint32_t width,
    std::uint32_t height, std::span<const std::uint8_t> rgba);

}  // namespace vossmer::v3d
