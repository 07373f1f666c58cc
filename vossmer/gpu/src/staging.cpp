/*
 * Hands out host-visible staging ranges for uploads and recycles the chunks behind them by
 * timeline value. A caller reserves a Slice, fills its mapped bytes, records a copy, then commits
 * or abandons it. A commit marks the chunk pending, and submitted stamps every pending chunk with
 * the timeline value of the submission that reads it, while dropped only clears the mark. A chunk
 * counts as idle once it has no pending mark, no open writers and a completed value. Only idle
 * chunks are rewound, reused or released by trim.
 */
#include "staging.hpp"

#include <algorithm>
#include <bit>

#include "vk.hpp"

namespace vossmer::gpu::detail {

namespace {

// Rounds v up to a multiple of a, and alignments of 0 or 1 leave v unchanged. For example, v=13
// and a=8 give (13+7)/8*8 = 16.
VkDeviceSize align_up(VkDeviceSize v, VkDeviceSize a) {
    return a <= 1 ? v : (v + a - 1) / a * a;
}

}  // namespace

StagingBelt::~StagingBelt() {
    release_all();
}

std::optional<StagingBelt::Slice> StagingBelt::reserve(DeviceCore& core, VkDeviceSize size,
                                                       VkDeviceSize alignment, std::uint64_t completed,
                                                       std::uint64_t submits, VkResult* failure) {
    Chunk* chosen = nullptr;
    VkDeviceSize offset = 0;
    // Writes bigger than chunk_size never share a chunk: each takes a whole large chunk at offset
    // 0.
    if (size > chunk_size) {
        // The smallest idle large chunk that holds the write, else a new one.
        for (auto& c : chunks_)
            if (c->large && c->size >= size && idle(*c, completed) && (!chosen || c->size < chosen->size))
                chosen = c.get();
        // A power-of-two size is tried first so that later, slightly bigger writes can reuse the
        // chunk; a 5 MiB write gets an 8 MiB chunk. If that allocation fails, the exact size is
        // tried.
        if (!chosen) chosen = create(core, std::bit_ceil(size), true, failure);
        if (!chosen) chosen = create(core, size, true, failure);
        if (!chosen) return std::nullopt;
        chosen->used = size;
    } else {
        // First fit among the shared chunks; a chunk nothing reads any more
        // starts over. Appending behind ranges still in flight is fine: the
        // GPU only reads what was handed out before.
        for (auto& c : chunks_) {
            if (c->large) continue;
            // An idle shared chunk is rewound to 0 before the fit test, so its old bytes are
            // overwritten only after the submission reading them has completed.
            if (idle(*c, completed)) c->used = 0;
            const VkDeviceSize at = align_up(c->used, alignment);
            // Comparing at with the chunk size first keeps the unsigned subtraction from wrapping
            // when alignment pushes at past the end.
            if (at <= c->size && size <= c->size - at) {
                chosen = c.get();
                offset = at;
                break;
            }
        }
        // A fresh shared chunk is filled from offset 0, so any write up to chunk_size fits it.
        if (!chosen) chosen = create(core, chunk_size, false, failure);
        if (!chosen) return std::nullopt;
        chosen->used = offset + size;
    }
    // writers keeps the chunk from counting as idle, and so from being rewound or released, until
    // commit or abandon. last_submit feeds trim's age test and its least-recently-used order.
    chosen->writers += 1;
    chosen->last_submit = submits;
    return Slice{chosen, chosen->buffer, offset, chosen->memory.mapped + offset};
}

void StagingBelt::commit(const Slice& slice) {
    slice.chunk->writers -= 1;
    // pending makes the next submitted call tie this chunk to that submission's timeline value.
    slice.chunk->pending = true;
}

void StagingBelt::abandon(const Slice& slice) {
    // Only the writer count drops, so a chunk with nothing else pending becomes idle and its range
    // may be handed out again.
    slice.chunk->writers -= 1;
}

void StagingBelt::submitted(std::uint64_t value) {
    for (auto& c : chunks_) {
        if (!c->pending) continue;
        c->pending = false;
        // The chunk stays non-idle until completed reaches value.
        c->busy_until = value;
    }
}

void StagingBelt::dropped() {
    for (auto& c : chunks_)
        c->pending = false;
}

void StagingBelt::trim(std::uint64_t completed, std::uint64_t submits) {
    VkDeviceSize idle_bytes = 0;
    // Walks backwards because release erases from the vector, which would shift the indexes still
    // to visit.
    for (std::size_t i = chunks_.size(); i-- > 0;) {
        const Chunk& c = *chunks_[i];
        if (!idle(c, completed)) continue;
        // For example, submits 300 and last_submit 150 give 150 > 120, so the chunk is released.
        if (submits - c.last_submit > idle_submits)
            release(i);
        else
            idle_bytes += c.size;
    }
    // Evicts the idle chunk with the smallest last_submit until the idle total fits idle_cap. The
    // break stops the loop when no idle chunk is left.
    while (idle_bytes > idle_cap) {
        std::size_t oldest = chunks_.size();
        for (std::size_t i = 0; i < chunks_.size(); ++i)
            if (idle(*chunks_[i], completed) &&
                (oldest == chunks_.size() || chunks_[i]->last_submit < chunks_[oldest]->last_submit))
                oldest = i;
        if (oldest == chunks_.size()) break;
        idle_bytes -= chunks_[oldest]->size;
        release(oldest);
    }
}

void StagingBelt::release_all() {
    while (!chunks_.empty())
        release(chunks_.size() - 1);
}

StagingBelt::Chunk* StagingBelt::create(DeviceCore& core, VkDeviceSize size, bool large, VkResult* failure) {
    // release uses core_ for every chunk, so it keeps the core passed to the latest create.
    core_ = &core;
    auto chunk = std::make_unique<Chunk>();
    chunk->size = size;
    chunk->large = large;
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = size;
    info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (VkResult r = vkCreateBuffer(core.device, &info, nullptr, &chunk->buffer); r != VK_SUCCESS) {
        *failure = r;
        return nullptr;
    }
    VkMemoryRequirements req;
    vkGetBufferMemoryRequirements(core.device, chunk->buffer, &req);
    auto mem = core.allocator->allocate(
        req, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, 0,
        ResourceKind::Linear);
    // The buffer is destroyed and failure is set to VK_SUCCESS, which reserve's caller reads as
    // missing memory rather than a failed buffer creation.
    if (!mem) {
        vkDestroyBuffer(core.device, chunk->buffer, nullptr);
        *failure = VK_SUCCESS;
        return nullptr;
    }
    chunk->memory = *mem;
    vkBindBufferMemory(core.device, chunk->buffer, mem->memory, mem->offset);
    chunks_.push_back(std::move(chunk));
    return chunks_.back().get();
}

void StagingBelt::release(std::size_t index) {
    Chunk& c = *chunks_[index];
    vkDestroyBuffer(core_->device, c.buffer, nullptr);
    core_->allocator->free(c.memory);
    chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace vossmer::gpu::detail
