#include "suite-base/quote.hpp"

namespace suite {

std::string quoted_field(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u{";
            if (u >= 0x10) out += hex[u >> 4];
            out += hex[u & 0xF];
            out += '}';
        } else {
            out += c;
        }
    }
    return out + '"';
}

}  // namespace suite
