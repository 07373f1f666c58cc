/*
 * Writes a column of 32-bit words as zigzag differences against a newer column, and reads it back.
 * write_column lays out a 12-byte header, then a 2-bit class per shared word, then each difference
 * in its class's byte count, then verbatim the older words past the newer column's end.
 * read_column walks the same layout and adds each difference onto the newer word already in place.
 * The widths counted while writing feed best_classes, which picks the middle byte counts for a
 * later column.
 */
#include "word_delta.hpp"

#include <algorithm>
#include <cstring>

namespace florvane::word_delta {

namespace {

// 8 bytes of older length, the flags at 8, a and b at 9 and 10, and a spare byte at 11.
constexpr std::uint64_t kHeader = 12;
constexpr std::uint8_t kDiffers = 1;

// memcpy allows any alignment, and the word is read in the machine's byte order.
std::uint32_t load(const std::uint8_t* p) {
    std::uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

void store(std::uint8_t* p, std::uint32_t w) {
    std::memcpy(p, &w, sizeof w);
}

// The zigzag of older − newer: the sign in bit 0, so that small steps down are
// small numbers too.
std::uint32_t difference(std::uint32_t older, std::uint32_t newer) {
    // older 5, newer 7: d wraps to 0xFFFFFFFE, and the shift and xor give 3. older 7, newer 5
    // gives 4.
    const std::uint32_t d = older - newer;
    return (d << 1) ^ (0u - (d >> 31));
}

std::uint32_t undo(std::uint32_t z, std::uint32_t newer) {
    // Inverse of difference: z 3 gives 1 ^ 0xFFFFFFFF, which is −2, and adding newer 7 gives 5.
    return newer + ((z >> 1) ^ (0u - (z & 1u)));
}

// The byte count of each of the four classes.
std::array<std::uint8_t, 4> class_bytes(Classes c) {
    // Class 0 stores nothing because the word is unchanged, and class 3 stores the whole word.
    return {0, c.a, c.b, 4};
}

// The class of each width 0 to 4: the smallest that holds it.
std::array<std::uint8_t, 5> class_of_width(Classes c) {
    std::array<std::uint8_t, 5> out{};
    for (unsigned w = 1; w <= 4; ++w)
        out[w] = w <= c.a ? 1 : w <= c.b ? 2 : 3;
    return out;
}

std::uint64_t tag_bytes(std::uint64_t shared) {
    // Four 2-bit tags per byte, rounded up: 5 shared words need 2 tag bytes.
    return (shared + 3) / 4;
}

}  // namespace

// Tag and header bytes are the same for every choice, so only payload bytes are totalled. Widths
// {0, 10, 0, 5, 0} cost 30 with (1, 2), 25 with (1, 3) and 35 with (2, 3), so (1, 3) wins. Ties,
// including all-zero counts, keep the earlier choice.
Classes best_classes(const Widths& widths) {
    constexpr std::array<Classes, 3> kChoices{{{1, 2}, {1, 3}, {2, 3}}};
    Classes best = kChoices.back();
    std::uint64_t smallest = UINT64_MAX;
    for (const Classes c : kChoices) {
        const std::array<std::uint8_t, 5> cls = class_of_width(c);
        const std::array<std::uint8_t, 4> bytes = class_bytes(c);
        std::uint64_t total = 0;
        for (unsigned w = 0; w <= 4; ++w)
            total += widths[w] * bytes[cls[w]];
        if (total < smallest) {
            smallest = total;
            best = c;
        }
    }
    return best;
}

std::uint64_t max_bytes(std::uint64_t older_words) {
    // The worst case, with every word taking 4 bytes and a tag.
    return kHeader + tag_bytes(older_words) + 4 * older_words;
}

std::uint8_t* write_column(std::uint8_t* out, Classes classes, const void* older, std::uint64_t older_words,
                           const void* newer, std::uint64_t newer_words, Widths& widths) {
    const auto* o = static_cast<const std::uint8_t*>(older);
    const auto* n = static_cast<const std::uint8_t*>(newer);
    const std::uint64_t shared = std::min(older_words, newer_words);
    // The older length lets the reader size the rebuilt column and find the tail.
    std::memcpy(out, &older_words, sizeof older_words);
    out[9] = classes.a;
    out[10] = classes.b;
    out[11] = 0;

    std::uint8_t* tags = out + kHeader;
    std::uint8_t* payload = tags + tag_bytes(shared);
    const std::array<std::uint8_t, 4> bytes = class_bytes(classes);
    // In blocks: first the differences, their classes and the width counts
    // (loops the compiler vectorises), then the bytes and the tags.
    constexpr std::uint64_t kBlock = 64;
    std::array<std::uint32_t, kBlock> zs;
    std::array<std::uint8_t, kBlock> cs;
    std::uint64_t over0 = 0, over1 = 0, over2 = 0, over3 = 0;
    for (std::uint64_t i = 0; i < shared; i += kBlock) {
        std::uint32_t b0 = 0, b1 = 0, b2 = 0, b3 = 0;
        const std::uint64_t m = std::min(kBlock, shared - i);
        const std::uint8_t* ob = o + 4 * i;
        const std::uint8_t* nb = n + 4 * i;
        // Zeroed classes make the tag loop read class 0 for the up to three slots past m in the
        // last block, padding its final tag byte with zeros.
        cs.fill(0);
        for (std::uint64_t j = 0; j < m; ++j) {
            const std::uint32_t z = difference(load(ob + 4 * j), load(nb + 4 * j));
            // Each flag says whether z needs at least 1, 2, 3 or 4 bytes, so their sum is its
            // width: z 0x1234 gives 2.
            const unsigned g0 = z != 0, g1 = z > 0xFFu, g2 = z > 0xFFFFu, g3 = z > 0xFFFFFFu;
            b0 += g0;
            b1 += g1;
            b2 += g2;
            b3 += g3;
            const unsigned w = g0 + g1 + g2 + g3;
            zs[j] = z;
            // The class is how many of 0, a and b the width exceeds: with (1, 3), width 2 gives 1
            // + 1 + 0 = 2.
            cs[j] = static_cast<std::uint8_t>((w > 0) + (w > classes.a) + (w > classes.b));
        }
        over0 += b0;
        over1 += b1;
        over2 += b2;
        over3 += b3;
        for (std::uint64_t j = 0; j < m; ++j) {
            store(payload, zs[j]);  // all four bytes; the next difference overwrites the extra ones
            payload += bytes[cs[j]];
        }
        for (std::uint64_t j = 0; j < m; j += 4)
            tags[(i + j) / 4] =
                static_cast<std::uint8_t>(cs[j] | cs[j + 1] << 2 | cs[j + 2] << 4 | cs[j + 3] << 6);
    }
    // over_k counts differences wider than k bytes, so neighbouring counts subtract to those of
    // exactly one width. 64 shared, 40 nonzero and 10 above one byte give 24 unchanged and 30 of
    // one byte.
    widths[0] += shared - over0;
    widths[1] += over0 - over1;
    widths[2] += over1 - over2;
    widths[3] += over2 - over3;
    widths[4] += over3;
    const bool differs = over0 != 0;
    out[8] = differs ? kDiffers : 0;
    // With no shared word differing, the flag stays clear and the tail starts where the tags
    // would, so the tags and payload take no space.
    std::uint8_t* p = differs ? payload : tags;

    // A tail exists only when the older column is longer than the newer one.
    const std::uint64_t tail = 4 * (older_words - shared);
    if (tail > 0) std::memcpy(p, o + 4 * shared, tail);
    return p + tail;
}

std::uint64_t older_words(const std::uint8_t* in) {
    std::uint64_t words;
    std::memcpy(&words, in, sizeof words);
    return words;
}

const std::uint8_t* read_column(const std::uint8_t* in, void* column, std::uint64_t newer_words) {
    auto* col = static_cast<std::uint8_t*>(column);
    const std::uint64_t older = older_words(in);
    const std::uint64_t shared = std::min(older, newer_words);
    const bool differs = (in[8] & kDiffers) != 0;
    const Classes classes{in[9], in[10]};
    const std::uint8_t* p = in + kHeader;
    if (differs) {
        const std::uint8_t* tags = p;
        const std::uint8_t* payload = tags + tag_bytes(shared);
        const std::array<std::uint8_t, 4> bytes = class_bytes(classes);
        // Keeps the low n bytes of the 4-byte load, dropping those of the next difference. n ≥ 4
        // is taken apart because shifting a 32-bit value by 32 is undefined.
        const auto mask = [](std::uint8_t n) { return n >= 4 ? 0xFFFFFFFFu : (1u << (8 * n)) - 1u; };
        // Class 0's mask turns z into 0, which leaves the word as it is.
        const std::array<std::uint32_t, 4> masks{0, mask(classes.a), mask(classes.b), 0xFFFFFFFFu};
        for (std::uint64_t i = 0; i < shared; ++i) {
            const unsigned c = (tags[i / 4] >> (2 * (i % 4))) & 3u;
            const std::uint32_t z = load(payload) & masks[c];
            payload += bytes[c];
            // Each newer word is replaced by the older one, which is why the column must hold the
            // newer words on entry.
            store(col + 4 * i, undo(z, load(col + 4 * i)));
        }
        p = payload;
    }
    const std::uint64_t tail = 4 * (older - shared);
    if (tail > 0) std::memcpy(col + 4 * shared, p, tail);
    return p + tail;
}

}  // namespace florvane::word_delta
