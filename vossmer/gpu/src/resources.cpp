// Buffers, textures, views, samplers and shader modules.
#include "vossmer-gpu/gpu.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "vk.hpp"

namespace vossmer::gpu {

using namespace detail;

namespace detail {

BufferImpl::~BufferImpl() {
    // The buffer is destroyed before its memory goes back to the allocator.
    if (buffer) vkDestroyBuffer(core->device, buffer, nullptr);
    if (memory) core->allocator->free(memory);
}

TextureImpl::~TextureImpl() {
    // A texture whose owned flag is false wraps an image it did not create, so its image and
    // memory are left alone.
    if (!owned) return;
    if (image) vkDestroyImage(core->device, image, nullptr);
    if (memory) core->allocator->free(memory);
}

TextureViewImpl::~TextureViewImpl() {
    if (view) vkDestroyImageView(core->device, view, nullptr);
}

SamplerImpl::~SamplerImpl() {
    if (sampler) vkDestroySampler(core->device, sampler, nullptr);
}

ShaderModuleImpl::~ShaderModuleImpl() {
    if (module) vkDestroyShaderModule(core->device, module, nullptr);
}

}  // namespace detail

// --- accessors ---

std::uint64_t Buffer::size() const {
    // An empty handle reports size 0 and no usages. The size is the requested one, not the padded
    // Vulkan size.
    return impl_ ? impl_->size : 0;
}
BufferUsages Buffer::usage() const {
    return impl_ ? impl_->usage : BufferUsages::none;
}
const std::string& Buffer::label() const {
    return impl_->label;
}
bool Buffer::valid() const {
    return impl_ && impl_->buffer;
}
std::span<std::uint8_t> Buffer::host_mapping() const {
    // The mapping is exposed only when the memory is both mapped and coherent, so writes through
    // it need no flush. Otherwise the span is empty.
    if (!valid() || !impl_->memory.mapped || !impl_->memory.coherent) return {};
    return {impl_->memory.mapped, impl_->size};
}

Extent3d Texture::size() const {
    return impl_ ? impl_->desc.size : Extent3d{0, 0, 0};
}
std::uint32_t Texture::mip_level_count() const {
    return impl_->desc.mip_level_count;
}
std::uint32_t Texture::sample_count() const {
    return impl_->desc.sample_count;
}
TextureDimension Texture::dimension() const {
    return impl_->desc.dimension;
}
TextureFormat Texture::format() const {
    return impl_->desc.format;
}
TextureUsages Texture::usage() const {
    return impl_->desc.usage;
}
const std::string& Texture::label() const {
    return impl_->desc.label;
}
bool Texture::valid() const {
    return impl_ && impl_->image;
}

Texture TextureView::texture() const {
    Texture t;
    // The returned texture shares the view's texture impl, so both refer to the same image.
    if (impl_) t.impl_ = impl_->texture;
    return t;
}
TextureFormat TextureView::format() const {
    return impl_->format;
}
Extent3d TextureView::size() const {
    return impl_ ? impl_->extent : Extent3d{0, 0, 0};
}
bool TextureView::valid() const {
    return impl_ && impl_->view;
}

bool Sampler::valid() const {
    return impl_ && impl_->sampler;
}
bool ShaderModule::valid() const {
    return impl_ && impl_->module;
}

// --- buffers ---

Buffer Device::create_buffer(const BufferDescriptor& desc) const {
    // Validates the descriptor, creates the Vulkan buffer, binds memory and then zeroes the
    // contents. Every failure returns a buffer with a null handle.
    DeviceCore& core = *impl_->core;
    Buffer out;
    out.impl_ = std::make_shared<BufferImpl>();
    BufferImpl& b = *out.impl_;
    b.core = impl_->core;
    b.size = desc.size;
    b.usage = desc.usage;
    b.label = desc.label;
    if (desc.usage == BufferUsages::none) {
        core.validation("create_buffer «{}»: sin usos", desc.label);
        return out;
    }
    if (desc.size > core.limits.max_buffer_size) {
        core.validation("create_buffer «{}»: {} bytes superan el límite de {}", desc.label, desc.size,
                        core.limits.max_buffer_size);
        return out;
    }
    // Mappable buffers need host-visible memory, so this choice steers the allocation below.
    const bool mappable = any(desc.usage & (BufferUsages::map_read | BufferUsages::map_write));
    // MAP_READ may only be combined with COPY_DST. Example: map_read|copy_dst passes, while
    // map_read|uniform is rejected.
    if (any(desc.usage & BufferUsages::map_read) &&
        any(desc.usage & ~(BufferUsages::map_read | BufferUsages::copy_dst))) {
        core.validation("create_buffer «{}»: MAP_READ solo se combina con COPY_DST", desc.label);
        return out;
    }
    // Transfer source and destination are always set, whatever the usages, so the zero fill and
    // any copy work on every buffer.
    VkBufferUsageFlags usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    if (any(desc.usage & BufferUsages::index)) usage |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
    if (any(desc.usage & BufferUsages::vertex)) usage |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    if (any(desc.usage & BufferUsages::uniform)) usage |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    if (any(desc.usage & BufferUsages::storage)) usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
    if (any(desc.usage & BufferUsages::indirect)) usage |= VK_BUFFER_USAGE_INDIRECT_BUFFER_BIT;
    // Vulkan has no empty buffers; a zero-sized one gets 4 bytes nobody reads.
    const VkDeviceSize vk_size = std::max<std::uint64_t>((desc.size + 3) / 4 * 4, 4);
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = vk_size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (VkResult r = vkCreateBuffer(core.device, &info, nullptr, &b.buffer); r != VK_SUCCESS) {
        b.buffer = VK_NULL_HANDLE;
        core.report(ErrorFilter::OutOfMemory,
                    fmt::format("create_buffer «{}»: {}", desc.label, vk_result_name(r)));
        return out;
    }
    VkMemoryRequirements req;
    vkGetBufferMemoryRequirements(core.device, b.buffer, &req);
    // Mappable buffers ask for host-visible, coherent memory, with host-cached as the other flag
    // set. All other buffers pass device-local there.
    auto mem = mappable ? core.allocator->allocate(
                              req, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                              VK_MEMORY_PROPERTY_HOST_CACHED_BIT, ResourceKind::Linear)
                        : core.allocator->allocate(req, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT,
                                                   ResourceKind::Linear);
    // Without memory, the buffer is destroyed and its handle nulled, so the failed object holds
    // nothing.
    if (!mem) {
        vkDestroyBuffer(core.device, b.buffer, nullptr);
        b.buffer = VK_NULL_HANDLE;
        core.report(ErrorFilter::OutOfMemory, fmt::format("create_buffer «{}»: sin memoria", desc.label));
        return out;
    }
    b.memory = *mem;
    vkBindBufferMemory(core.device, b.buffer, mem->memory, mem->offset);
    core.name(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<std::uint64_t>(b.buffer), desc.label);
    // WebGPU buffers start zeroed: memory the CPU sees is cleared here, so that
    // writes through the mapping are never overtaken by a queued fill.
    if (b.memory.mapped && b.memory.coherent) {
        // The clear covers vk_size, including the padding beyond the requested size.
        std::memset(b.memory.mapped, 0, vk_size);
        return out;
    }
    // Otherwise a fill is recorded in the device's pending command buffer, under its mutex.
    // full_barrier orders the fill after earlier recorded work, and pending_keep holds the buffer
    // until that work runs. If no pending buffer is returned, nothing is recorded.
    std::lock_guard lock(impl_->mutex);
    if (VkCommandBuffer cb = impl_->pending_locked()) {
        full_barrier(cb);
        vkCmdFillBuffer(cb, b.buffer, 0, VK_WHOLE_SIZE, 0);
        impl_->pending_keep.push_back(out.impl_);
    }
    return out;
}

Buffer Device::create_buffer_init(const std::string& label, BufferUsages usage,
                                  std::span<const std::uint8_t> contents) const {
    // The copy needs COPY_DST; wgpu-style init buffers are written at creation
    // whatever their usages, so the layer adds it for the initial write only.
    Buffer b = create_buffer({label, (contents.size() + 3) / 4 * 4, usage | BufferUsages::copy_dst});
    if (!b.valid()) return b;
    // The stored usage includes copy_dst while the write runs, so the write's usage check passes.
    b.impl_->usage = usage | BufferUsages::copy_dst;
    Queue q;
    q.impl_ = impl_;
    // Aligned contents are written directly. Otherwise a copy is padded with zeros to the rounded
    // size, for example 6 bytes plus 2.
    if (contents.size() % 4 == 0) {
        q.write_buffer(b, 0, contents);
    } else {
        std::vector<std::uint8_t> padded(contents.begin(), contents.end());
        padded.resize((contents.size() + 3) / 4 * 4, 0);
        q.write_buffer(b, 0, padded);
    }
    // After the write, the caller's usages and the unpadded size are restored, so 6 bytes of
    // contents report size 6.
    b.impl_->usage = usage;
    b.impl_->size = contents.size();
    return b;
}

// --- textures ---

Texture Device::create_texture(const TextureDescriptor& desc) const {
    // Validates size, usages, limits, mip and sample counts, then checks that Vulkan supports the
    // format for these uses. It then creates and binds the image, and records a move to GENERAL
    // layout plus a zero clear into the pending command buffer. Validation failures return a
    // texture with a null image.
    DeviceCore& core = *impl_->core;
    Texture out;
    out.impl_ = std::make_shared<TextureImpl>();
    TextureImpl& t = *out.impl_;
    t.core = impl_->core;
    t.desc = desc;
    t.vk_format = to_vk(desc.format);
    const auto& s = desc.size;
    const auto& lim = core.limits;
    if (s.width == 0 || s.height == 0 || s.depth_or_array_layers == 0) {
        core.validation("create_texture «{}»: tamaño vacío {}x{}x{}", desc.label, s.width, s.height,
                        s.depth_or_array_layers);
        return out;
    }
    if (desc.usage == TextureUsages::none) {
        core.validation("create_texture «{}»: sin usos", desc.label);
        return out;
    }
    bool too_big = false;
    switch (desc.dimension) {
        case TextureDimension::D1:
            // A 1D texture must have height and depth of 1.
            too_big = s.width > lim.max_texture_dimension_1d || s.height != 1 || s.depth_or_array_layers != 1;
            break;
        case TextureDimension::D2:
            too_big = s.width > lim.max_texture_dimension_2d || s.height > lim.max_texture_dimension_2d ||
                      s.depth_or_array_layers > lim.max_texture_array_layers;
            break;
        case TextureDimension::D3:
            too_big = s.width > lim.max_texture_dimension_3d || s.height > lim.max_texture_dimension_3d ||
                      s.depth_or_array_layers > lim.max_texture_dimension_3d;
            break;
    }
    if (too_big) {
        core.validation("create_texture «{}»: {}x{}x{} supera los límites del device", desc.label, s.width,
                        s.height, s.depth_or_array_layers);
        return out;
    }
    // Only the dimensions the texture type uses count: D1 ignores height, and only D3 counts
    // depth.
    const std::uint32_t max_dim =
        std::max({s.width, desc.dimension == TextureDimension::D1 ? 1u : s.height,
                  desc.dimension == TextureDimension::D3 ? s.depth_or_array_layers : 1u});
    // A full mip chain has bit_width(max_dim) levels. Example: 256 gives 9 levels (256 down to 1),
    // and 300 also gives 9.
    const std::uint32_t max_mips = static_cast<std::uint32_t>(std::bit_width(max_dim));
    if (desc.mip_level_count == 0 || desc.mip_level_count > max_mips) {
        core.validation("create_texture «{}»: {} niveles de mip no valen", desc.label, desc.mip_level_count);
        return out;
    }
    if (desc.sample_count != 1 && desc.sample_count != 4) {
        core.validation("create_texture «{}»: sample_count {} (solo 1 o 4)", desc.label, desc.sample_count);
        return out;
    }
    // Four samples require a 2D texture with one level and one layer, render-attachment usage and
    // no storage usage.
    if (desc.sample_count == 4 &&
        (desc.dimension != TextureDimension::D2 || desc.mip_level_count != 1 ||
         s.depth_or_array_layers != 1 || !contains(desc.usage, TextureUsages::render_attachment) ||
         any(desc.usage & TextureUsages::storage_binding))) {
        core.validation(
            "create_texture «{}»: una textura multisample es 2D, de un nivel, RENDER_ATTACHMENT y sin "
            "STORAGE_BINDING",
            desc.label);
        return out;
    }
    // Depth textures must be 2D and cannot be storage textures.
    if (is_depth(desc.format) &&
        (desc.dimension != TextureDimension::D2 || any(desc.usage & TextureUsages::storage_binding))) {
        core.validation("create_texture «{}»: una textura de profundidad es 2D y sin STORAGE_BINDING",
                        desc.label);
        return out;
    }

    VkImageUsageFlags usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT;  // for the zero fill
    if (any(desc.usage & TextureUsages::copy_src)) usage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    if (any(desc.usage & TextureUsages::texture_binding)) usage |= VK_IMAGE_USAGE_SAMPLED_BIT;
    if (any(desc.usage & TextureUsages::storage_binding)) usage |= VK_IMAGE_USAGE_STORAGE_BIT;
    if (any(desc.usage & TextureUsages::render_attachment))
        usage |= is_depth(desc.format) ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT
                                       : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;

    VkImageFormatProperties props;
    const VkImageType type = desc.dimension == TextureDimension::D1   ? VK_IMAGE_TYPE_1D
                             : desc.dimension == TextureDimension::D2 ? VK_IMAGE_TYPE_2D
                                                                      : VK_IMAGE_TYPE_3D;
    // The query checks the format against the exact Vulkan usages and tiling. ANDing sampleCounts
    // with the count works because the flag bits for 1 and 4 equal those counts.
    if (vkGetPhysicalDeviceImageFormatProperties(core.adapter->physical, t.vk_format, type,
                                                 VK_IMAGE_TILING_OPTIMAL, usage, 0, &props) != VK_SUCCESS ||
        !(props.sampleCounts & desc.sample_count)) {
        core.validation("create_texture «{}»: el formato {} no admite estos usos", desc.label,
                        format_name(desc.format));
        return out;
    }

    VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    info.imageType = type;
    info.format = t.vk_format;
    // 3D textures put their third size in the extent's depth. 1D and 2D textures use it as the
    // array layer count instead.
    info.extent = {s.width, s.height, desc.dimension == TextureDimension::D3 ? s.depth_or_array_layers : 1};
    info.mipLevels = desc.mip_level_count;
    info.arrayLayers = desc.dimension == TextureDimension::D3 ? 1 : s.depth_or_array_layers;
    info.samples = static_cast<VkSampleCountFlagBits>(desc.sample_count);
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (VkResult r = vkCreateImage(core.device, &info, nullptr, &t.image); r != VK_SUCCESS) {
        t.image = VK_NULL_HANDLE;
        core.report(ErrorFilter::OutOfMemory,
                    fmt::format("create_texture «{}»: {}", desc.label, vk_result_name(r)));
        return out;
    }
    VkMemoryRequirements req;
    vkGetImageMemoryRequirements(core.device, t.image, &req);
    auto mem = core.allocator->allocate(req, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, ResourceKind::Optimal);
    if (!mem) {
        vkDestroyImage(core.device, t.image, nullptr);
        t.image = VK_NULL_HANDLE;
        core.report(ErrorFilter::OutOfMemory, fmt::format("create_texture «{}»: sin memoria", desc.label));
        return out;
    }
    t.memory = *mem;
    vkBindImageMemory(core.device, t.image, mem->memory, mem->offset);
    core.name(VK_OBJECT_TYPE_IMAGE, reinterpret_cast<std::uint64_t>(t.image), desc.label);

    // Move to the one layout the layer uses and zero the texels, as WebGPU
    // textures start zeroed.
    std::lock_guard lock(impl_->mutex);
    // Without a pending command buffer, the texture is returned without being moved or cleared.
    VkCommandBuffer cb = impl_->pending_locked();
    if (!cb) return out;
    // Remaining levels and layers cover every subresource of the image.
    VkImageSubresourceRange range{aspect_of(desc.format), 0, VK_REMAINING_MIP_LEVELS, 0,
                                  VK_REMAINING_ARRAY_LAYERS};
    VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
    barrier.srcAccessMask = 0;
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    // Starting from UNDEFINED discards old contents, which the clear that follows overwrites
    // anyway.
    barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    barrier.newLayout = VK_IMAGE_LAYOUT_GENERAL;
    barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = t.image;
    barrier.subresourceRange = range;
    vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr,
                         0, nullptr, 1, &barrier);
    if (is_depth(desc.format)) {
        // Depth is cleared to 0.0 and stencil to 0.
        VkClearDepthStencilValue zero{0.0f, 0};
        vkCmdClearDepthStencilImage(cb, t.image, VK_IMAGE_LAYOUT_GENERAL, &zero, 1, &range);
    } else {
        VkClearColorValue zero{};
        vkCmdClearColorImage(cb, t.image, VK_IMAGE_LAYOUT_GENERAL, &zero, 1, &range);
    }
    // pending_keep holds the texture until the recorded clear has run.
    impl_->pending_keep.push_back(out.impl_);
    return out;
}

// Builds a view over part of a texture. Mip and layer ranges default to the rest of the texture.
// The view is checked to fit, and a 3D view is allowed only on a 3D texture. The view keeps a
// shared reference to its texture.
TextureView Texture::create_view(const TextureViewDescriptor& desc) const {
    TextureView out;
    if (!impl_) return out;
    DeviceCore& core = *impl_->core;
    out.impl_ = std::make_shared<TextureViewImpl>();
    TextureViewImpl& v = *out.impl_;
    v.core = impl_->core;
    v.texture = impl_;
    const auto& d = impl_->desc;
    // A missing format means the texture's own format. It is stored before the validity check.
    v.format = desc.format.value_or(d.format);
    if (!impl_->image) {
        core.validation("create_view «{}»: textura «{}» inválida", desc.label, d.label);
        return out;
    }
    // Without an explicit dimension, D1 and D3 map to themselves, and a 2D texture with more than
    // one layer becomes D2Array, otherwise D2.
    const TextureViewDimension default_dim = d.dimension == TextureDimension::D1   ? TextureViewDimension::D1
                                             : d.dimension == TextureDimension::D3 ? TextureViewDimension::D3
                                             : d.size.depth_or_array_layers > 1
                                                 ? TextureViewDimension::D2Array
                                                 : TextureViewDimension::D2;
    v.dimension = desc.dimension.value_or(default_dim);
    v.base_mip = desc.base_mip_level;
    // A missing mip count means all levels from base_mip_level on. Example: 9 levels with base 2
    // give 7, and min keeps a base past the end from underflowing.
    v.mip_count =
        desc.mip_level_count.value_or(d.mip_level_count - std::min(desc.base_mip_level, d.mip_level_count));
    const std::uint32_t layers = d.dimension == TextureDimension::D3 ? 1 : d.size.depth_or_array_layers;
    v.base_layer = desc.base_array_layer;
    // Single-layer view dimensions default to 1 layer. Array and other dimensions default to every
    // layer from the base on.
    v.layer_count = desc.array_layer_count.value_or(v.dimension == TextureViewDimension::D2 ||
                                                            v.dimension == TextureViewDimension::D3 ||
                                                            v.dimension == TextureViewDimension::D1
                                                        ? 1
                                                        : layers - std::min(desc.base_array_layer, layers));
    // A reinterpreting format must keep the same bytes per texel.
    if (v.mip_count == 0 || v.base_mip + v.mip_count > d.mip_level_count || v.layer_count == 0 ||
        v.base_layer + v.layer_count > layers ||
        (v.format != d.format && bytes_per_texel(v.format) != bytes_per_texel(d.format)) ||
        ((v.dimension == TextureViewDimension::D3) != (d.dimension == TextureDimension::D3))) {
        core.validation("create_view «{}»: la vista no cabe en la textura «{}»", desc.label, d.label);
        return out;
    }
    // The extent is the base mip's size, with depth halved for 3D textures and the layer count
    // used otherwise. Example: a 64x64 texture viewed from mip 2 gives a 16x16 extent.
    v.extent = {std::max(1u, d.size.width >> v.base_mip), std::max(1u, d.size.height >> v.base_mip),
                d.dimension == TextureDimension::D3 ? std::max(1u, d.size.depth_or_array_layers >> v.base_mip)
                                                    : v.layer_count};
    VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = impl_->image;
    info.viewType = to_vk(v.dimension);
    info.format = to_vk(v.format);
    info.subresourceRange = {aspect_of(v.format), v.base_mip, v.mip_count, v.base_layer, v.layer_count};
    if (VkResult r = vkCreateImageView(core.device, &info, nullptr, &v.view); r != VK_SUCCESS) {
        v.view = VK_NULL_HANDLE;
        core.report(ErrorFilter::OutOfMemory,
                    fmt::format("create_view «{}»: {}", desc.label, vk_result_name(r)));
    }
    return out;
}

// --- samplers and shaders ---

Sampler Device::create_sampler(const SamplerDescriptor& desc) const {
    DeviceCore& core = *impl_->core;
    Sampler out;
    out.impl_ = std::make_shared<SamplerImpl>();
    out.impl_->core = impl_->core;
    // comparison and filtering are recorded so create_bind_group can match samplers to layout
    // entries. Any Linear filter makes the sampler filtering.
    out.impl_->comparison = desc.compare.has_value();
    out.impl_->filtering = desc.mag_filter == FilterMode::Linear || desc.min_filter == FilterMode::Linear ||
                           desc.mipmap_filter == FilterMode::Linear;
    // lod_min_clamp must not be negative, lod_max_clamp must be at least lod_min_clamp, and
    // anisotropy_clamp must be at least 1.
    if (desc.lod_min_clamp < 0 || desc.lod_max_clamp < desc.lod_min_clamp || desc.anisotropy_clamp == 0) {
        core.validation("create_sampler «{}»: lod {}..{} o anisotropía {} inválidos", desc.label,
                        desc.lod_min_clamp, desc.lod_max_clamp, desc.anisotropy_clamp);
        return out;
    }
    VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    info.magFilter = to_vk(desc.mag_filter);
    info.minFilter = to_vk(desc.min_filter);
    info.mipmapMode = desc.mipmap_filter == FilterMode::Linear ? VK_SAMPLER_MIPMAP_MODE_LINEAR
                                                               : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = to_vk(desc.address_mode_u);
    info.addressModeV = to_vk(desc.address_mode_v);
    info.addressModeW = to_vk(desc.address_mode_w);
    info.minLod = desc.lod_min_clamp;
    info.maxLod = desc.lod_max_clamp;
    // A clamp of 1 leaves anisotropy off. Larger values enable it, with the clamp as the maximum.
    info.anisotropyEnable = desc.anisotropy_clamp > 1 ? VK_TRUE : VK_FALSE;
    info.maxAnisotropy = static_cast<float>(desc.anisotropy_clamp);
    info.compareEnable = desc.compare ? VK_TRUE : VK_FALSE;
    // Without a compare function, comparison is disabled and the op is set to ALWAYS.
    info.compareOp = desc.compare ? to_vk(*desc.compare) : VK_COMPARE_OP_ALWAYS;
    info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    if (VkResult r = vkCreateSampler(core.device, &info, nullptr, &out.impl_->sampler); r != VK_SUCCESS) {
        out.impl_->sampler = VK_NULL_HANDLE;
        core.report(ErrorFilter::OutOfMemory,
                    fmt::format("create_sampler «{}»: {}", desc.label, vk_result_name(r)));
    }
    return out;
}

ShaderModule Device::create_shader_module(const ShaderModuleDescriptor& desc) const {
    DeviceCore& core = *impl_->core;
    ShaderModule out;
    out.impl_ = std::make_shared<ShaderModuleImpl>();
    out.impl_->core = impl_->core;
    out.impl_->label = desc.label;
    // Code shorter than five words, or whose first word is not the expected magic value, is
    // rejected before Vulkan sees it.
    if (desc.spirv.size() < 5 || desc.spirv[0] != 0x07230203u) {
        core.validation("create_shader_module «{}»: no es SPIR-V", desc.label);
        return out;
    }
    VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    info.codeSize = desc.spirv.size_bytes();
    info.pCode = desc.spirv.data();
    if (VkResult r = vkCreateShaderModule(core.device, &info, nullptr, &out.impl_->module); r != VK_SUCCESS) {
        out.impl_->module = VK_NULL_HANDLE;
        // A Vulkan failure here is reported as a validation error, not out-of-memory, and leaves
        // the module handle null.
        core.validation("create_shader_module «{}»: {}", desc.label, vk_result_name(r));
    }
    return out;
}

}  // namespace vossmer::gpu
