/*
 * Builds the paint resources: a Blob takes its bytes under a fresh unique id, and Font and Image
 * are made from blobs and keep them alive.
 */
#include "vossmer-raster/paint.hpp"

#include "vossmer-raster/glyph_run.hpp"

#include <utility>

#include <suite-base/check.hpp>
#include <suite-base/unique_id.hpp>

namespace vossmer::raster {

Blob::Blob(std::vector<std::uint8_t> bytes) : id_(suite::next_unique_id()), bytes_(std::move(bytes)) {}

Font Font::from_blob(std::shared_ptr<const Blob> blob, std::uint32_t index) {
    Font font;
    // font.bytes refers to what blob->bytes() returns, and owner holds the blob so it lives as
    // long as the font.
    font.bytes = blob->bytes();
    font.id = blob->id();
    font.index = index;
    font.owner = std::move(blob);
    return font;
}

Image Image::from_rgba8(std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                        AlphaType alpha) {
    // Four bytes per pixel, tightly packed: a 2×3 image needs exactly 24 bytes. The width is
    // widened to size_t before multiplying.
    suite::check(rgba.size() == std::size_t{width} * height * 4,
                 "Image::from_rgba8: tamaño de píxeles incorrecto");
    Image image;
    image.data = std::make_shared<Blob>(std::move(rgba));
    image.width = width;
    image.height = height;
    image.alpha_type = alpha;
    return image;
}

}  // namespace vossmer::raster
