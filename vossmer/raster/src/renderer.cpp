/*
 * Drives CPU rasterisation for a Renderer. slot_for picks or creates the picture kept for a
 * target, evicting the least recently used one. rasterize then fingerprints the scene and either
 * returns the kept pixels unchanged, redraws only damaged rectangles, or redraws everything. It
 * records what changed for the later GPU upload through note_changes. announce_images runs first
 * in each rasterize, so that images new to the renderer invalidate every kept picture.
 */
#include "vossmer-raster/renderer.hpp"

#include <algorithm>

#include "cairo_raster.hpp"
#include "renderer_impl.hpp"
#include "vossmer-raster/huella.hpp"

namespace vossmer::raster {

std::array<std::uint8_t, 4> PixelsView::rgba(std::uint32_t x, std::uint32_t y) const {
    const std::uint8_t* p = data + std::ptrdiff_t(y) * stride + std::ptrdiff_t(x) * 4;
    // The canvas stores byte 0 as blue and byte 3 as alpha; this reorders them to r, g, b, a.
    return {p[2], p[1], p[0], p[3]};
}

namespace {

// Pictures kept at once: the main scene, the overlay and a few over-layers.
constexpr std::size_t max_slots = 6;

}  // namespace

Renderer::Impl::Slot& Renderer::Impl::slot_for(const gpu::TextureView* view) {
    // The clock advances on every lookup and stamps the chosen slot, giving the order used for
    // eviction.
    ++clock;
    // Keyed by the texture: views made anew for the same texture share its picture.
    const std::shared_ptr<gpu::detail::TextureImpl> texture = view ? view->texture().impl_ : nullptr;
    const bool cpu = view == nullptr;
    // Pictures of targets that are gone are of no more use.
    std::erase_if(slots, [](const auto& s) { return !s->cpu && s->target.expired(); });
    for (auto& s : slots) {
        const bool match =
            cpu ? s->cpu : !s->cpu && !s->target.owner_before(texture) && !texture.owner_before(s->target);
        if (match) {
            s->last_used = clock;
            return *s;
        }
    }
    // At six slots the one with the smallest last_used goes. The other slots' references stay
    // valid because each slot lives in its own unique_ptr.
    if (slots.size() >= max_slots) {
        auto oldest = std::min_element(slots.begin(), slots.end(), [](const auto& a, const auto& b) {
            return a->last_used < b->last_used;
        });
        slots.erase(oldest);
    }
    auto slot = std::make_unique<Slot>();
    slot->cpu = cpu;
    slot->target = texture;
    slot->last_used = clock;
    slots.push_back(std::move(slot));
    return *slots.back();
}

void Renderer::Impl::announce_images(const Scene& scene) {
    const auto& patches = scene.encoding().resources.patches;
    // A scene with no patches empties the list, so images seen again later count as new.
    if (patches.empty()) {
        seen.clear();
        return;
    }
    for (const Patch& patch : patches) {
        const auto* image = std::get_if<ImagePatch>(&patch);
        if (!image || !image->image.data) continue;
        const std::uint64_t id = image->image.data->id();
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
        seen.push_back(id);
        // Each image id is handled once until the list is emptied. The raster is told to mark the
        // image stale, and every slot's last render is forgotten, so the next rasterize of each
        // slot redraws fully.
        raster.mark_image_stale(id);
        // The pixels may differ under the same fingerprint: every picture is
        // drawn again.
        for (auto& s : slots)
            s->last.reset();
    }
}

std::expected<PixelsView, RasterError> Renderer::Impl::rasterize(Slot& slot, const Scene& scene,
                                                                 std::uint32_t width, std::uint32_t height,
                                                                 Color base) {
    announce_images(scene);
    // The fingerprint, size and base together decide whether the kept picture can be returned
    // untouched.
    const LastRender now{*huella::huella_escena(scene), width, height, base};
    const auto view = [&] {
        return PixelsView{slot.canvas.pixels(), slot.canvas.stride(), slot.canvas.width(),
                          slot.canvas.height()};
    };
    // A skipped render still reports empty damage and zero redrawn pixels.
    skipped = slot.last == now;
    damage.clear();
    full_redraw = false;
    redrawn_pixels = 0;
    if (skipped) return view();

    // Draw again only where the scene changed, when the picture holds the last
    // scene at this size over this base and the change is small enough to pay.
    detail::describe_draws(scene.encoding(), next_records);
    const auto& last = slot.last;
    // A partial redraw needs the slot's previous render at the same size and base. damage_between
    // compares the slot's draw records with the new ones.
    const bool partial = last && last->width == width && last->height == height && last->base == base;
    if (partial) damage = detail::damage_between(slot.records, next_records, width, height);
    std::uint64_t area = 0;
    for (const detail::IntRect& r : damage)
        area += std::uint64_t(r.width) * std::uint64_t(r.height);
    // Damage over 60% of the pixels switches to a full redraw: at 100×100, 6,001 damaged pixels
    // give 60,010 > 60,000.
    full_redraw = !partial || area * 10 > std::uint64_t(width) * height * 6;
    if (full_redraw) {
        damage.clear();
        area = std::uint64_t(width) * height;
    }
    // Cleared before drawing so that, if render fails, the slot matches no scene and the next call
    // redraws it in full.
    slot.last.reset();
    // A partial update with no damage draws nothing but still counts as a render.
    if (full_redraw || !damage.empty()) {
        if (auto error = raster.render(slot.canvas, scene.encoding(), width, height, base, damage))
            return std::unexpected(RasterError::render(*error));
    }
    redrawn_pixels = area;
    note_changes(slot);
    // Swapping keeps the new records in the slot and hands the old vector back for reuse as the
    // next buffer.
    slot.records.swap(next_records);
    slot.last = now;
    return view();
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;
Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;

std::expected<PixelsView, RasterError> Renderer::render_to_pixels(const Scene& scene, std::uint32_t width,
                                                                  std::uint32_t height, Color base) {
    // All CPU renders share the single slot that has no target.
    return impl_->rasterize(impl_->slot_for(nullptr), scene, width, height, base);
}

const std::vector<std::uint64_t>& Renderer::seen_images() const {
    return impl_->seen;
}

bool Renderer::last_render_skipped() const {
    return impl_->skipped;
}

bool Renderer::last_upload_skipped() const {
    return impl_->upload_skipped;
}

std::uint64_t Renderer::last_redrawn_pixels() const {
    return impl_->redrawn_pixels;
}

}  // namespace vossmer::raster
