/*
 * Writes one-line warnings for failures of secondary windows: window creation, surface creation,
 * rendering and surface rebuild after DeviceLost.
 */
#include "vossmer-ui/windows/secondary.hpp"

#include <vossmer-hal/aviso.hpp>

namespace vossmer::ui::detail {

void write_open_window_failure(std::string_view error) {
    hal::aviso::escribir("open_window: no pude crear la ventana: {}", error);
}

void write_open_surface_failure(const hal::HalError& error) {
    hal::aviso::escribir("open_window: no pude crear la surface: {}", hal::to_string(error));
}

void write_secondary_render_failure(const raster::RasterError& error) {
    hal::aviso::escribir("render secundario error: {}", raster::to_string(error));
}

void write_secondary_surface_rebuild_failure(const hal::HalError& error) {
    hal::aviso::escribir(
        "vossmer-ui: no se pudo rehacer la surface de una ventana secundaria tras DeviceLost: {}",
        hal::to_string(error));
}

}  // namespace vossmer::ui::detail
