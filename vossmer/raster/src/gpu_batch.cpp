/*
 * Collects simple 2D primitives as flat float lists, one list per kind, and draws them on the GPU
 * in a single flush. The lists are taken from a shared pool and returned to it. The pool also owns
 * the reusable scratch targets, vertex buffers and pass descriptors, which are used under the
 * pool's mutex. flush uploads each list in chunks no larger than the buffer limit. It draws rects,
 * discs, triangles, lines and then glyphs into a multisampled scratch area covering the scissor,
 * then composites that area onto the target in a second pass. Because flush consumes the batch, a
 * batch is flushed at most once.
 */
#include "vossmer-raster/gpu_batch.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "gpu_batch_pool.hpp"
#include "suite-base/saturate.hpp"
#include "vossmer-raster/atlas_textura.hpp"
#include "vossmer-raster/gpu_pipelines.hpp"

namespace vossmer::raster {

namespace {

// A byte view over the same memory, with no copy.
template <class T>
std::span<const std::uint8_t> bytes_of(std::span<const T> values) {
    return {reinterpret_cast<const std::uint8_t*>(values.data()), values.size_bytes()};
}

// One axis of the scratch area: the scissor's start and length clipped to
// the target, the start moved down to an even pixel.
struct Span1 {
    std::uint32_t origin;
    std::uint32_t length;
};
// Example: target 100, start 7, length 10 gives origin 6 and length 11, covering pixels 6 through
// 16, so the area starts on an even pixel and still reaches the scissor's end. A start at or past
// the target, or a zero length, gives nothing.
std::optional<Span1> clip_axis(std::uint32_t target, std::uint32_t start, std::uint32_t length) {
    const std::uint32_t s = std::min(start, target);
    const std::uint32_t l = std::min(target - s, length);
    if (l == 0) return std::nullopt;
    const std::uint32_t origin = s & ~1u;
    return Span1{origin, std::min(target - origin, l + s % 2)};
}

// Fills a buffer that no recorded or submitted command reads (the pool hands
// out only such buffers): straight into its memory when the CPU sees it, else
// through the queue.
void fill(const gpu::Queue& queue, const gpu::Buffer& buffer, std::span<const std::uint8_t> bytes) {
    // When the mapping is missing or too small, the bytes go through the queue instead.
    const std::span<std::uint8_t> mapping = buffer.host_mapping();
    if (mapping.size() >= bytes.size())
        std::memcpy(mapping.data(), bytes.data(), bytes.size());
    else
        queue.write_buffer(buffer, 0, bytes);
}

// Begins a pass through one of the pool's descriptors and takes the views out
// of it again, so that the pool holds no reference to them.
gpu::RenderPass begin_pass(gpu::CommandEncoder& encoder, gpu::RenderPassDescriptor& desc, const char* label,
                           const gpu::TextureView& view, const gpu::TextureView* resolve,
                           gpu::LoadOp<gpu::Color> load) {
    // The descriptor gets its label and single attachment on first use and is reused by every
    // later pass.
    if (desc.color_attachments.empty()) {
        desc.label = label;
        desc.color_attachments.emplace_back(gpu::RenderPassColorAttachment{});
    }
    gpu::RenderPassColorAttachment& slot = *desc.color_attachments.front();
    // The view, resolve target and ops are set afresh on every pass, so nothing from an earlier
    // pass carries over.
    slot.view = view;
    if (resolve)
        slot.resolve_target = *resolve;
    else
        slot.resolve_target.reset();
    slot.ops = {load, gpu::StoreOp::Store};
    gpu::RenderPass pass = encoder.begin_render_pass(desc);
    slot.view = {};
    slot.resolve_target.reset();
    return pass;
}

}  // namespace

std::uint32_t target_extent(float size) {
    // Rounds to the nearest whole pixel and turns a result of 0 into 1, so a target 0.3 pixels
    // wide still gets one pixel.
    const std::uint32_t n = suite::saturate_cast<std::uint32_t>(std::round(size));
    return n == 0 ? 1 : n;
}

std::optional<ScratchArea> scratch_area(std::uint32_t target_width, std::uint32_t target_height,
                                        const std::optional<ScissorRect>& scissor) {
    // Without a scissor, the whole target is the area; a scissor that misses the target on either
    // axis gives no area, and nothing is drawn.
    if (!scissor) return ScratchArea{0, 0, target_width, target_height};
    const auto x = clip_axis(target_width, scissor->x, scissor->width);
    if (!x) return std::nullopt;
    const auto y = clip_axis(target_height, scissor->y, scissor->height);
    if (!y) return std::nullopt;
    return ScratchArea{x->origin, y->origin, x->length, y->length};
}

// Gives how many records fit in a buffer of byte_limit bytes, rounded down to a multiple of
// granularity. Example: 24-byte records, limit 100, granularity 3 gives 4 records, rounded down to
// 3. The result is at least one granule even when that exceeds the limit, and a zero record size
// or granularity counts as 1.
std::uint32_t units_per_chunk(std::uint32_t record_size, std::uint64_t byte_limit,
                              std::uint32_t granularity) {
    const std::uint64_t size = std::max<std::uint32_t>(record_size, 1);
    const std::uint32_t granule = std::max<std::uint32_t>(granularity, 1);
    const std::uint64_t records =
        std::min<std::uint64_t>(byte_limit / size, std::numeric_limits<std::uint32_t>::max());
    const auto rounded = static_cast<std::uint32_t>(records - records % granule);
    return std::max(rounded, granule);
}

std::vector<std::pair<gpu::Buffer, std::uint32_t>> chunked_buffers(const gpu::Device& device,
                                                                   const gpu::Queue& queue, const char* label,
                                                                   std::span<const std::uint8_t> bytes,
                                                                   std::uint32_t record_size,
                                                                   std::uint32_t granularity,
                                                                   std::uint64_t byte_limit) {
    std::vector<std::pair<gpu::Buffer, std::uint32_t>> out;
    if (bytes.empty()) return out;
    const std::uint64_t size = std::max<std::uint32_t>(record_size, 1);
    const std::uint64_t chunk = std::uint64_t{units_per_chunk(record_size, byte_limit, granularity)} * size;
    // Makes a fresh vertex buffer for each chunk rather than drawing on the pool; the count stored
    // with each buffer is its length divided by the record size.
    for (std::uint64_t offset = 0; offset < bytes.size(); offset += chunk) {
        const std::uint64_t length = std::min<std::uint64_t>(chunk, bytes.size() - offset);
        gpu::Buffer buffer =
            device.create_buffer({label, length, gpu::BufferUsages::vertex | gpu::BufferUsages::copy_dst});
        fill(queue, buffer, bytes.subspan(offset, length));
        out.emplace_back(std::move(buffer), static_cast<std::uint32_t>(length / size));
    }
    return out;
}

// ---------------------------------------------------------------------------

GpuBatch::GpuBatch(const GpuPipelines& pipelines)
    : pipelines_(&pipelines), lists_(pipelines.pool().take_lists()) {}

GpuBatch::~GpuBatch() {
    // A moved-from batch has a null pipelines_ and returns nothing, so the lists go back to the
    // pool exactly once.
    if (pipelines_) pipelines_->pool().give_lists(std::move(lists_));
}

GpuBatch::GpuBatch(GpuBatch&& o) noexcept
    : pipelines_(std::exchange(o.pipelines_, nullptr)),
      lists_(std::move(o.lists_)),
      max_buffer_bytes_(o.max_buffer_bytes_),
      atlas_(o.atlas_),
      scissor_(o.scissor_),
      line_width_(o.line_width_),
      tris_translucent_(o.tris_translucent_) {}

void GpuBatch::push_disc(float cx, float cy, float radius, float stroke, Color c) {
    // Eight floats per record: the centre, the radius, the stroke width and the colour; add_disc
    // records a stroke of 0.
    lists_[kDiscs].insert(lists_[kDiscs].end(), {cx, cy, radius, stroke, c.r, c.g, c.b, c.a});
}

void GpuBatch::add_tri(PixelPoint a, PixelPoint b, PixelPoint c, Color ca, Color cb, Color cc) {
    // The three vertices at once: a full map is hundreds of thousands of them.
    lists_[kTris].insert(lists_[kTris].end(), {a.x, a.y, ca.r, ca.g, ca.b, ca.a, b.x, b.y, cb.r, cb.g, cb.b,
                                               cb.a, c.x, c.y, cc.r, cc.g, cc.b, cc.a});
    // A single vertex with alpha other than 1 marks every triangle of the batch as translucent,
    // which makes flush use the blended triangle pipeline; the flag is never cleared.
    tris_translucent_ |= !(ca.a == 1.0f && cb.a == 1.0f && cc.a == 1.0f);
}

void GpuBatch::add_tri_list(std::span<const PixelPoint> points, Color color) {
    // Points after the last whole triangle are dropped: 7 points give 6 vertices, while 1 or 2
    // points give none.
    const std::size_t whole = points.size() - points.size() % 3;
    if (whole == 0) return;
    // One growth for the whole list, then plain stores: a map sends hundreds of
    // thousands of vertices through here every frame.
    std::vector<float>& list = lists_[kTris];
    const std::size_t start = list.size();
    list.resize(start + whole * 6);
    float* out = list.data() + start;
    // Six floats per vertex, position then colour, the same layout add_tri writes.
    for (std::size_t i = 0; i < whole; ++i, out += 6) {
        out[0] = points[i].x;
        out[1] = points[i].y;
        out[2] = color.r;
        out[3] = color.g;
        out[4] = color.b;
        out[5] = color.a;
    }
    // Written as a negated equality, so a NaN alpha also counts as translucent.
    tris_translucent_ |= !(color.a == 1.0f);
}

void GpuBatch::add_rect(float x, float y, float width, float height, Color color) {
    lists_[kRects].insert(lists_[kRects].end(), {x, y, width, height, color.r, color.g, color.b, color.a});
}

void GpuBatch::add_line(float x0, float y0, float x1, float y1, Color color) {
    const float dx = x1 - x0, dy = y1 - y0;
    // Normalising a zero (or NaN) direction would put NaN in every vertex.
    if (!(dx * dx + dy * dy > 0.0f)) return;
    // The current line width is stored with each line, so changing it later affects only lines
    // added afterwards.
    lists_[kLines].insert(lists_[kLines].end(),
                          {x0, y0, x1, y1, color.r, color.g, color.b, color.a, line_width_});
}

// Each pair of neighbouring points forms a segment. Fewer than two points draw nothing, and
// add_line drops zero-length segments.
void GpuBatch::add_polyline(std::span<const PixelPoint> points, Color color) {
    for (std::size_t i = 1; i < points.size(); ++i)
        add_line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, color);
}

void GpuBatch::add_disc(float cx, float cy, float radius, Color color) {
    push_disc(cx, cy, radius, 0.0f, color);
}

void GpuBatch::add_ring(float cx, float cy, float radius, float stroke, Color color) {
    // A non-positive or NaN stroke is stored as 0, the same record add_disc makes.
    push_disc(cx, cy, radius, stroke > 0.0f ? stroke : 0.0f, color);
}

void GpuBatch::add_glyph(float x, float y, float width, float height, std::array<float, 4> uv, Color color) {
    // Twelve floats per record: the quad, its four atlas coordinates and the colour. Glyphs reach
    // the screen only when an atlas is set.
    lists_[kGlyphs].insert(lists_[kGlyphs].end(), {x, y, width, height, uv[0], uv[1], uv[2], uv[3], color.r,
                                                   color.g, color.b, color.a});
}

void GpuBatch::max_buffer_bytes(std::uint64_t bytes) {
    // A limit of zero is raised to 1; flush still caps the value at the device's own limit.
    max_buffer_bytes_ = std::max<std::uint64_t>(bytes, 1);
}

BatchCounts GpuBatch::counts() const {
    auto n = [&](Kind k, std::uint32_t bytes) {
        // The number of whole records in each list: its float count times four bytes, divided by
        // the record size.
        return static_cast<std::uint32_t>(lists_[k].size() * sizeof(float) / bytes);
    };
    return {n(kLines, line_bytes), n(kTris, tri_vertex_bytes), n(kRects, rect_bytes), n(kDiscs, disc_bytes),
            n(kGlyphs, glyph_bytes)};
}

void GpuBatch::flush(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                     const gpu::TextureView& target, float target_width, float target_height,
                     gpu::LoadOp<gpu::Color> load) && {
    // The batch is consumed: its lists go back to the pool however this ends.
    GpuBatch self(std::move(*this));
    const GpuPipelines& pipelines = *self.pipelines_;
    const BatchCounts counts = self.counts();
    const bool with_glyphs = self.atlas_ != nullptr;
    // Glyphs count only when an atlas is set, because otherwise they are skipped.
    const std::uint64_t total = std::uint64_t{counts.lines} + counts.tri_vertices + counts.rects +
                                counts.discs + (with_glyphs ? counts.glyphs : 0);
    if (total == 0) return;
    const std::uint32_t tw = target_extent(target_width);
    const std::uint32_t th = target_extent(target_height);
    const auto area = scratch_area(tw, th, self.scissor_);
    if (!area) return;
    // A limit above the device's could only make buffers the device refuses.
    const std::uint64_t device_limit = device.limits().max_buffer_size;
    const std::uint64_t limit = std::min(self.max_buffer_bytes_.value_or(device_limit), device_limit);

    detail::BatchPool& pool = pipelines.pool();
    // The lock guards the scratch targets, pooled buffers, chunk list and descriptors, which every
    // batch of these pipelines shares, until flush returns.
    std::lock_guard lock(pool.mutex);
    detail::ScratchSet& scratch = pool.scratch(pipelines, area->width, area->height);
    // The draw pass gets the scratch area's size and origin; the trailing zeros fill out the
    // eight-float block.
    const float uniforms[8] = {static_cast<float>(area->width),
                               static_cast<float>(area->height),
                               static_cast<float>(area->origin_x),
                               static_cast<float>(area->origin_y),
                               0,
                               0,
                               0,
                               0};
    fill(queue, scratch.uniforms, bytes_of(std::span<const float>(uniforms)));

    // Vertex buffers in drawing order.
    struct KindInfo {
        Kind kind;
        const char* label;
        std::uint32_t record;
        std::uint32_t granularity;
        const gpu::RenderPipeline* pipeline;
    };
    // The array order is the drawing order, so later kinds paint over earlier ones. Triangles use
    // a granularity of 3, so no chunk splits a triangle's vertices.
    const KindInfo order[] = {
        {kRects, "vossmer-raster-gpu-rects-buf", rect_bytes, 1, &pipelines.rects},
        {kDiscs, "vossmer-raster-gpu-discs-buf", disc_bytes, 1, &pipelines.discs},
        {kTris, "vossmer-raster-gpu-tris-buf", tri_vertex_bytes, 3,
         self.tris_translucent_ ? &pipelines.tris : &pipelines.tris_opaque},
        {kLines, "vossmer-raster-gpu-lines-buf", line_bytes, 1, &pipelines.lines},
        {kGlyphs, "vossmer-raster-gpu-quads-buf", glyph_bytes, 1, &pipelines.quads},
    };
    // Chunks are appended kind by kind in this order, so the chunks of each kind sit together.
    pool.chunks.clear();
    for (const KindInfo& k : order) {
        if (k.kind == kGlyphs && !with_glyphs) continue;
        const auto bytes = bytes_of(std::span<const float>(self.lists_[k.kind]));
        const std::uint64_t chunk = std::uint64_t{units_per_chunk(k.record, limit, k.granularity)} * k.record;
        for (std::uint64_t offset = 0; offset < bytes.size(); offset += chunk) {
            const std::uint64_t length = std::min<std::uint64_t>(chunk, bytes.size() - offset);
            // The pool hands out a buffer that no pending command reads, which fill requires.
            gpu::Buffer buffer = pool.vertex_buffer(device, k.kind, k.label, length);
            fill(queue, buffer, bytes.subspan(offset, length));
            pool.chunks.push_back({static_cast<std::uint8_t>(k.kind), std::move(buffer), length,
                                   static_cast<std::uint32_t>(length / k.record)});
        }
    }

    {
        // Draws into the multisampled scratch view, cleared to transparent, with the result
        // resolved into scratch.resolve_view.
        gpu::RenderPass pass =
            begin_pass(encoder, pool.draw_pass, "vossmer-raster-gpu-pass", scratch.msaa_view,
                       &scratch.resolve_view, gpu::LoadOp<gpu::Color>::clear({0, 0, 0, 0}));
        pass.set_bind_group(0, scratch.group);
        // The pipeline, and the atlas group for glyphs, are bound only when the kind changes from
        // one chunk to the next.
        int bound = -1;
        for (const detail::Chunk& c : pool.chunks) {
            const KindInfo& k = *std::find_if(std::begin(order), std::end(order),
                                              [&](const KindInfo& o) { return o.kind == c.kind; });
            if (bound != c.kind) {
                pass.set_pipeline(*k.pipeline);
                if (c.kind == kGlyphs) pass.set_bind_group(1, self.atlas_->bind_group());
                bound = c.kind;
            }
            pass.set_vertex_buffer(0, c.buffer, 0, c.bytes);
            // Triangles are drawn as plain vertex lists; every other kind draws one six-vertex
            // quad per record, as an instance.
            if (c.kind == kTris)
                pass.draw(c.records, 1);
            else
                pass.draw(6, c.records);
        }
        pass.end();
    }

    // Tells the composite pass where the scratch area sits in the target, how large it is and how
    // large the target is.
    const float composite[8] = {static_cast<float>(area->origin_x),
                                static_cast<float>(area->origin_y),
                                static_cast<float>(area->width),
                                static_cast<float>(area->height),
                                static_cast<float>(tw),
                                static_cast<float>(th),
                                0,
                                0};
    fill(queue, scratch.composite_uniforms, bytes_of(std::span<const float>(composite)));
    {
        // Uses the caller's load op, so the target's existing content is kept or cleared as the
        // caller chose.
        gpu::RenderPass pass = begin_pass(encoder, pool.composite_pass, "vossmer-raster-gpu-composite-pass",
                                          target, nullptr, load);
        pass.set_pipeline(pipelines.composite);
        pass.set_bind_group(0, scratch.composite_group);
        // Without a scissor, no scissor rect is set and the composite covers the whole target.
        bool visible = true;
        if (self.scissor_) {
            // Kept inside the view even when the caller's size is larger.
            const gpu::Extent3d view = target.size();
            const std::uint32_t x = std::min(area->origin_x, view.width);
            const std::uint32_t y = std::min(area->origin_y, view.height);
            const std::uint32_t w = std::min(area->width, view.width - x);
            const std::uint32_t h = std::min(area->height, view.height - y);
            visible = w > 0 && h > 0;
            if (visible) pass.set_scissor_rect(x, y, w, h);
        }
        if (visible) pass.draw(6, 1);
        pass.end();
    }

    // Emptying the chunk list drops its buffer references, so the pool holds none past this flush.
    pool.chunks.clear();
    ++pool.serial;
    pool.trim();
}

}  // namespace vossmer::raster
