#pragma once
// The render pipelines of the batch rasteriser for one device and one target
// format: five primitive pipelines drawing 4× multisampled into a scratch
// texture (triangles, rectangles, line segments, discs and rings, glyph
// quads) and the pipeline that composites the resolved scratch over the
// target with premultiplied alpha. Built once and shared by every batch that
// draws into targets of that format; besides the pipelines it keeps the pool
// of scratch textures, buffers and record lists the batches recycle, so it is
// used on the thread that owns the device.

#include <cstdint>
#include <memory>

#include "vossmer-gpu/gpu.hpp"

namespace vossmer::raster {

namespace detail {
struct BatchPool;
}

// What the pool made and holds: in the steady state of a repeated paint the
// counts of created objects stop growing.
struct BatchPoolStats {
    std::uint64_t flushes = 0;
    std::uint64_t textures_created = 0;
    std::uint64_t buffers_created = 0;
    std::uint64_t scratch_sets = 0;    // held now
    std::uint64_t vertex_buffers = 0;  // held now
};

class GpuPipelines {
  public:
    GpuPipelines(const gpu::Device& device, gpu::TextureFormat target_format);
    ~GpuPipelines();
    GpuPipelines(GpuPipelines&&) noexcept;
    GpuPipelines& operator=(GpuPipelines&&) noexcept;

    gpu::TextureFormat target_format() const { return target_format_; }
    const gpu::Device& device() const { return device_; }

    gpu::RenderPipeline lines, tris, rects, discs, quads, composite;
    // The triangle pipeline without blending, for batches whose triangles are
    // all opaque: with source alpha 1 the blend gives the source exactly, so
    // the result is the same and the destination is never read.
    gpu::RenderPipeline tris_opaque;
    gpu::BindGroupLayout uniform_layout;    // "vossmer-raster-gpu-bgl"
    gpu::BindGroupLayout atlas_layout;      // "vossmer-raster-gpu-atlas-bgl"
    gpu::BindGroupLayout composite_layout;  // "vossmer-raster-gpu-composite-bgl"
    gpu::Sampler atlas_sampler;
    gpu::Sampler composite_sampler;

    // Scratch textures, vertex and uniform buffers and record lists kept
    // between flushes (see GpuBatch::flush).
    detail::BatchPool& pool() const { return *pool_; }
    BatchPoolStats pool_stats() const;

  private:
    gpu::Device device_;
    gpu::TextureFormat target_format_;
    std::unique_ptr<detail::BatchPool> pool_;
};

}  // namespace vossmer::raster
