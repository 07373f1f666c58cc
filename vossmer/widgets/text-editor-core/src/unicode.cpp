/*
 * Classifies characters through ICU properties and lowercases UTF-8 text. to_lower runs ICU's
 * root-locale lowering and records, as character offsets, each span whose character count changed.
 * source_start and source_end use those records to map a range found in the lowered text back onto
 * the source. lower_one_for_one is a cheaper lowering that keeps one character per character and
 * returns nullopt on the two characters for which that cannot hold.
 */
#include "vossmer-text-editor-core/unicode.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/edits.h>
#include <unicode/uchar.h>

#include "chunk.hpp"

namespace vossmer::editor {

bool is_alphabetic(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_numeric(char32_t c) {
    // General category N covers decimal digits, letter numbers and other numbers, not only ASCII
    // digits.
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0;
}

bool is_word_char(char32_t c) {
    return c == U'_' || is_alphabetic(c) || is_numeric(c);
}

bool is_uppercase(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

// Finds the last change starting at or before p. Example: one source character lowered to two at
// offset 0 gives p 1 → 0 (inside the change) and p 2 → 1 (past it).
std::size_t LowerCased::source_start(std::size_t p) const {
    auto after = std::upper_bound(changes.begin(), changes.end(), p,
                                  [](std::size_t at, const Change& c) { return at < c.lowered_at; });
    if (after == changes.begin()) return p;
    const Change& c = *std::prev(after);
    if (p < c.lowered_at + c.lowered_len) return c.source_at;
    return c.source_at + c.source_len + (p - c.lowered_at - c.lowered_len);
}

// Uses the last change starting before q, so an end inside a change or at its end takes the whole
// source span. In the example above, q 1 and q 2 both give 1.
std::size_t LowerCased::source_end(std::size_t q) const {
    auto after = std::lower_bound(changes.begin(), changes.end(), q,
                                  [](const Change& c, std::size_t at) { return c.lowered_at < at; });
    if (after == changes.begin()) return q;
    const Change& c = *std::prev(after);
    if (q <= c.lowered_at + c.lowered_len) return c.source_at + c.source_len;
    return c.source_at + c.source_len + (q - c.lowered_at - c.lowered_len);
}

LowerCased to_lower(std::string_view text) {
    std::string storage;
    const std::string_view source = detail::well_formed(text, storage);
    LowerCased out;
    // ICU's indexes are 32-bit: a longer text stands for itself.
    if (source.size() > static_cast<std::size_t>(INT32_MAX)) return {std::string(source), {}};
    out.text.reserve(source.size());
    icu::StringByteSink<std::string> sink(&out.text);
    icu::Edits edits;
    UErrorCode status = U_ZERO_ERROR;
    // "" is the root locale; a null locale would be the machine's.
    icu::CaseMap::utf8ToLower("", 0,
                              icu::StringPiece(source.data(), static_cast<std::int32_t>(source.size())), sink,
                              &edits, status);
    if (U_FAILURE(status)) {
        // Only without memory: the text stands for itself.
        return {std::string(source), {}};
    }
    // Walk the changes in step, counting characters of both texts.
    std::size_t source_byte = 0, source_chars = 0, lowered_chars = 0;
    icu::Edits::Iterator it = edits.getFineChangesIterator();
    while (it.next(status)) {
        const auto si = static_cast<std::size_t>(it.sourceIndex());
        const auto di = static_cast<std::size_t>(it.destinationIndex());
        // The fine iterator visits only changed spans, so the unchanged gap before each span is
        // counted here.
        const std::size_t same = detail::count_chars(source.substr(source_byte, si - source_byte));
        source_chars += same;
        lowered_chars += same;
        const std::size_t old_chars =
            detail::count_chars(source.substr(si, static_cast<std::size_t>(it.oldLength())));
        const std::size_t new_chars = detail::count_chars(
            std::string_view(out.text).substr(di, static_cast<std::size_t>(it.newLength())));
        // Changes that keep the count, such as 'A' to 'a', map one to one and need no entry.
        // Entries come in rising offset order, which the binary searches above rely on.
        if (old_chars != new_chars)
            out.changes.push_back({lowered_chars, source_chars, new_chars, old_chars});
        source_chars += old_chars;
        lowered_chars += new_chars;
        source_byte = si + static_cast<std::size_t>(it.oldLength());
    }
    return out;
}

std::optional<std::string> lower_one_for_one(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t ascii_end = i;
        while (ascii_end < text.size() && static_cast<unsigned char>(text[ascii_end]) < 0x80)
            ++ascii_end;
        const std::size_t run = out.size();
        out.append(text.substr(i, ascii_end - i));
        // Subtracting 'A' and casting to unsigned char wraps anything below 'A' to a large value,
        // so one compare picks 'A'..'Z'. For example, '@' gives 255 and 'Z' gives 25.
        for (char& c : std::span(out).subspan(run))
            c = static_cast<char>(static_cast<unsigned char>(c - 'A') < 26 ? c + ('a' - 'A') : c);
        i = ascii_end;
        if (i == text.size()) break;
        const char32_t c = detail::decode_at(text, i);
        // The dotted capital I lowers to two characters; the capital sigma
        // lowers by what surrounds it.
        if (c == U'\u0130' || c == U'\u03a3') return std::nullopt;
        i += detail::sequence_length(static_cast<unsigned char>(text[i]));
        // u_tolower is ICU's simple mapping to one code point, so each source character yields
        // exactly one.
        suite::append_utf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
    }
    return out;
}

}  // namespace vossmer::editor
