/*
 * Recycles the batch rasteriser's record lists, scratch textures and vertex buffers from one flush
 * to the next. take_lists and give_lists move whole RecordLists arrays in and out of a spare stack
 * under the mutex. scratch and vertex_buffer hand back an entry only when nothing but the pool
 * holds it, and otherwise create one, stamping it with the current serial; neither of them nor
 * trim takes the mutex. trim first drops idle entries left unused for more than stale_after
 * flushes, then evicts the least recently used idle ones above each cap.
 */
#include "gpu_batch_pool.hpp"

#include <algorithm>
#include <bit>

namespace vossmer::raster::detail {

namespace {

// Objects unused for this many flushes are let go; of the idle ones at most
// the caps below stay.
constexpr std::uint64_t stale_after = 8;
constexpr std::size_t max_idle_scratches = 4;
constexpr std::size_t max_idle_buffers_per_kind = 8;
constexpr std::size_t max_spare_lists = 4;
// Floor for new vertex buffers and for the rounding step in vertex_buffer, so small requests all
// share 4096-byte buffers.
constexpr std::uint64_t min_buffer_bytes = 4096;

// Erases idle entries that went stale, then the least recently used idle ones
// beyond `cap`.
template <class T>
void trim_entries(std::vector<T>& entries, std::uint64_t serial, std::size_t cap, auto idle) {
    // An idle entry is stale once last_used + 8 < serial: with last_used 2 it survives at serial
    // 10 and is erased at serial 11. Entries still held elsewhere are never erased, however old.
    std::erase_if(entries, [&](const T& e) { return idle(e) && e.last_used + stale_after < serial; });
    // Each pass rescans and erases the single oldest idle entry until at most `cap` idle entries
    // remain; the strict < keeps the first of equally old entries as the victim.
    for (;;) {
        std::size_t idle_count = 0;
        auto oldest = entries.end();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (!idle(*it)) continue;
            ++idle_count;
            if (oldest == entries.end() || it->last_used < oldest->last_used) oldest = it;
        }
        if (idle_count <= cap) return;
        entries.erase(oldest);
    }
}

}  // namespace

RecordLists BatchPool::take_lists() {
    std::lock_guard lock(mutex);
    // With no spare, the caller gets an array of five empty vectors.
    if (lists.empty()) return {};
    RecordLists out = std::move(lists.back());
    lists.pop_back();
    return out;
}

void BatchPool::give_lists(RecordLists&& l) {
    std::lock_guard lock(mutex);
    // Past four spares the returned lists are simply destroyed along with their memory.
    if (lists.size() >= max_spare_lists) return;
    // clear keeps each vector's capacity, so the next batch refills it without reallocating.
    for (auto& v : l)
        v.clear();
    lists.push_back(std::move(l));
}

ScratchSet& BatchPool::scratch(const GpuPipelines& pipelines, std::uint32_t width, std::uint32_t height) {
    // The first idle set of exactly this size wins and is re-stamped with the current serial.
    for (auto& s : scratches)
        if (s.width == width && s.height == height && s.idle()) {
            s.last_used = serial;
            return s;
        }
    const gpu::Device& device = pipelines.device();
    const gpu::TextureFormat format = pipelines.target_format();
    // Four samples, matching the multisample count of every primitive pipeline; it is resolved
    // into the single-sample texture below, which the composite group also samples.
    gpu::Texture msaa = device.create_texture({"vossmer-raster-gpu-msaa",
                                               {width, height, 1},
                                               1,
                                               4,
                                               gpu::TextureDimension::D2,
                                               format,
                                               gpu::TextureUsages::render_attachment});
    gpu::Texture resolve =
        device.create_texture({"vossmer-raster-gpu-resolve",
                               {width, height, 1},
                               1,
                               1,
                               gpu::TextureDimension::D2,
                               format,
                               gpu::TextureUsages::render_attachment | gpu::TextureUsages::texture_binding});
    textures_created += 2;
    ScratchSet s;
    s.width = width;
    s.height = height;
    s.msaa_view = msaa.create_view();
    s.resolve_view = resolve.create_view();
    const auto uniform_usage = gpu::BufferUsages::uniform | gpu::BufferUsages::copy_dst;
    // 32-byte uniform buffers marked copy_dst so they can be written each time the set is used.
    s.uniforms = device.create_buffer({"vossmer-raster-gpu-u", 32, uniform_usage});
    s.composite_uniforms = device.create_buffer({"vossmer-raster-gpu-composite-u", 32, uniform_usage});
    buffers_created += 2;
    s.group = device.create_bind_group(
        {"vossmer-raster-gpu-bg", pipelines.uniform_layout, {{0, gpu::BufferBinding{s.uniforms}}}});
    // Bindings 0–2 follow composite_layout's order: resolve view, sampler, then the composite
    // uniforms.
    s.composite_group = device.create_bind_group({"vossmer-raster-gpu-composite-bg",
                                                  pipelines.composite_layout,
                                                  {{0, s.resolve_view},
                                                   {1, pipelines.composite_sampler},
                                                   {2, gpu::BufferBinding{s.composite_uniforms}}}});
    s.last_used = serial;
    scratches.push_back(std::move(s));
    // The reference points into `scratches`, so a later push_back or trim can invalidate it.
    return scratches.back();
}

gpu::Buffer BatchPool::vertex_buffer(const gpu::Device& device, std::size_t kind, const char* label,
                                     std::uint64_t bytes) {
    auto& list = buffers[kind];
    PooledBuffer* best = nullptr;
    // Best fit: the smallest buffer of this kind that is large enough and held only by the pool.
    for (auto& b : list)
        if (b.buffer.size() >= bytes && only_in_pool(b.buffer) &&
            (!best || b.buffer.size() < best->buffer.size()))
            best = &b;
    if (best) {
        best->last_used = serial;
        return best->buffer;
    }
    // Capacities are rounded up to a sixteenth of their power of two (within
    // the device's limit), so that a list that grows a little reuses the
    // buffer it had while at most an eighth of a buffer goes unused: a map's
    // tens of megabytes of vertices would otherwise take up to twice that.
    const std::uint64_t max_size = device.limits().max_buffer_size;
    std::uint64_t capacity = std::max(bytes, min_buffer_bytes);
    // Keeps bit_ceil's input small enough for its result to stay representable; larger requests
    // keep their exact size. Example: 5,000,000 bytes gives bit_ceil 8,388,608, step 524,288, and
    // a capacity of 10 steps, 5,242,880 bytes.
    if (capacity <= max_size / 2 + 1) {
        const std::uint64_t step = std::max(std::bit_ceil(capacity) / 16, min_buffer_bytes);
        capacity = std::min((capacity + step - 1) / step * step, max_size);
    }
    // Rounding down to max_size, or a 4096 floor above it, could leave capacity below the request;
    // this restores at least `bytes`.
    capacity = std::max(capacity, bytes);
    gpu::Buffer buffer =
        device.create_buffer({label, capacity, gpu::BufferUsages::vertex | gpu::BufferUsages::copy_dst});
    ++buffers_created;
    list.push_back({buffer, serial});
    return buffer;
}

void BatchPool::trim() {
    // Scratch sets count as idle through ScratchSet::idle; vertex buffers are trimmed per kind,
    // each kind keeping up to eight idle ones.
    trim_entries(scratches, serial, max_idle_scratches, [](const ScratchSet& s) { return s.idle(); });
    for (auto& list : buffers)
        trim_entries(list, serial, max_idle_buffers_per_kind,
                     [](const PooledBuffer& b) { return only_in_pool(b.buffer); });
}

}  // namespace vossmer::raster::detail
