#pragma once
// What the edit operations, the undo stack and find share beyond the chunk
// scans: well-formed copies of the texts they keep beside the buffer, and
// saturating line and column arithmetic.

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "chunk.hpp"

namespace vossmer::editor::detail {

// The text as the buffer stores it: each ill-formed sequence replaced by U+FFFD.
inline std::string well_formed_copy(std::string_view text) {
    std::string storage;
    const std::string_view clean = well_formed(text, storage);
    return clean.data() == storage.data() ? std::move(storage) : std::string(clean);
}

// The sum, or the largest value where it would wrap.
inline std::size_t add_sat(std::size_t a, std::size_t b) {
    return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max() : a + b;
}
// The difference, or 0 where it would wrap.
inline std::size_t sub_sat(std::size_t a, std::size_t b) {
    return a > b ? a - b : 0;
}

}  // namespace vossmer::editor::detail
