#pragma once
// Wheel movement in the units the scroll handlers of the view take: lines,
// with the vertical axis pointing down the content. A line delta keeps its
// size, a pixel delta (touchpads) is divided by 20; the natural-scrolling flag
// of the delta's kind (mouse for lines, touchpad for pixels) turns both
// components round.

#include <vossmer-ui/eventloop/window_event.hpp>
#include <vossmer-ui/runtime_state.hpp>

#include <vossmer-input/wheel.hpp>

#include <optional>

namespace vossmer::ui {

// Pixels of a touchpad delta per scroll unit.
inline constexpr float kPixelsPerScrollLine = 20.0f;

// The wheel event in scroll units (as the state gathers them) under
// `politica`, computed in `float`.
PendingWheel convertir_rueda(const MouseWheel& wheel, const input::PoliticaRueda& politica);

// `pending` plus `delta`, starting from (0, 0) when nothing was pending.
PendingWheel acumular_rueda(const std::optional<PendingWheel>& pending, PendingWheel delta);

}  // namespace vossmer::ui
