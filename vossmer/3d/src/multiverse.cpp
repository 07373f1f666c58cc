/*
 * Holds several dimensions, each with its own voxel grid, look and entities, and renders the
 * active one. Each dimension builds its VoxelRenderer lazily on the device it is drawn with and
 * rebuilds it when that device changes. It also remembers a device that refused it, so the failure
 * is logged once instead of every frame.
 */
#include "vossmer-3d/multiverse.hpp"

#include <cstdio>

namespace vossmer::v3d {

std::vector<std::string> Multiverse::names() const {
    std::vector<std::string> out;
    out.reserve(dimensions.size());
    for (const Dimension& d : dimensions)
        out.push_back(d.name);
    return out;
}

std::vector<Rgb> Multiverse::skies() const {
    std::vector<Rgb> out;
    out.reserve(dimensions.size());
    for (const Dimension& d : dimensions)
        out.push_back(d.sky);
    return out;
}

void Multiverse::render(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                        const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
                        const Camera3d& camera) {
    // An out-of-range active index draws nothing.
    if (active >= dimensions.size()) return;
    Dimension& d = dimensions[active];
    if (!d.renderer || !(d.renderer->device == device)) {
        d.renderer.reset();
        // refused_device is only set on failure; on any other device the renderer is tried again.
        if (d.refused_device && d.refused_device == device) return;
        auto made = VoxelRenderer::create(device, queue, format, d.grid);
        if (!made) {
            const std::string_view why = describe(made.error());
            std::fprintf(stderr, "vossmer-3d: dimensión «%s»: %.*s\n", d.name.c_str(),
                         static_cast<int>(why.size()), why.data());
            d.refused_device = device;
            return;
        }
        d.renderer.emplace(std::move(*made));
    }
    VoxelRenderer& r = *d.renderer;
    // Look and entities are copied in each frame, so edits to the dimension show up without a
    // rebuild.
    r.look.fog_density = d.fog_density;
    r.look.god_rays = d.god_rays;
    r.look.sky_zenith = d.sky_zenith;
    r.look.sky_horizon = d.sky_horizon;
    r.look.sun_dir = d.sun_dir;
    r.entities = d.entities;
    r.render(device, queue, encoder, target, width, height, camera);
}

}  // namespace vossmer::v3d
