#pragma once
// Why the 3D renderers refuse to be made.

#include <cstdint>
#include <string_view>

namespace vossmer::v3d {

enum class Error3d : std::uint8_t {
    EmptyGrid,        // a grid dimension is 0: no texture can hold it
    TextureTooLarge,  // the indirection or brick pool exceeds the device's 3D texture size
    UniformTooSmall,  // the device cannot bind the creature uniform block
};

// The Spanish text shown to the user.
std::string_view describe(Error3d error);

}  // namespace vossmer::v3d
