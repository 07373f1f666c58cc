#pragma once
// The staging belt behind the queue's writes: host-visible transfer-source
// chunks that the device keeps and reuses once the submission that read them
// has completed. Writes up to a chunk's size take aligned ranges of shared
// chunks; a larger write gets a chunk of its own (a power of two in size) that
// later large writes of at most that size reuse. Idle chunks are released when
// unused for a while or beyond a total size cap.
//
// Not thread-safe: the device's mutex guards every call.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "memory.hpp"

namespace vossmer::gpu::detail {

struct DeviceCore;

class StagingBelt {
  public:
    static constexpr VkDeviceSize chunk_size = 4ull << 20;
    // Idle chunks above this total are released, least recently used first.
    static constexpr VkDeviceSize idle_cap = 64ull << 20;
    // An idle chunk unused for this many submissions is released.
    static constexpr std::uint64_t idle_submits = 120;

    struct Chunk {
        VkBuffer buffer = VK_NULL_HANDLE;
        Allocation memory;
        VkDeviceSize size = 0;
        VkDeviceSize used = 0;
        bool large = false;             // holds one write larger than `chunk_size`
        bool pending = false;           // read by the writes recorded since the last submit
        std::uint32_t writers = 0;      // ranges reserved but not yet recorded
        std::uint64_t busy_until = 0;   // timeline value of the last submission reading it
        std::uint64_t last_submit = 0;  // submission count when last handed a range
    };

    // A reserved range: the caller fills `data`, then records its copy and
    // calls `commit` (or `abandon` when it records nothing).
    struct Slice {
        Chunk* chunk = nullptr;
        VkBuffer buffer = VK_NULL_HANDLE;
        VkDeviceSize offset = 0;
        std::uint8_t* data = nullptr;
    };

    StagingBelt() = default;
    StagingBelt(const StagingBelt&) = delete;
    StagingBelt& operator=(const StagingBelt&) = delete;
    ~StagingBelt();

    // `completed` is the last timeline value known done, `submits` the
    // number of submissions so far. Empty when no memory could be had; the
    // caller reports it once it has let go of the device's mutex:
    // `*failure` is the failed buffer creation's result, or VK_SUCCESS when
    // memory was missing.
    std::optional<Slice> reserve(DeviceCore& core, VkDeviceSize size, VkDeviceSize alignment,
                                 std::uint64_t completed, std::uint64_t submits, VkResult* failure);
    void commit(const Slice& slice);
    void abandon(const Slice& slice);

    // The pending writes went out in the submission signalling `value`.
    void submitted(std::uint64_t value);
    // The pending writes were dropped (a failed submit or a lost device).
    void dropped();
    // Releases idle chunks that have been unused too long or exceed the cap.
    void trim(std::uint64_t completed, std::uint64_t submits);
    // Releases every chunk; the GPU must be idle.
    void release_all();

  private:
    static bool idle(const Chunk& c, std::uint64_t completed) {
        return !c.pending && c.writers == 0 && c.busy_until <= completed;
    }
    Chunk* create(DeviceCore& core, VkDeviceSize size, bool large, VkResult* failure);
    void release(std::size_t index);

    DeviceCore* core_ = nullptr;  // of the chunks, set with the first one
    std::vector<std::unique_ptr<Chunk>> chunks_;
};

}  // namespace vossmer::gpu::detail
