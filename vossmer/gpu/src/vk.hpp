#pragma once
// The Vulkan objects behind the public handles. Private to the library.
//
// Ownership: resources hold the DeviceCore (the VkDevice and its allocator),
// which holds the adapter and through it the instance, so destruction always
// runs children first. Submissions keep every object their commands use alive
// until the queue's timeline semaphore says they are done; an object whose last
// handle is dropped is then destroyed at once, never while the GPU may use it.
//
// Synchronisation model: every texture lives in VK_IMAGE_LAYOUT_GENERAL from
// its creation on (swapchain images move to PRESENT_SRC for presentation), and
// every transfer or render pass starts with a full memory barrier. That keeps
// the layer small and correct; the cost is negligible next to the work of a
// pass for the few passes a frame records.

#include <vulkan/vulkan.h>

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "memory.hpp"
#include "staging.hpp"
#include "vossmer-gpu/gpu.hpp"

namespace vossmer::gpu::detail {

using KeepAlive = std::vector<std::shared_ptr<const void>>;

// Upper bounds of the limits the layer reports (instance.cpp caps the
// adapter's values to them), so that per-pass state fits fixed arrays.
inline constexpr std::uint32_t max_color_attachments = 8;
inline constexpr std::uint32_t max_bind_groups = 8;

// Memory blocks of one size kept for reuse. The control blocks of command
// encoder handles come from here, so that a recycled encoder costs no heap
// allocation; shared by the device and those control blocks, which may
// outlive it.
class BlockCache {
  public:
    BlockCache() = default;
    BlockCache(const BlockCache&) = delete;
    BlockCache& operator=(const BlockCache&) = delete;
    ~BlockCache();
    void* take(std::size_t bytes);
    void give(void* block, std::size_t bytes) noexcept;

  private:
    std::mutex mutex_;
    std::size_t bytes_ = 0;  // the size kept; other sizes go straight to the heap
    std::size_t outstanding_ = 0;
    std::vector<void*> free_;
};

template <class T>
struct CachedAllocator {
    using value_type = T;
    explicit CachedAllocator(std::shared_ptr<BlockCache> c) noexcept : cache(std::move(c)) {}
    template <class U>
    CachedAllocator(const CachedAllocator<U>& o) noexcept : cache(o.cache) {}
    T* allocate(std::size_t n) { return static_cast<T*>(cache->take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { cache->give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const CachedAllocator<U>& o) const noexcept {
        return cache == o.cache;
    }
    std::shared_ptr<BlockCache> cache;
};

// `N` values in place, more on the heap.
template <class T, std::size_t N>
class SmallArray {
  public:
    SmallArray(std::size_t n, T fill) : size_(n) {
        if (n > N)
            heap_.assign(n, fill);
        else
            std::fill_n(inline_.begin(), n, fill);
    }
    T* data() { return size_ > N ? heap_.data() : inline_.data(); }
    T& operator[](std::size_t i) { return data()[i]; }
    std::size_t size() const { return size_; }

  private:
    std::array<T, N> inline_{};
    std::vector<T> heap_;
    std::size_t size_;
};

struct InstanceImpl {
    VkInstance instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
    PFN_vkSetDebugUtilsObjectNameEXT set_object_name = nullptr;  // with validation only
    Backends backends = Backends::none;
    std::atomic<std::uint64_t> validation_messages{0};
    std::mutex retained_mutex;
    std::vector<std::shared_ptr<const void>> retained;
    ~InstanceImpl();
};

struct AdapterImpl {
    std::shared_ptr<InstanceImpl> instance;
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    std::uint32_t queue_family = 0;
    AdapterInfo info;
    Limits limits;
    bool has_swapchain = false;
};

// The device-wide error sink: error scopes and the uncaptured-error handler.
class ErrorSink {
  public:
    void push(ErrorFilter f);
    std::optional<Error> pop(bool* underflow);
    void set_handler(UncapturedErrorHandler h);
    void report(ErrorFilter type, std::string message);

  private:
    struct Scope {
        ErrorFilter filter;
        std::optional<Error> error;
    };
    std::mutex mutex_;
    std::vector<Scope> scopes_;
    std::shared_ptr<UncapturedErrorHandler> handler_;
};

struct DeviceCore {
    std::shared_ptr<AdapterImpl> adapter;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    std::string label;
    Limits limits;
    std::unique_ptr<Allocator> allocator;
    ErrorSink errors;

    std::atomic<bool> lost{false};
    std::atomic<bool> simulate_loss{false};
    std::mutex lost_mutex;
    std::shared_ptr<DeviceLostCallback> lost_callback;

    void report(ErrorFilter type, std::string message) { errors.report(type, std::move(message)); }
    template <class... Args>
    void validation(fmt::format_string<Args...> fmt, Args&&... args) {
        errors.report(ErrorFilter::Validation, fmt::format(fmt, std::forward<Args>(args)...));
    }
    // Turns a Vulkan result into a loss when it says so (or a simulated loss is
    // armed); returns the possibly replaced result.
    VkResult check_lost(VkResult r, const char* where);
    void mark_lost(const std::string& message);
    // Names a Vulkan object for debuggers and the validation layer's messages.
    void name(VkObjectType type, std::uint64_t handle, const std::string& label) const;

    ~DeviceCore();
};

struct SwapchainImageState;
struct EncoderImpl;

// Device and queue state shared by the Device and Queue handles.
struct DeviceImpl {
    std::shared_ptr<DeviceCore> core;

    std::mutex mutex;  // everything below
    VkCommandPool pool = VK_NULL_HANDLE;
    std::vector<VkCommandBuffer> spare;  // reset and ready for reuse
    VkSemaphore timeline = VK_NULL_HANDLE;
    std::uint64_t submitted = 0;
    std::uint64_t completed = 0;  // the last timeline value known done
    // Command buffers of one submission and what they keep alive. Completed
    // submissions go back to `spare_submissions` emptied, their lists keeping
    // their capacity for the next ones.
    struct Submission {
        std::uint64_t value = 0;
        std::vector<VkCommandBuffer> buffers;
        KeepAlive keep;
    };
    std::vector<Submission> in_flight;  // oldest first
    std::vector<Submission> spare_submissions;
    // Queue writes and resource initialisation recorded since the last submit.
    VkCommandBuffer pending = VK_NULL_HANDLE;
    KeepAlive pending_keep;
    StagingBelt staging;
    // Encoders no handle refers to any more, ready for reuse (see encoder.cpp),
    // and the cache their handles' control blocks come from.
    std::vector<std::unique_ptr<EncoderImpl>> idle_encoders;
    std::size_t encoder_count = 0;  // encoders made, idle or not
    std::shared_ptr<BlockCache> encoder_blocks = std::make_shared<BlockCache>();
    // Scratch lists of Queue::submit, kept for their capacity.
    std::vector<SwapchainImageState*> submit_images;
    std::vector<SwapchainImageState*> submit_waited;
    std::vector<VkSemaphore> submit_waits;

    // Callers hold `mutex`.
    VkCommandBuffer begin_buffer_locked();
    VkCommandBuffer pending_locked();
    void collect_locked();
    // An empty submission, recycled when possible.
    Submission take_submission_locked();
    // Submits the pending writes, then `sub`'s buffers, signalling a new
    // timeline value (returned; 0 when the device is lost or submission
    // failed). What `sub` keeps alive is released once the GPU is done.
    std::uint64_t submit_locked(Submission&& sub, std::span<const VkSemaphore> wait = {},
                                std::span<const VkSemaphore> signal = {});
    // Waits until the timeline reaches `value`; false on loss or failure.
    bool wait(std::uint64_t value);
    // Waits for the whole device (submissions and presentation) to be idle.
    void wait_idle();

    ~DeviceImpl();
};

struct BufferImpl {
    std::shared_ptr<DeviceCore> core;
    VkBuffer buffer = VK_NULL_HANDLE;
    Allocation memory;
    std::uint64_t size = 0;
    BufferUsages usage = BufferUsages::none;
    std::string label;
    ~BufferImpl();
};

// Presentation state of one swapchain image (owned by its surface).
struct SwapchainImageState {
    VkImage image = VK_NULL_HANDLE;
    VkSemaphore acquired = VK_NULL_HANDLE;  // signalled by the acquire
    VkSemaphore rendered = VK_NULL_HANDLE;  // signalled before presenting
    bool acquire_pending = false;           // no submission has waited for `acquired` yet
    bool general = false;                   // moved to GENERAL since the acquire
    std::uint64_t wait_value = 0;           // submission that waited for `acquired`
};

struct TextureImpl {
    std::shared_ptr<DeviceCore> core;
    VkImage image = VK_NULL_HANDLE;
    Allocation memory;
    VkFormat vk_format = VK_FORMAT_UNDEFINED;
    TextureDescriptor desc;
    bool owned = true;  // false for swapchain images
    std::shared_ptr<SwapchainImageState> swapchain;
    ~TextureImpl();
};

struct TextureViewImpl {
    std::shared_ptr<DeviceCore> core;
    std::shared_ptr<TextureImpl> texture;
    VkImageView view = VK_NULL_HANDLE;
    TextureFormat format = TextureFormat::Rgba8Unorm;
    TextureViewDimension dimension = TextureViewDimension::D2;
    std::uint32_t base_mip = 0, mip_count = 1, base_layer = 0, layer_count = 1;
    Extent3d extent;
    ~TextureViewImpl();
};

struct SamplerImpl {
    std::shared_ptr<DeviceCore> core;
    VkSampler sampler = VK_NULL_HANDLE;
    bool filtering = false, comparison = false;
    ~SamplerImpl();
};

struct ShaderModuleImpl {
    std::shared_ptr<DeviceCore> core;
    VkShaderModule module = VK_NULL_HANDLE;
    std::string label;
    ~ShaderModuleImpl();
};

struct BindGroupLayoutImpl {
    std::shared_ptr<DeviceCore> core;
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    std::vector<BindGroupLayoutEntry> entries;  // sorted by binding
    std::vector<VkDescriptorPoolSize> pool_sizes;
    std::uint32_t dynamic_count = 0;
    std::string label;
    ~BindGroupLayoutImpl();
};

struct BindGroupImpl {
    std::shared_ptr<DeviceCore> core;
    std::shared_ptr<BindGroupLayoutImpl> layout;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    VkDescriptorSet set = VK_NULL_HANDLE;
    KeepAlive resources;
    std::string label;
    ~BindGroupImpl();
};

struct PipelineLayoutImpl {
    std::shared_ptr<DeviceCore> core;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    std::vector<std::shared_ptr<BindGroupLayoutImpl>> groups;
    ~PipelineLayoutImpl();
};

struct RenderPipelineImpl {
    std::shared_ptr<DeviceCore> core;
    std::shared_ptr<PipelineLayoutImpl> layout;
    VkPipeline pipeline = VK_NULL_HANDLE;
    std::uint32_t vertex_buffer_count = 0;
    std::uint32_t sample_count = 1;
    std::vector<TextureFormat> color_formats;
    std::optional<TextureFormat> depth_format;
    std::string label;
    ~RenderPipelineImpl();
};

// Made and recycled by the device (encoder.cpp): the handles' last holder
// hands it back emptied, and `device` is held only while a handle exists.
struct EncoderImpl {
    std::shared_ptr<DeviceImpl> device;
    VkCommandBuffer cb = VK_NULL_HANDLE;
    KeepAlive keep;
    std::string label;
    bool finished = false;
    bool submitted = false;
    // Swapchain images this encoder renders to (see surface.cpp).
    std::vector<std::shared_ptr<SwapchainImageState>> swapchain_images;

    // Render-pass state while a pass is open; `pass_id` tells a pass handle
    // whether the open pass is still its own.
    bool in_pass = false;
    std::uint64_t pass_id = 0;
    std::uint32_t pass_width = 0, pass_height = 0, pass_samples = 1;
    std::array<TextureFormat, max_color_attachments> pass_colors{};
    std::uint32_t pass_color_count = 0;
    std::optional<TextureFormat> pass_depth;
    std::shared_ptr<RenderPipelineImpl> pipeline;
    std::array<std::shared_ptr<BindGroupImpl>, max_bind_groups> groups{};
    std::array<std::vector<std::uint32_t>, max_bind_groups> group_offsets{};
    std::uint32_t groups_dirty = 0;  // bit per group index
    std::uint32_t vertex_buffers_set = 0;
    bool index_set = false;
    IndexFormat index_format = IndexFormat::Uint16;
    bool submitting = false;  // accepted by the submit under way

    DeviceCore& core() const { return *device->core; }
    std::span<const TextureFormat> pass_color_formats() const {
        return {pass_colors.data(), pass_color_count};
    }
    bool usable(const char* what);
    void end_pass();
    // Forgets the open pass's pipeline, bind groups and buffers.
    void clear_pass_bindings();
    // Back to the state of a new encoder, keeping the capacity of its lists;
    // drops what it kept alive. Its command buffer and device are the
    // caller's business.
    void reset();
};

// --- conversions and helpers (convert.cpp) ---
VkFormat to_vk(TextureFormat f);
std::optional<TextureFormat> from_vk(VkFormat f);
VkFormat to_vk(VertexFormat f);
VkCompareOp to_vk(CompareFunction f);
VkBlendFactor to_vk(BlendFactor f);
VkBlendOp to_vk(BlendOperation op);
VkSamplerAddressMode to_vk(AddressMode m);
VkFilter to_vk(FilterMode m);
VkImageViewType to_vk(TextureViewDimension d);
VkImageAspectFlags aspect_of(TextureFormat f);
VkShaderStageFlags to_vk(ShaderStages s);
std::string vk_result_name(VkResult r);

// Full memory barrier between everything before and everything after.
void full_barrier(VkCommandBuffer cb);

// Buffers for internal use (staging, read-back): host-visible, mapped.
std::shared_ptr<BufferImpl> make_host_buffer(const std::shared_ptr<DeviceCore>& core, VkDeviceSize size,
                                             VkBufferUsageFlags usage, const char* label);

}  // namespace vossmer::gpu::detail
