#pragma once
// The three hooks around every present of the main window: the start-up
// milestone of the first present, the pre-present notification, and the
// present itself followed by the vsync-frames check.

#include <vossmer-ui/eventloop/window.hpp>
#include <vossmer-ui/redraw/gpu_stack.hpp>

#include <vossmer-hal/hal.hpp>
#include <vossmer-hal/surface.hpp>

namespace vossmer::ui {

// The first call in the process writes the milestone "primer-present" (with
// VOSSMER_TIMING); later calls do nothing.
void timing_primer_present();
// Whether `timing_primer_present` has run in this process.
bool primer_present_hecho();

// The windowing library's pre-present notification for `window` when
// VOSSMER_FRAME_CALLBACK is on; answers whether it was given. The library
// this runtime uses has no such notification, so giving it changes nothing.
bool notificar_present(const Window& window);

// `timing_primer_present`, `notificar_present` and the present of `frame`,
// then the vsync-frames check (on which nothing depends).
void present_main_frame(RuntimeSurface& surface, hal::Frame frame, const hal::Hal& hal, const Window& window);

}  // namespace vossmer::ui
