/*
 * Writes warnings about rebuilding the GPU device after DeviceLost, and throttles the repeated
 * failure message.
 */
#include "vossmer-ui/redraw/device_loss.hpp"

#include <vossmer-hal/aviso.hpp>

namespace vossmer::ui::detail {

bool rebuild_failure_is_written(std::uint32_t failures) {
    // Failures 0 to 3 are written, then only every 50th: 50, 100, 150 and so on.
    return failures <= 3 || failures % 50 == 0;
}

void write_rebuild_failure(const hal::HalError& error) {
    hal::aviso::escribir(
        "vossmer-ui: rebuild de device tras DeviceLost falló: {}; reintento al próximo frame",
        hal::to_string(error));
}

void write_renderer_failure(const raster::RasterError& error) {
    hal::aviso::escribir(
        "vossmer-ui: renderer vossmer-raster no reinicializó tras DeviceLost: {}; reintento al próximo frame",
        raster::to_string(error));
}

void write_rebuild_success(std::size_t secondaries) {
    hal::aviso::escribir(
        "vossmer-ui: stack GPU reconstruido tras DeviceLost (device+surface+renderer+compositores+{} "
        "secundaria/s).",
        secondaries);
}

}  // namespace vossmer::ui::detail
