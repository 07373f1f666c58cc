/*
 * Builds Cairo font faces from in-memory font bytes through one shared FreeType library, caching
 * one face per font id, face index and byte range, with failures cached as null. Each Cairo face
 * carries a holder as user data. The holder owns the FreeType face and keeps shared references to
 * the library and to the bytes' owner, so when Cairo releases the face, they are freed in turn.
 */
#include "font_faces.hpp"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace vossmer::raster::detail {

struct FontFaces::Library {
    FT_Library ft = nullptr;
    // If initialisation fails, ft stays null and face() returns null for every font.
    Library() { FT_Init_FreeType(&ft); }
    ~Library() {
        if (ft) FT_Done_FreeType(ft);
    }
};

namespace {

// What a Cairo face keeps alive: the FreeType face, its library and the bytes.
struct FaceHolder {
    std::shared_ptr<void> library;
    std::shared_ptr<const void> owner;
    FT_Face face = nullptr;
    ~FaceHolder() {
        if (face) FT_Done_Face(face);
    }
};

const cairo_user_data_key_t holder_key{};

void destroy_holder(void* p) {
    delete static_cast<FaceHolder*>(p);
}

}  // namespace

FontFaces::FontFaces() : library_(std::make_shared<Library>()) {}

FontFaces::~FontFaces() {
    // Drops only the cache's references; faces that Cairo still holds live on through their
    // holders.
    for (auto& [key, face] : faces_)
        cairo_font_face_destroy(face);
}

cairo_font_face_t* FontFaces::face(const Font& font) {
    const Key key{font.id, font.index, font.bytes.data(), font.bytes.size()};
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    cairo_font_face_t* result = nullptr;
    if (library_->ft && !font.bytes.empty()) {
        FT_Face ft_face = nullptr;
        if (FT_New_Memory_Face(library_->ft, font.bytes.data(), FT_Long(font.bytes.size()),
                               FT_Long(font.index), &ft_face) == 0) {
            auto* holder = new FaceHolder{library_, font.owner, ft_face};
            result = cairo_ft_font_face_create_for_ft_face(ft_face, 0);
            if (cairo_font_face_set_user_data(result, &holder_key, holder, destroy_holder) !=
                CAIRO_STATUS_SUCCESS) {
                // The holder was never attached, so deleting it here is what closes the FreeType
                // face.
                cairo_font_face_destroy(result);
                delete holder;
                result = nullptr;
            }
        }
    }
    // Failures are cached too, so unreadable bytes are not parsed again on later calls.
    faces_.emplace(key, result);
    return result;
}

}  // namespace vossmer::raster::detail
