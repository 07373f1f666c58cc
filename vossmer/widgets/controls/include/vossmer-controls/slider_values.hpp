#pragma once
// The slider's value arithmetic and its palette: how a value is printed, how
// a step moves it, how a track position or a drag maps to a value, and what
// one drag event changes. Pure functions on 32-bit floats.

#include <array>
#include <optional>
#include <string>

#include <vossmer-theme/theme.hpp>

namespace vossmer::controls {

// The 32-bit float machine epsilon: a zero-width track or range divides by it
// instead of by zero.
inline constexpr float kSliderEpsilon = 1.1920929e-7f;

// Colours and sizes of a slider row; a value-initialised palette holds the
// defaults.
struct SliderPalette {
    theme::Rgba track = theme::rgba8(36, 42, 56, 255);
    // The filled part of the track (solid fill).
    theme::Rgba fill = theme::rgba8(110, 140, 220, 255);
    // The track while the pointer is over it.
    theme::Rgba track_hover = theme::rgba8(54, 64, 86, 255);
    theme::Rgba label_color = theme::rgba8(140, 152, 170, 255);
    theme::Rgba value_color = theme::rgba8(214, 222, 232, 255);
    // Corner radius of track and fill.
    double radius = 5.0;
    float row_height = 26.0f;
    float label_width = 80.0f;
    float value_width = 56.0f;
    // Also the width that converts drag distance into value.
    float track_width = 120.0f;
    float track_height = 12.0f;
    // The size of the label and of the value.
    float text_size = 12.0f;
    // When present, the filled part is painted as a gradient of these four
    // colours (left to right over the whole track) instead of `fill`.
    std::optional<std::array<theme::Rgba, 4>> fill_gradient;
};

// The value as shown beside the track, chosen by |v| before rounding: no
// decimals from 1000 on, one from 10 on, otherwise two with an explicit sign
// ("+0.50", "-0.25"). Rounds the float's exact value to nearest, ties to even
// (0.125 shows "+0.12"). NaN shows "NaN", infinities "inf" and "-inf".
std::string format_value(float v);

// value + step × count, clamped to [min(a, b), max(a, b)]. A NaN bound is the
// other bound; with both NaN the sum comes back unclamped. A NaN sum stays NaN.
float step_value(float value, float a, float b, float step, int count);

// The value at x on a track of `width`: min + (max − min) × clamp(x / max(width,
// ε), 0, 1). A width of 0 (or NaN) maps every x > 0 to max.
float value_at_x(float x, float width, float min, float max);

// The value for a drag that started at `press_x` and has moved `dx` in total
// since the press: `value_at_x(press_x + dx, …)`.
float valor_de_gesto(float press_x, float dx, float width, float min, float max);

// How full the track is drawn: clamp((value − min) / max(max − min, ε), 0, 1).
// A NaN value gives NaN, which the fill draws as an empty track.
float fill_fraction(float value, float min, float max);

// The change one drag event of `dx` pixels makes: dx × (max − min) /
// max(track_width, 1).
float drag_change(float dx, float min, float max, float track_width);

}  // namespace vossmer::controls
