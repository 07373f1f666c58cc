/*
 * Finds the first byte at or after `i` in a chunk that can begin a line break: a byte from LF to
 * CR, or one of the two lead bytes named `nel_lead` and `ls_lead`. It returns the chunk's size
 * when there is none. With SSE2, a vector loop tests sixteen bytes per step and the table loop
 * finishes the tail; without it, the table loop scans everything. Both paths test the same byte
 * set, so the result does not depend on the build.
 */
#include "vossmer-text-editor-core/lineas.hpp"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vossmer::editor {

namespace {

// Built at compile time; holds the same six bytes that the vector loop tests.
constexpr std::array<bool, 256> kBreakLead = [] {
    std::array<bool, 256> table{};
    for (const unsigned char b : {0x0A, 0x0B, 0x0C, 0x0D, 0xC2, 0xE2})
        table[b] = true;
    return table;
}();

}  // namespace

std::size_t siguiente_salto(std::string_view chunk, std::size_t i) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(chunk.data());
    const std::size_t size = chunk.size();
#if defined(__SSE2__)
    // Sixteen bytes at a time: LF to CR are the bytes that a max with LF and a
    // min with CR leave unchanged.
    const __m128i lf = _mm_set1_epi8(0x0A);
    const __m128i cr = _mm_set1_epi8(0x0D);
    const __m128i nel_lead = _mm_set1_epi8(static_cast<char>(0xC2));
    const __m128i ls_lead = _mm_set1_epi8(static_cast<char>(0xE2));
    // Loads are unaligned and stop while fewer than sixteen bytes remain. For example, with size
    // 40 and i 0 this scans 0..31 and leaves 32..39 to the loop below.
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i in_range =
            _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, lf), v), _mm_cmpeq_epi8(_mm_min_epu8(v, cr), v));
        const __m128i leads = _mm_or_si128(_mm_cmpeq_epi8(v, nel_lead), _mm_cmpeq_epi8(v, ls_lead));
        const int mask = _mm_movemask_epi8(_mm_or_si128(in_range, leads));
        // Bit k of the mask is set when byte i + k matched. The count of trailing zeros gives the
        // first match, and the mask is nonzero here, so the count is defined.
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    // Returns `i` unchanged when it is already at or past the end.
    while (i < size && !kBreakLead[bytes[i]])
        ++i;
    return i;
}

}  // namespace vossmer::editor
