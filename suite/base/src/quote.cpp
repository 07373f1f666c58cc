#include "suite-base/quote.hpp"

namespace suite {
namespace {

void append_escape(std::string& out, unsigned code) {
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\u{";
    if (code >= 0x10) out += hex[code >> 4];
    out += hex[code & 0xF];
    out += '}';
}

}  // namespace

std::string quoted_field(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        // U+0080 to U+009F are encoded as C2 80 to C2 9F: a terminal may take
        // them as controls (U+009B starts an escape sequence as ESC [ does).
        const bool c1 = u == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            append_escape(out, u);
        } else if (c1) {
            append_escape(out, static_cast<unsigned char>(text[++i]));
        } else {
            out += c;
        }
    }
    return out + '"';
}

}  // namespace suite
