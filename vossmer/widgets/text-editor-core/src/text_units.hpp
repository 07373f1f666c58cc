#pragma once
// Character counts and well-formed copies of the UTF-8 texts the edit
// operations, the undo stack and find keep beside the buffer.

#include <cstddef>
#include <string>
#include <string_view>

#include "suite-base/utf8.hpp"

namespace vossmer::editor::detail {

// Characters of well-formed UTF-8: every byte that is not a continuation byte.
inline std::size_t count_chars(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text)
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return count;
}

// Byte offset of character `chars` of well-formed UTF-8, searched from byte
// `from`, which starts a character; the size when the text is shorter.
inline std::size_t byte_of_char(std::string_view text, std::size_t from, std::size_t chars) {
    std::size_t i = from;
    for (; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == 0) return i;
        --chars;
    }
    return text.size();
}

// The text as the buffer stores it: each ill-formed sequence replaced by U+FFFD.
inline std::string well_formed(std::string_view text) {
    if (suite::is_valid_utf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        const suite::Utf8Step step = suite::decode_utf8_at(text, i);
        suite::append_utf8(out, step.cp);
        i += step.length;
    }
    return out;
}

// The sum, or the largest value where it would wrap.
inline std::size_t add_sat(std::size_t a, std::size_t b) {
    return a > static_cast<std::size_t>(-1) - b ? static_cast<std::size_t>(-1) : a + b;
}
// The difference, or 0 where it would wrap.
inline std::size_t sub_sat(std::size_t a, std::size_t b) {
    return a > b ? a - b : 0;
}

}  // namespace vossmer::editor::detail
