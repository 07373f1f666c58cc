#pragma once
// Scans over one chunk of well-formed UTF-8 (a rope leaf, or a text being cut
// into leaves): characters, line breaks and LFs, eight bytes at a time where no
// byte of interest is near.

#include <cstddef>
#include <string>
#include <string_view>

#include "vossmer-text-editor-core/nucleo.hpp"

namespace vossmer::editor::detail {

// The chunk's summary, counted as a text of its own.
Summary measure(std::string_view s);

std::size_t count_chars(std::string_view s);

// Byte where character `k` ≤ count_chars(s) starts (s.size() for the count).
std::size_t byte_of_char(std::string_view s, std::size_t k);

// Where character `k` ≤ count_chars(s) starts, and the breaks before it when
// the character after the chunk is LF or not: a CR just before it followed by
// LF is half a pair whose break ends later.
struct CharSpot {
    std::size_t byte = 0;
    std::size_t breaks = 0;
};
CharSpot char_spot(std::string_view s, std::size_t k, bool next_is_lf);

// Byte just after the n-th break (n ≥ 1) of the chunk, in the same context,
// and the characters before that byte; byte npos when the chunk holds fewer.
struct BreakSpot {
    std::size_t byte = 0;
    std::size_t chars = 0;
};
BreakSpot after_break(std::string_view s, std::size_t n, bool next_is_lf);

// Byte just after the last break that ends at or before `b`, in the same
// context; npos when there is none in s[0, b).
std::size_t last_break_end(std::string_view s, std::size_t b, bool next_is_lf);

std::size_t count_lfs(std::string_view s);

// Byte just after the n-th LF (n ≥ 1); s.size() when the chunk holds fewer.
std::size_t after_lf(std::string_view s, std::size_t n);

// Length of the UTF-8 sequence led by `lead`.
inline std::size_t sequence_length(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Decodes the well-formed character at s[i].
char32_t decode_at(std::string_view s, std::size_t i);

// Well-formed `text` with each line-break character (LF, VT, FF, CR, NEL, LS
// and PS, the two of a CR LF each) replaced by one space, in place.
std::string one_line(std::string text);

// `text` with each ill-formed sequence replaced by U+FFFD; a view of `text`
// itself when it is well-formed, else of `storage`.
std::string_view well_formed(std::string_view text, std::string& storage);

}  // namespace vossmer::editor::detail
