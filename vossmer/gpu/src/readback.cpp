/*
 * Copies texture and buffer contents from the GPU into host memory, and gives per-texel access to
 * the texture bytes read back. Each read checks its source and creates a host-visible staging
 * buffer. run_and_wait then records a copy into that buffer, submits it after the device's pending
 * work and blocks until the GPU is done, after which the bytes are copied out of the staging
 * mapping. The staging buffer and the source are passed as keep-alive references, so they survive
 * until the submission completes.
 */
#include "vossmer-gpu/readback.hpp"

#include <cstring>

#include "vk.hpp"

namespace vossmer::gpu {

using namespace detail;

// Texels are laid out x fastest, then y, then z, with coordinates inside size. Example: width 4,
// height 3 and 4 bytes per texel put texel (1, 2, 1) at index (1*3 + 2)*4 + 1 = 21, which is bytes
// 84 to 87.
std::span<const std::uint8_t> TextureData::texel(std::uint32_t x, std::uint32_t y, std::uint32_t z) const {
    const std::size_t index = (std::size_t{z} * size.height + y) * size.width + x;
    return std::span(bytes).subspan(index * bytes_per_texel, bytes_per_texel);
}

// Takes the texel's first four bytes, so the format needs at least 4 bytes per texel.
std::array<std::uint8_t, 4> TextureData::rgba8(std::uint32_t x, std::uint32_t y, std::uint32_t z) const {
    auto t = texel(x, y, z);
    return {t[0], t[1], t[2], t[3]};
}

// Reads the first four bytes of slice 0 as a float. memcpy avoids an unaligned or type-punned
// read.
float TextureData::depth32(std::uint32_t x, std::uint32_t y) const {
    float v;
    std::memcpy(&v, texel(x, y).data(), sizeof v);
    return v;
}

namespace {

// Records `record` into a fresh command buffer that ends with the writes made
// visible to the host, submits it after the pending queue writes and waits.
template <class Record>
[[nodiscard]] std::expected<void, std::string> run_and_wait(const Device& device, KeepAlive keep,
                                                            Record record) {
    DeviceImpl& dev = *device.impl_;
    // A lost device fails before any lock is taken or anything is recorded.
    if (dev.core->lost) return std::unexpected(std::string("device perdido"));
    std::uint64_t value;
    {
        // The device mutex is held while recording and submitting. The wait happens after the lock
        // is released, so other threads are not blocked during it.
        std::lock_guard lock(dev.mutex);
        VkCommandBuffer cb = dev.begin_buffer_locked();
        if (!cb) return std::unexpected(std::string("sin command buffer"));
        // The barrier before record makes earlier GPU writes visible to the copy. The barrier
        // after it makes the copy's transfer writes visible to host reads through the mapping.
        full_barrier(cb);
        record(cb);
        VkMemoryBarrier to_host{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
        to_host.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        to_host.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
        vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &to_host,
                             0, nullptr, 0, nullptr);
        vkEndCommandBuffer(cb);
        // Appending to the taken pending submission makes work recorded earlier run before this
        // copy. The keep-alive references join the same submission.
        DeviceImpl::Submission sub = dev.take_submission_locked();
        sub.buffers.push_back(cb);
        for (auto& k : keep)
            sub.keep.push_back(std::move(k));
        value = dev.submit_locked(std::move(sub));
    }
    // Blocks until the submission's value is reached. A failed wait becomes an error string.
    if (!dev.wait(value)) return std::unexpected(std::string("la espera de la GPU falló (device perdido?)"));
    return {};
}

}  // namespace

std::expected<TextureData, std::string> read_texture(const Device& device, const Queue&,
                                                     const Texture& texture, std::uint32_t mip_level) {
    if (!texture.valid()) return std::unexpected(std::string("textura inválida"));
    const auto& d = texture.impl_->desc;
    // The source needs copy-source usage, a single sample and an existing mip level.
    if (!contains(d.usage, TextureUsages::copy_src))
        return std::unexpected(fmt::format("la textura «{}» no tiene el uso COPY_SRC", d.label));
    if (d.sample_count != 1 || mip_level >= d.mip_level_count)
        return std::unexpected(
            fmt::format("la textura «{}» es multisample o no tiene el nivel {}", d.label, mip_level));
    TextureData out;
    out.format = d.format;
    out.bytes_per_texel = bytes_per_texel(d.format);
    // Width and height halve per mip level, clamped to 1. Array layers are not reduced, but a 3D
    // texture's depth halves too. Example: a 100x60 2D texture at mip 3 reads back as 12x7.
    out.size = {std::max(1u, d.size.width >> mip_level),
                d.dimension == TextureDimension::D1 ? 1u : std::max(1u, d.size.height >> mip_level),
                d.dimension == TextureDimension::D3 ? std::max(1u, d.size.depth_or_array_layers >> mip_level)
                                                    : d.size.depth_or_array_layers};
    // Tight packing: width × height × depth-or-layers × bytes per texel, computed in 64 bits.
    const std::uint64_t total = std::uint64_t{out.size.width} * out.size.height *
                                out.size.depth_or_array_layers * out.bytes_per_texel;
    auto staging =
        make_host_buffer(device.impl_->core, total, VK_BUFFER_USAGE_TRANSFER_DST_BIT, "vossmer-gpu-readback");
    if (!staging) return std::unexpected(std::string("sin memoria para la lectura"));
    // 1D and 2D textures copy their array layers as subresource layers with depth 1. A 3D texture
    // copies one layer, with its depth as the extent's third size. Buffer row length and image
    // height are left zero, so rows are packed tightly as texel() expects.
    const bool layered = d.dimension != TextureDimension::D3;
    auto done = run_and_wait(device, {staging, texture.impl_}, [&](VkCommandBuffer cb) {
        VkBufferImageCopy region{};
        region.imageSubresource = {aspect_of(d.format), mip_level, 0,
                                   layered ? out.size.depth_or_array_layers : 1};
        region.imageExtent = {out.size.width, out.size.height, layered ? 1 : out.size.depth_or_array_layers};
        // The image is read in GENERAL layout, the layout create_texture puts every texture in.
        vkCmdCopyImageToBuffer(cb, texture.impl_->image, VK_IMAGE_LAYOUT_GENERAL, staging->buffer, 1,
                               &region);
    });
    if (!done) return std::unexpected(done.error());
    out.bytes.assign(staging->memory.mapped, staging->memory.mapped + total);
    return out;
}

std::expected<std::vector<std::uint8_t>, std::string> read_buffer(const Device& device, const Queue&,
                                                                  const Buffer& buffer, std::uint64_t offset,
                                                                  std::uint64_t size) {
    if (!buffer.valid()) return std::unexpected(std::string("buffer inválido"));
    if (!contains(buffer.usage(), BufferUsages::copy_src))
        return std::unexpected(fmt::format("el buffer «{}» no tiene el uso COPY_SRC", buffer.label()));
    // Offset and size must be multiples of 4. Comparing size with buffer.size() - offset only
    // after checking offset keeps the sum from overflowing.
    if (offset % 4 || size % 4 || offset > buffer.size() || size > buffer.size() - offset)
        return std::unexpected(fmt::format("rango {}+{} inválido en «{}»", offset, size, buffer.label()));
    // An empty range returns at once, with no staging buffer and no GPU work.
    if (size == 0) return std::vector<std::uint8_t>{};
    auto staging =
        make_host_buffer(device.impl_->core, size, VK_BUFFER_USAGE_TRANSFER_DST_BIT, "vossmer-gpu-readback");
    if (!staging) return std::unexpected(std::string("sin memoria para la lectura"));
    auto done = run_and_wait(device, {staging, buffer.impl_}, [&](VkCommandBuffer cb) {
        VkBufferCopy region{offset, 0, size};
        vkCmdCopyBuffer(cb, buffer.impl_->buffer, staging->buffer, 1, &region);
    });
    if (!done) return std::unexpected(done.error());
    return std::vector<std::uint8_t>(staging->memory.mapped, staging->memory.mapped + size);
}

}  // namespace vossmer::gpu
