/*
 * Checks that a byte string is well-formed UTF-8. An ASCII byte passes alone, a lead byte fixes
 * the sequence length, and continuation bytes must lie in 0x80–0xBF. Narrowed second-byte ranges
 * reject overlong forms (E0, F0), UTF-16 surrogates (ED) and code points above U+10FFFF (F4), and
 * leads 80–C1 and F5–FF are rejected outright.
 */
#include "utf8.hpp"

namespace tresk::detail {

bool is_valid_utf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // Checked before p[1] is read, so a sequence cut off at the end returns false instead of
        // reading past it.
        if (static_cast<std::size_t>(end - p) < length) return false;
        if (p[1] < low || p[1] > high) return false;
        for (std::size_t i = 2; i < length; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF) return false;
        p += length;
    }
    return true;
}

}  // namespace tresk::detail
