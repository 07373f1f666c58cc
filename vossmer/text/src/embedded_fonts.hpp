#pragma once
// The three fonts compiled into the program, wrapped once per process.

#include <vossmer-text/font.hpp>

namespace vossmer::text {

struct EmbeddedFonts {
    FontData inter;            // Inter Regular 3.019
    FontData dejavu_sans;      // DejaVu Sans Book 2.35
    FontData liberation_mono;  // Liberation Mono Regular 2.1.5
};

const EmbeddedFonts& embedded_fonts();

}  // namespace vossmer::text
