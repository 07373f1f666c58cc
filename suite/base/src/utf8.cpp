/*
 * Decodes UTF-8 one sequence at a time, checking each continuation byte against the range the lead
 * byte allows and folding its six payload bits into the code point.
 */
#include "suite-base/utf8.hpp"

namespace suite {

Utf8Step decode_utf8_at(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        // E0 needs A0 or more to exclude overlong forms; ED stops at 9F to exclude surrogates.
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {0xFFFD, 1};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= s.size()) return {0xFFFD, k};
        const unsigned char b = byte(k);
        const unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
        // The offending byte is not consumed: "E2 41" gives U+FFFD of length 1, then 'A' is
        // decoded on its own.
        if (b < lo || b > hi) return {0xFFFD, k};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, length};
}

std::u32string decode_utf8(std::string_view s) {
    std::u32string out;
    // There are never more code points than bytes.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Utf8Step step = decode_utf8_at(s, i);
        out.push_back(step.cp);
        i += step.length;
    }
    return out;
}

}  // namespace suite
