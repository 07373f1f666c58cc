/*
 * Shrinks a batch of loop events in place by folding pointer motion. fold_pointer_motion compacts
 * the batch with a write index, asking folds_into whether each event merges into the last one
 * kept, and folds_into uses motion to reach a window's CursorMoved or MouseWheel.
 */
#include "vossmer-ui/eventloop/fold.hpp"

#include <cstddef>
#include <utility>

namespace vossmer::ui {

namespace {

// The window event of `event` when it is a `T` for some window.
template <class T>
T* motion(LoopEvent& event, WindowId& window) {
    auto* for_window = std::get_if<WindowEventFor>(&event);
    if (!for_window) return nullptr;
    window = for_window->window;
    return std::get_if<T>(&for_window->event);
}

// Whether `next` folds into `kept`, which it then updates.
bool folds_into(LoopEvent& kept, LoopEvent& next) {
    WindowId kept_window{}, next_window{};
    if (auto* to = motion<CursorMoved>(next, next_window)) {
        auto* from = motion<CursorMoved>(kept, kept_window);
        if (!from || !(kept_window == next_window)) return false;
        *from = *to;
        return true;
    }
    if (auto* step = motion<MouseWheel>(next, next_window)) {
        auto* sum = motion<MouseWheel>(kept, kept_window);
        if (!sum || !(kept_window == next_window) || sum->unit != step->unit) return false;
        // Wheel steps add up: (Lines, 0, 1) followed by (Lines, 0, 2) leaves one event of (Lines,
        // 0, 3).
        sum->x += step->x;
        sum->y += step->y;
        return true;
    }
    return false;
}

}  // namespace

void fold_pointer_motion(std::vector<LoopEvent>& batch) {
    std::size_t kept = 0;
    for (std::size_t k = 0; k < batch.size(); ++k) {
        // Only the last kept event is compared, so any other event between two moves keeps both
        // moves.
        if (kept > 0 && folds_into(batch[kept - 1], batch[k])) continue;
        if (kept != k) batch[kept] = std::move(batch[k]);
        ++kept;
    }
    batch.resize(kept);
}

}  // namespace vossmer::ui
