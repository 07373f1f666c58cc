#include "chunk.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "suite-base/utf8.hpp"

namespace vossmer::editor::detail {

namespace {

using Word = std::uint64_t;
constexpr Word kOnes = 0x0101010101010101ull;
constexpr Word kHigh = 0x8080808080808080ull;
constexpr Word kLow7 = 0x7F7F7F7F7F7F7F7Full;

// The scans read words with memcpy and number lanes from the low byte.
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

// 0x80 in every lane that starts a character (is not 10xxxxxx).
Word lead_lanes(Word x) {
    return ~(x & ~(x << 1)) & kHigh;
}

// Whether a lane may start a break: below 0x0E, or a lead byte of NEL, LS, PS.
bool may_break(Word x) {
    const Word below = (x - kOnes * 0x0E) & ~x & kHigh;
    return (below | equal_lanes(x, 0xC2) | equal_lanes(x, 0xE2)) != 0;
}

// Lanes of the word at p that start a break, for lanes whose sequences and
// following byte lie in the chunk (p + 10 ≤ chunk end).
Word break_lanes(const char* p) {
    const Word x0 = load(p), x1 = load(p + 1), x2 = load(p + 2);
    const Word lf_next = equal_lanes(x1, 0x0A);
    const Word plain = equal_lanes(x0, 0x0A) | equal_lanes(x0, 0x0B) | equal_lanes(x0, 0x0C) |
                       (equal_lanes(x0, 0x0D) & ~lf_next);
    const Word nel = equal_lanes(x0, 0xC2) & equal_lanes(x1, 0x85);
    const Word line_para =
        equal_lanes(x0, 0xE2) & equal_lanes(x1, 0x80) & (equal_lanes(x2, 0xA8) | equal_lanes(x2, 0xA9));
    return plain | nel | line_para;
}

std::size_t lane_of(Word lanes) {
    return static_cast<std::size_t>(std::countr_zero(lanes)) / 8;
}

// Lane of the n-th (from 1) set lane.
std::size_t nth_lane(Word lanes, std::size_t n) {
    while (--n > 0)
        lanes &= lanes - 1;
    return lane_of(lanes);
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
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Breaks of s[0, end) counted as a text of its own.
std::size_t count_breaks(std::string_view s, std::size_t end) {
    std::size_t n = 0, i = 0;
    const char* p = s.data();
    for (; i + 10 <= end; i += 8) {
        if (may_break(load(p + i))) n += static_cast<std::size_t>(std::popcount(break_lanes(p + i)));
    }
    const std::string_view head = s.substr(0, end);
    for (; i < end; ++i)
        if (!continuation(s[i]) && break_at(head, i, false)) ++n;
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
    sum.bytes = s.size();
    sum.chars = count_chars(s);
    sum.breaks = count_breaks(s, s.size());
    sum.lfs = count_lfs(s);
    sum.starts_lf = !s.empty() && s.front() == '\n';
    sum.ends_cr = !s.empty() && s.back() == '\r';
    return sum;
}

std::size_t count_chars(std::string_view s) {
    std::size_t n = 0, i = 0;
    for (; i + 8 <= s.size(); i += 8)
        n += static_cast<std::size_t>(std::popcount(lead_lanes(load(s.data() + i))));
    for (; i < s.size(); ++i)
        n += continuation(s[i]) ? 0 : 1;
    return n;
}

std::size_t byte_of_char(std::string_view s, std::size_t k) {
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        const Word lanes = lead_lanes(load(s.data() + i));
        const auto here = static_cast<std::size_t>(std::popcount(lanes));
        if (k < here) return i + nth_lane(lanes, k + 1);
        k -= here;
    }
    for (; i < s.size(); ++i) {
        if (continuation(s[i])) continue;
        if (k == 0) return i;
        --k;
    }
    return s.size();
}

std::size_t breaks_before(std::string_view s, std::size_t b, bool next_is_lf) {
    std::size_t n = count_breaks(s, b);
    if (b > 0 && s[b - 1] == '\r') {
        const bool lf_follows = b < s.size() ? s[b] == '\n' : next_is_lf;
        if (lf_follows) --n;
    }
    return n;
}

std::size_t after_break(std::string_view s, std::size_t n, bool next_is_lf) {
    std::size_t i = 0;
    const char* p = s.data();
    for (; i + 10 <= s.size(); i += 8) {
        if (!may_break(load(p + i))) continue;
        const Word lanes = break_lanes(p + i);
        const auto here = static_cast<std::size_t>(std::popcount(lanes));
        if (n <= here) {
            const std::size_t at = i + nth_lane(lanes, n);
            return at + sequence_length(static_cast<unsigned char>(s[at]));
        }
        n -= here;
    }
    for (; i < s.size(); ++i) {
        if (continuation(s[i]) || !break_at(s, i, next_is_lf)) continue;
        if (--n == 0) return i + sequence_length(static_cast<unsigned char>(s[i]));
    }
    return s.size();
}

std::size_t count_lfs(std::string_view s) {
    std::size_t n = 0, i = 0;
    for (; i + 8 <= s.size(); i += 8)
        n += static_cast<std::size_t>(std::popcount(equal_lanes(load(s.data() + i), 0x0A)));
    for (; i < s.size(); ++i)
        n += s[i] == '\n' ? 1 : 0;
    return n;
}

std::size_t after_lf(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        const Word lanes = equal_lanes(load(s.data() + i), 0x0A);
        const auto here = static_cast<std::size_t>(std::popcount(lanes));
        if (n <= here) return i + nth_lane(lanes, n) + 1;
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

std::string_view well_formed(std::string_view text, std::string& storage) {
    // Most text is ASCII: skip it a word at a time before the exact check.
    std::size_t i = 0;
    while (i < text.size()) {
        if (i + 8 <= text.size() && (load(text.data() + i) & kHigh) == 0) {
            i += 8;
            continue;
        }
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = suite::utf8_sequence_length(text.substr(i));
        if (length == 0) break;
        i += length;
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
