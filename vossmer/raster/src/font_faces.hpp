#pragma once
// Cairo font faces made from font bytes through FreeType, one per font file and
// face index. A face stays usable for as long as Cairo holds it, even after the
// cache that made it is gone.

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

#include "vossmer-raster/glyph_run.hpp"

typedef struct _cairo_font_face cairo_font_face_t;

namespace vossmer::raster::detail {

class FontFaces {
  public:
    FontFaces();
    ~FontFaces();
    // The face for `font`, or null when FreeType cannot read the bytes.
    cairo_font_face_t* face(const Font& font);

  private:
    struct Library;
    std::shared_ptr<Library> library_;
    // Keyed by id, face index and the bytes' address and size, so that two
    // fonts that happen to share an id are never mixed up.
    using Key = std::tuple<std::uint64_t, std::uint32_t, const void*, std::size_t>;
    std::map<Key, cairo_font_face_t*> faces_;
};

}  // namespace vossmer::raster::detail
