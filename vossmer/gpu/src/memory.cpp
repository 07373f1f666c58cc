/*
 * Sub-allocates device memory. allocate picks a memory type, then carves an aligned range from the
 * first fitting shared block of that type and kind, or creates a new block when none fits.
 * Requests above half the block size get a dedicated block. Each block tracks its free ranges by
 * offset, which free merges back with their neighbours, and one mutex guards the block list. A
 * block emptied by free is released, except for one empty shared block kept per type and kind.
 */
#include "memory.hpp"

#include <algorithm>

namespace vossmer::gpu::detail {

namespace {

// Rounds v up to a multiple of a, for any a and not only powers of two; for example, v 100 and a
// 64 give 128. An a of 0 or 1 leaves v unchanged.
VkDeviceSize align_up(VkDeviceSize v, VkDeviceSize a) {
    return a <= 1 ? v : (v + a - 1) / a * a;
}

}  // namespace

// Reads the memory-type table once; pick_type and new_block only consult this cached copy.
Allocator::Allocator(VkPhysicalDevice physical, VkDevice device, VkDeviceSize block_size)
    : device_(device), block_size_(block_size) {
    vkGetPhysicalDeviceMemoryProperties(physical, &props_);
}

// Frees every remaining block and skips the null slots left by released ones; any allocation still
// outstanding then refers to freed memory.
Allocator::~Allocator() {
    for (auto& b : blocks_)
        if (b) vkFreeMemory(device_, b->memory, nullptr);
}

// Returns the first type allowed by `bits` that has every required and every preferred flag.
// Failing that, it returns the first type that has only the required ones, and nothing if no type
// does. Bit i of `bits` marks type i as usable.
std::optional<std::uint32_t> Allocator::pick_type(std::uint32_t bits, VkMemoryPropertyFlags required,
                                                  VkMemoryPropertyFlags preferred) const {
    std::optional<std::uint32_t> fallback;
    for (std::uint32_t i = 0; i < props_.memoryTypeCount; ++i) {
        if (!(bits & (1u << i))) continue;
        auto flags = props_.memoryTypes[i].propertyFlags;
        if ((flags & required) != required) continue;
        if ((flags & preferred) == preferred) return i;
        if (!fallback) fallback = i;
    }
    return fallback;
}

// Allocates one VkDeviceMemory whose whole range starts as a single free run. Host-visible memory
// is mapped once for the block's whole life. The returned slot index reuses the first null slot,
// so indices held by live allocations never move.
std::optional<std::uint32_t> Allocator::new_block(std::uint32_t type, VkDeviceSize size, ResourceKind kind,
                                                  bool dedicated) {
    VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    info.allocationSize = size;
    info.memoryTypeIndex = type;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    if (vkAllocateMemory(device_, &info, nullptr, &memory) != VK_SUCCESS) return std::nullopt;
    auto block = std::make_unique<Block>();
    block->memory = memory;
    block->size = size;
    block->type = type;
    block->kind = kind;
    block->dedicated = dedicated;
    block->free.emplace(0, size);
    if (props_.memoryTypes[type].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) {
        void* p = nullptr;
        // If mapping fails, the memory is freed again and no block is recorded.
        if (vkMapMemory(device_, memory, 0, VK_WHOLE_SIZE, 0, &p) != VK_SUCCESS) {
            vkFreeMemory(device_, memory, nullptr);
            return std::nullopt;
        }
        block->mapped = static_cast<std::uint8_t*>(p);
        block->coherent =
            (props_.memoryTypes[type].propertyFlags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
    }
    for (std::uint32_t i = 0; i < blocks_.size(); ++i) {
        if (!blocks_[i]) {
            blocks_[i] = std::move(block);
            return i;
        }
    }
    blocks_.push_back(std::move(block));
    return static_cast<std::uint32_t>(blocks_.size() - 1);
}

std::optional<Allocation> Allocator::allocate(const VkMemoryRequirements& req, VkMemoryPropertyFlags required,
                                              VkMemoryPropertyFlags preferred, ResourceKind kind) {
    // Passing preferred together with required makes the preferred test in pick_type also demand
    // every required flag.
    auto type = pick_type(req.memoryTypeBits, required, preferred | required);
    if (!type) return std::nullopt;
    std::lock_guard lock(mutex_);
    // A zero alignment is treated as 1.
    const VkDeviceSize alignment = std::max<VkDeviceSize>(req.alignment, 1);

    // First fit walks the free ranges in offset order and splits the chosen one into head padding,
    // allocation and tail. For example, free range offset 100 size 300 with alignment 64 and size
    // 128 yields [128,256), leaving free (100,28) and (256,144).
    auto carve = [&](std::uint32_t index) -> std::optional<Allocation> {
        Block& b = *blocks_[index];
        for (auto it = b.free.begin(); it != b.free.end(); ++it) {
            VkDeviceSize start = align_up(it->first, alignment);
            VkDeviceSize end = it->first + it->second;
            if (start + req.size > end) continue;
            VkDeviceSize range_start = it->first;
            b.free.erase(it);
            if (start > range_start) b.free.emplace(range_start, start - range_start);
            if (start + req.size < end) b.free.emplace(start + req.size, end - (start + req.size));
            b.used += req.size;
            return Allocation{b.memory,   start, req.size, b.mapped ? b.mapped + start : nullptr,
                              b.coherent, index};
        }
        return std::nullopt;
    };

    // With 64 MiB blocks, a request over 32 MiB gets a dedicated block of exactly its size; offset
    // 0 is aligned, so carving it always succeeds.
    if (req.size > block_size_ / 2) {
        auto index = new_block(*type, req.size, kind, true);
        if (!index) return std::nullopt;
        return carve(*index);
    }
    for (std::uint32_t i = 0; i < blocks_.size(); ++i) {
        const auto& b = blocks_[i];
        // Only shared blocks of the same type and kind are tried, which keeps linear and optimal
        // resources in separate blocks.
        if (!b || b->dedicated || b->type != *type || b->kind != kind) continue;
        if (auto a = carve(i)) return a;
    }
    // No shared block had room, so a new one is made, sized by shared_block_size.
    auto index = new_block(*type, shared_block_size(*type, kind, req.size), kind, false);
    if (!index) return std::nullopt;
    return carve(*index);
}

VkDeviceSize Allocator::shared_block_size(std::uint32_t type, ResourceKind kind, VkDeviceSize need) const {
    // The first shared block of a type and kind is an eighth of the full size
    // and each further one twice the last, up to the full size: a device that
    // uses little memory holds little (on a software adapter every block is
    // resident memory of the process), one that uses much soon gets full ones.
    std::uint32_t held = 0;
    for (const auto& b : blocks_)
        if (b && !b->dedicated && b->type == type && b->kind == kind) ++held;
    // With 64 MiB blocks, holding 0, 1, 2 and 3 or more blocks gives 8, 16, 32 and 64 MiB. For a
    // need of 10 MiB with none held, the loop doubles 8 to 16 MiB.
    VkDeviceSize size = block_size_ >> (3 - std::min<std::uint32_t>(held, 3));
    while (size < need && size < block_size_)
        size *= 2;
    return std::max(size, need);
}

// Ignores an empty allocation. Otherwise it expects an allocation from this allocator that has not
// been freed already.
void Allocator::free(const Allocation& a) {
    if (!a) return;
    std::lock_guard lock(mutex_);
    Block& b = *blocks_[a.block];
    b.used -= a.size;
    auto [it, inserted] = b.free.emplace(a.offset, a.size);
    // Merge with the following and the preceding free ranges.
    auto next = std::next(it);
    if (next != b.free.end() && it->first + it->second == next->first) {
        it->second += next->second;
        b.free.erase(next);
    }
    if (it != b.free.begin()) {
        auto prev = std::prev(it);
        if (prev->first + prev->second == it->first) {
            prev->second += it->second;
            b.free.erase(it);
        }
    }
    // An empty dedicated block is always released. An empty shared block is kept only when no
    // other empty shared block of the same type and kind exists.
    if (b.used == 0) {
        // Keep one empty shared block per type and kind to avoid churn when a
        // frame frees and reallocates the same resources.
        bool keep = false;
        if (!b.dedicated) {
            keep = true;
            for (std::uint32_t i = 0; i < blocks_.size(); ++i) {
                const auto& o = blocks_[i];
                if (i != a.block && o && !o->dedicated && o->type == b.type && o->kind == b.kind &&
                    o->used == 0)
                    keep = false;
            }
        }
        if (!keep) release_block(a.block);
    }
}

// Runs under the lock held by free; nulling the slot lets new_block reuse it.
void Allocator::release_block(std::uint32_t index) {
    vkFreeMemory(device_, blocks_[index]->memory, nullptr);
    blocks_[index].reset();
}

// Counts the non-null slots under the lock.
std::size_t Allocator::block_count() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(blocks_.begin(), blocks_.end(), [](auto& b) { return b != nullptr; }));
}

}  // namespace vossmer::gpu::detail
