/*
 * Implements the Unicode helpers on top of ICU's C API. Grapheme and line boundaries run a break
 * iterator, cached per thread, over a UTF-8 UText through each_boundary, which attaches an empty
 * text again when it finishes so the cached iterator keeps no pointer into the caller's buffer.
 * bidi_levels converts the text to UTF-16 and records the starting byte of each unit. It then runs
 * ubidi and copies each unit's level back onto its bytes. needs_bidi is a cheap scan for
 * right-to-left ranges and bidi controls, and script_of and script_tag map code points to ICU
 * script codes and four-letter tags.
 */
#include "unicode.hpp"

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utext.h>

namespace vossmer::text::unicode {

namespace {

// An ICU break iterator opened once per thread and reused.
struct CachedIterator {
    // Opens with an empty locale; if opening fails `it` stays null, and each_boundary then reports
    // no boundaries for this type.
    explicit CachedIterator(UBreakIteratorType type) {
        UErrorCode err = U_ZERO_ERROR;
        it = ubrk_open(type, "", nullptr, 0, &err);
        if (U_FAILURE(err)) it = nullptr;
    }
    ~CachedIterator() {
        if (it) ubrk_close(it);
    }
    // Copying is deleted so two objects can never both close the same iterator in their
    // destructors.
    CachedIterator(const CachedIterator&) = delete;
    CachedIterator& operator=(const CachedIterator&) = delete;
    UBreakIterator* it = nullptr;
};

UBreakIterator* character_iterator() {
    // thread_local because a break iterator holds its current text and position, so threads cannot
    // share one; it is opened on the first call in each thread and closed when that thread exits.
    thread_local CachedIterator c(UBRK_CHARACTER);
    return c.it;
}

UBreakIterator* line_iterator() {
    thread_local CachedIterator c(UBRK_LINE);
    return c.it;
}

// Runs `fn(boundary)` over the boundaries of `text`.
template <class Fn>
void each_boundary(UBreakIterator* it, std::string_view text, Fn&& fn) {
    if (!it) return;
    UErrorCode err = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    // utext_openUTF8 reads `text` in place through a stack UText, so the bytes must stay alive
    // until the iterator is detached below.
    utext_openUTF8(&ut, text.data(), std::int64_t(text.size()), &err);
    if (U_FAILURE(err)) return;
    ubrk_setUText(it, &ut, &err);
    if (U_SUCCESS(err)) {
        // ubrk_first gives 0, then each later boundary up to the text length, as byte offsets
        // because the UText is UTF-8.
        for (std::int32_t b = ubrk_first(it); b != UBRK_DONE; b = ubrk_next(it))
            fn(std::uint32_t(b));
    }
    // Leave the iterator on an empty text so it holds no pointer into `ut`.
    static const char empty = 0;
    UText none = UTEXT_INITIALIZER;
    UErrorCode e2 = U_ZERO_ERROR;
    utext_openUTF8(&none, &empty, 0, &e2);
    ubrk_setUText(it, &none, &e2);
    utext_close(&none);
    // `ut` is closed only after the iterator has been pointed at `none`, so the cached iterator is
    // never left holding the closed text.
    utext_close(&ut);
}

}  // namespace

bool is_hard_break(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

void grapheme_boundaries(std::string_view text, std::vector<std::uint32_t>& out) {
    out.clear();
    // Testing the high bit of each byte is enough, since every byte of a multi-byte UTF-8 sequence
    // is 0x80 or above.
    bool ascii = true;
    for (char ch : text)
        if (static_cast<unsigned char>(ch) >= 0x80) {
            ascii = false;
            break;
        }
    // Example: "a\r\nb" gives 0, 1, 3, 4; offset 2 is left out because that LF follows a CR.
    if (ascii) {
        // Every ASCII character is its own cluster except CR LF.
        for (std::size_t i = 0; i < text.size(); ++i)
            if (!(i > 0 && text[i] == '\n' && text[i - 1] == '\r')) out.push_back(std::uint32_t(i));
        // Empty text gives {0}, so the result always holds at least the start.
        out.push_back(std::uint32_t(text.size()));
        return;
    }
    each_boundary(character_iterator(), text, [&](std::uint32_t b) { out.push_back(b); });
    // These two lines guarantee that 0 comes first and the length comes last, even when the
    // iterator could not be opened or attached; in that case the result is {0, size}.
    if (out.empty() || out.front() != 0) out.insert(out.begin(), 0);
    if (out.back() != text.size()) out.push_back(std::uint32_t(text.size()));
}

void line_break_opportunities(std::string_view text, std::vector<std::uint32_t>& out) {
    out.clear();
    each_boundary(line_iterator(), text, [&](std::uint32_t b) {
        // ICU reports 0 and the end as boundaries, but they are not break points. For "ab cd" the
        // result is just 3, the start of the second word.
        if (b != 0 && b != text.size()) out.push_back(b);
    });
}

bool needs_bidi(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // A byte below 0xD6 is ASCII, a continuation byte, or the lead byte of a code point below
        // U+0580, so none of these can be right-to-left and they are skipped without decoding.
        // Lead byte 0xD6 covers U+0580..U+05BF and is decoded.
        if (static_cast<unsigned char>(text[i]) < 0xD6) {  // below U+0590
            ++i;
            continue;
        }
        char32_t c = decode(text, i);
        // Besides the right-to-left letter blocks, the marks U+200F and U+061C and the embedding,
        // override and isolate controls require bidi even in text that is otherwise Latin.
        if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
            (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F || c == 0x061C ||
            (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
            return true;
    }
    return false;
}

std::uint8_t bidi_levels(std::string_view text, std::vector<std::uint8_t>& per_byte) {
    // Zero-filled first, so every byte has a level even when ICU fails and 0 is returned.
    per_byte.assign(text.size(), 0);
    std::vector<UChar> u16;
    std::vector<std::uint32_t> u16_to_byte;
    u16.reserve(text.size());
    // Each UTF-16 unit records the byte where its code point starts; a malformed sequence decodes
    // to one U+FFFD unit that covers all of its bytes.
    for (std::size_t i = 0; i < text.size();) {
        std::size_t at = i;
        char32_t c = decode(text, i);
        // Surrogate pair example: U+1F600 at byte 4 becomes D83D DE00, and both units map to byte
        // 4.
        if (c >= 0x10000) {
            u16.push_back(UChar(0xD800 + ((c - 0x10000) >> 10)));
            u16_to_byte.push_back(std::uint32_t(at));
            u16.push_back(UChar(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            u16.push_back(UChar(c));
        }
        u16_to_byte.push_back(std::uint32_t(at));
    }
    UErrorCode err = U_ZERO_ERROR;
    // A maximum run count of 0 lets ICU size its run storage on demand.
    UBiDi* bidi = ubidi_openSized(std::int32_t(u16.size()), 0, &err);
    if (U_FAILURE(err)) return 0;
    // UBIDI_DEFAULT_LTR takes the paragraph level from the first strong character and falls back
    // to left-to-right when there is none.
    ubidi_setPara(bidi, u16.data(), std::int32_t(u16.size()), UBIDI_DEFAULT_LTR, nullptr, &err);
    std::uint8_t para = 0;
    if (U_SUCCESS(err)) {
        // The low bit is the direction: an even level is left-to-right, an odd one right-to-left.
        para = ubidi_getParaLevel(bidi) & 1;
        const UBiDiLevel* levels = ubidi_getLevels(bidi, &err);
        if (U_SUCCESS(err) && levels) {
            for (std::size_t k = 0; k < u16.size(); ++k) {
                std::size_t from = u16_to_byte[k];
                // A unit's level covers the bytes from its own start to the next unit's start. A
                // high surrogate shares its start with the low one, so its span is empty, and the
                // low surrogate's level covers all four bytes.
                std::size_t to = k + 1 < u16.size() ? u16_to_byte[k + 1] : text.size();
                for (std::size_t b = from; b < to; ++b)
                    per_byte[b] = levels[k];
            }
        }
    }
    // Reached whenever the open succeeded; if setPara fails, the result is paragraph 0 with every
    // level 0.
    ubidi_close(bidi);
    return para;
}

int script_of(char32_t cp) {
    // ASCII skips ICU: letters are Latin, and digits, punctuation, space and controls are Common.
    if (cp < 0x80) {
        bool letter = (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
        return letter ? USCRIPT_LATIN : USCRIPT_COMMON;
    }
    UErrorCode err = U_ZERO_ERROR;
    UScriptCode s = uscript_getScript(UChar32(cp), &err);
    // A code point ICU cannot classify counts as Common.
    return U_FAILURE(err) ? USCRIPT_COMMON : int(s);
}

std::string_view script_tag(int script) {
    const char* name = uscript_getShortName(UScriptCode(script));
    // An unknown script code gives "Zyyy", the tag of Common.
    return name ? std::string_view(name) : std::string_view("Zyyy");
}

// script_of returns ICU codes, so the header's constants must equal ICU's for comparisons against
// them to hold.
static_assert(script_common == USCRIPT_COMMON && script_inherited == USCRIPT_INHERITED);

}  // namespace vossmer::text::unicode
