/*
 * Creates one square single-channel texture of side × side bytes, with its view and a bind group
 * that pairs them with the pipelines' atlas layout and sampler, and copies rectangles of a CPU
 * byte image into it. The constructor makes all three objects once. subir then copies one
 * sub-rectangle, reading the source image in place as rows of `side` bytes. It refuses an image
 * shorter than side², writing a line on standard output and returning AtlasError::ImagenCorta. An
 * empty or out-of-range rectangle uploads nothing and still succeeds.
 */
#include "vossmer-raster/atlas_textura.hpp"

#include <algorithm>
#include <cstdio>

#include "vossmer-raster/gpu_pipelines.hpp"

namespace vossmer::raster {

namespace {

// One line on standard output, whole, under the stdio lock.
void log_line(const char* text) {
    // The lock keeps the text, its newline and the flush together as one line when other threads
    // also write to standard output.
    flockfile(stdout);
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    funlockfile(stdout);
}

}  // namespace

std::string to_string(AtlasError e) {
    switch (e) {
        case AtlasError::ImagenCorta:
            return "la imagen es más chica que el atlas";
    }
    // Reached only for a value that matches no case of the switch.
    return "error del atlas";
}

AtlasTextura::AtlasTextura(const gpu::Device& device, const GpuPipelines& pipelines, std::uint32_t side)
    : side_(std::max<std::uint32_t>(side, 1)) {
    texture_ = device.create_texture({"vossmer-raster-gpu-atlas",
                                      {side_, side_, 1},
                                      1,
                                      1,
                                      gpu::TextureDimension::D2,
                                      gpu::TextureFormat::R8Unorm,
                                      gpu::TextureUsages::copy_dst | gpu::TextureUsages::texture_binding});
    view_ = texture_.create_view();
    bind_group_ = device.create_bind_group(
        {"vossmer-raster-gpu-atlas-bg", pipelines.atlas_layout, {{0, view_}, {1, pipelines.atlas_sampler}}});
}

std::expected<void, AtlasError> AtlasTextura::subir(const gpu::Queue& queue,
                                                    std::span<const std::uint8_t> image, std::uint32_t x,
                                                    std::uint32_t y, std::uint32_t width,
                                                    std::uint32_t height) {
    // Computed in 64 bits so that side² cannot wrap: a side of 65536 needs 2^32 bytes, which does
    // not fit in 32 bits.
    const std::uint64_t needed = std::uint64_t{side_} * side_;
    if (image.size() < needed) {
        char line[192];
        std::snprintf(
            line, sizeof line,
            "vossmer-hal: AtlasTextura::subir: la imagen tiene %zu bytes y el atlas de %ux%u necesita "
            "%llu; no subo nada",
            image.size(), side_, side_, static_cast<unsigned long long>(needed));
        log_line(line);
        return std::unexpected(AtlasError::ImagenCorta);
    }
    // Nothing to copy, or a start outside the atlas: success with no upload.
    if (width == 0 || height == 0 || x >= side_ || y >= side_) return {};
    // The rectangle is cut at the atlas edge: with side 256, x 200 and width 100, only 56 columns
    // are copied.
    const std::uint32_t columns = std::min(side_ - x, width);
    const std::uint32_t rows = std::min(side_ - y, height);
    // The layer packs the rows itself: the image is read in place, rows of
    // `side` bytes, starting at (x, y).
    queue.write_texture({texture_, 0, {x, y, 0}}, image, {std::uint64_t{y} * side_ + x, side_, rows},
                        {columns, rows, 1});
    return {};
}

}  // namespace vossmer::raster
