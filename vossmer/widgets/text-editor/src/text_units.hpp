#pragma once
// Counting and cleaning the texts that enter the editor.

#include <cstddef>
#include <string>
#include <string_view>

namespace vossmer::editor::detail {

// Characters of well-formed UTF-8 text (the bytes that start a character).
inline std::size_t char_count(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
    return count;
}

// Whether the buffer breaks a line at `c`: LF, VT, FF, CR, NEL, LS or PS.
constexpr bool is_line_break(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The text with ill-formed UTF-8 replaced by U+FFFD.
std::string well_formed(std::string_view text);
// The text well-formed, with every line-break character turned into one space.
std::string one_line(std::string_view text);

}  // namespace vossmer::editor::detail
