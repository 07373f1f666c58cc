#pragma once
// The fonts compiled into the program, wrapped once per process: the three
// text fonts and the symbol font behind them.

#include <vossmer-text/font.hpp>

namespace vossmer::text {

struct EmbeddedFonts {
    FontData inter;            // Inter Regular 3.019
    FontData dejavu_sans;      // DejaVu Sans Book 2.35
    FontData liberation_mono;  // Liberation Mono Regular 2.1.5
    FontData symbola;          // Symbola 9.17 (Debian's fonts-symbola 2.60)
};

const EmbeddedFonts& embedded_fonts();

}  // namespace vossmer::text
