#pragma once
// Counting the texts of the editor's edits.

#include <cstddef>
#include <string_view>

namespace vossmer::editor::detail {

// Characters of well-formed UTF-8 text (the bytes that start a character).
inline std::size_t char_count(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace vossmer::editor::detail
