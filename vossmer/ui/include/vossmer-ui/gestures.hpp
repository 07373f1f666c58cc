#pragma once
// The pointer's buttons and gestures on the main window, as the event table
// calls them: presses, the left release, pointer moves, pinch, rotation and
// the end of a drag on focus loss (pointer_gestures.hpp).

#include <vossmer-ui/pointer_gestures.hpp>
