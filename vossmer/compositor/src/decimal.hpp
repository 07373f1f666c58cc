#pragma once
// Floats in the shortest decimal text that reads back to the same value,
// without exponent: "100", "0.1", "-0", "NaN", "inf", "-inf".

#include <charconv>
#include <cmath>
#include <string>

namespace vossmer::compositor::detail {

inline void append_shortest(std::string& out, float v) {
    if (std::isnan(v)) {
        out += "NaN";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0.0f ? "-inf" : "inf";
        return;
    }
    char buffer[64];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    out.append(buffer, r.ptr);
}

// As `append_shortest`, with ".0" after an integral finite value ("100.0").
inline void append_shortest_point(std::string& out, float v) {
    const std::size_t from = out.size();
    append_shortest(out, v);
    if (std::isfinite(v) && out.find('.', from) == std::string::npos) out += ".0";
}

}  // namespace vossmer::compositor::detail
