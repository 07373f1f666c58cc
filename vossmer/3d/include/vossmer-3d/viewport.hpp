#pragma once
// A rectangle of the target that a 3D pass draws into, and the scissor that
// keeps the drawing inside both it and the target.

#include <cstdint>
#include <optional>

#include "vossmer-gpu/types.hpp"

namespace vossmer::v3d {

// x, y from the target's top-left corner, in target pixels.
struct Viewport {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool operator==(const Viewport&) const = default;
};

using ScissorRect = gpu::ScissorRect;

// sx = max(x, 0), sw = max(min(viewport width, target width − sx), 0), and the
// same for y and the heights; min and max take the other operand of a NaN, and
// each value converts to 32 bits saturating (negative to 0, truncating). None
// when sw or sh is 0.
std::optional<ScissorRect> scissor_for(Viewport viewport, std::uint32_t target_width,
                                       std::uint32_t target_height);

}  // namespace vossmer::v3d
