// The panel's one way of writing a number with fixed decimals.
#include <florvane-app/panel.hpp>

#include <charconv>
#include <cmath>

namespace florvane {

std::string fixed(float value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

std::string fixed_signed(float value, int decimals) {
    std::string text = fixed(value, decimals);
    if (std::isnan(value) || text.front() == '-') return text;
    return "+" + text;
}

}  // namespace florvane
