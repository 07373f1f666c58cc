/*
 * Holds the eleven built-in palettes as compile-time arrays: five in cycling order and six
 * reachable only by exact name. Every colour is built with rgb8 or rgba8, so each channel is an
 * 8-bit level times channel_scale, and the names are string literals with static storage. The
 * lookups scan these arrays and return copies, while all and default_theme read the cycled array
 * directly. sunken derives a shade from a background and runs it through quantise, so its channels
 * land on the same 8-bit grid as the built-in colours.
 */
#include <vossmer-theme/theme.hpp>

#include <array>
#include <cmath>

namespace vossmer::theme {

namespace {

// The five themes the user cycles through, in order.
constexpr std::array<Theme, 5> cycled = {{
    {"Ruxo", rgb8(20, 19, 17), rgb8(30, 28, 26), rgb8(25, 24, 22), rgb8(24, 23, 21), rgb8(32, 30, 28),
     rgb8(42, 40, 37), rgb8(56, 53, 49), rgb8(26, 74, 64), rgb8(40, 38, 35), rgb8(232, 230, 224),
     rgb8(160, 154, 144), rgb8(112, 107, 99), rgb8(232, 116, 97), rgb8(54, 51, 47), rgb8(43, 217, 166),
     rgb8(43, 217, 166)},
    {"Dark", rgb8(14, 16, 22), rgb8(22, 26, 36), rgb8(18, 22, 30), rgb8(16, 20, 28), rgb8(20, 26, 38),
     rgb8(36, 42, 56), rgb8(54, 64, 86), rgb8(58, 78, 128), rgb8(36, 44, 60), rgb8(214, 222, 232),
     rgb8(140, 152, 170), rgb8(95, 105, 122), rgb8(220, 110, 110), rgb8(46, 54, 70), rgb8(110, 140, 220),
     rgb8(110, 140, 220)},
    {"Light", rgb8(244, 246, 250), rgb8(232, 236, 242), rgb8(224, 230, 240), rgb8(255, 255, 255),
     rgb8(250, 252, 255), rgb8(220, 226, 236), rgb8(200, 210, 226), rgb8(160, 180, 220), rgb8(214, 222, 236),
     rgb8(24, 32, 45), rgb8(86, 98, 116), rgb8(140, 150, 168), rgb8(168, 48, 48), rgb8(190, 199, 214),
     rgb8(48, 92, 196), rgb8(48, 92, 196)},
    {"Aurora", rgb8(8, 18, 22), rgb8(14, 28, 34), rgb8(12, 24, 30), rgb8(10, 22, 28), rgb8(14, 30, 38),
     rgb8(20, 44, 52), rgb8(30, 66, 78), rgb8(30, 90, 100), rgb8(20, 46, 56), rgb8(214, 232, 232),
     rgb8(130, 168, 168), rgb8(90, 120, 120), rgb8(220, 110, 110), rgb8(38, 70, 78), rgb8(80, 200, 200),
     rgb8(80, 200, 200)},
    {"Sunset", rgb8(22, 14, 14), rgb8(34, 22, 22), rgb8(28, 18, 18), rgb8(28, 18, 18), rgb8(36, 24, 22),
     rgb8(54, 34, 28), rgb8(78, 50, 38), rgb8(120, 64, 38), rgb8(56, 36, 28), rgb8(238, 220, 200),
     rgb8(174, 142, 120), rgb8(120, 96, 80), rgb8(220, 100, 100), rgb8(70, 46, 36), rgb8(232, 140, 70),
     rgb8(232, 140, 70)},
}};

// Themes reachable only by their exact name.
constexpr std::array<Theme, 6> further = {{
    {"Print", rgb8(255, 255, 255), rgb8(255, 255, 255), rgb8(246, 246, 246), rgb8(255, 255, 255),
     rgb8(248, 248, 248), rgb8(238, 238, 238), rgb8(224, 224, 224), rgb8(220, 220, 220), rgb8(240, 240, 240),
     rgb8(0, 0, 0), rgb8(90, 90, 90), rgb8(140, 140, 140), rgb8(0, 0, 0), rgb8(0, 0, 0), rgb8(0, 0, 0),
     rgb8(0, 0, 0)},
    {"WinXP", rgb8(236, 240, 249), rgb8(214, 223, 247), rgb8(60, 100, 190), rgb8(255, 255, 255),
     rgb8(248, 250, 255), rgb8(222, 230, 246), rgb8(198, 214, 244), rgb8(49, 106, 197), rgb8(214, 226, 248),
     rgb8(20, 30, 50), rgb8(78, 92, 120), rgb8(130, 142, 168), rgb8(176, 32, 32), rgb8(122, 152, 206),
     rgb8(49, 106, 197), rgb8(36, 94, 220)},
    {"macOS", rgb8(246, 246, 248), rgb8(236, 236, 240), rgba8(242, 242, 245, 235), rgb8(255, 255, 255),
     rgb8(252, 252, 255), rgb8(228, 228, 233), rgb8(214, 214, 221), rgb8(10, 132, 255), rgb8(232, 234, 240),
     rgb8(28, 28, 32), rgb8(110, 110, 120), rgb8(160, 160, 170), rgb8(215, 58, 50), rgb8(208, 208, 215),
     rgb8(10, 132, 255), rgb8(10, 132, 255)},
    {"Breeze", rgb8(239, 240, 241), rgb8(252, 252, 252), rgb8(49, 54, 59), rgb8(255, 255, 255),
     rgb8(248, 252, 254), rgb8(224, 226, 228), rgb8(208, 211, 214), rgb8(61, 174, 233), rgb8(227, 229, 231),
     rgb8(35, 38, 41), rgb8(99, 104, 109), rgb8(150, 155, 160), rgb8(218, 68, 83), rgb8(188, 192, 196),
     rgb8(61, 174, 233), rgb8(61, 174, 233)},
    {"Win3.1", rgb8(0, 128, 128), rgb8(192, 192, 192), rgb8(0, 0, 128), rgb8(255, 255, 255),
     rgb8(255, 255, 255), rgb8(192, 192, 192), rgb8(208, 208, 208), rgb8(0, 0, 128), rgb8(200, 200, 200),
     rgb8(0, 0, 0), rgb8(64, 64, 64), rgb8(112, 112, 112), rgb8(128, 0, 0), rgb8(128, 128, 128),
     rgb8(0, 0, 128), rgb8(0, 0, 128)},
    {"CDE", rgb8(45, 70, 90), rgb8(174, 178, 195), rgb8(120, 130, 150), rgb8(220, 222, 230),
     rgb8(235, 237, 244), rgb8(160, 166, 185), rgb8(176, 182, 200), rgb8(90, 130, 130), rgb8(168, 174, 192),
     rgb8(20, 24, 32), rgb8(64, 72, 84), rgb8(100, 108, 120), rgb8(140, 40, 40), rgb8(108, 116, 134),
     rgb8(64, 132, 132), rgb8(64, 132, 132)},
}};

// One channel quantised to 8 bits and scaled back.
float quantise(float v) {
    // Rounds half up to the nearest 8-bit level: 0.5 * 255 = 127.5 becomes floor(128.0) = 128.
    float level = std::floor(v * 255.0f + 0.5f);
    // Out-of-range inputs saturate: negative values give level 0 and values above 1 give 255.
    level = level < 0.0f ? 0.0f : (level > 255.0f ? 255.0f : level);
    // Scales back with the same multiply rgba8 uses, so a quantised channel is bit-equal to a
    // built-in colour of that level.
    return level * channel_scale;
}

}  // namespace

// Builds a fresh vector on each call, in the order of the cycled array.
std::vector<Theme> Theme::all() {
    return {cycled.begin(), cycled.end()};
}

// Searches the cycled themes first, then the further ones, by exact byte equality. The eleven
// names all differ, so at most one can match, and a match is returned as a copy.
std::optional<Theme> Theme::by_name(std::string_view name) {
    for (const Theme& theme : cycled)
        if (theme.name == name) return theme;
    for (const Theme& theme : further)
        if (theme.name == name) return theme;
    return std::nullopt;
}

Theme Theme::next_after(std::string_view name) {
    // Only the cycled array is searched; the modulo wraps index 4 (Sunset) back to index 0 (Ruxo).
    for (std::size_t i = 0; i < cycled.size(); ++i)
        if (cycled[i].name == name) return cycled[(i + 1) % cycled.size()];
    // Reached for any name outside the cycle, including the six further themes and the empty
    // string.
    return cycled[0];
}

Rgba Theme::sunken(const Theme& theme) {
    const Rgba& bg = theme.background;
    // The weights favour green most and blue least, and they apply to the stored channel values as
    // they are. For Dark's background (14, 16, 22) the result is about 0.06.
    const float luminance = 0.2126f * bg.r + 0.7152f * bg.g + 0.0722f * bg.b;
    // Dark therefore takes 0.5, giving levels 7, 8 and 11. A white background such as Print's
    // takes 0.93: 255 * 0.93 = 237.15, quantised to 237.
    const float factor = luminance < 0.5f ? 0.5f : 0.93f;
    // Alpha is not darkened, only requantised.
    return {quantise(bg.r * factor), quantise(bg.g * factor), quantise(bg.b * factor), quantise(bg.a)};
}

Theme Theme::default_theme() {
    // Index 1 of the cycled array is Dark.
    return cycled[1];
}

}  // namespace vossmer::theme
