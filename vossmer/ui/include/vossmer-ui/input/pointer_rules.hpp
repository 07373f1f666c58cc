#pragma once
// The pointer gestures' rules that need no runtime: the slops and timings,
// the double-tap test, the release velocity of a drag, the window cursor of a
// node's cursor kind, and the click diagnostics' lines.

#include <vossmer-ui/eventloop/window_event.hpp>
#include <vossmer-ui/input/pointer_state.hpp>

#include <vossmer-compositor/computed_layout.hpp>
#include <vossmer-compositor/node.hpp>
#include <vossmer-compositor/rare.hpp>
#include <vossmer-compositor/rect.hpp>

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace vossmer::ui {

// A click message waits for the release unless the pointer moves further than this.
inline constexpr double kTapSlop = 6.0;
// An armed long press is cancelled when the pointer moves further than this.
inline constexpr double kLongPressSlop = 8.0;
inline constexpr std::chrono::milliseconds kLongPressDelay{500};
// A second press within this time and distance of the last tap is a double
// tap (both bounds inclusive).
inline constexpr std::chrono::milliseconds kDoubleTapWindow{400};
inline constexpr double kDoubleTapDistance = 16.0;
// How long a click on a node that defers single taps is held back.
inline constexpr std::chrono::milliseconds kTapHoldBack{400};
// The release velocity uses the samples of this last stretch of the drag;
// over a shorter span it is zero.
inline constexpr std::chrono::milliseconds kVelocityWindow{100};
inline constexpr float kVelocityMinSpan = 0.001f;

// The last press that found a double-tap node without completing a double tap.
struct LastTap {
    Instant at;
    PointerPosition position;
    bool operator==(const LastTap&) const = default;
};

// True when a press at (x, y) and `now` completes a double tap with `last`:
// at most 400 ms later (a clock that went back counts as no time) and at most
// 16 pixels away. False without a last tap.
bool double_tap_qualifies(const std::optional<LastTap>& last, Instant now, double x, double y);

// Pixels per second.
struct DragVelocity {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const DragVelocity&) const = default;
};

// The release velocity: the movement of the samples taken in the last 100 ms
// before `now` over the time from the oldest of them to `now`. Zero when no
// sample qualifies or that span is under 1 ms.
DragVelocity compute_drag_velocity(const std::deque<DragSample>& samples, Instant now);

// Whether (x, y) lies more than `slop` pixels (Euclidean) from `from`.
bool beyond(const PointerPosition& from, double x, double y, double slop);

// What `on_click_rect` is called with: the node's rectangle when it is wider
// than 0.5, else the pointer (x, y) with a zero size.
compositor::Rect click_rect_arguments(std::optional<compositor::Rect> rect, float x, float y);

// The window cursor for a node's cursor kind; an unset kind is the arrow.
CursorIcon cursor_icon_of(compositor::Cursor cursor);

// What the click diagnostics know of the node a press found.
struct ClickDiagHit {
    std::size_t index = 0;
    std::optional<compositor::Rect> rect;
    bool on_click = false;
    bool on_click_screen = false;
};

// The "[click-diag]" lines of a left press at (x, y): the cache line ("vigente"
// when it existed, "frío→reconstruido" when it was built); when a tree is
// given, the any-press answer ("sin hit" or "GANA ...", the rectangle in the
// over-layer debug form) and one line per over-layer root of the tree whose
// rectangle holds the point.
std::vector<std::string> click_diag_lines(double x, double y, bool cache_existed,
                                          std::optional<compositor::BaseNodes> nodes,
                                          const compositor::ComputedLayout* layout,
                                          std::optional<ClickDiagHit> hit);

}  // namespace vossmer::ui
