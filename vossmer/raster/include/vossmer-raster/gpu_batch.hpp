#pragma once
// The batch rasteriser: an immediate-mode list of simple primitives in target
// pixels (x right, y down, origin at the target's top-left corner) with
// straight-alpha colours, drawn by `flush` in one 4× multisampled pass into a
// scratch texture that is resolved and composited over the target with
// premultiplied alpha, optionally only inside a dirty rectangle.
//
// Whatever the order of the calls, kinds are drawn in a fixed order:
// rectangles, then discs and rings, then triangles, then line segments, then
// glyph quads (only with an atlas).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "vossmer-gpu/gpu.hpp"
#include "vossmer-raster/paint.hpp"

namespace vossmer::raster {

class AtlasTextura;
class GpuPipelines;

// A point in target pixels.
struct PixelPoint {
    float x = 0;
    float y = 0;
    bool operator==(const PixelPoint&) const = default;
};

// A rectangle in whole target pixels.
using ScissorRect = gpu::ScissorRect;

// Where a flush draws: the scratch texture's size and its top-left corner in
// target pixels (on even coordinates).
struct ScratchArea {
    std::uint32_t origin_x = 0;
    std::uint32_t origin_y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const ScratchArea&) const = default;
};

// Packed record sizes (bytes) of the five kinds.
inline constexpr std::uint32_t tri_vertex_bytes = 24;  // x, y, r, g, b, a
inline constexpr std::uint32_t rect_bytes = 32;        // x, y, width, height, r, g, b, a
inline constexpr std::uint32_t disc_bytes = 32;        // cx, cy, radius, stroke, r, g, b, a
inline constexpr std::uint32_t line_bytes = 36;        // x0, y0, x1, y1, r, g, b, a, width
inline constexpr std::uint32_t glyph_bytes = 48;       // x, y, width, height, u0, v0, u1, v1, r, g, b, a

// A target dimension in whole pixels: rounded to nearest (halves away from
// zero), saturated (negative and NaN give 0), 0 becoming 1.
std::uint32_t target_extent(float size);

// The scratch area for a target of the given size: the whole target without a
// scissor; with one, the scissor clipped to the target and widened to start on
// even coordinates. Empty when the clipped scissor has no width or height.
std::optional<ScratchArea> scratch_area(std::uint32_t target_width, std::uint32_t target_height,
                                        const std::optional<ScissorRect>& scissor);

// Records per vertex buffer: byte_limit / record_size (saturated to u32),
// rounded down to a multiple of `granularity` and at least one granule. A
// record size or granularity of 0 counts as 1.
std::uint32_t units_per_chunk(std::uint32_t record_size, std::uint64_t byte_limit, std::uint32_t granularity);

// `bytes` cut into vertex buffers of at most units_per_chunk records (the last
// one shorter), each written through the queue; with the record count of each.
std::vector<std::pair<gpu::Buffer, std::uint32_t>> chunked_buffers(const gpu::Device& device,
                                                                   const gpu::Queue& queue, const char* label,
                                                                   std::span<const std::uint8_t> bytes,
                                                                   std::uint32_t record_size,
                                                                   std::uint32_t granularity,
                                                                   std::uint64_t byte_limit);

struct BatchCounts {
    std::uint32_t lines = 0;
    std::uint32_t tri_vertices = 0;
    std::uint32_t rects = 0;
    std::uint32_t discs = 0;
    std::uint32_t glyphs = 0;
    bool operator==(const BatchCounts&) const = default;
};

class GpuBatch {
  public:
    // An empty batch over `pipelines` (borrowed: it must outlive the batch):
    // line width 1, no atlas, no scissor, no buffer limit.
    explicit GpuBatch(const GpuPipelines& pipelines);
    ~GpuBatch();
    GpuBatch(GpuBatch&&) noexcept;
    GpuBatch& operator=(GpuBatch&&) = delete;
    GpuBatch(const GpuBatch&) = delete;
    GpuBatch& operator=(const GpuBatch&) = delete;

    // A triangle whose colours are interpolated from its corners.
    void add_tri(PixelPoint a, PixelPoint b, PixelPoint c, Color ca, Color cb, Color cc);
    // Every three consecutive points form a triangle of one colour; a trailing
    // incomplete triangle is left out so that later triangles keep their
    // corners.
    void add_tri_list(std::span<const PixelPoint> points, Color color);
    void add_rect(float x, float y, float width, float height, Color color);
    // A segment of the current line width (butt ends). A segment without
    // length (or with a NaN end) is skipped.
    void add_line(float x0, float y0, float x1, float y1, Color color);
    // A segment between each pair of consecutive points.
    void add_polyline(std::span<const PixelPoint> points, Color color);
    void add_disc(float cx, float cy, float radius, Color color);
    // A ring `stroke` pixels wide inside the radius; a stroke that is not
    // above 0 (NaN included) makes a full disc.
    void add_ring(float cx, float cy, float radius, float stroke, Color color);
    // A quad taking its alpha from the atlas rectangle (u0, v0, u1, v1), in
    // texture coordinates; drawn only when the batch has an atlas.
    void add_glyph(float x, float y, float width, float height, std::array<float, 4> uv, Color color);

    // Caps the size of each vertex buffer (0 becomes 1); by default the
    // device's maximum buffer size.
    void max_buffer_bytes(std::uint64_t bytes);
    // Width of the segments added afterwards.
    void set_line_width(float width) { line_width_ = width; }
    float line_width() const { return line_width_; }
    // The atlas is borrowed: it must live until the flush has been submitted.
    void set_atlas(const AtlasTextura* atlas) { atlas_ = atlas; }
    // Limits the flush to this dirty rectangle of the target.
    void set_scissor(std::optional<ScissorRect> scissor) { scissor_ = scissor; }

    BatchCounts counts() const;
    // The packed records of one kind, for inspection.
    std::span<const float> lines() const { return lists_[kLines]; }
    std::span<const float> tri_vertices() const { return lists_[kTris]; }
    std::span<const float> rects() const { return lists_[kRects]; }
    std::span<const float> discs() const { return lists_[kDiscs]; }
    std::span<const float> glyphs() const { return lists_[kGlyphs]; }

    // Records the batch into `encoder`: uploads the records, draws them
    // multisampled into a scratch of the target's size (or of the dirty
    // rectangle), resolves it and composites it over `target` (a view of
    // target_width × target_height pixels of the pipelines' format) with the
    // given load operation. An empty batch, or an empty dirty rectangle,
    // records nothing. Textures and buffers come from the pipelines' pool and
    // go back to it once the GPU is done with them.
    void flush(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
               const gpu::TextureView& target, float target_width, float target_height,
               gpu::LoadOp<gpu::Color> load) &&;
    // The same with the colour-attachment operations of a render pass; the
    // result is always stored.
    void flush(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
               const gpu::TextureView& target, float target_width, float target_height,
               const gpu::Operations<gpu::Color>& ops) && {
        std::move(*this).flush(device, queue, encoder, target, target_width, target_height, ops.load);
    }

  private:
    enum Kind : std::uint8_t { kLines, kTris, kRects, kDiscs, kGlyphs, kKinds };
    void push_disc(float cx, float cy, float radius, float stroke, Color c);

    const GpuPipelines* pipelines_;
    std::array<std::vector<float>, kKinds> lists_;
    std::optional<std::uint64_t> max_buffer_bytes_;
    const AtlasTextura* atlas_ = nullptr;
    std::optional<ScissorRect> scissor_;
    float line_width_ = 1.0f;
    bool tris_translucent_ = false;  // some triangle vertex has an alpha other than 1
};

}  // namespace vossmer::raster
