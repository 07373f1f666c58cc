// Device state: errors, loss, submission tracking and the queue's writes.
#include "vossmer-gpu/gpu.hpp"

#include <algorithm>
#include <cstring>

#include "vk.hpp"

namespace vossmer::gpu {

using namespace detail;

namespace detail {

// --- ErrorSink ---

void ErrorSink::push(ErrorFilter f) {
    std::lock_guard lock(mutex_);
    scopes_.push_back({f, std::nullopt});
}

std::optional<Error> ErrorSink::pop(bool* underflow) {
    std::lock_guard lock(mutex_);
    if (scopes_.empty()) {
        *underflow = true;
        return std::nullopt;
    }
    *underflow = false;
    auto e = std::move(scopes_.back().error);
    scopes_.pop_back();
    return e;
}

void ErrorSink::set_handler(UncapturedErrorHandler h) {
    std::lock_guard lock(mutex_);
    handler_ = h ? std::make_shared<UncapturedErrorHandler>(std::move(h)) : nullptr;
}

void ErrorSink::report(ErrorFilter type, std::string message) {
    std::shared_ptr<UncapturedErrorHandler> handler;
    {
        std::lock_guard lock(mutex_);
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
            if (it->filter != type) continue;
            if (!it->error) it->error = Error{type, std::move(message)};
            return;
        }
        handler = handler_;
    }
    // Outside the lock: the handler may use the device.
    if (handler) (*handler)(Error{type, std::move(message)});
}

// --- DeviceCore ---

VkResult DeviceCore::check_lost(VkResult r, const char* where) {
    if (simulate_loss.exchange(false)) r = VK_ERROR_DEVICE_LOST;
    if (r == VK_ERROR_DEVICE_LOST) mark_lost(std::string(where) + ": VK_ERROR_DEVICE_LOST");
    return r;
}

void DeviceCore::mark_lost(const std::string& message) {
    if (lost.exchange(true)) return;
    std::shared_ptr<DeviceLostCallback> callback;
    {
        std::lock_guard lock(lost_mutex);
        callback = lost_callback;
    }
    if (callback) (*callback)(DeviceLostReason::Unknown, message);
}

void DeviceCore::name(VkObjectType type, std::uint64_t handle, const std::string& label) const {
    auto set_name = adapter->instance->set_object_name;
    if (label.empty() || !set_name) return;
    VkDebugUtilsObjectNameInfoEXT info{VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT};
    info.objectType = type;
    info.objectHandle = handle;
    info.pObjectName = label.c_str();
    set_name(device, &info);
}

DeviceCore::~DeviceCore() {
    if (!device) return;
    vkDeviceWaitIdle(device);
    allocator.reset();
    vkDestroyDevice(device, nullptr);
}

// --- DeviceImpl ---

VkCommandBuffer DeviceImpl::begin_buffer_locked() {
    VkCommandBuffer cb = VK_NULL_HANDLE;
    if (!spare.empty()) {
        cb = spare.back();
        spare.pop_back();
    } else {
        VkCommandBufferAllocateInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
        info.commandPool = pool;
        info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        info.commandBufferCount = 1;
        if (VkResult r = vkAllocateCommandBuffers(core->device, &info, &cb); r != VK_SUCCESS) {
            core->report(ErrorFilter::OutOfMemory, "vkAllocateCommandBuffers: " + vk_result_name(r));
            return VK_NULL_HANDLE;
        }
    }
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(cb, &begin);
    return cb;
}

VkCommandBuffer DeviceImpl::pending_locked() {
    if (!pending) pending = begin_buffer_locked();
    return pending;
}

void DeviceImpl::collect_locked() {
    if (in_flight.empty()) return;
    std::uint64_t done = 0;
    if (core->lost) {
        done = UINT64_MAX;
    } else if (vkGetSemaphoreCounterValue(core->device, timeline, &done) != VK_SUCCESS) {
        return;
    }
    while (!in_flight.empty() && in_flight.front().value <= done) {
        for (auto cb : in_flight.front().buffers) {
            vkResetCommandBuffer(cb, 0);
            spare.push_back(cb);
        }
        in_flight.pop_front();
    }
}

std::uint64_t DeviceImpl::submit_locked(std::vector<VkCommandBuffer> buffers, KeepAlive keep,
                                        std::vector<VkSemaphore> wait_semaphores,
                                        std::vector<VkSemaphore> signal_semaphores) {
    collect_locked();
    if (pending) {
        vkEndCommandBuffer(pending);
        buffers.insert(buffers.begin(), pending);
        pending = VK_NULL_HANDLE;
        keep.insert(keep.end(), std::make_move_iterator(pending_keep.begin()),
                    std::make_move_iterator(pending_keep.end()));
        pending_keep.clear();
    }
    auto recycle = [&] {
        for (auto cb : buffers) {
            vkResetCommandBuffer(cb, 0);
            spare.push_back(cb);
        }
    };
    if (core->lost) {
        recycle();
        return 0;
    }
    const std::uint64_t value = submitted + 1;
    std::vector<std::uint64_t> signal_values(signal_semaphores.size() + 1, 0);
    signal_values.back() = value;
    signal_semaphores.push_back(timeline);
    std::vector<std::uint64_t> wait_values(wait_semaphores.size(), 0);
    std::vector<VkPipelineStageFlags> wait_stages(wait_semaphores.size(), VK_PIPELINE_STAGE_ALL_COMMANDS_BIT);

    VkTimelineSemaphoreSubmitInfo timeline_info{VK_STRUCTURE_TYPE_TIMELINE_SEMAPHORE_SUBMIT_INFO};
    timeline_info.waitSemaphoreValueCount = static_cast<std::uint32_t>(wait_values.size());
    timeline_info.pWaitSemaphoreValues = wait_values.data();
    timeline_info.signalSemaphoreValueCount = static_cast<std::uint32_t>(signal_values.size());
    timeline_info.pSignalSemaphoreValues = signal_values.data();
    VkSubmitInfo info{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    info.pNext = &timeline_info;
    info.waitSemaphoreCount = static_cast<std::uint32_t>(wait_semaphores.size());
    info.pWaitSemaphores = wait_semaphores.data();
    info.pWaitDstStageMask = wait_stages.data();
    info.commandBufferCount = static_cast<std::uint32_t>(buffers.size());
    info.pCommandBuffers = buffers.data();
    info.signalSemaphoreCount = static_cast<std::uint32_t>(signal_semaphores.size());
    info.pSignalSemaphores = signal_semaphores.data();
    VkResult r = core->check_lost(vkQueueSubmit(core->queue, 1, &info, VK_NULL_HANDLE), "vkQueueSubmit");
    if (r != VK_SUCCESS) {
        if (r != VK_ERROR_DEVICE_LOST)
            core->report(ErrorFilter::Internal, "vkQueueSubmit: " + vk_result_name(r));
        // A failed submit executes nothing; wait for what came before, then
        // recycle.
        vkQueueWaitIdle(core->queue);
        recycle();
        return 0;
    }
    submitted = value;
    in_flight.push_back({value, std::move(buffers), std::move(keep)});
    return value;
}

bool DeviceImpl::wait(std::uint64_t value) {
    if (value == 0 || core->lost) return false;
    VkSemaphoreWaitInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
    info.semaphoreCount = 1;
    info.pSemaphores = &timeline;
    info.pValues = &value;
    VkResult r = core->check_lost(vkWaitSemaphores(core->device, &info, UINT64_MAX), "vkWaitSemaphores");
    std::lock_guard lock(mutex);
    collect_locked();
    return r == VK_SUCCESS;
}

void DeviceImpl::wait_idle() {
    std::lock_guard lock(mutex);
    vkDeviceWaitIdle(core->device);
    collect_locked();
}

DeviceImpl::~DeviceImpl() {
    if (!core || !core->device) return;
    vkDeviceWaitIdle(core->device);
    in_flight.clear();
    pending_keep.clear();
    if (timeline) vkDestroySemaphore(core->device, timeline, nullptr);
    if (pool) vkDestroyCommandPool(core->device, pool, nullptr);
}

std::shared_ptr<BufferImpl> make_host_buffer(const std::shared_ptr<DeviceCore>& core, VkDeviceSize size,
                                             VkBufferUsageFlags usage, const char* label) {
    auto b = std::make_shared<BufferImpl>();
    b->core = core;
    b->size = size;
    b->label = label;
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = std::max<VkDeviceSize>(size, 4);
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (VkResult r = vkCreateBuffer(core->device, &info, nullptr, &b->buffer); r != VK_SUCCESS) {
        b->buffer = VK_NULL_HANDLE;
        core->report(ErrorFilter::OutOfMemory, std::string(label) + ": vkCreateBuffer: " + vk_result_name(r));
        return nullptr;
    }
    VkMemoryRequirements req;
    vkGetBufferMemoryRequirements(core->device, b->buffer, &req);
    auto mem = core->allocator->allocate(
        req, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
        (usage & VK_BUFFER_USAGE_TRANSFER_DST_BIT) ? VK_MEMORY_PROPERTY_HOST_CACHED_BIT : 0,
        ResourceKind::Linear);
    if (!mem) {
        core->report(ErrorFilter::OutOfMemory, std::string(label) + ": sin memoria visible desde la CPU");
        return nullptr;
    }
    b->memory = *mem;
    vkBindBufferMemory(core->device, b->buffer, mem->memory, mem->offset);
    return b;
}

}  // namespace detail

// --- Device: errors and loss ---

void Device::push_error_scope(ErrorFilter filter) const {
    impl_->core->errors.push(filter);
}

std::optional<Error> Device::pop_error_scope() const {
    bool underflow = false;
    auto e = impl_->core->errors.pop(&underflow);
    if (underflow) impl_->core->report(ErrorFilter::Validation, "pop_error_scope sin push_error_scope");
    return e;
}

void Device::on_uncaptured_error(UncapturedErrorHandler handler) const {
    impl_->core->errors.set_handler(std::move(handler));
}

void Device::set_device_lost_callback(DeviceLostCallback callback) const {
    std::lock_guard lock(impl_->core->lost_mutex);
    impl_->core->lost_callback =
        callback ? std::make_shared<DeviceLostCallback>(std::move(callback)) : nullptr;
}

bool Device::is_lost() const {
    return impl_->core->lost;
}

void Device::simulate_loss() const {
    impl_->core->simulate_loss = true;
}

const Limits& Device::limits() const {
    return impl_->core->limits;
}

std::size_t Device::memory_allocations() const {
    return impl_->core->allocator->block_count();
}

void Device::wait_idle() const {
    std::uint64_t value;
    {
        std::lock_guard lock(impl_->mutex);
        value = impl_->submitted;
    }
    if (value) impl_->wait(value);
}

// --- Queue ---

void Queue::write_buffer(const Buffer& buffer, std::uint64_t offset,
                         std::span<const std::uint8_t> data) const {
    DeviceCore& core = *impl_->core;
    if (!buffer.impl_ || !buffer.impl_->buffer) {
        core.validation("write_buffer: buffer inválido");
        return;
    }
    const BufferImpl& b = *buffer.impl_;
    if (!contains(b.usage, BufferUsages::copy_dst)) {
        core.validation("write_buffer: el buffer «{}» no tiene el uso COPY_DST", b.label);
        return;
    }
    if (offset % 4 != 0 || data.size() % 4 != 0) {
        core.validation("write_buffer: offset {} y tamaño {} deben ser múltiplos de 4 («{}»)", offset,
                        data.size(), b.label);
        return;
    }
    if (offset > b.size || data.size() > b.size - offset) {
        core.validation("write_buffer: {} bytes en {} se salen del buffer «{}» de {} bytes", data.size(),
                        offset, b.label, b.size);
        return;
    }
    if (data.empty() || core.lost) return;
    auto staging =
        make_host_buffer(impl_->core, data.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT, "vossmer-gpu-staging");
    if (!staging) return;
    std::memcpy(staging->memory.mapped, data.data(), data.size());
    std::lock_guard lock(impl_->mutex);
    VkCommandBuffer cb = impl_->pending_locked();
    if (!cb) return;
    VkBufferCopy region{0, offset, data.size()};
    full_barrier(cb);
    vkCmdCopyBuffer(cb, staging->buffer, b.buffer, 1, &region);
    impl_->pending_keep.push_back(std::move(staging));
    impl_->pending_keep.push_back(buffer.impl_);
}

void Queue::write_texture(const ImageCopyTexture& dst, std::span<const std::uint8_t> data,
                          const ImageDataLayout& layout, Extent3d size) const {
    DeviceCore& core = *impl_->core;
    if (!dst.texture.impl_ || !dst.texture.impl_->image) {
        core.validation("write_texture: textura inválida");
        return;
    }
    const TextureImpl& t = *dst.texture.impl_;
    const auto& d = t.desc;
    if (!contains(d.usage, TextureUsages::copy_dst)) {
        core.validation("write_texture: la textura «{}» no tiene el uso COPY_DST", d.label);
        return;
    }
    if (d.sample_count != 1 || dst.mip_level >= d.mip_level_count) {
        core.validation("write_texture: textura «{}» multisample o nivel {} inexistente", d.label,
                        dst.mip_level);
        return;
    }
    const std::uint32_t mw = std::max(1u, d.size.width >> dst.mip_level);
    const std::uint32_t mh =
        d.dimension == TextureDimension::D1 ? 1 : std::max(1u, d.size.height >> dst.mip_level);
    const std::uint32_t md = d.dimension == TextureDimension::D3
                                 ? std::max(1u, d.size.depth_or_array_layers >> dst.mip_level)
                                 : d.size.depth_or_array_layers;
    if (std::uint64_t{dst.origin.x} + size.width > mw || std::uint64_t{dst.origin.y} + size.height > mh ||
        std::uint64_t{dst.origin.z} + size.depth_or_array_layers > md) {
        core.validation(
            "write_texture: la región {}x{}x{} en ({}, {}, {}) se sale de la textura «{}» ({}x{}x{})",
            size.width, size.height, size.depth_or_array_layers, dst.origin.x, dst.origin.y, dst.origin.z,
            d.label, mw, mh, md);
        return;
    }
    if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0) return;
    const std::uint64_t texel = bytes_per_texel(d.format);
    const std::uint64_t row = size.width * texel;
    const std::uint64_t bpr = layout.bytes_per_row.value_or(static_cast<std::uint32_t>(row));
    const std::uint64_t rpi = layout.rows_per_image.value_or(size.height);
    if ((size.height > 1 || size.depth_or_array_layers > 1) && !layout.bytes_per_row) {
        core.validation("write_texture: falta bytes_per_row para «{}»", d.label);
        return;
    }
    if (bpr < row || rpi < size.height || bpr % texel != 0) {
        core.validation("write_texture: bytes_per_row {} o rows_per_image {} demasiado chicos para «{}»", bpr,
                        rpi, d.label);
        return;
    }
    const std::uint64_t needed =
        layout.offset + bpr * rpi * (size.depth_or_array_layers - 1) + bpr * (size.height - 1) + row;
    if (data.size() < needed) {
        core.validation("write_texture: {} bytes de datos, hacen falta {} («{}»)", data.size(), needed,
                        d.label);
        return;
    }
    if (core.lost) return;
    // Repack into a tight staging block: the copy then reads rows of `row` bytes.
    const std::uint64_t total = row * size.height * size.depth_or_array_layers;
    auto staging =
        make_host_buffer(impl_->core, total, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, "vossmer-gpu-staging");
    if (!staging) return;
    std::uint8_t* out = staging->memory.mapped;
    if (bpr == row && rpi == size.height) {
        std::memcpy(out, data.data() + layout.offset, total);
    } else {
        for (std::uint32_t z = 0; z < size.depth_or_array_layers; ++z)
            for (std::uint32_t y = 0; y < size.height; ++y)
                std::memcpy(out + (z * size.height + y) * row,
                            data.data() + layout.offset + z * bpr * rpi + y * bpr, row);
    }
    VkBufferImageCopy region{};
    region.imageSubresource.aspectMask = aspect_of(d.format);
    region.imageSubresource.mipLevel = dst.mip_level;
    const bool layered = d.dimension != TextureDimension::D3;
    region.imageSubresource.baseArrayLayer = layered ? dst.origin.z : 0;
    region.imageSubresource.layerCount = layered ? size.depth_or_array_layers : 1;
    region.imageOffset = {static_cast<std::int32_t>(dst.origin.x), static_cast<std::int32_t>(dst.origin.y),
                          layered ? 0 : static_cast<std::int32_t>(dst.origin.z)};
    region.imageExtent = {size.width, size.height, layered ? 1 : size.depth_or_array_layers};
    std::lock_guard lock(impl_->mutex);
    VkCommandBuffer cb = impl_->pending_locked();
    if (!cb) return;
    full_barrier(cb);
    vkCmdCopyBufferToImage(cb, staging->buffer, t.image, VK_IMAGE_LAYOUT_GENERAL, 1, &region);
    impl_->pending_keep.push_back(std::move(staging));
    impl_->pending_keep.push_back(dst.texture.impl_);
}

void Queue::submit(CommandBuffer buffer) const {
    std::vector<CommandBuffer> list;
    list.push_back(std::move(buffer));
    submit(std::move(list));
}

}  // namespace vossmer::gpu
