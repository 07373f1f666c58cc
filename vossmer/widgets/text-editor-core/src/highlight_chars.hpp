#pragma once
// The Unicode properties the highlighter asks about, answered for ASCII inline
// and for the rest by the editor's Unicode helper.

#include "vossmer-text-editor-core/unicode.hpp"

namespace vossmer::editor::highlight_chars {

constexpr bool is_ascii_letter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool is_ascii_digit(char32_t c) {
    return c >= '0' && c <= '9';
}

// The Unicode property Alphabetic.
inline bool is_alphabetic(char32_t c) {
    return c < 0x80 ? is_ascii_letter(c) : editor::is_alphabetic(c);
}

// General category N (Nd, Nl, No).
inline bool is_numeric(char32_t c) {
    return c < 0x80 ? is_ascii_digit(c) : editor::is_numeric(c);
}

// The Unicode property Uppercase.
inline bool is_uppercase(char32_t c) {
    return c < 0x80 ? (c >= 'A' && c <= 'Z') : editor::is_uppercase(c);
}

// "A" to "Z", or a character above U+00BF with the property Uppercase: the
// capital test of identifiers.
inline bool starts_capitalised(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c > 0xBF && is_uppercase(c));
}

}  // namespace vossmer::editor::highlight_chars
