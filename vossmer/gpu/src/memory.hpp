#pragma once
// Device memory sub-allocator: resources take ranges of large blocks (one
// block list per memory type and per resource kind, linear or optimal, so that
// buffer-image granularity never matters) instead of one device allocation
// each; the first shared blocks of a kind are smaller. Large requests get a
// block of their own. Host-visible blocks stay mapped for their whole life.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vossmer::gpu::detail {

enum class ResourceKind : std::uint8_t { Linear, Optimal };

struct Allocation {
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDeviceSize offset = 0;
    VkDeviceSize size = 0;
    std::uint8_t* mapped = nullptr;  // at `offset`; null when not host-visible
    bool coherent = false;           // host writes need no flush
    std::uint32_t block = UINT32_MAX;
    explicit operator bool() const { return memory != VK_NULL_HANDLE; }
};

class Allocator {
  public:
    Allocator(VkPhysicalDevice physical, VkDevice device, VkDeviceSize block_size);
    ~Allocator();
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;

    // `required` memory properties must all be present; `preferred` ones are
    // taken when some type has them. Empty result on failure.
    std::optional<Allocation> allocate(const VkMemoryRequirements& req, VkMemoryPropertyFlags required,
                                       VkMemoryPropertyFlags preferred, ResourceKind kind);
    void free(const Allocation& a);

    // Device allocations currently held (blocks, dedicated ones included).
    std::size_t block_count() const;

  private:
    struct Block {
        VkDeviceMemory memory = VK_NULL_HANDLE;
        VkDeviceSize size = 0;
        std::uint8_t* mapped = nullptr;
        bool coherent = false;
        std::uint32_t type = 0;
        ResourceKind kind = ResourceKind::Linear;
        bool dedicated = false;
        VkDeviceSize used = 0;
        std::map<VkDeviceSize, VkDeviceSize> free;  // offset -> size, coalesced
    };

    std::optional<std::uint32_t> pick_type(std::uint32_t bits, VkMemoryPropertyFlags required,
                                           VkMemoryPropertyFlags preferred) const;
    std::optional<std::uint32_t> new_block(std::uint32_t type, VkDeviceSize size, ResourceKind kind,
                                           bool dedicated);
    // The size of a new shared block of `type` and `kind` that holds `need`.
    VkDeviceSize shared_block_size(std::uint32_t type, ResourceKind kind, VkDeviceSize need) const;
    void release_block(std::uint32_t index);

    VkDevice device_;
    VkPhysicalDeviceMemoryProperties props_{};
    VkDeviceSize block_size_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Block>> blocks_;  // null entries are reusable slots
};

}  // namespace vossmer::gpu::detail
