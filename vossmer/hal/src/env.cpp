#include "vossmer-hal/env.hpp"

#include <cstdint>
#include <cstdlib>

namespace vossmer::hal {

namespace {

// Decodes one UTF-8 sequence at `i`; false on malformed input.
bool decode(std::string_view s, std::size_t& i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra;
    if (b0 < 0x80) {
        cp = b0;
        extra = 0;
    } else if ((b0 & 0xE0) == 0xC0) {
        cp = b0 & 0x1F;
        extra = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
        cp = b0 & 0x0F;
        extra = 2;
    } else if ((b0 & 0xF8) == 0xF0) {
        cp = b0 & 0x07;
        extra = 3;
    } else {
        return false;
    }
    if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    constexpr char32_t min_for[] = {0, 0x80, 0x800, 0x10000};
    if (cp < min_for[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
    return true;
}

bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

std::optional<std::string> recortar(std::string_view raw) {
    // Walk the code points, remembering where the non-space content starts
    // and ends.
    std::size_t i = 0, start = std::string_view::npos, end = 0;
    while (i < raw.size()) {
        const std::size_t at = i;
        char32_t cp;
        if (!decode(raw, i, cp)) return std::nullopt;
        if (!is_space(cp)) {
            if (start == std::string_view::npos) start = at;
            end = i;
        }
    }
    if (start == std::string_view::npos) return std::string{};
    return std::string(raw.substr(start, end - start));
}

std::optional<std::string> normalizar(std::string_view raw) {
    auto out = recortar(raw);
    if (!out) return out;
    for (char& c : *out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<std::string> leer_variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return normalizar(value);
}

}  // namespace vossmer::hal
