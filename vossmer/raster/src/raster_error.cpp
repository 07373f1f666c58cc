/*
 * Formats a RasterError two ways: as a message prefixed with the library name and kind, or in a
 * compact Init(...) or Render(...) form.
 */
#include "vossmer-raster/raster_error.hpp"

namespace vossmer::raster {

std::string to_string(const RasterError& error) {
    return std::string("vossmer-raster") + (error.kind == RasterError::Kind::init ? " init: " : " render: ") +
           error.message;
}

std::string debug_string(const RasterError& error) {
    return std::string(error.kind == RasterError::Kind::init ? "Init(" : "Render(") + error.message + ")";
}

}  // namespace vossmer::raster
