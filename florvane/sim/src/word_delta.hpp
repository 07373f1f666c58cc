#pragma once
// A column of 32-bit words (floats taken by their bits) written as its
// difference against a newer column of the same kind, for the rewind history:
// from one tick to the next most values move by little, so the differences
// need one to three bytes where the words need four, and unchanged ones none.
// Exact: reading gives back the older column bit for bit, NaNs included.
//
// Layout of a column: the older length in words (8 bytes), a flags byte, the
// two middle byte counts a and b of the four classes {0, a, b, 4}, a spare
// byte; then, when some shared word differs, a 2-bit class per shared word
// (four to a byte) and each difference in its class's count of low bytes;
// then the older words past the newer column's end as they are. A difference
// is the zigzag of older − newer taken as integers (wrapping), so a small step
// either way is a small number.
//
// Both directions move 4 bytes at a time: writing and reading may touch up to
// kSlack bytes past a column, which the buffer must hold.

#include <array>
#include <cstdint>

namespace florvane::word_delta {

// Bytes a buffer must hold past its last column.
inline constexpr std::uint64_t kSlack = 3;

// The two middle byte counts of the classes {0, a, b, 4}: (1, 2), (1, 3) or (2, 3).
struct Classes {
    std::uint8_t a = 2;
    std::uint8_t b = 3;
};

// How many differences needed 0, 1, 2, 3 and 4 bytes.
using Widths = std::array<std::uint64_t, 5>;

// The classes that would have written differences of these widths smallest.
Classes best_classes(const Widths& widths);

// The most bytes a column of `older_words` words can take.
std::uint64_t max_bytes(std::uint64_t older_words);

// Writes the older column (older_words words at `older`) against the newer one
// at `out`, which must hold max_bytes(older_words) + kSlack bytes, and returns
// the end of what it wrote. Adds the width of every difference to `widths`.
std::uint8_t* write_column(std::uint8_t* out, Classes classes, const void* older, std::uint64_t older_words,
                           const void* newer, std::uint64_t newer_words, Widths& widths);

// The older length of the column at `in`.
std::uint64_t older_words(const std::uint8_t* in);

// Turns `column` back into the older column: on entry it holds
// min(older, newer_words) words of the newer column followed by room up to
// `older_words(in)` words; on return it holds the older column. Returns the
// end of the encoded column.
const std::uint8_t* read_column(const std::uint8_t* in, void* column, std::uint64_t newer_words);

}  // namespace florvane::word_delta
