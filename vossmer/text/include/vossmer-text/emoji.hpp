#pragma once
// Emoji detection: the Emoji_Presentation table and the byte ranges of emoji
// clusters in a text, which layouts give the emoji font family.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace vossmer::text::emoji {

// The code-point ranges (first, last) with Emoji_Presentation=Yes (Unicode
// 16.0), sorted, adjacent ranges merged.
std::span<const std::pair<std::uint32_t, std::uint32_t>> presentation_table();

// Whether the code point has Emoji_Presentation (binary search of the table).
bool presentacion_emoji(std::uint32_t cp);

}  // namespace vossmer::text::emoji

namespace vossmer::text {

// Byte ranges [start, end) of the emoji clusters of a text, adjacent ones
// merged: clusters with an explicit emoji presentation selector, and clusters
// without a selector that hold a character of emoji presentation.
std::vector<std::pair<std::size_t, std::size_t>> rangos_emoji(std::string_view text);

}  // namespace vossmer::text
