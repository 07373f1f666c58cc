#pragma once
// An 8-bit red, green, blue colour: what voxels, boxes and the sky are painted with.

#include <cstdint>

namespace vossmer::v3d {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

}  // namespace vossmer::v3d
