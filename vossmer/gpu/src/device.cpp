// Device state: errors, loss, submission tracking and the queue's writes.
#include "vossmer-gpu/gpu.hpp"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "vk.hpp"

namespace vossmer::gpu {

using namespace detail;

namespace detail {

// --- ErrorSink ---

void ErrorSink::push(ErrorFilter f) {
    // Each new scope starts with no error. Scopes form a stack, with the innermost at the back.
    std::lock_guard lock(mutex_);
    scopes_.push_back({f, std::nullopt});
}

// Pops the innermost scope and returns the first error it captured, if any. With no open scope it
// sets *underflow instead, so the caller can report the misuse.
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
    // Held through a shared_ptr so report can copy it under the lock and call it after releasing.
    // An empty handler clears it.
    handler_ = h ? std::make_shared<UncapturedErrorHandler>(std::move(h)) : nullptr;
}

// Searches the scopes from innermost outward for one whose filter matches. The match keeps only
// its first error, later ones are dropped, and nothing reaches outer scopes. Example: with scopes
// [Validation, OutOfMemory], a Validation error skips the inner OutOfMemory scope and lands in the
// outer one. If no scope matches, the uncaptured handler gets it.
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
    // exchange consumes a pending simulated loss exactly once. The next checked call after
    // simulate_loss therefore behaves like a real loss.
    if (simulate_loss.exchange(false)) r = VK_ERROR_DEVICE_LOST;
    if (r == VK_ERROR_DEVICE_LOST) mark_lost(std::string(where) + ": VK_ERROR_DEVICE_LOST");
    return r;
}

void DeviceCore::mark_lost(const std::string& message) {
    // exchange lets only the first caller through, so the lost callback runs at most once even if
    // several threads detect loss together. The callback is copied under lost_mutex and called
    // outside it.
    if (lost.exchange(true)) return;
    std::shared_ptr<DeviceLostCallback> callback;
    {
        std::lock_guard lock(lost_mutex);
        callback = lost_callback;
    }
    if (callback) (*callback)(DeviceLostReason::Unknown, message);
}

// Does nothing when the label is empty or the instance has no object-naming function loaded.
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
    // Waits for the GPU before freeing anything. The allocator's memory may still be used by
    // queued work, and it must be released before the device it came from.
    vkDeviceWaitIdle(device);
    allocator.reset();
    vkDestroyDevice(device, nullptr);
}

// --- DeviceImpl ---

VkCommandBuffer DeviceImpl::begin_buffer_locked() {
    // Called with the device mutex held, as the queue writes do. Reuses a spare command buffer
    // when there is one, otherwise allocates from pool. On allocation failure it reports
    // OutOfMemory and returns null, which callers check.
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
    // ONE_TIME_SUBMIT fits the lifecycle here: each buffer is submitted once, then reset before it
    // returns to spare.
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(cb, &begin);
    return cb;
}

// Lazily opens the shared buffer that queue writes append to. It stays open until submit_locked
// ends it; if allocation failed, pending stays null and the next call tries again.
VkCommandBuffer DeviceImpl::pending_locked() {
    if (!pending) pending = begin_buffer_locked();
    return pending;
}

// Reads the timeline counter and retires every in-flight submission whose value is at or below it.
// Their command buffers are reset into spare, the objects they kept alive are released, and the
// emptied Submission is saved for reuse. Example: values 3, 4, 5 with counter 4 retire 3 and 4,
// leaving 5.
void DeviceImpl::collect_locked() {
    if (in_flight.empty()) return;
    std::uint64_t done = 0;
    // After loss nothing will signal again, so every submission counts as finished.
    if (core->lost) {
        done = UINT64_MAX;
    } else if (vkGetSemaphoreCounterValue(core->device, timeline, &done) != VK_SUCCESS) {
        return;
    }
    // max keeps completed from ever moving backwards.
    completed = std::max(completed, done);
    std::size_t finished = 0;
    // in_flight is appended in submission order with increasing values, so the loop can stop at
    // the first unfinished entry.
    while (finished < in_flight.size() && in_flight[finished].value <= done) {
        Submission& s = in_flight[finished++];
        for (auto cb : s.buffers) {
            vkResetCommandBuffer(cb, 0);
            spare.push_back(cb);
        }
        s.buffers.clear();
        s.keep.clear();
        spare_submissions.push_back(std::move(s));
    }
    in_flight.erase(in_flight.begin(), in_flight.begin() + static_cast<std::ptrdiff_t>(finished));
}

// Reuses a retired Submission so its vectors keep their capacity; otherwise returns a fresh empty
// one.
DeviceImpl::Submission DeviceImpl::take_submission_locked() {
    if (spare_submissions.empty()) return {};
    Submission s = std::move(spare_submissions.back());
    spare_submissions.pop_back();
    return s;
}

// Retires finished work first, then puts the pending buffer of queue writes ahead of the caller's
// buffers, so those copies run first. Along with any caller semaphores it signals the timeline
// with submitted+1 and returns that value. It returns 0 after loss or a failed submit, in which
// case the buffers are recycled without running.
std::uint64_t DeviceImpl::submit_locked(Submission&& sub, std::span<const VkSemaphore> wait_semaphores,
                                        std::span<const VkSemaphore> signal_semaphores) {
    collect_locked();
    if (pending) {
        vkEndCommandBuffer(pending);
        sub.buffers.insert(sub.buffers.begin(), pending);
        pending = VK_NULL_HANDLE;
        for (auto& k : pending_keep)
            sub.keep.push_back(std::move(k));
        pending_keep.clear();
    }
    // Also tells the staging belt its reservations were dropped, since these copies will never
    // execute.
    auto recycle = [&] {
        for (auto cb : sub.buffers) {
            vkResetCommandBuffer(cb, 0);
            spare.push_back(cb);
        }
        sub.buffers.clear();
        sub.keep.clear();
        spare_submissions.push_back(std::move(sub));
        staging.dropped();
    };
    if (core->lost) {
        recycle();
        return 0;
    }
    // Values start at 1 and each successful submit adds one, so 0 always means nothing was
    // submitted.
    const std::uint64_t value = submitted + 1;
    const std::size_t waits = wait_semaphores.size();
    // One extra slot is for the timeline. For example, two caller semaphores give three signals,
    // with the timeline last at value submitted+1.
    const std::size_t signals = signal_semaphores.size() + 1;
    SmallArray<VkSemaphore, 4> signal(signals, VK_NULL_HANDLE);
    SmallArray<std::uint64_t, 4> signal_values(signals, 0);
    std::copy(signal_semaphores.begin(), signal_semaphores.end(), signal.data());
    signal[signals - 1] = timeline;
    signal_values[signals - 1] = value;
    // Every wait uses value 0 and blocks at ALL_COMMANDS, the broadest stage mask.
    SmallArray<std::uint64_t, 4> wait_values(waits, 0);
    SmallArray<VkPipelineStageFlags, 4> wait_stages(waits, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT);

    // The timeline values travel in a chained struct whose counts must equal the semaphore counts
    // in the VkSubmitInfo.
    VkTimelineSemaphoreSubmitInfo timeline_info{VK_STRUCTURE_TYPE_TIMELINE_SEMAPHORE_SUBMIT_INFO};
    timeline_info.waitSemaphoreValueCount = static_cast<std::uint32_t>(waits);
    timeline_info.pWaitSemaphoreValues = wait_values.data();
    timeline_info.signalSemaphoreValueCount = static_cast<std::uint32_t>(signals);
    timeline_info.pSignalSemaphoreValues = signal_values.data();
    VkSubmitInfo info{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    info.pNext = &timeline_info;
    info.waitSemaphoreCount = static_cast<std::uint32_t>(waits);
    info.pWaitSemaphores = wait_semaphores.data();
    info.pWaitDstStageMask = wait_stages.data();
    info.commandBufferCount = static_cast<std::uint32_t>(sub.buffers.size());
    info.pCommandBuffers = sub.buffers.data();
    info.signalSemaphoreCount = static_cast<std::uint32_t>(signals);
    info.pSignalSemaphores = signal.data();
    // check_lost turns a pending simulated loss into VK_ERROR_DEVICE_LOST here as well.
    VkResult r = core->check_lost(vkQueueSubmit(core->queue, 1, &info, VK_NULL_HANDLE), "vkQueueSubmit");
    if (r != VK_SUCCESS) {
        // Loss has already gone through mark_lost, so only other failures are reported as Internal
        // errors.
        if (r != VK_ERROR_DEVICE_LOST)
            core->report(ErrorFilter::Internal, "vkQueueSubmit: " + vk_result_name(r));
        // A failed submit executes nothing; wait for what came before, then
        // recycle.
        vkQueueWaitIdle(core->queue);
        recycle();
        return 0;
    }
    // submitted advances only after a successful submit, so a failed one doesn't leave a value
    // that would never be signalled.
    submitted = value;
    staging.submitted(value);
    staging.trim(completed, submitted);
    sub.value = value;
    in_flight.push_back(std::move(sub));
    return value;
}

// Blocks with no timeout until the timeline reaches value, then retires finished work. Returns
// false for 0, after loss, or if the wait failed.
bool DeviceImpl::wait(std::uint64_t value) {
    if (value == 0 || core->lost) return false;
    VkSemaphoreWaitInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
    info.semaphoreCount = 1;
    info.pSemaphores = &timeline;
    info.pValues = &value;
    VkResult r = core->check_lost(vkWaitSemaphores(core->device, &info, UINT64_MAX), "vkWaitSemaphores");
    // The mutex is taken only after the wait, so other threads can keep submitting while this one
    // blocks.
    std::lock_guard lock(mutex);
    collect_locked();
    return r == VK_SUCCESS;
}

// Holds the mutex for the whole idle wait, so submissions from other threads block until it
// returns.
void DeviceImpl::wait_idle() {
    std::lock_guard lock(mutex);
    vkDeviceWaitIdle(core->device);
    collect_locked();
}

DeviceImpl::~DeviceImpl() {
    // Waits before tearing down, so no queued work still uses the kept objects or staging memory
    // released below. The semaphore and pool go last, because the command buffers belong to the
    // pool.
    if (!core || !core->device) return;
    vkDeviceWaitIdle(core->device);
    in_flight.clear();
    spare_submissions.clear();
    pending_keep.clear();
    staging.release_all();
    idle_encoders.clear();
    if (timeline) vkDestroySemaphore(core->device, timeline, nullptr);
    if (pool) vkDestroyCommandPool(core->device, pool, nullptr);
}

BlockCache::~BlockCache() {
    for (void* block : free_)
        ::operator delete(block);
}

// The first request fixes the cached block size. Only requests of exactly that size are served
// from or counted toward the free list; other sizes go straight to operator new. Example: after
// take(64) first, take(128) always allocates.
void* BlockCache::take(std::size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        if (bytes_ == 0) bytes_ = bytes;
        if (bytes == bytes_) {
            if (!free_.empty()) {
                void* block = free_.back();
                free_.pop_back();
                return block;
            }
            // Room to take every block back without allocating.
            free_.reserve(++outstanding_);
        }
    }
    return ::operator new(bytes);
}

// A block of the cached size is kept while capacity remains. take reserves one slot per block
// handed out, so this push_back never allocates, which keeps the function noexcept. Any other
// block is deleted.
void BlockCache::give(void* block, std::size_t bytes) noexcept {
    {
        std::lock_guard lock(mutex_);
        if (bytes == bytes_ && free_.size() < free_.capacity()) {
            free_.push_back(block);
            return;
        }
    }
    ::operator delete(block);
}

// Creates a buffer backed by host-visible, host-coherent memory. HOST_CACHED is passed as an extra
// flag when usage includes TRANSFER_DST. Reports OutOfMemory and returns null if either the buffer
// or its memory can't be obtained.
std::shared_ptr<BufferImpl> make_host_buffer(const std::shared_ptr<DeviceCore>& core, VkDeviceSize size,
                                             VkBufferUsageFlags usage, const char* label) {
    auto b = std::make_shared<BufferImpl>();
    b->core = core;
    b->size = size;
    b->label = label;
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    // Floored at 4 bytes because Vulkan rejects a zero-sized buffer; b->size keeps the requested
    // size.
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
    // Popping with no open scope is reported as a Validation error and returns nullopt.
    if (underflow) impl_->core->report(ErrorFilter::Validation, "pop_error_scope sin push_error_scope");
    return e;
}

void Device::on_uncaptured_error(UncapturedErrorHandler handler) const {
    impl_->core->errors.set_handler(std::move(handler));
}

void Device::set_device_lost_callback(DeviceLostCallback callback) const {
    std::lock_guard lock(impl_->core->lost_mutex);
    // Stored as a shared_ptr so mark_lost can copy it under lost_mutex and call it outside the
    // lock.
    impl_->core->lost_callback =
        callback ? std::make_shared<DeviceLostCallback>(std::move(callback)) : nullptr;
}

bool Device::is_lost() const {
    return impl_->core->lost;
}

// Takes effect on the next result passed through check_lost, such as a submit or a semaphore wait.
void Device::simulate_loss() const {
    impl_->core->simulate_loss = true;
}

const Limits& Device::limits() const {
    return impl_->core->limits;
}

std::size_t Device::memory_allocations() const {
    return impl_->core->allocator->block_count();
}

// Waits only for work this device has submitted: the last value is read under the mutex and waited
// on without it. If nothing was ever submitted it returns at once.
void Device::wait_idle() const {
    std::uint64_t value;
    {
        std::lock_guard lock(impl_->mutex);
        value = impl_->submitted;
    }
    if (value) impl_->wait(value);
}

// --- Queue ---

namespace {

// A staging range for a queue write. The caller fills it without holding the
// device's mutex, then records its copy and commits the range under it.
std::optional<StagingBelt::Slice> stage(DeviceImpl& dev, VkDeviceSize size, VkDeviceSize alignment) {
    // Retiring first means the completed value given to reserve is current. failure tells a
    // vkCreateBuffer error apart from a lack of host-visible memory.
    VkResult failure = VK_SUCCESS;
    std::optional<StagingBelt::Slice> slice;
    {
        std::lock_guard lock(dev.mutex);
        dev.collect_locked();
        slice = dev.staging.reserve(*dev.core, size, alignment, dev.completed, dev.submitted, &failure);
    }
    // Reported after the lock is released, because report may call a handler that uses the device.
    if (!slice)
        dev.core->report(ErrorFilter::OutOfMemory,
                         failure == VK_SUCCESS
                             ? std::string("vossmer-gpu-staging: sin memoria visible desde la CPU")
                             : "vossmer-gpu-staging: vkCreateBuffer: " + vk_result_name(failure));
    return slice;
}

}  // namespace

// Validates the request, fills a staging range without the lock, then under the mutex records a
// barrier and a copy into the pending buffer. The copy runs with the next submission, and the
// target buffer is kept alive until that submission retires.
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
    // For example, offset 8 with 12 bytes passes, while offset 6 fails.
    if (offset % 4 != 0 || data.size() % 4 != 0) {
        core.validation("write_buffer: offset {} y tamaño {} deben ser múltiplos de 4 («{}»)", offset,
                        data.size(), b.label);
        return;
    }
    // Checking offset > size first means size - offset cannot underflow. For example, a 16-byte
    // buffer at offset 8 accepts at most 8 bytes.
    if (offset > b.size || data.size() > b.size - offset) {
        core.validation("write_buffer: {} bytes en {} se salen del buffer «{}» de {} bytes", data.size(),
                        offset, b.label, b.size);
        return;
    }
    // Empty writes and writes after loss pass validation but record nothing.
    if (data.empty() || core.lost) return;
    auto slice = stage(*impl_, data.size(), 16);
    if (!slice) return;
    std::memcpy(slice->data, data.data(), data.size());
    std::lock_guard lock(impl_->mutex);
    VkCommandBuffer cb = impl_->pending_locked();
    // With no command buffer available, the reserved range is handed back unused.
    if (!cb) return impl_->staging.abandon(*slice);
    VkBufferCopy region{slice->offset, offset, data.size()};
    // The barrier orders this copy after earlier work already recorded on the target.
    full_barrier(cb);
    vkCmdCopyBuffer(cb, slice->buffer, b.buffer, 1, &region);
    impl_->staging.commit(*slice);
    impl_->pending_keep.push_back(buffer.impl_);
}

// Checks the region against the mip level's extent and repacks the caller's rows into a tight
// staging range. It then records a buffer-to-image copy into the pending buffer, with the image
// taken to be in GENERAL layout.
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
    // Extents halve per mip level but never drop below 1; for example, width 100 at level 3 is 12.
    // Height is 1 for 1D textures, and only 3D textures shrink in depth, while array layer counts
    // stay whole.
    const std::uint32_t mw = std::max(1u, d.size.width >> dst.mip_level);
    const std::uint32_t mh =
        d.dimension == TextureDimension::D1 ? 1 : std::max(1u, d.size.height >> dst.mip_level);
    const std::uint32_t md = d.dimension == TextureDimension::D3
                                 ? std::max(1u, d.size.depth_or_array_layers >> dst.mip_level)
                                 : d.size.depth_or_array_layers;
    // Sums are done in 64 bits so origin plus size cannot wrap around 32 bits.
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
    // bytes_per_row may be omitted only for a single row in a single layer.
    if ((size.height > 1 || size.depth_or_array_layers > 1) && !layout.bytes_per_row) {
        core.validation("write_texture: falta bytes_per_row para «{}»", d.label);
        return;
    }
    // bpr % texel keeps every source row starting on a texel boundary.
    if (bpr < row || rpi < size.height || bpr % texel != 0) {
        core.validation("write_texture: bytes_per_row {} o rows_per_image {} demasiado chicos para «{}»", bpr,
                        rpi, d.label);
        return;
    }
    // The last layer and last row need only row bytes, not a full stride. Example: 4-byte texels,
    // width 10, height 3, one layer and bpr 64 give row 40, so needed is offset + 64*2 + 40, that
    // is offset + 168.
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
    // Copies read from offsets that are multiples of the texel size.
    auto slice = stage(*impl_, total, std::lcm<VkDeviceSize>(texel, 16));
    if (!slice) return;
    std::uint8_t* out = slice->data;
    // The source is already tightly packed, so one memcpy covers every layer.
    if (bpr == row && rpi == size.height) {
        std::memcpy(out, data.data() + layout.offset, total);
    } else {
        for (std::uint32_t z = 0; z < size.depth_or_array_layers; ++z)
            for (std::uint32_t y = 0; y < size.height; ++y)
                std::memcpy(out + (z * size.height + y) * row,
                            data.data() + layout.offset + z * bpr * rpi + y * bpr, row);
    }
    VkBufferImageCopy region{};
    region.bufferOffset = slice->offset;
    region.imageSubresource.aspectMask = aspect_of(d.format);
    region.imageSubresource.mipLevel = dst.mip_level;
    // For 1D and 2D textures, origin.z and depth select array layers; for 3D textures they give a
    // depth offset and depth extent.
    const bool layered = d.dimension != TextureDimension::D3;
    region.imageSubresource.baseArrayLayer = layered ? dst.origin.z : 0;
    region.imageSubresource.layerCount = layered ? size.depth_or_array_layers : 1;
    region.imageOffset = {static_cast<std::int32_t>(dst.origin.x), static_cast<std::int32_t>(dst.origin.y),
                          layered ? 0 : static_cast<std::int32_t>(dst.origin.z)};
    region.imageExtent = {size.width, size.height, layered ? 1 : size.depth_or_array_layers};
    std::lock_guard lock(impl_->mutex);
    VkCommandBuffer cb = impl_->pending_locked();
    if (!cb) return impl_->staging.abandon(*slice);
    full_barrier(cb);
    vkCmdCopyBufferToImage(cb, slice->buffer, t.image, VK_IMAGE_LAYOUT_GENERAL, 1, &region);
    impl_->staging.commit(*slice);
    impl_->pending_keep.push_back(dst.texture.impl_);
}

}  // namespace vossmer::gpu
