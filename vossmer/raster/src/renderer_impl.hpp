#pragma once
// The state behind a Renderer, shared by its CPU and GPU halves.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <vector>

#include "cairo_raster.hpp"
#include "damage.hpp"
#include "vossmer-gpu/blitter.hpp"
#include "vossmer-gpu/gpu.hpp"
#include "vossmer-raster/renderer.hpp"

namespace vossmer::raster {

struct Renderer::Impl {
    // What the CPU image holds: the fingerprint, size and base colour it was drawn for.
    struct LastRender {
        std::uint64_t fingerprint = 0;
        std::uint32_t width = 0, height = 0;
        Color base;
        bool operator==(const LastRender&) const = default;
    };

    detail::CairoRaster raster;
    std::vector<std::uint64_t> seen;
    std::optional<LastRender> last;
    bool skipped = false;
    // The draw objects of what the CPU image holds, and of the scene being drawn.
    std::vector<detail::DrawRecord> records, next_records;
    // Where the last render changed pixels; empty with `full_redraw` set: everywhere.
    std::vector<detail::IntRect> damage;
    bool full_redraw = true;
    std::uint64_t redrawn_pixels = 0;

    // The GPU half: the CPU image is copied into `staging` (BGRA8, Cairo's byte
    // order) and drawn from there onto the target, swizzling on the way.
    gpu::Device device;
    gpu::Texture staging;
    gpu::TextureView staging_view;
    std::map<gpu::TextureFormat, gpu::TextureBlitter> blitters;
    // What changed in the CPU image since the last upload.
    std::vector<detail::IntRect> pending_upload;
    bool pending_full = true;

    void note_changes();
    std::expected<void, RasterError> upload(const gpu::Device& device, const gpu::Queue& queue,
                                            const gpu::TextureView& target);

    void announce_images(const Scene& scene);
    std::expected<PixelsView, RasterError> rasterize(const Scene& scene, std::uint32_t width,
                                                     std::uint32_t height, Color base);
};

}  // namespace vossmer::raster
