#pragma once
// The state behind a Renderer, shared by its CPU and GPU halves.

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "cairo_raster.hpp"
#include "damage.hpp"
#include "vossmer-gpu/blitter.hpp"
#include "vossmer-gpu/gpu.hpp"
#include "vossmer-raster/renderer.hpp"

namespace vossmer::raster {

struct Renderer::Impl {
    // What a picture holds: the fingerprint, size and base colour it was drawn for.
    struct LastRender {
        std::uint64_t fingerprint = 0;
        std::uint32_t width = 0, height = 0;
        Color base;
        bool operator==(const LastRender&) const = default;
    };

    // One picture kept between frames. A renderer draws several scenes a frame
    // (the main scene, the overlay, over-layers), each into its own target:
    // every target keeps its own picture so that each is compared with its own
    // previous frame.
    struct Slot {
        std::weak_ptr<gpu::detail::TextureImpl> target;  // empty for CPU pictures
        bool cpu = false;
        std::uint64_t last_used = 0;
        detail::Canvas canvas;
        std::optional<LastRender> last;
        std::vector<detail::DrawRecord> records;
        // The GPU copy: the picture goes into `staging` (BGRA8, Cairo's byte
        // order) and is drawn from there onto the target, swizzling on the way.
        gpu::Texture staging;
        gpu::TextureView staging_view;
        // What changed in the picture since the last upload.
        std::vector<detail::IntRect> pending_upload;
        bool pending_full = true;
        // The target got all of `staging` from the last upload's copy.
        bool target_whole = false;
    };

    detail::CairoRaster raster;
    std::vector<std::uint64_t> seen;
    std::vector<std::unique_ptr<Slot>> slots;
    std::uint64_t clock = 0;

    // What the last render did.
    bool skipped = false;
    bool upload_skipped = false;
    bool full_redraw = true;
    std::vector<detail::IntRect> damage;
    std::uint64_t redrawn_pixels = 0;
    std::vector<detail::DrawRecord> next_records;

    gpu::Device device;
    std::map<gpu::TextureFormat, gpu::TextureBlitter> blitters;

    // The picture for CPU renders (no view), or for the texture of `view`; made on first use. The least
    // recently used picture goes when there are too many.
    Slot& slot_for(const gpu::TextureView* view);
    void announce_images(const Scene& scene);
    [[nodiscard]] std::expected<PixelsView, RasterError> rasterize(Slot& slot, const Scene& scene,
                                                                   std::uint32_t width, std::uint32_t height,
                                                                   Color base);
    void note_changes(Slot& slot);
    [[nodiscard]] std::expected<void, RasterError> upload(Slot& slot, const gpu::Device& device,
                                                          const gpu::Queue& queue,
                                                          const gpu::TextureView& target,
                                                          TargetPixels pixels);
};

}  // namespace vossmer::raster
