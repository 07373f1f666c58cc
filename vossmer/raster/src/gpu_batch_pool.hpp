#pragma once
// The batch rasteriser's recycling: scratch textures with their uniform
// buffers and bind groups (by size), vertex buffers (by kind and capacity) and
// the record lists of finished batches. An object is handed out again only
// when nothing but the pool holds it: the GPU layer's command buffers keep
// every object they use until the GPU is done with it, so an object only the
// pool holds is neither recorded in an unsubmitted encoder nor in flight.

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "vossmer-gpu/gpu.hpp"
#include "vossmer-raster/gpu_pipelines.hpp"

namespace vossmer::raster::detail {

template <class Handle>
bool only_in_pool(const Handle& h) {
    return h.impl_.use_count() == 1;
}

inline constexpr std::size_t batch_kinds = 5;
using RecordLists = std::array<std::vector<float>, batch_kinds>;

// The textures a flush draws into and the bind groups that read them.
struct ScratchSet {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    gpu::TextureView msaa_view;
    gpu::TextureView resolve_view;
    gpu::Buffer uniforms;
    gpu::BindGroup group;
    gpu::Buffer composite_uniforms;
    gpu::BindGroup composite_group;
    std::uint64_t last_used = 0;

    bool idle() const {
        return only_in_pool(group) && only_in_pool(composite_group) && only_in_pool(msaa_view);
    }
};

struct PooledBuffer {
    gpu::Buffer buffer;
    std::uint64_t last_used = 0;
};

// One vertex buffer of a flush: its kind, the buffer and its record count.
struct Chunk {
    std::uint8_t kind = 0;
    gpu::Buffer buffer;
    std::uint64_t bytes = 0;
    std::uint32_t records = 0;
};

struct BatchPool {
    std::mutex mutex;
    std::vector<RecordLists> lists;
    std::vector<ScratchSet> scratches;
    std::array<std::vector<PooledBuffer>, batch_kinds> buffers;
    std::vector<Chunk> chunks;  // the current flush's, emptied after it
    // The two passes' descriptors, kept so that a flush builds none; they hold
    // no view between flushes.
    gpu::RenderPassDescriptor draw_pass;
    gpu::RenderPassDescriptor composite_pass;
    std::uint64_t serial = 0;  // flushes so far
    std::uint64_t textures_created = 0;
    std::uint64_t buffers_created = 0;

    RecordLists take_lists();
    void give_lists(RecordLists&& l);

    // A scratch set of width × height not in use, made when there is none.
    ScratchSet& scratch(const GpuPipelines& pipelines, std::uint32_t width, std::uint32_t height);
    // A vertex buffer of `kind` holding at least `bytes`, not in use.
    gpu::Buffer vertex_buffer(const gpu::Device& device, std::size_t kind, const char* label,
                              std::uint64_t bytes);
    // Lets go of what has not been used for a while.
    void trim();
};

}  // namespace vossmer::raster::detail
