/*
 * Wraps the four font files built into the program as FontData on the first call and returns that
 * same set to every caller. No owner is kept, because the bytes are static.
 */
#include "embedded_fonts.hpp"

#include <embed/font_dejavu_sans.hpp>
#include <embed/font_inter_regular.hpp>
#include <embed/font_liberation_mono.hpp>
#include <embed/font_symbola.hpp>

namespace vossmer::text {

const EmbeddedFonts& embedded_fonts() {
    static const EmbeddedFonts fonts{
        FontData::from_static(font_inter_regular()),
        FontData::from_static(font_dejavu_sans()),
        FontData::from_static(font_liberation_mono()),
        FontData::from_static(font_symbola()),
    };
    return fonts;
}

}  // namespace vossmer::text
