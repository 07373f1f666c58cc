#include "vossmer-raster/renderer.hpp"

#include <algorithm>

#include "cairo_raster.hpp"
#include "renderer_impl.hpp"
#include "vossmer-raster/huella.hpp"

namespace vossmer::raster {

std::array<std::uint8_t, 4> PixelsView::rgba(std::uint32_t x, std::uint32_t y) const {
    const std::uint8_t* p = data + std::ptrdiff_t(y) * stride + std::ptrdiff_t(x) * 4;
    return {p[2], p[1], p[0], p[3]};
}

void Renderer::Impl::announce_images(const Scene& scene) {
    const auto& patches = scene.encoding().resources.patches;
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
        raster.mark_image_stale(id);
        // The pixels may differ under the same fingerprint: draw again.
        last.reset();
    }
}

std::expected<PixelsView, RasterError> Renderer::Impl::rasterize(const Scene& scene, std::uint32_t width,
                                                                 std::uint32_t height, Color base) {
    announce_images(scene);
    const LastRender now{*huella::huella_escena(scene), width, height, base};
    skipped = last == now;
    if (!skipped) {
        last.reset();
        if (auto error = raster.render(scene.encoding(), width, height, base))
            return std::unexpected(RasterError::render(*error));
        last = now;
    }
    return PixelsView{raster.pixels(), raster.stride(), raster.width(), raster.height()};
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;
Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;

std::expected<PixelsView, RasterError> Renderer::render_to_pixels(const Scene& scene, std::uint32_t width,
                                                                  std::uint32_t height, Color base) {
    return impl_->rasterize(scene, width, height, base);
}

const std::vector<std::uint64_t>& Renderer::seen_images() const {
    return impl_->seen;
}

bool Renderer::last_render_skipped() const {
    return impl_->skipped;
}

}  // namespace vossmer::raster
