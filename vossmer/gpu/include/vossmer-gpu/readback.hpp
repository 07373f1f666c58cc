#pragma once
// Blocking read-back of textures and buffers, for tests and tools: records a
// copy into a host-visible buffer, submits it (after the queue's pending
// writes), waits for it and returns the bytes tightly packed.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "vossmer-gpu/gpu.hpp"

namespace vossmer::gpu {

struct TextureData {
    Extent3d size{};
    TextureFormat format = TextureFormat::Rgba8Unorm;
    std::uint32_t bytes_per_texel = 4;
    std::vector<std::uint8_t> bytes{};  // rows of width × bytes_per_texel, images of height rows

    std::span<const std::uint8_t> texel(std::uint32_t x, std::uint32_t y, std::uint32_t z = 0) const;
    // The four bytes of an 8-bit RGBA (or BGRA) texel.
    std::array<std::uint8_t, 4> rgba8(std::uint32_t x, std::uint32_t y, std::uint32_t z = 0) const;
    float depth32(std::uint32_t x, std::uint32_t y) const;
};

// The texture needs the copy_src usage and one sample. Fails with a message on
// an invalid texture, a lost device or a failed wait.
[[nodiscard]] std::expected<TextureData, std::string> read_texture(const Device& device, const Queue& queue,
                                                                   const Texture& texture,
                                                                   std::uint32_t mip_level = 0);

// The buffer needs the copy_src usage; offset and size must be multiples of 4.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> read_buffer(
    const Device& device, const Queue& queue, const Buffer& buffer, std::uint64_t offset, std::uint64_t size);

}  // namespace vossmer::gpu
