#pragma once
// Touch on the main window: the first finger drives the left button; other
// fingers are ignored.

#include <vossmer-ui/eventloop/window_event.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace vossmer::ui {

// The pointer events `touch` stands for, in order: a start moves the pointer
// and presses the left button, a move moves it, an end or a cancel moves it
// and releases the button; none for a finger other than the tracked one.
// `finger` is the tracked finger, taken at a start when there is none and
// dropped at its end.
std::vector<WindowEvent> touch_as_pointer(std::optional<std::uint64_t>& finger, const Touch& touch);

}  // namespace vossmer::ui
