#pragma once
// Unicode helpers of the layout engine: UTF-8 decoding, grapheme and line
// break boundaries (ICU, iterators cached per thread), bidi levels, scripts.

#include <suite-base/utf8.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vossmer::text::unicode {

// Decodes the code point at byte `i` (`i < s.size()`) and advances `i` past
// it; a malformed sequence yields U+FFFD and advances past its maximal invalid
// subpart (suite::decode_utf8_at), so every byte still belongs to one step.
inline char32_t decode(std::string_view s, std::size_t& i) {
    const suite::Utf8Step step = suite::decode_utf8_at(s, i);
    i += step.length;
    return step.cp;
}

// Whether `i` is the start of a UTF-8 sequence (or the end of the text).
inline bool is_boundary(std::string_view s, std::size_t i) {
    return i == 0 || i >= s.size() || suite::is_utf8_lead(s[i]);
}

// The Unicode White_Space property.
using suite::is_white_space;
// Characters that force a line break (LF, VT, FF, CR, NEL, LS, PS).
bool is_hard_break(char32_t cp);

// Byte offsets of the extended grapheme cluster boundaries, 0 and the text
// length included.
void grapheme_boundaries(std::string_view text, std::vector<std::uint32_t>& out);

// Byte offsets where a line may break (UAX 14), excluding 0 and the end.
void line_break_opportunities(std::string_view text, std::vector<std::uint32_t>& out);

// Whether the text holds characters of right-to-left scripts or bidi controls.
bool needs_bidi(std::string_view text);
// Fills one bidi embedding level per byte; returns the paragraph level
// (0 left-to-right, 1 right-to-left), taken from the first strong character.
std::uint8_t bidi_levels(std::string_view text, std::vector<std::uint8_t>& per_byte);

// ISO 15924 code of the script of a code point as an ICU script code.
int script_of(char32_t cp);
inline constexpr int script_common = 0;
inline constexpr int script_inherited = 1;
// The four-letter code ("Latn", "Zyyy").
std::string_view script_tag(int script);

}  // namespace vossmer::text::unicode
