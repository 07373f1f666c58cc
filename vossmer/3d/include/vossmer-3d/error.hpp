#pragma once
// Why the 3D renderers refuse to be made.

#include <cstdint>
#include <string_view>

namespace vossmer::v3d {

enum class Error3d : std::uint8_t {
    EmptyGrid,              // a grid dimension is 0: no texture can hold it
    TextureTooLarge,        // the indirection or brick pool exceeds the device's 3D texture size
    CreatureBlockTooLarge,  // the device cannot bind the creature block
    TooManyVertices,        // a mesh beyond the 65,536 vertices 16-bit indices reach
    IndexOutOfRange,        // a mesh index not below its vertex count
    ImageBytes,             // an RGBA8 image whose byte count is not width × height × 4
    ImageSize,              // an image with a zero side or one beyond the device's 2D texture size
};

// The Spanish text shown to the user.
std::string_view describe(Error3d error);

}  // namespace vossmer::v3d
