/*
 * Cleans environment-variable text: trims Unicode white space from both ends, folds ASCII upper
 * case to lower, and reads a variable through both. Invalid UTF-8 yields nullopt at every step. A
 * value made only of white space yields an empty string.
 */
#include "vossmer-hal/env.hpp"

#include <cstdlib>

#include <suite-base/utf8.hpp>

namespace vossmer::hal {

std::optional<std::string> recortar(std::string_view raw) {
    if (!suite::is_valid_utf8(raw)) return std::nullopt;
    // Walk the code points, remembering where the non-space content starts
    // and ends.
    std::size_t i = 0, start = std::string_view::npos, end = 0;
    while (i < raw.size()) {
        const auto [cp, length] = suite::decode_utf8_at(raw, i);
        if (!suite::is_white_space(cp)) {
            if (start == std::string_view::npos) start = i;
            end = i + length;
        }
        i += length;
    }
    // No non-space code point was met, including for empty input.
    if (start == std::string_view::npos) return std::string{};
    return std::string(raw.substr(start, end - start));
}

std::optional<std::string> normalizar(std::string_view raw) {
    auto out = recortar(raw);
    if (!out) return out;
    // Only ASCII letters are folded; other bytes of multibyte code points pass through unchanged.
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
