#pragma once
// The absolute box of a laid-out node in window pixels.

namespace vossmer::compositor {

// x to the right and y downwards from the window's top-left corner.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace vossmer::compositor
