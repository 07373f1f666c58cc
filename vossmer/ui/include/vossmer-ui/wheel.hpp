#pragma once
// Wheel movement in the units the scroll handlers of the view take: lines,
// with the vertical axis pointing down the content. A line delta keeps its
// size, a pixel delta (touchpads) is divided by 20; the natural-scrolling flag
// of the delta's kind (mouse for lines, touchpad for pixels) turns both
// components round.

#include <vossmer-ui/eventloop/window_event.hpp>

#include <vossmer-input/wheel.hpp>

#include <optional>

namespace vossmer::ui {

// Wheel movement in scroll units.
struct WheelDelta {
    float dx = 0.0f;
    float dy = 0.0f;
    bool operator==(const WheelDelta&) const = default;
};

// Pixels of a touchpad delta per scroll unit.
inline constexpr float kPixelsPerScrollLine = 20.0f;

// The wheel event in scroll units under `politica`, computed in `float`.
WheelDelta convertir_rueda(const MouseWheel& wheel, const input::PoliticaRueda& politica);

// `pending` plus `delta`, starting from (0, 0) when nothing was pending.
WheelDelta acumular_rueda(const std::optional<WheelDelta>& pending, WheelDelta delta);

}  // namespace vossmer::ui
