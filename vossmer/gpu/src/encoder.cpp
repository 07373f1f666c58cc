// Command encoders, render passes and submission.
#include "vossmer-gpu/gpu.hpp"

#include <algorithm>

#include "vk.hpp"

namespace vossmer::gpu {

using namespace detail;

namespace detail {

// Returns false in two ways: a finished encoder reports a validation error, while a null command
// buffer returns false with no message. Every recording call checks this first, so after finish()
// nothing more reaches the Vulkan command buffer.
bool EncoderImpl::usable(const char* what) {
    if (finished) {
        core().validation("{}: el encoder «{}» ya terminó", what, label);
        return false;
    }
    return cb != VK_NULL_HANDLE;
}

// Drops all draw state along with the pass flag, so the next pass starts with nothing bound and
// prepare_draw refuses draws until a pipeline, vertex buffers and bind groups are set again.
void EncoderImpl::clear_pass_bindings() {
    in_pass = false;
    pipeline.reset();
    for (std::uint32_t i = 0; i < max_bind_groups; ++i) {
        groups[i].reset();
        group_offsets[i].clear();
    }
    // Zero here means nothing is waiting to be bound; set_pipeline sets every bit again when the
    // layout changes.
    groups_dirty = 0;
    vertex_buffers_set = 0;
    index_set = false;
}

// Does nothing when no pass is open, so copies, new passes and finish can all call it without
// checking first.
void EncoderImpl::end_pass() {
    if (!in_pass) return;
    // The rendering scope is closed in the command buffer before the recorded state is cleared, so
    // the two always agree.
    vkCmdEndRendering(cb);
    clear_pass_bindings();
}

// Puts every field back to the state a new encoder has, so a recycled encoder cannot carry a
// pipeline, label, pass size or finished flag into its next use. The command buffer and device are
// not touched here; the recycler deals with them.
void EncoderImpl::reset() {
    // A pass left open ends with the encoder; its command buffer is dropped
    // (or was submitted) anyway.
    clear_pass_bindings();
    // Default index format until a set_index_buffer call changes it.
    index_format = IndexFormat::Uint16;
    pass_color_count = 0;
    pass_depth.reset();
    pass_width = pass_height = 0;
    pass_samples = 1;
    // Drops the references the encoder held; after a submit this list is already empty because
    // submit moved its entries into the submission.
    keep.clear();
    swapchain_images.clear();
    label.clear();
    // Clearing these lets a recycled encoder pass usable() and be submitted again.
    finished = false;
    submitted = false;
    submitting = false;
}

namespace {

// Encoders are recycled: when the last handle to one goes, it is emptied and
// handed back to its device instead of being destroyed, so that its lists keep
// their capacity. Only while a handle exists does it hold its device.
constexpr std::size_t max_idle_encoders = 32;

// Used as the shared_ptr deleter, so it runs when the last CommandEncoder or CommandBuffer handle
// is gone. It must not throw, so it only pushes into room reserved in advance.
struct EncoderRecycler {
    void operator()(EncoderImpl* e) const noexcept {
        // The device reference moves into a local, so the device outlives the lock and the list
        // updates below and is released only when this call returns.
        std::shared_ptr<DeviceImpl> device = std::move(e->device);
        // A submitted command buffer belongs to its submission now.
        const VkCommandBuffer unused = e->submitted ? VK_NULL_HANDLE : e->cb;
        // Once the command buffer is taken out, nothing else can reach it through the encoder.
        e->cb = VK_NULL_HANDLE;
        e->reset();
        // Declared before the lock, so an encoder that is not kept is destroyed after the mutex is
        // released.
        std::unique_ptr<EncoderImpl> owned(e);
        std::lock_guard lock(device->mutex);
        // Only an unsubmitted buffer comes back here. It is reset and added to the device's spare
        // list for a later begin.
        if (unused) {
            vkResetCommandBuffer(unused, 0);
            device->spare.push_back(unused);
        }
        // Room for every encoder made was reserved when it was made.
        if (device->idle_encoders.size() < std::min(device->idle_encoders.capacity(), max_idle_encoders))
            device->idle_encoders.push_back(std::move(owned));
        else
            device->encoder_count -= 1;
        // Unlocked, then an encoder not kept destroyed, then the device let
        // go of (it may die with this).
    }
};

}  // namespace

}  // namespace detail

namespace {

// Records each distinct swapchain once per encoder. At submit time these decide which acquire
// waits and layout changes the submission needs.
void note_swapchain(EncoderImpl& e, const std::shared_ptr<TextureImpl>& t) {
    if (t->swapchain && std::find(e.swapchain_images.begin(), e.swapchain_images.end(), t->swapchain) ==
                            e.swapchain_images.end())
        e.swapchain_images.push_back(t->swapchain);
}

// Validates one side of a texture copy; returns the mip extent.
std::optional<Extent3d> copy_extent(DeviceCore& core, const char* what, const ImageCopyTexture& c,
                                    Extent3d size, TextureUsages need) {
    // Each check reports its own message and gives nullopt, so the caller only returns.
    if (!c.texture.valid()) {
        core.validation("{}: textura inválida", what);
        return std::nullopt;
    }
    const auto& d = c.texture.impl_->desc;
    if (!contains(d.usage, need)) {
        core.validation("{}: a la textura «{}» le falta el uso {}", what, d.label,
                        need == TextureUsages::copy_src ? "COPY_SRC" : "COPY_DST");
        return std::nullopt;
    }
    // The mip must exist before its extent is computed below.
    if (c.mip_level >= d.mip_level_count) {
        core.validation("{}: la textura «{}» no tiene el nivel {}", what, d.label, c.mip_level);
        return std::nullopt;
    }
    // The mip extent halves per level and never drops below 1. For example, width 100 at mip 3 is
    // 100>>3 = 12, and width 1 at mip 7 stays 1. A 1D texture is one row high. Only a 3D texture
    // shrinks its depth; for other textures the third value is the layer count, which mips do not
    // change.
    Extent3d m{std::max(1u, d.size.width >> c.mip_level),
               d.dimension == TextureDimension::D1 ? 1u : std::max(1u, d.size.height >> c.mip_level),
               d.dimension == TextureDimension::D3 ? std::max(1u, d.size.depth_or_array_layers >> c.mip_level)
                                                   : d.size.depth_or_array_layers};
    // The sums are done in 64 bits, so a large origin plus size cannot wrap around and pass the
    // check.
    if (std::uint64_t{c.origin.x} + size.width > m.width ||
        std::uint64_t{c.origin.y} + size.height > m.height ||
        std::uint64_t{c.origin.z} + size.depth_or_array_layers > m.depth_or_array_layers) {
        core.validation("{}: la región {}x{}x{} en ({}, {}, {}) se sale de «{}» ({}x{}x{})", what, size.width,
                        size.height, size.depth_or_array_layers, c.origin.x, c.origin.y, c.origin.z, d.label,
                        m.width, m.height, m.depth_or_array_layers);
        return std::nullopt;
    }
    return m;
}

// For non-3D textures, origin.z picks the first array layer and count gives the number of layers.
// A 3D texture has one layer at base 0, and its z goes into the offset instead.
VkImageSubresourceLayers layers_of(const ImageCopyTexture& c, std::uint32_t count) {
    const auto& d = c.texture.impl_->desc;
    const bool layered = d.dimension != TextureDimension::D3;
    return {aspect_of(d.format), c.mip_level, layered ? c.origin.z : 0, layered ? count : 1};
}

// This is the counterpart of layers_of: z becomes an image offset only for 3D textures.
VkOffset3D offset_of(const ImageCopyTexture& c) {
    const bool layered = c.texture.impl_->desc.dimension != TextureDimension::D3;
    return {static_cast<std::int32_t>(c.origin.x), static_cast<std::int32_t>(c.origin.y),
            layered ? 0 : static_cast<std::int32_t>(c.origin.z)};
}

// Layered copies have depth 1 and spread across layers instead; 3D copies carry their depth here.
VkExtent3D extent_of(const ImageCopyTexture& c, Extent3d size) {
    const bool layered = c.texture.impl_->desc.dimension != TextureDimension::D3;
    return {size.width, size.height, layered ? 1 : size.depth_or_array_layers};
}

// Checks a buffer side of a buffer/texture copy (WebGPU's rules: rows aligned
// to 256 bytes, the region inside the buffer).
bool check_buffer_copy(DeviceCore& core, const char* what, const ImageCopyBuffer& b, TextureFormat format,
                       Extent3d size, BufferUsages need) {
    // Reports and returns false on the first failed rule, like copy_extent.
    if (!b.buffer.valid()) {
        core.validation("{}: buffer inválido", what);
        return false;
    }
    if (!contains(b.buffer.usage(), need)) {
        core.validation("{}: al buffer «{}» le falta el uso {}", what, b.buffer.label(),
                        need == BufferUsages::copy_src ? "COPY_SRC" : "COPY_DST");
        return false;
    }
    // Row bytes come from the copy width. For example, width 100 at 4 bytes per texel gives row =
    // 400. An explicit bytes_per_row must then be a multiple of 256 and at least 400, such as 512.
    const std::uint64_t texel = bytes_per_texel(format);
    const std::uint64_t row = size.width * texel;
    // When left out, bytes_per_row defaults to the packed row and rows_per_image to the copy
    // height. The check below allows the first default only for single-row, single-image copies.
    const std::uint64_t bpr = b.layout.bytes_per_row.value_or(static_cast<std::uint32_t>(row));
    const std::uint64_t rpi = b.layout.rows_per_image.value_or(size.height);
    // The buffer offset has to fall on a texel boundary.
    if ((b.layout.bytes_per_row && bpr % 256 != 0) || bpr < row || rpi < size.height ||
        b.layout.offset % texel != 0 ||
        ((size.height > 1 || size.depth_or_array_layers > 1) && !b.layout.bytes_per_row)) {
        core.validation("{}: bytes_per_row {} (múltiplo de 256), rows_per_image {} u offset {} inválidos",
                        what, bpr, rpi, b.layout.offset);
        return false;
    }
    // An empty copy passes once the layout is valid. This also keeps height-1 and depth-1 below
    // from wrapping at zero.
    if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0) return true;
    // The last row needs only its packed bytes, not a full bytes_per_row. For example, with offset
    // 0, bpr 512, height 10 and depth 1: 512*9 + 400 = 5008 bytes.
    const std::uint64_t needed =
        b.layout.offset + bpr * rpi * (size.depth_or_array_layers - 1) + bpr * (size.height - 1) + row;
    if (needed > b.buffer.size()) {
        core.validation("{}: la copia necesita {} bytes, el buffer «{}» tiene {}", what, needed,
                        b.buffer.label(), b.buffer.size());
        return false;
    }
    return true;
}

// Converts the WebGPU-style layout to Vulkan's, which measures row length and image height in
// texels and rows. A value of 0 means tightly packed.
VkBufferImageCopy buffer_image_region(const ImageCopyBuffer& b, const ImageCopyTexture& t, Extent3d size) {
    const std::uint32_t texel = bytes_per_texel(t.texture.impl_->desc.format);
    VkBufferImageCopy region{};
    region.bufferOffset = b.layout.offset;
    // For example, 512 bytes per row at 4 bytes per texel becomes a row length of 128 texels.
    region.bufferRowLength = b.layout.bytes_per_row ? *b.layout.bytes_per_row / texel : 0;
    region.bufferImageHeight = b.layout.rows_per_image.value_or(0);
    region.imageSubresource = layers_of(t, size.depth_or_array_layers);
    region.imageOffset = offset_of(t);
    region.imageExtent = extent_of(t, size);
    return region;
}

}  // namespace

// Takes a recycled encoder if one is idle; otherwise it counts a new one. A fresh command buffer
// is begun either way.
CommandEncoder Device::create_command_encoder(const CommandEncoderDescriptor& desc) const {
    std::unique_ptr<EncoderImpl> e;
    VkCommandBuffer cb = VK_NULL_HANDLE;
    {
        std::lock_guard lock(impl_->mutex);
        // A recycled encoder keeps the capacity of its lists, so recording into it again needs
        // fewer allocations.
        if (!impl_->idle_encoders.empty()) {
            e = std::move(impl_->idle_encoders.back());
            impl_->idle_encoders.pop_back();
        } else {
            // Reserves a slot for the new encoder now, capped at 32, so the recycler's later
            // push_back fits within capacity and needs no allocation. For example, the fifth
            // encoder reserves min(5, 32) = 5 slots.
            impl_->idle_encoders.reserve(std::min(impl_->encoder_count + 1, max_idle_encoders));
            impl_->encoder_count += 1;
        }
        // Begun under the same lock that guards the device's spare buffers.
        cb = impl_->begin_buffer_locked();
    }
    // A new encoder is allocated only after the device mutex is released.
    if (!e) e = std::make_unique<EncoderImpl>();
    e->device = impl_;
    e->cb = cb;
    e->label = desc.label;
    CommandEncoder out;
    // The recycler runs instead of delete. The allocator places the shared_ptr control block in
    // the device's encoder_blocks cache.
    out.impl_ = std::shared_ptr<EncoderImpl>(e.release(), EncoderRecycler{},
                                             CachedAllocator<EncoderImpl>(impl_->encoder_blocks));
    return out;
}

// --- copies ---

void CommandEncoder::copy_buffer_to_buffer(const Buffer& src, std::uint64_t src_offset, const Buffer& dst,
                                           std::uint64_t dst_offset, std::uint64_t size) {
    // Like every copy, this ends any open pass first and then validates. A RenderPass handle for
    // that pass becomes unusable from then on.
    auto& e = *impl_;
    if (!e.usable("copy_buffer_to_buffer")) return;
    e.end_pass();
    DeviceCore& core = e.core();
    if (!src.valid() || !dst.valid()) return core.validation("copy_buffer_to_buffer: buffer inválido");
    if (!contains(src.usage(), BufferUsages::copy_src) || !contains(dst.usage(), BufferUsages::copy_dst))
        return core.validation("copy_buffer_to_buffer: faltan los usos COPY_SRC/COPY_DST («{}» → «{}»)",
                               src.label(), dst.label());
    // Offsets are compared against the size before the subtractions, so size - offset cannot wrap.
    // For example, src size 64 with offset 60 allows a size of at most 4.
    if (src_offset % 4 || dst_offset % 4 || size % 4 || src_offset > src.size() ||
        size > src.size() - src_offset || dst_offset > dst.size() || size > dst.size() - dst_offset)
        return core.validation("copy_buffer_to_buffer: {} bytes de {} a {} fuera de rango o sin alinear a 4",
                               size, src_offset, dst_offset);
    // The same buffer is refused even when the two ranges do not overlap.
    if (src == dst) return core.validation("copy_buffer_to_buffer: origen y destino son el mismo buffer");
    // A zero-byte copy is valid, but nothing is recorded for it.
    if (size == 0) return;
    full_barrier(e.cb);
    VkBufferCopy region{src_offset, dst_offset, size};
    vkCmdCopyBuffer(e.cb, src.impl_->buffer, dst.impl_->buffer, 1, &region);
    // Both buffers stay alive until submit moves these references into the submission.
    e.keep.push_back(src.impl_);
    e.keep.push_back(dst.impl_);
}

void CommandEncoder::copy_buffer_to_texture(const ImageCopyBuffer& src, const ImageCopyTexture& dst,
                                            Extent3d size) {
    auto& e = *impl_;
    if (!e.usable("copy_buffer_to_texture")) return;
    e.end_pass();
    DeviceCore& core = e.core();
    // The texture side is checked first, then the buffer layout against the texture's format.
    if (!copy_extent(core, "copy_buffer_to_texture", dst, size, TextureUsages::copy_dst)) return;
    if (!check_buffer_copy(core, "copy_buffer_to_texture", src, dst.texture.format(), size,
                           BufferUsages::copy_src))
        return;
    if (dst.texture.sample_count() != 1)
        return core.validation("copy_buffer_to_texture: textura multisample");
    // An empty region has already passed validation, so it returns quietly with nothing recorded.
    if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0) return;
    full_barrier(e.cb);
    VkBufferImageCopy region = buffer_image_region(src, dst, size);
    // The image is addressed in GENERAL layout, as is every image in this file; swapchain images
    // are moved to it at submit.
    vkCmdCopyBufferToImage(e.cb, src.buffer.impl_->buffer, dst.texture.impl_->image, VK_IMAGE_LAYOUT_GENERAL,
                           1, &region);
    e.keep.push_back(src.buffer.impl_);
    e.keep.push_back(dst.texture.impl_);
}

void CommandEncoder::copy_texture_to_buffer(const ImageCopyTexture& src, const ImageCopyBuffer& dst,
                                            Extent3d size) {
    auto& e = *impl_;
    if (!e.usable("copy_texture_to_buffer")) return;
    e.end_pass();
    DeviceCore& core = e.core();
    if (!copy_extent(core, "copy_texture_to_buffer", src, size, TextureUsages::copy_src)) return;
    if (!check_buffer_copy(core, "copy_texture_to_buffer", dst, src.texture.format(), size,
                           BufferUsages::copy_dst))
        return;
    if (src.texture.sample_count() != 1)
        return core.validation("copy_texture_to_buffer: textura multisample");
    if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0) return;
    full_barrier(e.cb);
    // The helper takes the buffer side first, so the arguments are swapped relative to this
    // method's own order.
    VkBufferImageCopy region = buffer_image_region(dst, src, size);
    vkCmdCopyImageToBuffer(e.cb, src.texture.impl_->image, VK_IMAGE_LAYOUT_GENERAL, dst.buffer.impl_->buffer,
                           1, &region);
    e.keep.push_back(src.texture.impl_);
    e.keep.push_back(dst.buffer.impl_);
}

void CommandEncoder::copy_texture_to_texture(const ImageCopyTexture& src, const ImageCopyTexture& dst,
                                             Extent3d size) {
    auto& e = *impl_;
    if (!e.usable("copy_texture_to_texture")) return;
    e.end_pass();
    DeviceCore& core = e.core();
    if (!copy_extent(core, "copy_texture_to_texture", src, size, TextureUsages::copy_src)) return;
    if (!copy_extent(core, "copy_texture_to_texture", dst, size, TextureUsages::copy_dst)) return;
    const auto& sd = src.texture.impl_->desc;
    const auto& dd = dst.texture.impl_->desc;
    // Formats are compatible if they have the same texel size and the same depth-ness, and are
    // either identical or at least one of them is sRGB.
    if (bytes_per_texel(sd.format) != bytes_per_texel(dd.format) ||
        is_depth(sd.format) != is_depth(dd.format) ||
        (sd.format != dd.format && !(is_srgb(sd.format) || is_srgb(dd.format))))
        return core.validation("copy_texture_to_texture: formatos incompatibles {} → {}",
                               format_name(sd.format), format_name(dd.format));
    if (sd.sample_count != dd.sample_count)
        return core.validation("copy_texture_to_texture: sample counts distintos ({} → {})", sd.sample_count,
                               dd.sample_count);
    // Refused whenever the texture and mip are the same, even if the layers or regions differ.
    if (src.texture == dst.texture && src.mip_level == dst.mip_level)
        return core.validation("copy_texture_to_texture: origen y destino son el mismo nivel de «{}»",
                               sd.label);
    if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0) return;
    full_barrier(e.cb);
    VkImageCopy region{};
    region.srcSubresource = layers_of(src, size.depth_or_array_layers);
    region.srcOffset = offset_of(src);
    region.dstSubresource = layers_of(dst, size.depth_or_array_layers);
    region.dstOffset = offset_of(dst);
    // The extent is taken from the source side; both sides were already checked to fit this size.
    region.extent = extent_of(src, size);
    vkCmdCopyImage(e.cb, src.texture.impl_->image, VK_IMAGE_LAYOUT_GENERAL, dst.texture.impl_->image,
                   VK_IMAGE_LAYOUT_GENERAL, 1, &region);
    e.keep.push_back(src.texture.impl_);
    e.keep.push_back(dst.texture.impl_);
    // Either side may be a swapchain image, and each is recorded once.
    note_swapchain(e, dst.texture.impl_);
    note_swapchain(e, src.texture.impl_);
}

void CommandEncoder::clear_buffer(const Buffer& buffer, std::uint64_t offset,
                                  std::optional<std::uint64_t> size) {
    auto& e = *impl_;
    if (!e.usable("clear_buffer")) return;
    e.end_pass();
    DeviceCore& core = e.core();
    if (!buffer.valid()) return core.validation("clear_buffer: buffer inválido");
    // By default the clear runs from offset to the end. std::min keeps this from wrapping: with
    // size 16 and offset 20, n becomes 0 and the offset check below then refuses the call.
    const std::uint64_t n = size.value_or(buffer.size() - std::min(offset, buffer.size()));
    if (!contains(buffer.usage(), BufferUsages::copy_dst) || offset % 4 || n % 4 || offset > buffer.size() ||
        n > buffer.size() - offset)
        return core.validation("clear_buffer «{}»: uso COPY_DST o rango {}+{} inválido", buffer.label(),
                               offset, n);
    // Clearing zero bytes passes validation and records nothing.
    if (n == 0) return;
    full_barrier(e.cb);
    // The range is filled with zero bytes.
    vkCmdFillBuffer(e.cb, buffer.impl_->buffer, offset, n, 0);
    e.keep.push_back(buffer.impl_);
}

// --- render passes ---

RenderPass CommandEncoder::begin_render_pass(const RenderPassDescriptor& desc) {
    // Every failure returns a RenderPass with no encoder. Calls on it then do nothing and report
    // nothing further.
    RenderPass pass;
    auto& e = *impl_;
    // A pass still open on this encoder is ended before the new one starts, which makes its handle
    // stale.
    if (!e.usable("begin_render_pass")) return pass;
    e.end_pass();
    DeviceCore& core = e.core();
    // Reports the reason under the pass label and gives back an empty pass.
    auto fail = [&](std::string why) {
        core.validation("begin_render_pass «{}»: {}", desc.label, why);
        return RenderPass{};
    };

    // The first attachment checked sets extent and samples; every later one must match them.
    std::optional<Extent3d> extent;
    std::optional<std::uint32_t> samples;
    // Returns an empty string when the view is valid. It also checks or records the pass size, so
    // it has a side effect even on success.
    auto check_attachment = [&](const TextureView& v, const char* role) -> std::string {
        if (!v.valid()) return fmt::format("vista {} inválida", role);
        const auto& d = v.impl_->texture->desc;
        if (!contains(d.usage, TextureUsages::render_attachment))
            return fmt::format("la textura «{}» ({}) no tiene el uso RENDER_ATTACHMENT", d.label, role);
        if (v.impl_->mip_count != 1 || v.impl_->layer_count != 1 || d.dimension != TextureDimension::D2)
            return fmt::format("la vista de «{}» ({}) no es un solo nivel 2D", d.label, role);
        // Depth is fixed at 1 because every attachment here is a single 2D level.
        Extent3d size{v.impl_->extent.width, v.impl_->extent.height, 1};
        if (extent && *extent != size)
            return fmt::format("«{}» ({}) mide {}x{}, las demás {}x{}", d.label, role, size.width,
                               size.height, extent->width, extent->height);
        extent = size;
        return {};
    };

    // Bounded by both the device limit and the fixed size of the local arrays below.
    if (desc.color_attachments.size() > std::min(core.limits.max_color_attachments, max_color_attachments))
        return fail("demasiados attachments de color");
    // What the pass keeps alive goes straight to the encoder's list, taken
    // back if the pass is refused.
    const std::size_t keep_mark = e.keep.size();
    // Cuts keep back to where it was before the pass, so a refused pass holds no extra references.
    auto refuse = [&](std::string why) {
        e.keep.erase(e.keep.begin() + static_cast<std::ptrdiff_t>(keep_mark), e.keep.end());
        return fail(std::move(why));
    };
    // Entries are filled only up to color_count, which vkCmdBeginRendering reads.
    std::array<VkRenderingAttachmentInfo, max_color_attachments> colors;
    std::uint32_t color_count = 0;
    std::array<TextureFormat, max_color_attachments> color_formats{};
    std::uint32_t format_count = 0;
    for (const auto& slot : desc.color_attachments) {
        // An empty slot still takes a Vulkan attachment index, so later attachments keep their
        // positions.
        VkRenderingAttachmentInfo& info = colors[color_count++];
        info = {VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
        // A null image view leaves this slot unused during rendering. Empty slots add nothing to
        // color_formats, so format_count can be less than color_count.
        if (!slot) {
            info.imageView = VK_NULL_HANDLE;
            continue;
        }
        if (auto err = check_attachment(slot->view, "de color"); !err.empty()) return refuse(err);
        const auto& d = slot->view.impl_->texture->desc;
        if (is_depth(slot->view.format())) return refuse("un formato de profundidad como color");
        // Every color and depth attachment must have the same sample count as the first one.
        if (samples && *samples != d.sample_count) return refuse("sample counts distintos entre attachments");
        samples = d.sample_count;
        info.imageView = slot->view.impl_->view;
        info.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
        info.loadOp = slot->ops.load.kind == LoadOp<Color>::Kind::Clear ? VK_ATTACHMENT_LOAD_OP_CLEAR
                                                                        : VK_ATTACHMENT_LOAD_OP_LOAD;
        info.storeOp = slot->ops.store == StoreOp::Store ? VK_ATTACHMENT_STORE_OP_STORE
                                                         : VK_ATTACHMENT_STORE_OP_DONT_CARE;
        const Color c = slot->ops.load.value;
        // For integer formats, clear values are clamped at 0 and truncated. For example, r = 3.7
        // clears to 3 and r = -1 clears to 0.
        if (is_integer(slot->view.format())) {
            info.clearValue.color.uint32[0] = static_cast<std::uint32_t>(std::max(0.0, c.r));
            info.clearValue.color.uint32[1] = static_cast<std::uint32_t>(std::max(0.0, c.g));
            info.clearValue.color.uint32[2] = static_cast<std::uint32_t>(std::max(0.0, c.b));
            info.clearValue.color.uint32[3] = static_cast<std::uint32_t>(std::max(0.0, c.a));
        } else {
            info.clearValue.color = {{static_cast<float>(c.r), static_cast<float>(c.g),
                                      static_cast<float>(c.b), static_cast<float>(c.a)}};
        }
        // The source must be multisampled and the resolve target single-sample with the same
        // format. The target must also match the pass size, because check_attachment compares it
        // too.
        if (slot->resolve_target) {
            const TextureView& r = *slot->resolve_target;
            // The pass size is saved and put back, so checking the resolve target cannot change
            // the extent the pass uses.
            Extent3d before = *extent;
            if (auto err = check_attachment(r, "de resolve"); !err.empty()) return refuse(err);
            extent = before;
            const auto& rd = r.impl_->texture->desc;
            if (d.sample_count == 1 || rd.sample_count != 1 || r.format() != slot->view.format())
                return refuse(fmt::format(
                    "resolve de «{}» a «{}»: hace falta origen multisample y destino de 1 muestra "
                    "del mismo formato",
                    d.label, rd.label));
            // Integer formats cannot be averaged, so they keep sample zero; all other formats
            // average their samples.
            info.resolveMode =
                is_integer(r.format()) ? VK_RESOLVE_MODE_SAMPLE_ZERO_BIT : VK_RESOLVE_MODE_AVERAGE_BIT;
            info.resolveImageView = r.impl_->view;
            info.resolveImageLayout = VK_IMAGE_LAYOUT_GENERAL;
            e.keep.push_back(r.impl_);
            note_swapchain(e, r.impl_->texture);
        }
        // Only slots that are filled add a format; set_pipeline compares pipelines against this
        // list.
        color_formats[format_count++] = slot->view.format();
        e.keep.push_back(slot->view.impl_);
        note_swapchain(e, slot->view.impl_->texture);
    }

    // This is passed to Vulkan only when a depth attachment is given.
    VkRenderingAttachmentInfo depth{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    std::optional<TextureFormat> depth_format;
    if (desc.depth_stencil_attachment) {
        const auto& a = *desc.depth_stencil_attachment;
        if (auto err = check_attachment(a.view, "de profundidad"); !err.empty()) return refuse(err);
        if (!is_depth(a.view.format()))
            return refuse("el attachment de profundidad no tiene formato de profundidad");
        const auto& d = a.view.impl_->texture->desc;
        if (samples && *samples != d.sample_count) return refuse("sample counts distintos entre attachments");
        samples = d.sample_count;
        depth.imageView = a.view.impl_->view;
        depth.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
        // The stencil clear value is always 0; only the depth value comes from the descriptor.
        if (a.depth_ops) {
            depth.loadOp = a.depth_ops->load.kind == LoadOp<float>::Kind::Clear ? VK_ATTACHMENT_LOAD_OP_CLEAR
                                                                                : VK_ATTACHMENT_LOAD_OP_LOAD;
            depth.storeOp = a.depth_ops->store == StoreOp::Store ? VK_ATTACHMENT_STORE_OP_STORE
                                                                 : VK_ATTACHMENT_STORE_OP_DONT_CARE;
            depth.clearValue.depthStencil = {a.depth_ops->load.value, 0};
            // The clear value must lie in 0..1; this is checked after the other depth fields are
            // filled.
            if (a.depth_ops->load.value < 0.0f || a.depth_ops->load.value > 1.0f)
                return refuse("el valor de limpieza de profundidad está fuera de 0..1");
        } else {
            // With no depth ops, existing depth is loaded and kept.
            depth.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
            depth.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        }
        depth_format = a.view.format();
        e.keep.push_back(a.view.impl_);
    }
    // If every color slot is empty and no depth is given, no extent was ever set and the pass is
    // refused.
    if (!extent) return refuse("sin attachments");

    full_barrier(e.cb);
    VkRenderingInfo info{VK_STRUCTURE_TYPE_RENDERING_INFO};
    // The render area always covers the whole attachment, starting at 0,0.
    info.renderArea = {{0, 0}, {extent->width, extent->height}};
    info.layerCount = 1;
    info.colorAttachmentCount = color_count;
    info.pColorAttachments = colors.data();
    if (depth_format) info.pDepthAttachment = &depth;
    vkCmdBeginRendering(e.cb, &info);
    e.in_pass = true;
    // A new id makes handles of earlier passes fail open(), even on the same encoder.
    e.pass_id += 1;
    e.pass_width = extent->width;
    e.pass_height = extent->height;
    e.pass_samples = samples.value_or(1);
    e.pass_colors = color_formats;
    e.pass_color_count = format_count;
    e.pass_depth = depth_format;
    pass.enc_ = impl_;
    pass.id_ = e.pass_id;
    // A full-size viewport and scissor are set through the new handle, which is already open, so
    // every draw starts with both defined.
    pass.set_viewport(0, 0, static_cast<float>(extent->width), static_cast<float>(extent->height), 0, 1);
    pass.set_scissor_rect(0, 0, extent->width, extent->height);
    return pass;
}

// The source loses its encoder, so its destructor cannot end the pass that now belongs to this
// handle.
RenderPass::RenderPass(RenderPass&& o) noexcept : enc_(std::move(o.enc_)), id_(o.id_) {}

RenderPass& RenderPass::operator=(RenderPass&& o) noexcept {
    if (this != &o) {
        // Any pass this handle already holds is ended before it takes over the other one.
        end();
        enc_ = std::move(o.enc_);
        id_ = o.id_;
    }
    return *this;
}

// Dropping a handle ends its pass, but only if that pass is still the encoder's current one.
RenderPass::~RenderPass() {
    end();
}

// A pass is open only if it is the encoder's current pass and the encoder is still inside it. A
// newer pass, a copy or finish closes it.
bool RenderPass::open() const {
    return enc_ && enc_->in_pass && enc_->pass_id == id_;
}

// Reports only when the handle has an encoder; a pass that was refused at begin stays silent.
bool RenderPass::usable() const {
    if (open()) return true;
    if (enc_) enc_->core().validation("render pass de «{}»: ya terminó", enc_->label);
    return false;
}

// Releasing the encoder makes later calls on this handle fail and lets the encoder be recycled.
void RenderPass::end() {
    // A pass already ended (by a newer pass or by finish) leaves the encoder
    // alone.
    if (open()) enc_->end_pass();
    enc_.reset();
}

void RenderPass::set_pipeline(const RenderPipeline& pipeline) {
    if (!usable()) return;
    auto& e = *enc_;
    if (!pipeline.valid()) return e.core().validation("set_pipeline: pipeline inválido");
    const auto& p = *pipeline.impl_;
    // The pipeline's color formats, depth format and sample count must all match the open pass
    // exactly.
    if (!std::ranges::equal(p.color_formats, e.pass_color_formats()) || p.depth_format != e.pass_depth ||
        p.sample_count != e.pass_samples) {
        // On a mismatch the current pipeline is cleared too, so draws fail until a matching one is
        // set.
        e.pipeline.reset();
        return e.core().validation(
            "set_pipeline: el pipeline «{}» no encaja con los attachments del pass "
            "(formatos o muestras)",
            p.label);
    }
    // A new pipeline layout marks every bind group slot dirty, so prepare_draw rebinds all of
    // them. With the same layout, only groups set since the last draw are rebound.
    if (!e.pipeline || e.pipeline->layout != p.layout) e.groups_dirty = ~0u;
    e.pipeline = pipeline.impl_;
    vkCmdBindPipeline(e.cb, VK_PIPELINE_BIND_POINT_GRAPHICS, p.pipeline);
    e.keep.push_back(pipeline.impl_);
}

void RenderPass::set_bind_group(std::uint32_t index, const BindGroup& group,
                                std::span<const std::uint32_t> dynamic_offsets) {
    if (!usable()) return;
    auto& e = *enc_;
    if (!group.valid()) return e.core().validation("set_bind_group({}): grupo inválido", index);
    if (index >= std::min(e.core().limits.max_bind_groups, max_bind_groups))
        return e.core().validation("set_bind_group: índice {} fuera del límite", index);
    if (dynamic_offsets.size() != group.impl_->layout->dynamic_count)
        return e.core().validation("set_bind_group({}): {} offsets dinámicos, el grupo «{}» pide {}", index,
                                   dynamic_offsets.size(), group.impl_->label,
                                   group.impl_->layout->dynamic_count);
    // Binding waits until draw time, when the pipeline layout is known.
    e.groups[index] = group.impl_;
    // The offsets are copied, so the caller's span only has to live for this call.
    e.group_offsets[index].assign(dynamic_offsets.begin(), dynamic_offsets.end());
    // Each slot has one bit in the dirty mask; for example, index 2 sets 0b100.
    e.groups_dirty |= 1u << index;
    e.keep.push_back(group.impl_);
}

void RenderPass::set_vertex_buffer(std::uint32_t slot, const Buffer& buffer, std::uint64_t offset,
                                   std::optional<std::uint64_t> size) {
    if (!usable()) return;
    auto& e = *enc_;
    if (!buffer.valid()) return e.core().validation("set_vertex_buffer({}): buffer inválido", slot);
    if (slot >= e.core().limits.max_vertex_buffers)
        return e.core().validation("set_vertex_buffer: slot {} fuera del límite", slot);
    if (!contains(buffer.usage(), BufferUsages::vertex))
        return e.core().validation("set_vertex_buffer: el buffer «{}» no tiene el uso VERTEX",
                                   buffer.label());
    // Only the range is checked; the binding below runs from offset to the end of the buffer.
    if (offset > buffer.size() || (size && *size > buffer.size() - offset))
        return e.core().validation("set_vertex_buffer: rango fuera del buffer «{}»", buffer.label());
    // Each slot sets a bit in vertex_buffers_set, which prepare_draw checks against the pipeline's
    // vertex buffer count.
    VkBuffer b = buffer.impl_->buffer;
    VkDeviceSize o = offset;
    vkCmdBindVertexBuffers(e.cb, slot, 1, &b, &o);
    e.vertex_buffers_set |= 1u << slot;
    e.keep.push_back(buffer.impl_);
}

void RenderPass::set_index_buffer(const Buffer& buffer, IndexFormat format, std::uint64_t offset,
                                  std::optional<std::uint64_t> size) {
    if (!usable()) return;
    auto& e = *enc_;
    if (!buffer.valid()) return e.core().validation("set_index_buffer: buffer inválido");
    if (!contains(buffer.usage(), BufferUsages::index))
        return e.core().validation("set_index_buffer: el buffer «{}» no tiene el uso INDEX", buffer.label());
    // The offset must be a multiple of the index size: 2 bytes for Uint16, 4 for Uint32.
    const std::uint64_t align = format == IndexFormat::Uint16 ? 2 : 4;
    if (offset % align || offset > buffer.size() || (size && *size > buffer.size() - offset))
        return e.core().validation("set_index_buffer: offset {} inválido en «{}»", offset, buffer.label());
    vkCmdBindIndexBuffer(e.cb, buffer.impl_->buffer, offset,
                         format == IndexFormat::Uint16 ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
    e.index_set = true;
    e.index_format = format;
    e.keep.push_back(buffer.impl_);
}

void RenderPass::set_viewport(float x, float y, float width, float height, float min_depth, float max_depth) {
    if (!usable()) return;
    auto& e = *enc_;
    // Written as !(a >= b), so a NaN argument also fails and is reported.
    if (!(width >= 0) || !(height >= 0) || !(min_depth >= 0) || !(max_depth <= 1) ||
        !(min_depth <= max_depth))
        return e.core().validation("set_viewport({}, {}, {}, {}, {}, {}) inválido", x, y, width, height,
                                   min_depth, max_depth);
    // Vulkan wants a non-zero width; a zero-sized viewport covers no pixel
    // anyway, so a tiny one stands in for it.
    width = std::max(width, 1e-6f);
    // For example, a width of 0 becomes 1e-6 here.
    height = std::max(height, 1e-6f);
    // Negative height: clip-space y points up, as in WebGPU.
    VkViewport v{x, y + height, width, -height, min_depth, max_depth};
    // For example, (0, 0, 800, 600) becomes a Vulkan viewport at y = 600 with height -600.
    vkCmdSetViewport(e.cb, 0, 1, &v);
}

void RenderPass::set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                  std::uint32_t height) {
    if (!usable()) return;
    auto& e = *enc_;
    // The sums are done in 64 bits so they cannot wrap; the rectangle must lie inside the pass
    // attachments.
    if (std::uint64_t{x} + width > e.pass_width || std::uint64_t{y} + height > e.pass_height)
        return e.core().validation("set_scissor_rect({}, {}, {}, {}) se sale del attachment {}x{}", x, y,
                                   width, height, e.pass_width, e.pass_height);
    VkRect2D r{{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}, {width, height}};
    vkCmdSetScissor(e.cb, 0, 1, &r);
}

void RenderPass::set_blend_constant(Color c) {
    if (!usable()) return;
    const float v[4] = {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
                        static_cast<float>(c.a)};
    vkCmdSetBlendConstants(enc_->cb, v);
}

namespace {

// Binds what the draw needs; false (after reporting) when state is missing.
bool prepare_draw(EncoderImpl& e, const char* what) {
    if (!e.pipeline) {
        e.core().validation("{}: sin pipeline", what);
        return false;
    }
    const auto& p = *e.pipeline;
    // Every slot below the pipeline's vertex buffer count must be set. For example, a count of 2
    // gives mask 0b11, so slots 0 and 1 are required; higher slots are ignored.
    if ((e.vertex_buffers_set & ((1u << p.vertex_buffer_count) - 1)) != (1u << p.vertex_buffer_count) - 1) {
        e.core().validation("{}: el pipeline «{}» necesita {} vertex buffers", what, p.label,
                            p.vertex_buffer_count);
        return false;
    }
    const auto& layouts = p.layout->groups;
    for (std::uint32_t i = 0; i < layouts.size(); ++i) {
        // Each group the pipeline layout lists must be set; slots past that count are neither
        // checked nor bound.
        if (i >= max_bind_groups || !e.groups[i]) {
            e.core().validation("{}: falta el bind group {} del pipeline «{}»", what, i, p.label);
            return false;
        }
        const auto& have = *e.groups[i]->layout;
        const auto& want = *layouts[i];
        // A group fits if it uses the same layout object, or if its entries match one for one in
        // binding, visibility and type kind.
        bool compatible =
            &have == &want ||
            (have.entries.size() == want.entries.size() &&
             std::equal(have.entries.begin(), have.entries.end(), want.entries.begin(), [](auto& a, auto& b) {
                 return a.binding == b.binding && a.visibility == b.visibility &&
                        a.type.index() == b.type.index();
             }));
        if (!compatible) {
            e.core().validation("{}: el bind group {} («{}») no encaja con el layout del pipeline «{}»", what,
                                i, e.groups[i]->label, p.label);
            return false;
        }
        // Only dirty slots are bound and their bits cleared, so repeated draws with unchanged
        // groups record no rebinds.
        if (e.groups_dirty & (1u << i)) {
            const auto& offs = e.group_offsets[i];
            vkCmdBindDescriptorSets(e.cb, VK_PIPELINE_BIND_POINT_GRAPHICS, p.layout->layout, i, 1,
                                    &e.groups[i]->set, static_cast<std::uint32_t>(offs.size()), offs.data());
            e.groups_dirty &= ~(1u << i);
        }
    }
    return true;
}

}  // namespace

void RenderPass::draw(std::uint32_t vertex_count, std::uint32_t instance_count, std::uint32_t first_vertex,
                      std::uint32_t first_instance) {
    if (!usable()) return;
    if (!prepare_draw(*enc_, "draw")) return;
    // State is checked before the zero-count early return, so an empty draw still reports missing
    // state.
    if (vertex_count == 0 || instance_count == 0) return;
    vkCmdDraw(enc_->cb, vertex_count, instance_count, first_vertex, first_instance);
}

void RenderPass::draw_indexed(std::uint32_t index_count, std::uint32_t instance_count,
                              std::uint32_t first_index, std::int32_t base_vertex,
                              std::uint32_t first_instance) {
    if (!usable()) return;
    // The index buffer is checked first, so its message comes before any pipeline or group errors.
    if (!enc_->index_set) return enc_->core().validation("draw_indexed: sin index buffer");
    if (!prepare_draw(*enc_, "draw_indexed")) return;
    if (index_count == 0 || instance_count == 0) return;
    vkCmdDrawIndexed(enc_->cb, index_count, instance_count, first_index, base_vertex, first_instance);
}

CommandBuffer CommandEncoder::finish() {
    CommandBuffer out;
    auto& e = *impl_;
    if (!e.usable("finish")) return out;
    e.end_pass();
    // If ending the command buffer fails, an internal error is reported, the encoder stays
    // unfinished and the returned CommandBuffer is empty.
    if (VkResult r = vkEndCommandBuffer(e.cb); r != VK_SUCCESS) {
        e.core().report(ErrorFilter::Internal, "vkEndCommandBuffer: " + vk_result_name(r));
        return out;
    }
    // After this the encoder refuses all recording calls; the returned CommandBuffer shares the
    // same encoder.
    e.finished = true;
    out.impl_ = impl_;
    return out;
}

// --- submission ---

namespace {

void submit_encoders(DeviceImpl& dev, std::span<const CommandBuffer> buffers) {
    DeviceCore& core = *dev.core;
    // Refusals are reported before the device's mutex is taken: the error
    // handler may use the device.
    for (const auto& b : buffers) {
        // The first pass only marks encoders. It claims each one with submitted and submitting,
        // and later loops skip encoders left unmarked.
        if (!b.impl_) continue;
        auto& e = *b.impl_;
        // The same buffer listed twice is caught here: the second entry sees submitted already set
        // and reports, while the first entry goes through once.
        if (!e.finished || e.submitted || e.device.get() != &dev) {
            core.validation(
                "submit: el command buffer «{}» no está terminado, ya se envió o es de otro device", e.label);
            continue;
        }
        // submitting tells the locked loop below which entries this call accepted.
        e.submitted = true;
        e.submitting = true;
    }
    // Everything from here on runs under the device mutex.
    std::lock_guard lock(dev.mutex);
    DeviceImpl::Submission sub = dev.take_submission_locked();
    auto& images = dev.submit_images;
    images.clear();
    for (const auto& b : buffers) {
        // Clearing submitting on the first entry skips any later duplicate of the same encoder.
        if (!b.impl_ || !b.impl_->submitting) continue;
        auto& e = *b.impl_;
        e.submitting = false;
        sub.buffers.push_back(e.cb);
        // The resources move into the submission, so they stay alive with it rather than with the
        // encoder.
        for (auto& k : e.keep)
            sub.keep.push_back(std::move(k));
        e.keep.clear();
        for (auto& s : e.swapchain_images)
            if (std::find(images.begin(), images.end(), s.get()) == images.end()) images.push_back(s.get());
    }
    auto& wait = dev.submit_waits;
    auto& waited = dev.submit_waited;
    wait.clear();
    waited.clear();
    // images holds each swapchain once, even if several encoders used it.
    for (auto* s : images) {
        // Only the first submission after an acquire waits on its acquired handle; the flag is
        // then cleared.
        if (s->acquire_pending) {
            wait.push_back(s->acquired);
            waited.push_back(s);
            s->acquire_pending = false;
        }
        // An image not yet in GENERAL layout gets a transition from UNDEFINED, recorded on the
        // device's pending buffer. If there is no pending buffer, general stays false and a later
        // submit tries again.
        if (!s->general) {
            VkCommandBuffer pending = dev.pending_locked();
            if (!pending) continue;
            VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
            barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
            barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
            barrier.newLayout = VK_IMAGE_LAYOUT_GENERAL;
            barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            barrier.image = s->image;
            barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
            vkCmdPipelineBarrier(pending, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                                 VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0, nullptr, 0, nullptr, 1, &barrier);
            s->general = true;
        }
    }
    // Each image this submission waited on records the value returned, so later work can tell
    // which submission used its acquire.
    const std::uint64_t value = dev.submit_locked(std::move(sub), wait);
    for (auto* s : waited) {
        if (value == 0) s->acquire_pending = true;  // nothing ran: the next submit waits instead
        s->wait_value = value;
    }
}

}  // namespace

void Queue::submit(std::vector<CommandBuffer> buffers) const {
    submit_encoders(*impl_, buffers);
}

void Queue::submit(CommandBuffer buffer) const {
    submit_encoders(*impl_, std::span<const CommandBuffer>(&buffer, 1));
}

}  // namespace vossmer::gpu
