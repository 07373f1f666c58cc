#pragma once
// UTF-8 helpers shared by every reader of outside text: well-formedness (no
// overlong forms, no encoded surrogates, nothing above U+10FFFF), encoding of a
// code point, and hex digits of escapes.

#include <cstddef>
#include <string>
#include <string_view>

namespace suite {

// Whether `byte` begins a character: any byte but a continuation byte
// (10xxxxxx). Counting these counts the characters of well-formed text.
constexpr bool is_utf8_lead(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// The number of characters of `s`, counted by their lead bytes.
constexpr std::size_t utf8_char_count(std::string_view s) {
    std::size_t count = 0;
    for (const char c : s)
        count += is_utf8_lead(c) ? 1 : 0;
    return count;
}

// Whether byte offset `at` starts a character of `s` or is its end; false
// past the end.
constexpr bool is_utf8_boundary(std::string_view s, std::size_t at) {
    return at == s.size() || (at < s.size() && is_utf8_lead(s[at]));
}

// The offset of the lead byte of the character that holds byte `at`
// (`at < s.size()`): back over continuation bytes, stopping at 0.
constexpr std::size_t utf8_char_start(std::string_view s, std::size_t at) {
    while (at > 0 && !is_utf8_lead(s[at]))
        --at;
    return at;
}

// The length in bytes of the first `chars` characters of `s` (all of `s`
// when it has fewer): the offset of the next lead byte, so that a sequence is
// never split.
constexpr std::size_t utf8_prefix_length(std::string_view s, std::size_t chars) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (is_utf8_lead(s[i]) && seen++ == chars) return i;
    return s.size();
}

// Length of the well-formed UTF-8 sequence at the start of `s`, whose first byte
// is 0x80 or above; 0 when it is malformed or cut short.
inline std::size_t utf8_sequence_length(std::string_view s) {
    if (s.empty()) return 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
    return length;
}

inline bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = utf8_sequence_length(text.substr(i));
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// Appends code point `cp` (at most U+10FFFF) in UTF-8.
inline void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// One step of decoding: the code point at a position and how many bytes it took.
struct Utf8Step {
    char32_t cp;
    std::size_t length;  // at least 1
};

// Decodes the code point at `s[i]` (`i < s.size()`). A malformed sequence gives
// U+FFFD and spans its maximal invalid subpart: the lead byte and the
// continuation bytes that could still have begun a well-formed sequence, so a
// truncated three-byte sequence is one replacement, a stray continuation byte one
// each.
Utf8Step decode_utf8_at(std::string_view s, std::size_t i);

// The whole text as code points, malformed sequences replaced as above.
std::u32string decode_utf8(std::string_view s);

// The Unicode White_Space property (25 code points).
constexpr bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The value of a hexadecimal digit, or -1.
inline int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace suite
