// The GPU half of Renderer: uploading the CPU image into the target texture.

#include <algorithm>

#include "renderer_impl.hpp"
#include "vossmer-raster/renderer.hpp"

namespace vossmer::raster {

namespace {

// Uploads past this many separate rectangles send the whole picture instead.
constexpr std::size_t max_pending_rects = 32;

// Pops the two scopes that push_errors opened, innermost first. If both report, the message of the
// outer Validation scope wins because it is popped last.
std::optional<std::string> pop_errors(const gpu::Device& device) {
    std::optional<std::string> message;
    for (int i = 0; i < 2; ++i)
        if (auto e = device.pop_error_scope()) message = e->message;
    return message;
}

void push_errors(const gpu::Device& device) {
    device.push_error_scope(gpu::ErrorFilter::Validation);
    device.push_error_scope(gpu::ErrorFilter::OutOfMemory);
}

}  // namespace

void Renderer::Impl::note_changes(Slot& slot) {
    // A full redraw supersedes any queued rectangles.
    if (full_redraw) {
        slot.pending_full = true;
        slot.pending_upload.clear();
        return;
    }
    // Once a full upload is queued, further rectangles add nothing.
    if (slot.pending_full) return;
    slot.pending_upload.insert(slot.pending_upload.end(), damage.begin(), damage.end());
    // Past 32 queued rectangles, one whole upload replaces them.
    if (slot.pending_upload.size() > max_pending_rects) {
        slot.pending_full = true;
        slot.pending_upload.clear();
    }
}

std::expected<Renderer, RasterError> Renderer::create(const gpu::Device& device) {
    if (!device) return std::unexpected(RasterError::init("no hay dispositivo GPU"));
    if (device.is_lost()) return std::unexpected(RasterError::init("dispositivo GPU perdido"));
    Renderer r;
    // Validation and out-of-memory errors raised while making the Rgba8Unorm blitter come back as
    // an init error.
    push_errors(device);
    r.impl_->device = device;
    r.impl_->blitters.emplace(gpu::TextureFormat::Rgba8Unorm,
                              gpu::TextureBlitter::create(device, gpu::TextureFormat::Rgba8Unorm));
    if (auto error = pop_errors(device)) return std::unexpected(RasterError::init(*error));
    return r;
}

std::expected<void, RasterError> Renderer::Impl::upload(Slot& slot, const gpu::Device& dev,
                                                        const gpu::Queue& queue,
                                                        const gpu::TextureView& target, TargetPixels pixels) {
    // The upload is skipped only when the caller says the target was left untouched, the target
    // got the whole staging texture last time, nothing changed since, and staging exists.
    upload_skipped = pixels == TargetPixels::untouched && slot.target_whole && !slot.pending_full &&
                     slot.pending_upload.empty() && slot.staging;
    if (upload_skipped) return {};
    // Cleared before any GPU work, so an upload that fails part way does not count as having
    // filled the target.
    slot.target_whole = false;
    const std::uint32_t w = slot.canvas.width(), h = slot.canvas.height();
    auto& staging = slot.staging;
    auto& pending_full = slot.pending_full;
    auto& pending_upload = slot.pending_upload;
    const detail::Canvas& raster = slot.canvas;
    // A missing staging texture or a size change makes a new texture with unknown contents, so the
    // whole picture is queued.
    if (!staging || staging.width() != w || staging.height() != h) {
        staging = dev.create_texture({"vossmer-raster-staging",
                                      {w, h, 1},
                                      1,
                                      1,
                                      gpu::TextureDimension::D2,
                                      gpu::TextureFormat::Bgra8Unorm,
                                      gpu::TextureUsages::texture_binding | gpu::TextureUsages::copy_dst});
        slot.staging_view = staging.create_view();
        pending_full = true;
    }
    // The whole canvas is passed as one span; each write selects its rectangle through offset and
    // bytes_per_row.
    const std::span<const std::uint8_t> bytes(raster.pixels(), std::size_t(raster.stride()) * h);
    const auto write = [&](const detail::IntRect& r) {
        gpu::ImageCopyTexture dst;
        dst.texture = staging;
        dst.origin = {std::uint32_t(r.x), std::uint32_t(r.y), 0};
        gpu::ImageDataLayout layout;
        // This is the byte offset of the rectangle's top-left pixel: x 10, y 2 with stride 400
        // gives 2·400 + 40 = 840.
        layout.offset = std::uint64_t(r.y) * std::uint64_t(raster.stride()) + std::uint64_t(r.x) * 4;
        layout.bytes_per_row = std::uint32_t(raster.stride());
        queue.write_texture(dst, bytes, layout, {std::uint32_t(r.width), std::uint32_t(r.height), 1});
    };
    if (pending_full)
        write({0, 0, int(w), int(h)});
    else
        for (const detail::IntRect& r : pending_upload)
            write(r);
    pending_full = false;
    pending_upload.clear();

    const gpu::TextureFormat format = target.format();
    auto it = blitters.find(format);
    // One blitter is made per target format and reused afterwards.
    if (it == blitters.end()) it = blitters.emplace(format, gpu::TextureBlitter::create(dev, format)).first;
    gpu::CommandEncoder encoder = dev.create_command_encoder({"vossmer-raster-upload"});
    // The whole staging view is drawn onto the target in one submitted command buffer, which is
    // why target_whole can be set after it.
    it->second.copy(dev, encoder, slot.staging_view, target);
    queue.submit(encoder.finish());
    slot.target_whole = true;
    return {};
}

std::expected<void, RasterError> Renderer::render_to_view(const gpu::Device& device, const gpu::Queue& queue,
                                                          const Scene& scene, const gpu::TextureView& target,
                                                          std::uint32_t width, std::uint32_t height,
                                                          Color base, TargetPixels target_pixels) {
    // Rendering works only with the device the renderer was created for; a renderer without a
    // device fails here.
    if (!impl_->device || !(impl_->device == device))
        return std::unexpected(RasterError::render("el renderer no se creó para este dispositivo"));
    Impl::Slot& slot = impl_->slot_for(&target);
    // Reset before rasterize so that a failing render does not report the previous call's value.
    impl_->upload_skipped = false;
    auto pixels = impl_->rasterize(slot, scene, width, height, base);
    if (!pixels) return std::unexpected(pixels.error());
    // Rasterize runs even on a lost device, so the CPU picture stays current; only the upload is
    // refused.
    if (device.is_lost()) return std::unexpected(RasterError::render("dispositivo GPU perdido"));
    push_errors(device);
    auto uploaded = impl_->upload(slot, device, queue, target, target_pixels);
    if (auto error = pop_errors(device)) {
        // The staging texture may not hold the picture: send all of it next time.
        slot.pending_full = true;
        slot.target_whole = false;
        return std::unexpected(RasterError::render(*error));
    }
    return uploaded;
}

}  // namespace vossmer::raster
