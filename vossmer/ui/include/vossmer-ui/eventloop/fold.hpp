#pragma once
// The pointer's motion folded within one batch of events, so that what
// arrived while a frame was drawn is applied as one step before the next
// frame: a drag follows the pointer once, by the sum of its moves, and the
// wheel scrolls once, by the sum of its steps.

#include <vossmer-ui/eventloop/backend.hpp>

#include <vector>

namespace vossmer::ui {

// A run of `CursorMoved` of one window keeps only its last position; a run of
// `MouseWheel` of one window in one unit becomes one event with the summed
// movement. Any other event between two of them ends the run, so presses,
// releases and keys keep their place among the moves.
void fold_pointer_motion(std::vector<LoopEvent>& batch);

}  // namespace vossmer::ui
