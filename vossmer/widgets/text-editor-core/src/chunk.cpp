#include "chunk.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "suite-base/utf8.hpp"

namespace vossmer::editor::detail {

namespace {

// The scans look at a block of bytes at a time and get, for a question, one
// bit per byte of the block (bit k for byte k): SSE2 blocks of 16 bytes where
// the target has them, else words of 8.
#if defined(__SSE2__)
constexpr std::size_t kBlock = 16;

__m128i load_block(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

unsigned bits(__m128i lanes) {
    return static_cast<unsigned>(_mm_movemask_epi8(lanes));
}

// Bytes that start a character: not 10xxxxxx, which as signed bytes are the
// values from -128 to -65.
unsigned lead_bits(const char* p) {
    return bits(_mm_cmpgt_epi8(load_block(p), _mm_set1_epi8(-65)));
}

unsigned lf_bits(const char* p) {
    return bits(_mm_cmpeq_epi8(load_block(p), _mm_set1_epi8(0x0A)));
}

// Bytes above 0x7F.
unsigned high_bits(const char* p) {
    return bits(load_block(p));
}

__m128i equal(__m128i x, unsigned char v) {
    return _mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(v)));
}

// Bytes of the block at p that start a break, looking at the two bytes after
// the block too (the caller makes sure they are in the chunk): LF, VT, FF, a
// CR not followed by LF, and the lead bytes of NEL, LS and PS.
unsigned break_bits(const char* p) {
    const __m128i x0 = load_block(p), x1 = load_block(p + 1), x2 = load_block(p + 2);
    const __m128i plain = _mm_or_si128(_mm_or_si128(equal(x0, 0x0A), equal(x0, 0x0B)), equal(x0, 0x0C));
    const __m128i cr = _mm_andnot_si128(equal(x1, 0x0A), equal(x0, 0x0D));
    const __m128i nel = _mm_and_si128(equal(x0, 0xC2), equal(x1, 0x85));
    const __m128i line_para = _mm_and_si128(_mm_and_si128(equal(x0, 0xE2), equal(x1, 0x80)),
                                            _mm_or_si128(equal(x2, 0xA8), equal(x2, 0xA9)));
    return bits(_mm_or_si128(_mm_or_si128(plain, cr), _mm_or_si128(nel, line_para)));
}

// Bytes that may start a line-break character: LF, VT, FF, CR, or the lead
// byte of NEL, LS or PS.
unsigned break_candidate_bits(const char* p) {
    const __m128i x = load_block(p);
    const __m128i control =
        _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(0x09)), _mm_cmplt_epi8(x, _mm_set1_epi8(0x0E)));
    return bits(_mm_or_si128(control, _mm_or_si128(equal(x, 0xC2), equal(x, 0xE2))));
}
#else
constexpr std::size_t kBlock = 8;

using Word = std::uint64_t;
constexpr Word kOnes = 0x0101010101010101ull;
constexpr Word kHigh = 0x8080808080808080ull;
constexpr Word kLow7 = 0x7F7F7F7F7F7F7F7Full;

// Words are read with memcpy and their lanes numbered from the low byte.
static_assert(std::endian::native == std::endian::little);

Word load(const char* p) {
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// 0x80 in every lane that is zero, exactly (no borrow between lanes).
Word zero_lanes(Word x) {
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

Word equal_lanes(Word x, unsigned char v) {
    return zero_lanes(x ^ (kOnes * v));
}

// The lanes' top bits gathered into the low byte.
unsigned bits(Word lanes) {
    return static_cast<unsigned>((((lanes >> 7) * 0x0102040810204080ull) >> 56) & 0xFF);
}

unsigned lead_bits(const char* p) {
    const Word x = load(p);
    return bits(~(x & ~(x << 1)) & kHigh);
}

unsigned lf_bits(const char* p) {
    return bits(equal_lanes(load(p), 0x0A));
}

unsigned high_bits(const char* p) {
    return bits(load(p) & kHigh);
}

// Bytes that may start a break: below 0x0E, or the lead byte of NEL, LS or PS.
unsigned break_candidate_bits(const char* p) {
    const Word x = load(p);
    const Word below = ~(((x & kLow7) + kOnes * (0x80 - 0x0E)) | x) & kHigh;  // exact: bytes below 0x0E
    return bits(below | equal_lanes(x, 0xC2) | equal_lanes(x, 0xE2));
}

bool break_at(std::string_view s, std::size_t i, bool next_is_lf);

// Bytes of the block at p that start a break, the two bytes after the block
// being in the chunk: LFs, and the other candidates looked at one by one.
unsigned break_bits(const char* p) {
    const std::string_view s(p, kBlock + 2);
    const unsigned lf = lf_bits(p);
    unsigned out = lf;
    for (unsigned m = break_candidate_bits(p) & ~lf; m != 0; m &= m - 1)
        if (break_at(s, static_cast<std::size_t>(std::countr_zero(m)), false)) out |= m & (0u - m);
    return out;
}
#endif

// Set bits of a block mask, without a popcount instruction (the baseline
// x86-64 target has none, and the library call is slow).
std::size_t count_bits(unsigned m) {
    m = m - ((m >> 1) & 0x5555u);
    m = (m & 0x3333u) + ((m >> 2) & 0x3333u);
    m = (m + (m >> 4)) & 0x0F0Fu;
    return (m + (m >> 8)) & 0x1Fu;
}

// Index of the n-th (from 1) set bit.
std::size_t nth_bit(unsigned m, std::size_t n) {
    while (--n > 0)
        m &= m - 1;
    return static_cast<std::size_t>(std::countr_zero(m));
}

// Whether a break starts at s[i] (a character start), with the character
// after the chunk being LF or not.
bool break_at(std::string_view s, std::size_t i, bool next_is_lf) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    switch (byte(i)) {
        case 0x0A:
        case 0x0B:
        case 0x0C:
            return true;
        case 0x0D:
            return i + 1 < s.size() ? byte(i + 1) != 0x0A : !next_is_lf;
        case 0xC2:
            return i + 1 < s.size() && byte(i + 1) == 0x85;
        case 0xE2:
            return i + 2 < s.size() && byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9);
        default:
            return false;
    }
}

bool continuation(char c) {
    return !suite::is_utf8_lead(c);
}

// Characters, breaks and LFs of s counted as a text of its own, in one pass.
struct Counts {
    std::size_t chars = 0, breaks = 0, lfs = 0;
};

Counts count_all(std::string_view s) {
    Counts n;
    std::size_t i = 0;
    for (; i + kBlock + 2 <= s.size(); i += kBlock) {
        const char* p = s.data() + i;
        n.chars += count_bits(lead_bits(p));
        n.lfs += count_bits(lf_bits(p));
        n.breaks += count_bits(break_bits(p));
    }
    for (; i < s.size(); ++i) {
        if (continuation(s[i])) continue;
        ++n.chars;
        if (s[i] == '\n') ++n.lfs;
        if (break_at(s, i, false)) ++n.breaks;
    }
    return n;
}

}  // namespace

Summary operator+(const Summary& a, const Summary& b) {
    Summary sum;
    sum.bytes = a.bytes + b.bytes;
    sum.chars = a.chars + b.chars;
    sum.breaks = a.breaks + b.breaks - (a.ends_cr && b.starts_lf ? 1 : 0);
    sum.lfs = a.lfs + b.lfs;
    sum.starts_lf = a.bytes > 0 ? a.starts_lf : b.starts_lf;
    sum.ends_cr = b.bytes > 0 ? b.ends_cr : a.ends_cr;
    return sum;
}

Summary measure(std::string_view s) {
    Summary sum;
    const Counts n = count_all(s);
    sum.bytes = s.size();
    sum.chars = n.chars;
    sum.breaks = n.breaks;
    sum.lfs = n.lfs;
    sum.starts_lf = !s.empty() && s.front() == '\n';
    sum.ends_cr = !s.empty() && s.back() == '\r';
    return sum;
}

std::size_t count_chars(std::string_view s) {
    std::size_t n = 0, i = 0;
    for (; i + kBlock <= s.size(); i += kBlock)
        n += count_bits(lead_bits(s.data() + i));
    for (; i < s.size(); ++i)
        n += continuation(s[i]) ? 0 : 1;
    return n;
}

std::size_t byte_of_char(std::string_view s, std::size_t k) {
    std::size_t i = 0;
    for (; i + kBlock <= s.size(); i += kBlock) {
        const unsigned m = lead_bits(s.data() + i);
        const std::size_t here = count_bits(m);
        if (k < here) return i + nth_bit(m, k + 1);
        k -= here;
    }
    for (; i < s.size(); ++i) {
        if (continuation(s[i])) continue;
        if (k == 0) return i;
        --k;
    }
    return s.size();
}

CharSpot char_spot(std::string_view s, std::size_t k, bool next_is_lf) {
    CharSpot spot;
    std::size_t i = 0;
    for (; i + kBlock + 2 <= s.size(); i += kBlock) {
        const unsigned lead = lead_bits(s.data() + i);
        const std::size_t here = count_bits(lead);
        const unsigned breaks = break_bits(s.data() + i);
        if (k < here) {
            const std::size_t at = nth_bit(lead, k + 1);
            spot.byte = i + at;
            spot.breaks += count_bits(breaks & ((1u << at) - 1));
            return spot;
        }
        k -= here;
        spot.breaks += count_bits(breaks);
    }
    for (; i < s.size(); ++i) {
        if (continuation(s[i])) continue;
        if (k == 0) break;
        --k;
        if (break_at(s, i, next_is_lf)) ++spot.breaks;
    }
    spot.byte = i;
    return spot;
}

BreakSpot after_break(std::string_view s, std::size_t n, bool next_is_lf) {
    std::size_t chars = 0, i = 0;
    for (; i + kBlock + 2 <= s.size(); i += kBlock) {
        const char* p = s.data() + i;
        const unsigned breaks = break_bits(p);
        const std::size_t here = count_bits(breaks);
        if (n > here) {
            n -= here;
            chars += count_bits(lead_bits(p));
            continue;
        }
        const std::size_t at = i + nth_bit(breaks, n);
        const std::size_t end = at + sequence_length(static_cast<unsigned char>(s[at]));
        return {end, chars + count_chars(s.substr(i, end - i))};
    }
    for (; i < s.size(); ++i) {
        if (continuation(s[i])) continue;
        ++chars;
        if (break_at(s, i, next_is_lf) && --n == 0)
            return {i + sequence_length(static_cast<unsigned char>(s[i])), chars};
    }
    return {std::string_view::npos, chars};
}

std::size_t last_break_end(std::string_view s, std::size_t b, bool next_is_lf) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    for (std::size_t i = b; i-- > 0;) {
        switch (byte(i)) {
            case 0x0A:
            case 0x0B:
            case 0x0C:
                return i + 1;
            case 0x0D:
                if (i + 1 < s.size() ? byte(i + 1) != 0x0A : !next_is_lf) return i + 1;
                break;
            case 0x85:
                if (i >= 1 && byte(i - 1) == 0xC2) return i + 1;
                break;
            case 0xA8:
            case 0xA9:
                if (i >= 2 && byte(i - 1) == 0x80 && byte(i - 2) == 0xE2) return i + 1;
                break;
            default:
                break;
        }
    }
    return std::string_view::npos;
}

std::size_t count_lfs(std::string_view s) {
    std::size_t n = 0, i = 0;
    for (; i + kBlock <= s.size(); i += kBlock)
        n += count_bits(lf_bits(s.data() + i));
    for (; i < s.size(); ++i)
        n += s[i] == '\n' ? 1 : 0;
    return n;
}

std::size_t after_lf(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    for (; i + kBlock <= s.size(); i += kBlock) {
        const unsigned m = lf_bits(s.data() + i);
        const std::size_t here = count_bits(m);
        if (n <= here) return i + nth_bit(m, n) + 1;
        n -= here;
    }
    for (; i < s.size(); ++i)
        if (s[i] == '\n' && --n == 0) return i + 1;
    return s.size();
}

char32_t decode_at(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) {
        return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]));
    };
    const char32_t lead = byte(0);
    if (lead < 0x80) return lead;
    if (lead < 0xE0) return ((lead & 0x1F) << 6) | (byte(1) & 0x3F);
    if (lead < 0xF0) return ((lead & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    return ((lead & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
}

std::string one_line(std::string text) {
    // Bytes move only after a break of several bytes (NEL, LS, PS) has shrunk
    // the text: until then ASCII breaks are overwritten where they stand.
    char* const d = text.data();
    const std::size_t n = text.size();
    const auto byte = [&](std::size_t k) { return k < n ? static_cast<unsigned char>(d[k]) : 0; };
    const auto candidate = [](unsigned char b) { return (b >= 0x0A && b <= 0x0D) || b == 0xC2 || b == 0xE2; };
    std::size_t r = 0;  // read
    std::size_t w = 0;  // write, never after r
    while (r < n) {
        std::size_t c = r;
        for (;;) {
            if (c + kBlock > n) {
                while (c < n && !candidate(byte(c)))
                    ++c;
                break;
            }
            if (const unsigned m = break_candidate_bits(d + c)) {
                c += static_cast<std::size_t>(std::countr_zero(m));
                break;
            }
            c += kBlock;
        }
        if (w != r) std::memmove(d + w, d + r, c - r);
        w += c - r;
        r = c;
        if (r == n) break;
        const unsigned char lead = byte(r);
        std::size_t length = 0;
        if (lead >= 0x0A && lead <= 0x0D) {
            length = 1;
        } else if (lead == 0xC2 && byte(r + 1) == 0x85) {
            length = 2;
        } else if (lead == 0xE2 && byte(r + 1) == 0x80 && (byte(r + 2) == 0xA8 || byte(r + 2) == 0xA9)) {
            length = 3;
        }
        if (length == 0) {
            d[w++] = d[r++];
            continue;
        }
        d[w++] = ' ';
        r += length;
    }
    text.resize(w);
    return text;
}

std::string_view well_formed(std::string_view text, std::string& storage) {
    // Most text is ASCII with a few two- and three-byte characters: jump over
    // ASCII a block at a time straight to the next byte above 0x7F, and take
    // the common sequences inline before the exact check of the rest.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const auto tail = [&](std::size_t k) { return k < text.size() && continuation(text[k]); };
    std::size_t i = 0;
    while (i < text.size()) {
        if (i + kBlock <= text.size()) {
            const unsigned high = high_bits(text.data() + i);
            if (high == 0) {
                i += kBlock;
                continue;
            }
            i += static_cast<std::size_t>(std::countr_zero(high));
        }
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            ++i;
        } else if (lead >= 0xC2 && lead <= 0xDF && tail(i + 1)) {
            i += 2;
        } else if (((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) && tail(i + 1) &&
                   tail(i + 2)) {
            i += 3;
        } else {
            const std::size_t length = suite::utf8_sequence_length(text.substr(i));
            if (length == 0) break;
            i += length;
        }
    }
    if (i == text.size()) return text;
    storage.assign(text.substr(0, i));
    storage.reserve(text.size() + 16);
    while (i < text.size()) {
        const suite::Utf8Step step = suite::decode_utf8_at(text, i);
        suite::append_utf8(storage, step.cp);
        i += step.length;
    }
    return storage;
}

}  // namespace vossmer::editor::detail
