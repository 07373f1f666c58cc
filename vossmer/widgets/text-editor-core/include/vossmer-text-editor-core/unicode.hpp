#pragma once
// The Unicode properties the editor's moves, scans and highlighters ask about,
// and the lower-casing behind case-insensitive find.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "suite-base/utf8.hpp"

namespace vossmer::editor {

// The Unicode property Alphabetic.
bool is_alphabetic(char32_t c);
// General category N (Nd, Nl, No).
bool is_numeric(char32_t c);
// A word character: alphabetic, numeric or "_".
bool is_word_char(char32_t c);
// The Unicode property Uppercase.
bool is_uppercase(char32_t c);
// The Unicode property White_Space.
using suite::is_white_space;

// A text lower-cased, with the way back from its characters to the source's.
struct LowerCased {
    // Where lower-casing changed the number of characters: `lowered_len`
    // characters of the result, from `lowered_at`, came from `source_len`
    // characters of the source, from `source_at`. Everywhere else one
    // character gives one.
    struct Change {
        std::size_t lowered_at = 0;
        std::size_t source_at = 0;
        std::size_t lowered_len = 0;
        std::size_t source_len = 0;
        bool operator==(const Change&) const = default;
    };

    std::string text;
    std::vector<Change> changes;  // ascending

    // The source character that lowered character `p` came from; the
    // lowered count maps to the source count.
    std::size_t source_start(std::size_t p) const;
    // Where the source characters that lowered characters before `q` came
    // from end: a `q` inside the expansion of one source character rounds up
    // to that character's end.
    std::size_t source_end(std::size_t q) const;
};

// Full lower-casing (special and context-dependent mappings included, such as
// the final sigma) in the root locale, whatever the machine's locale.
// Ill-formed UTF-8 is first replaced by U+FFFD per ill-formed sequence, and
// positions count the characters of that text.
LowerCased to_lower(std::string_view text);

// The well-formed `text` lower-cased character by character, which is what
// to_lower gives wherever each character lowers to one on its own: none when
// the text holds a character that lowers to two ("İ") or by its neighbours
// (the capital sigma). Much cheaper than to_lower: ASCII by a table, other
// characters by their simple mapping.
std::optional<std::string> lower_one_for_one(std::string_view text);

}  // namespace vossmer::editor
