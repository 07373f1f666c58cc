#pragma once
// The scroll widget's arithmetic: fling decay, offset clamping, thumb
// geometry, a collapsing header, pull-to-refresh progress, thumb auto-hide
// and an easing step, plus the cells through which a view reports the size it
// was painted at. Pure functions on 32-bit floats in logical pixels and
// seconds. Where a minimum or maximum is taken, a NaN operand yields the other.

#include <memory>
#include <utility>

#include <vossmer-theme/theme.hpp>

namespace vossmer::controls {

struct FlingStep {
    float velocity = 0.0f;
    float distance = 0.0f;
    friend bool operator==(const FlingStep&, const FlingStep&) = default;
};

// The velocity after `dt` seconds of exponential decay keeping the fraction
// `decay` (clamped to [1e-6, 1]) of itself per second, and the distance
// covered meanwhile (its integral). A negative dt counts as 0.
FlingStep fling_step(float velocity, float dt, float decay);

// The offset within [0, max(content − viewport, 0)].
float clamp_offset(float offset, float content, float viewport);

// A scroll-bar thumb: its length and position along the track, and how many
// content pixels one pixel of thumb drag scrolls.
struct ThumbGeometry {
    float length = 0.0f;
    float position = 0.0f;
    float ratio = 0.0f;
    friend bool operator==(const ThumbGeometry&, const ThumbGeometry&) = default;
};

// The thumb for a scroll offset; it fills the track (viewport, 0, 0) when
// nothing overflows, and is never shorter than 28 px unless the track is.
ThumbGeometry thumb_geometry(float offset, float content, float viewport);

// A collapsing header's height: expanded − max(offset, 0), kept within
// [collapsed, expanded]. The caller guarantees collapsed ≤ expanded.
float collapsed_height(float offset, float expanded, float collapsed);

// How far the header has collapsed, in [0, 1]; 1 when the heights are equal.
float collapse_fraction(float offset, float expanded, float collapsed);

// pull / threshold in [0, 1]; 0 when the threshold is not positive.
float pull_progress(float pull, float threshold);

// 1 up to 1.2 s after the last scroll, then linearly down to 0 at 1.6 s.
float thumb_autohide_alpha(float seconds_since_scroll);

// One easing step from current towards target by `factor` (clamped to
// [0, 1]); lands exactly on the target once within half a pixel of it.
float approach(float current, float target, float factor);

// A shared cell holding the height a view was painted at; copies share it.
// Written by the painter, read by the next frame's builder; 0 until written.
// It is part of the widgets' public contract, so it stays; a size the view
// itself needs in the same frame comes from the compositor's layout builders
// (`layout_builder.hpp`), not from a cell written while painting.
class AltoVisible {
  public:
    AltoVisible() : cell_(std::make_shared<float>(0.0f)) {}
    float px() const { return *cell_; }
    // Stores the height when it is greater than 0, and 0 otherwise (NaN too).
    void escribir(float height) const { *cell_ = height > 0.0f ? height : 0.0f; }

  private:
    std::shared_ptr<float> cell_;
};

// The same for a painted width and height.
class TamanoVisible {
  public:
    std::pair<float, float> px() const { return {width_.px(), height_.px()}; }
    void escribir(float width, float height) const {
        width_.escribir(width);
        height_.escribir(height);
    }

  private:
    AltoVisible width_;
    AltoVisible height_;
};

// The scroll view's colours and sizes; a value-initialised palette holds the
// defaults. The scroll view that gives each its role is not built here.
struct ScrollPalette {
    theme::Rgba background = theme::rgba8(18, 22, 30, 255);
    theme::Rgba thumb = theme::rgba8(46, 54, 70, 255);
    theme::Rgba thumb_active = theme::rgba8(110, 140, 220, 255);
    float thumb_width = 10.0f;
    float min_thumb = 48.0f;
    float fling_decay = 0.55f;
};

}  // namespace vossmer::controls
