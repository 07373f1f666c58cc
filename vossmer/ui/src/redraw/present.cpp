#include "vossmer-ui/redraw/present.hpp"

#include "vossmer-ui/diagnostics/switches.hpp"
#include "vossmer-ui/diagnostics/timing.hpp"

#include <atomic>
#include <utility>

namespace vossmer::ui {
namespace {
// The process-wide once guard of the first-present milestone.
std::atomic<bool> UNA_VEZ{false};
}  // namespace

void timing_primer_present() {
    if (UNA_VEZ.exchange(true)) return;
    timing_hito("primer-present");
}

bool primer_present_hecho() {
    return UNA_VEZ.load();
}

bool notificar_present(const Window&) {
    return frame_callback_activo();
}

void present_main_frame(RuntimeSurface& surface, hal::Frame frame, const hal::Hal& hal,
                        const Window& window) {
    timing_primer_present();
    notificar_present(window);
    surface.present(std::move(frame), hal);
    // VOSSMER_VSYNC_FRAMES is read here and nothing depends on it.
    static_cast<void>(modo_vsync_activo());
}

}  // namespace vossmer::ui
